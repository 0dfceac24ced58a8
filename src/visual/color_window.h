#pragma once

#include <QColor>

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class EngineEvents;
class SoundSettings;

// The mood colours window "Mood Colors": a block per sounding note of the
// playing mood's three instruments, one column each, one row per note slot.
// Each row is an image the engine's note starts and ends paint into; the
// window shows them. Closing it by hand switches the colours off through the
// core's sound settings. Main thread only.
class ColorWindow : public QWidget {
    Q_OBJECT
public:
    // maxNotes gives the note-slot counts of the three instruments.
    ColorWindow(EngineEvents& engine, SoundSettings& sound, std::function<std::array<int, 3>()> maxNotes,
        QWidget* parent = nullptr);

    void StartUp();
    void UpdateSize();
    void Display(int instrument, int slot, const QColor& colour);
    void Erase(int instrument, int slot);

    int pitch() const { return m_pitch; }
    int rows() const { return m_rows; }
    // The row images as shown (for checks).
    const QImage& rowImage(int r) const { return m_row[r]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QImage* rowFor(int instrument, int slot);

    SoundSettings& m_sound;
    std::function<std::array<int, 3>()> m_maxNotes;
    std::array<int, 3> m_counts {};
    std::array<QImage, 16> m_row;
    int m_rows = 0;
    int m_pitch = 20;
};
