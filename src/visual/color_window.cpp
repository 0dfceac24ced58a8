/*
 * Keeps a picture of the sounding notes in row images and copies them to the screen on each paint.
 * StartUp fixes the slot counts and the row count, and UpdateSize then makes the images; until
 * both have run, rowFor finds no image and notes are dropped. After that, NoteChanged leads to
 * Display or Erase, which change one cell of an image and ask for a repaint. A resize goes through
 * UpdateSize again, which settles the pitch that painting and the saved settings use.
 */
#include "visual/color_window.h"

#include "core/engine_events.h"
#include "core/sound_settings.h"
#include "platform/background_drag.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/globals.h"
#include "services/quitting.h"
#include "state/window_settings.h"
#include "visual/color_grid.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

ColorWindow::ColorWindow(
    EngineEvents& engine, SoundSettings& sound, std::function<std::array<int, 3>()> maxNotes, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    , m_sound(sound)
    , m_maxNotes(std::move(maxNotes))
{
    setWindowTitle(QStringLiteral("Mood Colors"));
    setAccessibleName(QStringLiteral("Mood Colors"));
    setAccessibleDescription(QStringLiteral(
        "A coloured block for each note the playing mood's three instruments are sounding, one column per instrument."));
    setMinimumSize(64, 21);
    setMaximumSize(32000, 32000);
    resize(200, 95);
    // paintEvent draws the row images alone, so this fill supplies the black of the gaps and
    // margins.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    // No controls: the window itself has the focus, where Space pauses; the
    // menu bar's keys act here.
    WindowKeyboard::setUp(this, { .menuKeys = true });
    BackgroundDrag::install(this);
    connect(&engine, &EngineEvents::NoteChanged, this, [this](const NoteEvent& note) {
        if (!note.colours)
            return;
        if (note.began)
            Display(note.inst, note.slot, QColor(note.colour.red, note.colour.green, note.colour.blue));
        else
            Erase(note.inst, note.slot);
    });
}

void ColorWindow::StartUp()
{
    // The counts are read here and kept, so another mood's counts take effect at the next StartUp.
    // Without a source they are zero, which leaves no rows.
    m_counts = m_maxNotes ? m_maxNotes() : std::array<int, 3> {};
    m_rows = ColorGrid::rowsFor(m_counts);
    // Despite its name the setting holds a row pitch, saved by resizeEvent. The height follows
    // from it and this mood's rows: pitch 20 with 4 rows gives 94.
    m_pitch = std::max(1, ColorWindowSettings::ColorWindowCanvasHeight);
    resize(std::max(minimumWidth(), ColorWindowSettings::ColorWindowWidth),
        std::max(minimumHeight(), ColorGrid::heightFor(m_pitch, m_rows)));
    GlobalMethods::SetWindowAlpha(this, Appearance::WindowTransparency);
    GlobalMethods::SetWindowShadow(this, Appearance::WindowShadow);
    UpdateSize();
    show();
    GlobalMethods::limitPosition(this);
}

void ColorWindow::UpdateSize()
{
    if (m_rows <= 0)
        return;
    m_pitch = ColorGrid::pitchFor(height(), m_rows);
    const int needed = ColorGrid::heightFor(m_pitch, m_rows);
    // Only the smallest pitch can need more height than there is. With 5 rows and height 40, 26 /
    // 5 = 5 leaves no pixel beside the gap, so the pitch becomes 6 and the window grows to 44.
    if (height() < needed)
        resize(width(), needed);
    const QSize rowSize(width(), m_pitch - 5);
    for (int r = 0; r < m_rows; ++r) {
        // An image of the right size is kept, so its lit blocks survive a change of height that
        // leaves the pitch alone.
        if (m_row[r].size() == rowSize)
            continue;
        // A new layout starts its rows empty, as the notes repaint them.
        m_row[r] = QImage(rowSize, QImage::Format_RGB32);
        m_row[r].fill(Qt::black);
    }
    update();
}

QImage* ColorWindow::rowFor(int instrument, int slot)
{
    if (instrument < 0 || instrument > 2)
        return nullptr;
    const int r = ColorGrid::rowOf(instrument, slot, m_counts, m_rows);
    return r < 0 || m_row[r].isNull() ? nullptr : &m_row[r];
}

void ColorWindow::Display(int instrument, int slot, const QColor& colour)
{
    QImage* row = rowFor(instrument, slot);
    if (row == nullptr)
        return;
    // Whole pixels: a row 200 wide has columns at 0, 66 and 132. Erase must use the same cell to
    // clear the block.
    const int w = ColorGrid::blockWidth(row->width());
    QPainter p(row);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRect(instrument * w, 0, w, row->height()));
    update();
}

void ColorWindow::Erase(int instrument, int slot)
{
    QImage* row = rowFor(instrument, slot);
    if (row == nullptr)
        return;
    const int w = ColorGrid::blockWidth(row->width());
    QPainter(row).fillRect(QRect(instrument * w, 0, w, row->height()), Qt::black);
    update();
}

void ColorWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int r = 0; r < m_rows; ++r)
        p.drawImage(0, ColorGrid::rowTop(r, m_pitch), m_row[r]);
}

void ColorWindow::resizeEvent(QResizeEvent*)
{
    // Runs first, so the pitch saved below belongs to the new height.
    UpdateSize();
    ColorWindowSettings::ColorWindowWidth = width();
    ColorWindowSettings::ColorWindowCanvasHeight = m_pitch;
}

void ColorWindow::moveEvent(QMoveEvent*)
{
    // Only a shown window's moves are its place: a window manager letting a
    // hidden window go moves it by its frame.
    GlobalMethods::keepFramePlace(
        this, ColorWindowSettings::ColorWindowTop, ColorWindowSettings::ColorWindowLeft);
}

void ColorWindow::closeEvent(QCloseEvent* event)
{
    // Closing during a quit leaves the setting as it was.
    if (!Quitting::ShutDown && m_sound.coloursShown()) {
        m_sound.setColoursShown(false);
        // Runs from the event loop, after this handler has returned.
        QTimer::singleShot(0, [] { WindowToggles::UpdateShowColors(); });
    }
    event->accept();
}

void ColorWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* help = menu.addAction(QStringLiteral("Help"));
    if (menu.exec(event->globalPos()) == help)
        WindowToggles::callForHelp(9, 1, this);
}
