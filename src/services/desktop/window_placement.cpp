#include "services/desktop/window_placement.h"

#include "services/appearance.h"
#include "services/desktop/require_window.h"
#include "services/desktop/window_frame.h"
#include "services/desktop/window_stacking.h"
#include "services/desktop/x_server.h"
#include "services/error_reporter.h"
#include "services/event_wait.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace GlobalMethods {
namespace {

ScreenListSource g_screens;
bool g_placeOnShow = true;

// The slide: a few frames between the start and the target, each shown for
// a moment through Wait (which keeps the event loop running, as a redraw wait does).
constexpr int kSlideFrames = 6;
constexpr int kSlideFrameMs = 15;

QList<ScreenArea> qtScreens()
{
    QList<ScreenArea> list;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr)
        list.append({ primary->geometry(), primary->availableGeometry() });
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            list.append({ screen->geometry(), screen->availableGeometry() });
    }
    return list;
}

QList<ScreenArea> screens()
{
    return g_screens ? g_screens() : qtScreens();
}

// Places the content's top-left corner. setGeometry, not move: move places
// the outer frame, which X11 knows only once the window is mapped.
void setContentTopLeft(QWidget* window, int top, int left)
{
    const QRect content = window->geometry();
    if (content.topLeft() != QPoint(left, top))
        window->setGeometry(QRect(QPoint(left, top), content.size()));
}

void slideTo(QWidget* window, const QRect& target)
{
    const QPointer<QWidget> guard(window);
    if (window->isVisible()) {
        const QRect start = window->geometry();
        for (int i = 1; i < kSlideFrames && !guard.isNull(); ++i) {
            const double t = static_cast<double>(i) / kSlideFrames;
            auto step = [t](int a, int b) { return a + truncated((b - a) * t); };
            window->setGeometry(step(start.left(), target.left()), step(start.top(), target.top()),
                std::max(1, step(start.width(), target.width())),
                std::max(1, step(start.height(), target.height())));
            Wait(kSlideFrameMs);
        }
    }
    if (!guard.isNull())
        window->setGeometry(target);
}

// The offscreen and minimal platforms have no screen a window could be off.
bool placesWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool isPlacedWindow(const QWidget* widget)
{
    if (widget == nullptr || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

bool hasOwnFrame(const QWidget* window)
{
    return !window->windowFlags().testFlag(Qt::FramelessWindowHint)
        && window->windowType() != Qt::SplashScreen;
}

// Whether the window system shows the window: X11 tells a window's frame
// once the window manager has framed and mapped it. A window is visible to
// Qt (and placed) before that, as it shows.
bool isMapped(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle != nullptr && handle->isExposed();
}

// The frame a window had when it was last told (see rememberFrame), and
// the frame place it is to have once its frame is told (see placeFrameAt).
const char* const kShownFrame = "glimwaverShownFrame";
const char* const kFramePlace = "glimwaverFramePlace";

// The frames last told, by kind of window: a window made anew is framed
// as the last one of its kind was.
QHash<QByteArray, QMargins>& framesOfKinds()
{
    static QHash<QByteArray, QMargins> frames;
    return frames;
}

// Keeps the frame the window manager has told, for when the window is
// hidden or made anew: the frame is told again only once the window is
// mapped again.
void rememberFrame(QWidget* window, const std::optional<QMargins>& told)
{
    if (!told || told->isNull() || !isPlacedWindow(window) || !hasOwnFrame(window))
        return;
    window->setProperty(kShownFrame, QVariant::fromValue(*told));
    framesOfKinds().insert(QByteArray(window->metaObject()->className()), *told);
}

// The title bar and borders the window manager adds: as told, else
// (before the window manager has framed the window) the frame it had when
// it was last shown, else its kind's, else another shown window's, else
// the one Qt counts (none without a window manager).
QMargins frameMargins(const QWidget* window)
{
    if (!hasOwnFrame(window))
        return {};
    if (const std::optional<QMargins> told = toldFrame(window))
        return *told;
    if (const QVariant shown = window->property(kShownFrame); shown.isValid())
        return shown.value<QMargins>();
    if (const auto kind = framesOfKinds().constFind(QByteArray(window->metaObject()->className()));
        kind != framesOfKinds().constEnd())
        return *kind;
    for (QWidget* other : WindowRegistry::instance().windows()) {
        if (other != window && other->isVisible() && isPlacedWindow(other) && hasOwnFrame(other)) {
            if (const QVariant shown = other->property(kShownFrame); shown.isValid())
                return shown.value<QMargins>();
        }
    }
    return qtFrame(window);
}

// One axis: the frame from `start`, `length` long, within [low, low + room).
int within(int start, int length, int low, int room)
{
    if (length >= room)
        return low;
    return std::clamp(start, low, low + room - length);
}

bool isSheet(const QWidget* window)
{
    return window->parentWidget() != nullptr
        && (window->windowModality() == Qt::WindowModal || WindowRegistry::frame(window) == SheetFrame);
}

// The content placed with its frame centred over `over`'s frame.
void centreOver(QWidget* window, const QRect& over)
{
    const QMargins m = frameMargins(window);
    const QRect frame = window->geometry().marginsAdded(m);
    const QPoint topLeft(
        over.left() + (over.width() - frame.width()) / 2, over.top() + (over.height() - frame.height()) / 2);
    setContentTopLeft(window, topLeft.y() + m.top(), topLeft.x() + m.left());
}

// What a window with no place of its own belongs over.
QRect defaultArea(QWidget* window)
{
    if (QWidget* parent = window->parentWidget(); parent != nullptr && parent->window()->isVisible())
        return parent->window()->frameGeometry();
    QWidget* front = FrontWindow();
    if (front != nullptr && front != window && front->isVisible())
        return front->frameGeometry();
    return Screen(0).available;
}

// What a dialog belongs over: its window, or without one (or with its
// window hidden) the main screen, as Qt's own dialogs open.
QRect dialogArea(QWidget* dialog)
{
    if (QWidget* parent = dialog->parentWidget(); parent != nullptr && parent->window()->isVisible())
        return parent->window()->frameGeometry();
    return Screen(0).available;
}

// What a window that opens now is centred over: a sheet its window, a
// dialog that has no place of its own its window (or the screen), any other
// such window defaultArea's; nothing for a window that was given a place.
// Read before the window is placed, which gives it one.
std::optional<QRect> openingArea(QWidget* window)
{
    if (isSheet(window))
        return window->parentWidget()->window()->frameGeometry();
    if (window->testAttribute(Qt::WA_Moved))
        return std::nullopt;
    // Centred here, not left to QDialog: it centres a dialog only after the
    // show's placement, which would have pinned it at a screen corner.
    if (qobject_cast<QDialog*>(window) != nullptr)
        return dialogArea(window);
    return defaultArea(window);
}

bool isPlaceable(const QWidget* window)
{
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Places each window as the program shows it, and keeps the shown ones on
// the screens when these change.
class OpenPlacement : public QObject {
    // A window as it opens, and what it was centred over (nothing when it
    // kept a place of its own).
    struct Opening {
        QPointer<QWidget> window;
        std::optional<QRect> over;
    };
    // A window centred as it opened, where it was last placed: until it is
    // moved from there it is placed again for each size the program gives
    // it (a layout that settles once it shows, a text that grows), so that
    // it is centred and wholly on the screen at the size it has.
    struct Centred {
        QPointer<QWidget> window;
        std::optional<QRect> over;
        QPoint placedAt;
    };

public:
    explicit OpenPlacement(QObject* parent)
        : QObject(parent)
    {
        parent->installEventFilter(this);
        watchToldFrames([this](QWidget* widget) { frameNews(widget); });
        const auto screensChanged = [this] {
            if (!m_pending) {
                m_pending = true;
                QTimer::singleShot(0, this, [this] {
                    m_pending = false;
                    keepWindowsOnScreens();
                });
            }
        };
        const auto watch = [this, screensChanged](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, screensChanged);
            connect(screen, &QScreen::availableGeometryChanged, this, screensChanged);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, [watch, screensChanged](QScreen* screen) {
            watch(screen);
            screensChanged();
        });
        connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);
        connect(qApp, &QGuiApplication::primaryScreenChanged, this, screensChanged);
    }
    ~OpenPlacement() override { watchToldFrames({}); }
    OpenPlacement(const OpenPlacement&) = delete;
    OpenPlacement& operator=(const OpenPlacement&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            rememberFrame(static_cast<QWidget*>(watched), toldFrame(static_cast<QWidget*>(watched)));
        if (m_placing || !watched->isWidgetType()) {
            if (type == QEvent::Expose && !m_unframed.isEmpty())
                framed(watched);
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        // Only shows the program asks for: restoring a minimised window is
        // the window system's (spontaneous) show and keeps its place.
        if (type == QEvent::Show && !event->spontaneous() && g_placeOnShow) {
            if (isPlacedWindow(widget)) {
                const Opening opening { widget, placesWindows() ? openingArea(widget) : std::nullopt };
                m_placing = true;
                placeOnOpen(widget);
                m_placing = false;
                dropCentred(widget);
                if (opening.over)
                    m_centred.append({ widget, opening.over, widget->geometry().topLeft() });
                // A window that sizes itself as it shows (a message box does)
                // is placed again for the size it takes, until the show is over.
                m_opening = opening;
                QTimer::singleShot(0, this, [this] { m_opening = {}; });
                forget(widget);
                if (placesWindows() && hasOwnFrame(widget) && !isMapped(widget))
                    m_unframed.append(opening);
            }
        } else if (type == QEvent::Hide) {
            dropCentred(widget);
            forget(widget);
            widget->setProperty(kFramePlace, QVariant());
        } else if (type == QEvent::Move) {
            followMove(widget, event->spontaneous());
        } else if (type == QEvent::Resize) {
            resized(widget, event->spontaneous());
        } else if (type == QEvent::Expose && !m_unframed.isEmpty()) {
            framed(watched);
        }
        return false;
    }

private:
    qsizetype centredAt(const QWidget* widget) const
    {
        for (qsizetype i = 0; i < m_centred.size(); ++i)
            if (m_centred.at(i).window.data() == widget)
                return i;
        return -1;
    }
    void dropCentred(const QWidget* widget)
    {
        m_centred.removeIf(
            [widget](const Centred& c) { return c.window.isNull() || c.window.data() == widget; });
    }
    bool isUnframed(const QWidget* widget) const
    {
        return std::any_of(m_unframed.begin(), m_unframed.end(),
            [widget](const Opening& o) { return o.window.data() == widget; });
    }

    // Centred again over what it opened over (a sheet over its window as it
    // stands now), then kept wholly on its screen.
    void placeAgain(QWidget* widget, const std::optional<QRect>& over)
    {
        m_placing = true;
        ErrorReporter::Guarded([widget, &over] {
            if (isSheet(widget))
                centreOver(widget, widget->parentWidget()->window()->frameGeometry());
            else if (over)
                centreOver(widget, *over);
        });
        keepWhollyOnScreen(widget);
        m_placing = false;
        if (const qsizetype at = centredAt(widget); at >= 0)
            m_centred[at].placedAt = widget->geometry().topLeft();
    }

    // Moved from where it was placed, by the user (a window manager moves a
    // window by its frame) or by the program, it keeps its new place; the
    // window manager's own moves while it frames the window are not the
    // user's.
    void followMove(QWidget* widget, bool spontaneous)
    {
        const qsizetype at = centredAt(widget);
        if (at < 0 || widget->geometry().topLeft() == m_centred.at(at).placedAt)
            return;
        if (spontaneous && isUnframed(widget)) {
            framed(widget->windowHandle());
            return;
        }
        m_centred.removeAt(at);
    }

    // A size the program gives a window that has not been moved from where
    // it was centred; the user's resizes (the window manager's) keep its place.
    void resized(QWidget* widget, bool spontaneous)
    {
        if (const qsizetype at = centredAt(widget); at >= 0) {
            if (spontaneous || !widget->isVisible() || !isPlaceable(widget))
                return;
            if (widget->geometry().topLeft() != m_centred.at(at).placedAt && !isUnframed(widget)) {
                m_centred.removeAt(at);
                return;
            }
            placeAgain(widget, m_centred.at(at).over);
            return;
        }
        if (m_opening.window != nullptr && widget == m_opening.window.data()) {
            m_placing = true;
            keepWhollyOnScreen(widget);
            m_placing = false;
        }
    }

    // The window manager has framed a window placed as it showed and told
    // its frame: with the frame it really has (the first place counted
    // another window's, or none), a window given a frame place has its frame
    // put there, a window centred as it opened is centred again, and every
    // window is kept wholly on its screen. A frame not yet told is waited
    // for, to the window's next exposure, move or news of its frame. Without
    // a window manager a window is its own frame, and the first place
    // stands. Then the window is told of its frame's move: its frame's place
    // is known only now, and a window keeps the place it takes as it moves.
    void framed(QObject* exposed)
    {
        forget(nullptr);
        for (qsizetype i = 0; i < m_unframed.size(); ++i) {
            const Opening opening = m_unframed.at(i);
            QWidget* widget = opening.window.data();
            if (widget->windowHandle() != exposed)
                continue;
            if (!widget->isVisible() || !isPlaceable(widget)) {
                m_unframed.removeAt(i);
                return;
            }
            const std::optional<QMargins> told = toldFrame(widget);
            if (!told)
                return;
            m_unframed.removeAt(i);
            rememberFrame(widget, told);
            if (const QVariant place = widget->property(kFramePlace); place.isValid()) {
                widget->setProperty(kFramePlace, QVariant());
                const QPoint at = place.toPoint();
                m_placing = true;
                setContentTopLeft(widget, at.y() + told->top(), at.x() + told->left());
                m_placing = false;
            }
            placeAgain(widget, opening.over);
            QMoveEvent moved(widget->geometry().topLeft(), widget->geometry().topLeft());
            QCoreApplication::sendEvent(widget, &moved);
            return;
        }
    }

    // A window whose frame the window manager may have told anew.
    void frameNews(QWidget* widget)
    {
        if (isUnframed(widget))
            framed(widget->windowHandle());
    }

    // Drops a window's entry from the unframed ones (nullptr: the deleted ones').
    void forget(QWidget* window)
    {
        m_unframed.erase(std::remove_if(m_unframed.begin(), m_unframed.end(),
                             [window](const Opening& o) { return o.window.data() == window; }),
            m_unframed.end());
    }

    bool m_pending = false;
    // While the program itself places a window: the moves and sizes that
    // come of it are its own.
    bool m_placing = false;
    Opening m_opening;
    // Placed as they showed, their frame not yet told.
    QList<Opening> m_unframed;
    QList<Centred> m_centred;
};

} // namespace

void ChooseWindowSystem()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void setScreenListSource(ScreenListSource source)
{
    g_screens = std::move(source);
}

int ScreenCount()
{
    return static_cast<int>(screens().size());
}

ScreenArea Screen(int i)
{
    const QList<ScreenArea> list = screens();
    if (list.isEmpty())
        return {};
    if (i < 0 || i >= list.size())
        return list.first();
    return list.at(i);
}

std::array<int, 4> WindowBounds(QWidget* window)
{
    const QRect frame = requireWindow(window)->frameGeometry();
    return { frame.top(), frame.left(), frame.top() + frame.height(), frame.left() + frame.width() };
}

int GetWindowToolbarHeight(QWidget* window)
{
    requireWindow(window);
    return window->geometry().top() - window->frameGeometry().top();
}

int ToolbarHeight(QWidget* window)
{
    return GetWindowToolbarHeight(window);
}

int TopTB(QWidget* window)
{
    return requireWindow(window)->geometry().top() - GetWindowToolbarHeight(window);
}

void SetTopTB(QWidget* window, int top)
{
    setContentTopLeft(requireWindow(window), top + GetWindowToolbarHeight(window), window->geometry().left());
}

int screenNumber(QWidget* window)
{
    return ErrorReporter::Guarded([&] {
        if (window == nullptr)
            return 0;
        const QRect w = window->geometry();
        const QList<ScreenArea> list = screens();
        int best = 0;
        long long bestArea = 0;
        for (int i = 0; i < list.size(); ++i) {
            const QRect s = list.at(i).full;
            const long long width = std::min<long long>(s.left() + s.width(), w.left() + w.width())
                - std::max(s.left(), w.left());
            const long long height = std::min<long long>(s.top() + s.height(), w.top() + w.height())
                - std::max(s.top(), w.top());
            if (width < 0 || height < 0)
                continue;
            if (width * height > bestArea) {
                bestArea = width * height;
                best = i;
            }
        }
        return best;
    });
}

void limitPosition(QWidget* window)
{
    ErrorReporter::Guarded([&] {
        if (!Appearance::limitWindowPosition)
            return;
        requireWindow(window);
        const ScreenArea s = Screen(screenNumber(window));
        const QRect content = window->geometry();
        const int left = truncated(Limit(
            content.left(), s.full.left() - content.width() + 100, s.full.left() + s.full.width() - 100));
        setContentTopLeft(window, content.top(), left);
        // The top is read again after the left has been set. At least half
        // the height stays within the available area, at the bottom too.
        const QRect moved = window->geometry();
        const double half = moved.height() / 2.0;
        const int top = truncated(
            Limit(moved.top(), s.available.top() - half, s.available.top() + s.available.height() - half));
        setContentTopLeft(window, top, moved.left());
    });
}

void keepWhollyOnScreen(QWidget* window)
{
    ErrorReporter::Guarded([&] {
        requireWindow(window);
        if (!placesWindows() || !isPlaceable(window))
            return;
        const ScreenArea s = Screen(screenNumber(window));
        const QRect area = s.available.isValid() ? s.available : s.full;
        if (!area.isValid())
            return;
        const QRect content
            = WhollyWithin(window->geometry(), frameMargins(window), area, window->minimumSize());
        if (content != window->geometry())
            window->setGeometry(content);
    });
}

void placeOnOpen(QWidget* window)
{
    ErrorReporter::Guarded([&] {
        requireWindow(window);
        if (!placesWindows() || !isPlaceable(window))
            return;
        if (const std::optional<QRect> over = openingArea(window))
            centreOver(window, *over);
        keepWhollyOnScreen(window);
    });
}

void placeFrameAt(QWidget* window, QPoint topLeft)
{
    ErrorReporter::Guarded([&] {
        requireWindow(window);
        // Elsewhere than on X a window never shown takes the place as its
        // frame's, and the window system puts the frame there as it shows.
        if (!XServer::running() && !window->testAttribute(Qt::WA_WState_Created)) {
            window->move(topLeft);
            return;
        }
        // On X the content is placed, for the frame as told or as guessed:
        // a window placed so keeps its content where it was asked as the
        // window manager frames it (its gravity is static). A frame guessed,
        // or put where it was asked by a window manager reading the place
        // as the frame's, is put right once the frame is told.
        const std::optional<QMargins> told = toldFrame(window);
        const QMargins m = told ? *told : frameMargins(window);
        setContentTopLeft(window, topLeft.y() + m.top(), topLeft.x() + m.left());
        window->setProperty(kFramePlace, told ? QVariant() : QVariant(topLeft));
    });
}

std::optional<QPoint> framePlace(QWidget* window)
{
    return ErrorReporter::Guarded([&]() -> std::optional<QPoint> {
        requireWindow(window);
        const std::optional<QMargins> told = toldFrame(window);
        if (!told)
            return std::nullopt;
        return window->geometry().topLeft() - QPoint(told->left(), told->top());
    });
}

bool keepFramePlace(QWidget* window, int& top, int& left)
{
    const std::optional<QPoint> place = framePlace(window);
    if (!place)
        return false;
    top = place->y();
    left = place->x();
    return true;
}

void placeBeside(QWidget* window, QWidget* companion)
{
    ErrorReporter::Guarded([&] {
        requireWindow(window);
        if (!placesWindows() || companion == nullptr || !companion->isVisible())
            return;
        const QRect beside = companion->frameGeometry();
        const QMargins m = frameMargins(window);
        const QRect frame = window->geometry().marginsAdded(m);
        const ScreenArea s = Screen(screenNumber(companion));
        const QRect area = s.available.isValid() ? s.available : s.full;
        int left = beside.right() + 1 + kBesideGap;
        if (left + frame.width() > area.left() + area.width()
            && beside.left() - kBesideGap - frame.width() >= area.left())
            left = beside.left() - kBesideGap - frame.width();
        setContentTopLeft(window, beside.top() + m.top(), left + m.left());
        keepWhollyOnScreen(window);
    });
}

void installOpenPlacement()
{
    static QPointer<OpenPlacement> placement;
    if (placement.isNull() && QCoreApplication::instance() != nullptr)
        placement = new OpenPlacement(QCoreApplication::instance());
}

void setPlaceOnShow(bool on)
{
    g_placeOnShow = on;
}

void keepWindowsOnScreens()
{
    ErrorReporter::Guarded([] {
        const QList<QWidget*> windows = WindowRegistry::instance().windows();
        for (QWidget* window : windows)
            if (window->isVisible() && isPlacedWindow(window))
                keepWhollyOnScreen(window);
    });
}

void ResetAllWindows()
{
    ErrorReporter::Guarded([] {
        const QRect a = Screen(0).available;
        const QList<QWidget*> windows = WindowRegistry::instance().windows();
        for (qsizetype i = windows.size() - 1; i >= 0; --i) {
            QWidget* window = windows.at(i);
            if (WindowRegistry::frame(window) != DocumentFrame || !window->isVisible())
                continue;
            const QRect content = window->geometry();
            const int top = truncated(a.top() + (a.height() - content.height()) / 2.0);
            const int left = truncated(a.left() + (a.width() - content.width()) / 2.0);
            window->setGeometry(
                left, top, std::max(1, window->minimumWidth()), std::max(1, window->minimumHeight()));
        }
    });
}

void SmoothMovement(QWidget* window, int top, int left, int width, int height)
{
    requireWindow(window);
    if (!window->isVisible())
        forceUpdate(window, 10);
    const QPointer<QWidget> guard(window);
    const int titleBar = GetWindowToolbarHeight(window);
    slideTo(window, QRect(left, top + titleBar, width, height));
    if (!guard.isNull())
        forceUpdate(window, 10);
}

QRect WhollyWithin(const QRect& content, const QMargins& frame, const QRect& area, const QSize& minimum)
{
    QRect kept = content;
    // Smaller where it cannot fit, never below its minimum size.
    kept.setWidth(
        std::min(kept.width(), std::max(minimum.width(), area.width() - frame.left() - frame.right())));
    kept.setHeight(
        std::min(kept.height(), std::max(minimum.height(), area.height() - frame.top() - frame.bottom())));
    const QRect outer = kept.marginsAdded(frame);
    const int left = within(outer.left(), outer.width(), area.left(), area.width());
    const int top = within(outer.top(), outer.height(), area.top(), area.height());
    kept.moveTopLeft(QPoint(left + frame.left(), top + frame.top()));
    return kept;
}

QRect ResizedRect(const QRect& from, int width, int height, int anchor)
{
    const int dW = width - from.width();
    const int dH = height - from.height();
    int top = from.top();
    int left = from.left();
    switch (anchor) {
    case AnchorBottomLeft:
    case AnchorBottomRight:
    case AnchorBottomCentre:
        top -= dH;
        break;
    case AnchorLeftCentre:
    case AnchorRightCentre:
        top = truncated(top - dH / 2.0);
        break;
    default:
        break;
    }
    switch (anchor) {
    case AnchorTopRight:
    case AnchorBottomRight:
    case AnchorRightCentre:
        left -= dW;
        break;
    case AnchorTopCentre:
    case AnchorBottomCentre:
        left = truncated(left - dW / 2.0);
        break;
    default:
        break;
    }
    return QRect(left, top, width, height);
}

void SmoothResize(QWidget* window, int width, int height, int anchor)
{
    requireWindow(window);
    const QRect target = ResizedRect(window->geometry(), width, height, anchor);
    if (anchor >= AnchorTopLeft && anchor <= AnchorRightCentre)
        slideTo(window, target);
    else
        window->setGeometry(target);
    window->update();
}

} // namespace GlobalMethods
