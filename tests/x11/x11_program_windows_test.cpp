#include "beside_test_program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xcb.h>
#endif

// The program itself on an X server of its own, the size of a small laptop's
// screen, with no window manager and no compositor: where its windows open,
// what comes back after a quit, and what the server shows of them. The
// user's keys reach it through xdotool (installed with the X test tools).
namespace {

#ifdef GLIMWAVER_HAVE_XCB

constexpr int kWaitMs = 120000; // sanitizer builds start slowly

// One mapped top-level window as the server has it.
struct ShownWindow {
    xcb_window_t id = 0;
    QString title;
    QRect place;
};

// A private Xvfb of the given size; -displayfd lets it choose a free display.
class PrivateServer {
public:
    explicit PrivateServer(QSize size)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({ QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
        if (!m_display.isEmpty())
            m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    }
    ~PrivateServer()
    {
        if (m_connection != nullptr)
            xcb_disconnect(m_connection);
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    bool ready() const { return m_connection != nullptr && xcb_connection_has_error(m_connection) == 0; }
    QString display() const { return m_display; }

    std::vector<ShownWindow> windows() const
    {
        std::vector<ShownWindow> list;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_query_tree_reply_t* tree
            = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, screen->root), nullptr);
        if (tree == nullptr)
            return list;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && !attributes->override_redirect;
            free(attributes);
            if (!viewable)
                continue;
            xcb_get_geometry_reply_t* geometry
                = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr);
            if (geometry == nullptr)
                continue;
            ShownWindow w { children[i], title(children[i]),
                QRect(geometry->x, geometry->y, geometry->width, geometry->height) };
            free(geometry);
            list.push_back(w);
        }
        free(tree);
        return list;
    }
    // The window whose title begins with `start`, waited for.
    std::optional<ShownWindow> waitFor(const QString& start, int ms = kWaitMs) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            for (const ShownWindow& w : windows())
                if (w.title.startsWith(start))
                    return w;
            QThread::msleep(200);
        } while (waited.elapsed() < ms);
        return std::nullopt;
    }
    // How many X windows lie inside the window, itself not counted.
    int descendants(xcb_window_t window) const
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (tree == nullptr)
            return 0;
        int count = xcb_query_tree_children_length(tree);
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            count += descendants(children[i]);
        free(tree);
        return count;
    }
    // The pixels the screen shows in the rectangle, read from the root
    // window as a screen reader's magnifier or a remote desktop reads them.
    std::vector<uint32_t> shown(const QRect& r) const
    {
        std::vector<uint32_t> pixels;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_get_image_reply_t* image = xcb_get_image_reply(m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(r.x()),
                static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()),
                ~0U),
            nullptr);
        if (image == nullptr)
            return pixels;
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        pixels.assign(data, data + xcb_get_image_data_length(image) / 4);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        free(image);
        return pixels;
    }

private:
    // The title as a desktop shows it: _NET_WM_NAME, else WM_NAME.
    QString title(xcb_window_t window) const
    {
        xcb_intern_atom_reply_t* netName = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, 12, "_NET_WM_NAME"), nullptr);
        QString text;
        const xcb_atom_t none = XCB_ATOM_NONE;
        const xcb_atom_t atoms[] = { netName != nullptr ? netName->atom : none, XCB_ATOM_WM_NAME };
        for (xcb_atom_t atom : atoms) {
            if (atom == XCB_ATOM_NONE || !text.isEmpty())
                continue;
            xcb_get_property_reply_t* name = xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            if (name != nullptr) {
                text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)),
                    xcb_get_property_value_length(name));
                free(name);
            }
        }
        free(netName);
        return text;
    }

    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
};

// The program on that server, in a home of its own that outlives a run.
class ProgramWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPathsHasNo("Xvfb") || QStandardPathsHasNo("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(home.filePath("config/GlimWaver")));
        ASSERT_TRUE(QDir().mkpath(home.filePath("runtime")));
        QFile::setPermissions(home.filePath("runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Kept off the network.
        QFile settings(home.filePath("config/GlimWaver/update.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[update]\nserver=https://127.0.0.1:9/Flarelet/\n");
    }
    void TearDown() override { stop(); }

    static bool QStandardPathsHasNo(const char* tool)
    {
        return QProcess::execute(QStringLiteral("sh"), { QStringLiteral("-c"),
                   QStringLiteral("command -v %1 >/dev/null").arg(QString::fromLatin1(tool)) })
            != 0;
    }

    void start(PrivateServer& server)
    {
        m_server = &server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), server.display());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath("runtime"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(besideTestProgram(GW_PROGRAM));
        ASSERT_TRUE(program->waitForStarted(kWaitMs));
    }
    // Waits for the program to say that it plays; the first run's question
    // (check for updates at start-up?) is answered No on the way.
    bool playing()
    {
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        while (waited.elapsed() < kWaitMs && program->state() == QProcess::Running) {
            program->waitForReadyRead(200);
            out += program->readAllStandardOutput();
            if (out.contains("is playing"))
                return true;
            for (const ShownWindow& w : m_server->windows())
                if (w.title == QLatin1String("GlimWaver") && w.place.height() < 150)
                    press(w, QStringLiteral("Escape"));
        }
        return false;
    }
    // Keys as the user presses them in the window, after a click that gives
    // it the keyboard: near its top-left corner, where no control takes the
    // click (on the main window, the empty blue between the theme list's
    // and the mood list's buttons on the bottom bar, clear of the windows
    // that open beside and below it).
    void press(const ShownWindow& over, const QString& keys)
    {
        const bool main = over.place.height() > 300 && over.title.startsWith(QLatin1String("GlimWaver"));
        const QPoint at = main ? over.place.bottomLeft() + QPoint(120, -15) : over.place.topLeft() + QPoint(5, 5);
        xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1") });
        QThread::msleep(300);
        xdotool({ QStringLiteral("key"), keys });
        QThread::msleep(300);
    }
    void xdotool(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_server->display());
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
    }
    // File > Quit from the main window, and the program's end.
    void quit()
    {
        const std::optional<ShownWindow> main = mainWindow();
        ASSERT_TRUE(main.has_value());
        press(*main, QStringLiteral("ctrl+q"));
        EXPECT_TRUE(program->waitForFinished(kWaitMs));
        EXPECT_EQ(program->exitCode(), 0);
    }
    void stop()
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->terminate();
            if (!program->waitForFinished(kWaitMs))
                program->kill();
        }
        program.reset();
    }
    std::optional<ShownWindow> mainWindow() const
    {
        std::optional<ShownWindow> main;
        for (const ShownWindow& w : m_server->windows())
            if (w.title.startsWith(QLatin1String("GlimWaver")) && (!main || w.place.height() > main->place.height()))
                main = w;
        return main;
    }
    // Opens a window with its key over the main window and waits for it.
    std::optional<ShownWindow> open(const QString& keys, const QString& title)
    {
        const std::optional<ShownWindow> main = mainWindow();
        if (!main)
            return std::nullopt;
        press(*main, keys);
        return m_server->waitFor(title, 30000);
    }
    static std::string table(const std::vector<ShownWindow>& windows)
    {
        std::string text;
        for (const ShownWindow& w : windows)
            text += QStringLiteral("  %1 at %2,%3 %4x%5\n")
                        .arg(w.title)
                        .arg(w.place.x())
                        .arg(w.place.y())
                        .arg(w.place.width())
                        .arg(w.place.height())
                        .toStdString();
        return text;
    }
    // Every shown window wholly on the screen.
    void expectAllOn(const QRect& screen)
    {
        const std::vector<ShownWindow> shown = m_server->windows();
        for (const ShownWindow& w : shown)
            EXPECT_TRUE(screen.contains(w.place)) << w.title.toStdString() << " is not wholly on the screen:\n"
                                                  << table(shown);
    }
    // Not one colour all over (a window the server shows black, say).
    void expectDrawn(const QRect& place, const char* what)
    {
        const std::vector<uint32_t> pixels = m_server->shown(place);
        ASSERT_FALSE(pixels.empty()) << what;
        bool varied = false;
        for (uint32_t p : pixels)
            varied = varied || p != pixels.front();
        EXPECT_TRUE(varied) << what << " shows one colour only: " << std::hex << pixels.front();
    }

    QTemporaryDir home;
    std::unique_ptr<QProcess> program;
    PrivateServer* m_server = nullptr;
};

// The status label's place in the main window's content (the bottom bar).
const QRect kStatusLabel(280, 324, 110, 24);

TEST_F(ProgramWindowsTest, WindowsOpenOnTheScreenAndComeBackAfterAQuit)
{
    const QRect screen(0, 0, 1280, 800);
    PrivateServer server(screen.size());
    ASSERT_TRUE(server.ready());
    start(server);
    ASSERT_TRUE(playing());

    // A new user opens the volumes, the editor and the keyboard.
    ASSERT_TRUE(open(QStringLiteral("ctrl+8"), QStringLiteral("Volumes & Tempo")));
    ASSERT_TRUE(open(QStringLiteral("ctrl+2"), QStringLiteral("Edit")));
    ASSERT_TRUE(open(QStringLiteral("ctrl+7"), QStringLiteral("Piano Keyboard")));
    ASSERT_TRUE(open(QStringLiteral("ctrl+6"), QStringLiteral("Audio Record")));
    const std::optional<ShownWindow> mini = open(QStringLiteral("ctrl+9"), QStringLiteral("Mini Control Window"));
    ASSERT_TRUE(mini);
    ASSERT_TRUE(open(QStringLiteral("ctrl+4"), QStringLiteral("Chimes")));
    ASSERT_TRUE(open(QStringLiteral("ctrl+5"), QStringLiteral("Mood Colors")));
    expectAllOn(screen);
    QThread::msleep(1000);
    expectDrawn(mini->place, "the Mini Control Window");

    // Only the ticker has an X window of its own in the main window (Qt's
    // own wrapper and the menu bar's aside).
    const std::optional<ShownWindow> main = mainWindow();
    ASSERT_TRUE(main);
    EXPECT_LE(server.descendants(main->id), 3);
    // The status label ("File: ...") on the bottom bar is drawn, not a black box.
    const int menuBar = main->place.height() - 350;
    expectDrawn(kStatusLabel.translated(main->place.topLeft() + QPoint(0, menuBar)), "the status label");

    quit();
    start(server);
    ASSERT_TRUE(playing());
    for (const char* title : { "GlimWaver", "Volumes & Tempo", "Edit", "Piano Keyboard" })
        EXPECT_TRUE(server.waitFor(QString::fromLatin1(title), 30000))
            << title << " did not come back:\n"
            << table(server.windows());
    expectAllOn(screen);
}

TEST_F(ProgramWindowsTest, SheetsOpenCentredOverTheirWindowAndQuestionsAreDrawn)
{
    const QRect screen(0, 0, 1280, 800);
    PrivateServer server(screen.size());
    ASSERT_TRUE(server.ready());
    start(server);
    ASSERT_TRUE(playing());
    const std::optional<ShownWindow> main = mainWindow();
    ASSERT_TRUE(main);

    struct Case {
        const char* keys;
        const char* title;
    };
    const Case sheets[] = {
        { "ctrl+t", "Sleep Timer" },
        { "ctrl+alt+plus", "Create a Mood" },
        { "ctrl+plus", "GlimWaver" }, // "Do You Want to Make a NEW Mood based on ..."
    };
    for (const Case& c : sheets) {
        press(*main, QString::fromLatin1(c.keys));
        std::optional<ShownWindow> sheet;
        QElapsedTimer waited;
        waited.start();
        while (!sheet && waited.elapsed() < 30000) {
            for (const ShownWindow& w : server.windows())
                if (w.id != main->id && w.title.startsWith(QLatin1String(c.title)))
                    sheet = w;
            QThread::msleep(200);
        }
        ASSERT_TRUE(sheet) << c.title;
        EXPECT_LE(std::abs(sheet->place.center().x() - main->place.center().x()), 3)
            << c.title << ":\n"
            << table(server.windows());
        EXPECT_TRUE(screen.contains(sheet->place)) << c.title;
        QThread::msleep(1000);
        expectDrawn(sheet->place, c.title);
        press(*sheet, QStringLiteral("Escape"));
    }
    ASSERT_TRUE(open(QStringLiteral("ctrl+comma"), QStringLiteral("Preferences")));
    expectAllOn(screen);
}

TEST_F(ProgramWindowsTest, KeptPlacesFromALargerScreenComeBackOntoASmallerOne)
{
    {
        PrivateServer large(QSize(1280, 800));
        ASSERT_TRUE(large.ready());
        start(large);
        ASSERT_TRUE(playing());
        for (const auto& [keys, title] : { std::pair { "ctrl+8", "Volumes & Tempo" }, { "ctrl+2", "Edit" },
                 { "ctrl+7", "Piano Keyboard" }, { "ctrl+9", "Mini Control Window" }, { "ctrl+4", "Chimes" } })
            ASSERT_TRUE(open(QString::fromLatin1(keys), QString::fromLatin1(title))) << title;
        quit();
    }
    const QRect screen(0, 0, 1024, 768);
    PrivateServer small(screen.size());
    ASSERT_TRUE(small.ready());
    start(small);
    ASSERT_TRUE(playing());
    for (const char* title : { "Volumes & Tempo", "Edit", "Piano Keyboard", "Mini Control Window", "Chimes" })
        EXPECT_TRUE(small.waitFor(QString::fromLatin1(title), 30000)) << title;
    expectAllOn(screen);
}

#endif

} // namespace
