#include "visual/chime_window.h"

#include "controls/drawn/shader.h"
#include "controls/window_timers.h"
#include "core/engine_events.h"
#include "core/sound_settings.h"
#include "engine/timing/carbon_timer.h"
#include "pictures/picture_loader.h"
#include "platform/background_drag.h"
#include "platform/window_toggles.h"
#include "services/appearance.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "services/quitting.h"
#include "services/random.h"
#include "state/prefs_file.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr double kTickSeconds = 0.1;

QString& pictureFolder()
{
    static QString folder;
    return folder;
}

QString findPictureFolder()
{
    if (!pictureFolder().isEmpty())
        return pictureFolder();
    return GlobalMethods::InstalledData();
}

// Pure white is the pictures' transparent colour; it goes before scaling so
// no near-white fringe is left.
QImage whiteToTransparent(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    return image;
}

// The plain drawing that stands in for a missing or damaged picture: a
// metal tube, or the top piece of either arrangement.
QImage drawnTube(int index)
{
    QImage image(14, 200 - 15 * index, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient metal(0, 0, image.width(), 0);
    metal.setColorAt(0, QColor(120, 124, 132));
    metal.setColorAt(0.35, QColor(235, 238, 242));
    metal.setColorAt(1, QColor(90, 94, 102));
    p.setPen(QColor(60, 62, 70));
    p.setBrush(metal);
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return image;
}

QImage drawnTop(bool linear)
{
    QImage image(150, linear ? 12 : 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 40, 20));
    p.setBrush(QColor(150, 100, 55));
    if (linear)
        p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 4, 4);
    else
        p.drawRoundedRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1), 12, 12);
    return image;
}

// The eight source pictures, read once; a file that is missing or does not
// read gives the drawing and one warning.
struct ChimePictures {
    std::array<QImage, ChimeMotion::kTubes> tubes;
    QImage topLinear;
    QImage topCircular;
};

QImage loadOr(const QString& folder, const QString& file, const QImage& fallback)
{
    const QString path = folder + QLatin1Char('/') + file;
    const PictureLoader::Picture picture = PictureLoader::ReadWhole(path, "PNG");
    if (!picture.fault.isEmpty()) {
        std::fprintf(stderr, "GlimWaver: the chime picture \"%s\" %s; drawing a plain one in its place.\n",
            qPrintable(path), qPrintable(picture.fault));
        return fallback;
    }
    return whiteToTransparent(picture.image);
}

ChimePictures drawnPictures()
{
    ChimePictures p;
    for (int i = 0; i < ChimeMotion::kTubes; ++i)
        p.tubes[i] = drawnTube(i);
    p.topLinear = drawnTop(true);
    p.topCircular = drawnTop(false);
    return p;
}

std::optional<ChimePictures>& loadedPictures()
{
    static std::optional<ChimePictures> loaded;
    return loaded;
}

const ChimePictures& pictures()
{
    std::optional<ChimePictures>& loaded = loadedPictures();
    if (!loaded) {
        const QString folder = findPictureFolder();
        if (folder.isEmpty()) {
            // No resource folder at all: one warning, not one per picture.
            std::fprintf(stderr,
                "GlimWaver: no share/glimwaver folder beside the program (%s); drawing plain chime "
                "pictures.\n",
                qPrintable(QCoreApplication::applicationDirPath()));
            loaded = drawnPictures();
            return *loaded;
        }
        ChimePictures p;
        for (int i = 0; i < ChimeMotion::kTubes; ++i)
            p.tubes[i] = loadOr(folder, QStringLiteral("Chime tube %1.png").arg(i + 1), drawnTube(i));
        p.topLinear = loadOr(folder, QStringLiteral("Chime Top Linear.png"), drawnTop(true));
        p.topCircular = loadOr(folder, QStringLiteral("Chime Top Round Square.png"), drawnTop(false));
        loaded = std::move(p);
    }
    return *loaded;
}

// Premultiplied, so that every frame draws the pictures on the raster
// engine's direct blend; any other format goes through its span fill, which
// hands tall pictures to Qt's GUI thread pool and wakes it several times a
// frame. Smoothly scaled: at the first start's scales a tube is nine pixels
// wide, where dropping columns would lose its highlight and its cord.
QImage chimeSize(const QImage& picture, double s0, double s1)
{
    const int w = std::max(1, static_cast<int>(picture.width() * s0));
    const int h = std::max(1, static_cast<int>(picture.height() * s1));
    return picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Whether opaque pixels of two pictures at these places overlap.
bool overlaps(const QImage& a, QPoint pa, const QImage& b, QPoint pb)
{
    const QRect both = QRect(pa, a.size()).intersected(QRect(pb, b.size()));
    if (both.isEmpty())
        return false;
    for (int y = both.top(); y <= both.bottom(); ++y)
        for (int x = both.left(); x <= both.right(); ++x)
            if (qAlpha(a.pixel(x - pa.x(), y - pa.y())) != 0 && qAlpha(b.pixel(x - pb.x(), y - pb.y())) != 0)
                return true;
    return false;
}

// Saved scales that are not numbers or are out of reach become ones the
// window can take; the window's own size is read back afterwards anyway.
double sane(double scale)
{
    return std::isfinite(scale) && scale > 0 ? std::min(scale, 8.0) : 1.0;
}

} // namespace

ChimeWindow::ChimeWindow(EngineEvents& engine, SoundSettings& sound, WindowTimers* timers, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    , m_sound(sound)
    , m_timers(timers)
{
    setWindowTitle(QStringLiteral("Chimes"));
    setAccessibleName(QStringLiteral("Chimes"));
    setAccessibleDescription(
        QStringLiteral("Six chime tubes that swing as the playing mood's instruments start notes."));
    setMinimumSize(128, 110);
    setMaximumSize(32000, 32000);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // No controls: the window itself has the focus, where Space pauses; the
    // menu bar's keys act here.
    WindowKeyboard::setUp(this, { .menuKeys = true });
    BackgroundDrag::install(this);
    connect(&engine, &EngineEvents::NoteChanged, this, [this](const NoteEvent& note) {
        if (note.began && note.chime)
            ChimeMove(note.velocity);
    });
    if (m_timers != nullptr)
        connect(m_timers, &WindowTimers::ChimeTimer, this, &ChimeWindow::ChimeTimer);
}

ChimeWindow::~ChimeWindow()
{
    stopTimer();
}

void ChimeWindow::setPictureFolder(const QString& folder)
{
    pictureFolder() = folder;
    loadedPictures().reset();
}

bool ChimeWindow::timerRunning() const
{
    return m_timers != nullptr && m_timers->theChimeTimer().isArmed(0);
}

void ChimeWindow::stopTimer()
{
    if (m_timers != nullptr)
        m_timers->theChimeTimer().Stop();
}

void ChimeWindow::Startup()
{
    resize(chimeWindowSize(sane(ChimeWindowSettings::ChimeScale[0]), sane(ChimeWindowSettings::ChimeScale[1])));
    ChimeWindowSettings::ChimesFramerate = m_motion.setUp(kTickSeconds);
    if (m_timers != nullptr)
        m_timers->theChimeTimer().Start();
    GlobalMethods::SetWindowAlpha(this, Appearance::WindowTransparency);
    GlobalMethods::SetWindowShadow(this, Appearance::WindowShadow);
    show();
    GlobalMethods::limitPosition(this);
    ChimeWindowSettings::ChimeScale = chimeScalesOf(size());
    SetupChimeSize();
}

void ChimeWindow::ShutDown()
{
    stopTimer();
    close();
}

void ChimeWindow::SetupChimeSize()
{
    const double s0 = ChimeWindowSettings::ChimeScale[0];
    const double s1 = ChimeWindowSettings::ChimeScale[1];
    const ChimePictures& source = pictures();
    m_layout = chimeLayout(ChimeWindowSettings::ChimeArrangement, s0, s1);
    m_top = chimeSize(ChimeWindowSettings::ChimeArrangement == 0 ? source.topLinear : source.topCircular, s0, s1);
    double sum = 0;
    for (int i = 0; i < ChimeMotion::kTubes; ++i) {
        m_tube[i] = chimeSize(source.tubes[i], s0, s1);
        m_tubePos[i] = chimeTubePosition(m_motion.X[i], m_layout.tubes[i].x(), m_layout.tubes[i].y());
        sum += m_motion.X[i];
    }
    m_topPos = chimeTopPosition(sum, m_layout.top.x(), m_layout.top.y(), ChimeWindowSettings::ChimeArrangement);
    update();
}

void ChimeWindow::ChimeMove(int velocity)
{
    if (!isVisible())
        return;
    const int tube = Random::shared().InRange(0, 5);
    const int sign = 1 - 2 * Random::shared().InRange(0, 1);
    m_motion.push(tube, sign, velocity, std::clamp(ChimeWindowSettings::ChimeMotion, 1, 11), ChimeWindowSettings::ChimeScale[0]);
}

void ChimeWindow::ChimeTimer()
{
    if (!isVisible())
        return;
    const double sum = m_motion.tick();
    // Only what moved is drawn again: each moved picture's old and new
    // place. Chimes at rest draw nothing new.
    QRegion moved;
    const auto place = [&moved](QPoint& at, QPoint to, const QImage& picture) {
        if (at == to)
            return;
        moved += QRect(at, picture.size());
        moved += QRect(to, picture.size());
        at = to;
    };
    for (int i = 0; i < ChimeMotion::kTubes; ++i)
        place(m_tubePos[i], chimeTubePosition(m_motion.X[i], m_layout.tubes[i].x(), m_layout.tubes[i].y()),
            m_tube[i]);
    place(m_topPos,
        chimeTopPosition(sum, m_layout.top.x(), m_layout.top.y(), ChimeWindowSettings::ChimeArrangement),
        m_top);
    collide();
    if (!moved.isEmpty())
        update(moved);
}

void ChimeWindow::collide()
{
    if (ChimeWindowSettings::ChimeArrangement != 0)
        return;
    for (int i = 0; i < ChimeMotion::kTubes; ++i)
        for (int j = i + 1; j < ChimeMotion::kTubes; ++j)
            if (overlaps(m_tube[i], m_tubePos[i], m_tube[j], m_tubePos[j]))
                m_motion.collide(i, j);
}

void ChimeWindow::paintEvent(QPaintEvent* event)
{
    const QColor scheme = WinSchemes::CurrentColors[0];
    if (m_backdrop.size() != QSize(width(), height() + 1) || m_backdropColour != scheme) {
        QImage shaded(width(), height() + 1, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter shade(&shaded);
            Shader::ShadeMe(&shade, scheme, 0.4);
        }
        // Opaque, so a frame copies it line by line.
        m_backdrop = shaded.convertToFormat(QImage::Format_RGB32);
        m_backdropColour = scheme;
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Shader::finalColor);
        setPalette(pal);
    }
    QPainter p(this);
    // One rectangle at a time: under a clip of one rectangle the raster
    // engine copies and blends directly; under a region of several it fills
    // spans.
    for (const QRect& dirty : event->region()) {
        p.setClipRect(dirty);
        p.drawImage(dirty.topLeft(), m_backdrop, dirty);
        // The top piece behind every tube; tube 0 in front.
        if (dirty.intersects(QRect(m_topPos, m_top.size())))
            p.drawImage(m_topPos, m_top);
        for (int i = ChimeMotion::kTubes - 1; i >= 0; --i)
            if (dirty.intersects(QRect(m_tubePos[i], m_tube[i].size())))
                p.drawImage(m_tubePos[i], m_tube[i]);
    }
}

void ChimeWindow::resizeEvent(QResizeEvent*)
{
    ChimeWindowSettings::ChimeScale = chimeScalesOf(size());
    SetupChimeSize();
}

void ChimeWindow::moveEvent(QMoveEvent*)
{
    // Only a shown window's moves are its place: a window manager letting a
    // hidden window go moves it by its frame.
    GlobalMethods::keepFramePlace(
        this, ChimeWindowSettings::ChimeWindowTop, ChimeWindowSettings::ChimeWindowLeft);
}

void ChimeWindow::hideEvent(QHideEvent*)
{
    stopTimer();
}

void ChimeWindow::closeEvent(QCloseEvent* event)
{
    stopTimer();
    // A closed window starts from rest when it is shown again.
    m_motion = ChimeMotion {};
    if (!Quitting::ShutDown && m_sound.chimesShown()) {
        m_sound.setChimesShown(false);
        // The tray's check mark follows once the close is over.
        QTimer::singleShot(0, [] { WindowToggles::UpdateShowChimes(); });
    }
    event->accept();
}

void ChimeWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* help = menu.addAction(QStringLiteral("Help"));
    menu.addSeparator();
    const bool linear = ChimeWindowSettings::ChimeArrangement == 0;
    QAction* other = menu.addAction(linear ? QStringLiteral("Circular Arrangement") : QStringLiteral("Linear Arrangement"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == nullptr)
        return;
    if (chosen == help)
        WindowToggles::callForHelp(9, 0, this);
    else if (chosen == other)
        ChimeWindowSettings::ChimeArrangement = linear ? 1 : 0;
    SetupChimeSize();
    PrefsFile::SavePrefsFile();
    if (chosen == other)
        Q_EMIT arrangementChosen(ChimeWindowSettings::ChimeArrangement);
}
