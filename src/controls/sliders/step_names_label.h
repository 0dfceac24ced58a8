#pragma once

#include <QLabel>
#include <QPointer>
#include <QStringList>

class SuperSlider;

// The label under a slider that names its steps ("C  C# D D# ... B" under a
// key slider). Its text holds the names, the lowest step's first, separated
// by blanks, as the form gives it and a screen reader reads it; each name is
// drawn centred under the slider's thumb at its step, wherever the font's
// widths would put it in the text. The slider lies in the same window.
// Main thread only.
class StepNamesLabel final : public QLabel {
    Q_OBJECT

public:
    explicit StepNamesLabel(QWidget* parent = nullptr);

    // The slider whose steps are named; repainted when it moves or resizes.
    void setSlider(SuperSlider* slider);
    // The names in the text, the lowest step's first.
    QStringList names() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A QWidget, not a SuperSlider: the slider's own destruction reaches the
    // event filter after the SuperSlider part of it has gone.
    QPointer<QWidget> m_slider;
};
