#include "help_book.h"
#include "state/window_helpers.h"
#include "x11/program_on_x_server.h"

#include <QDateTime>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

// The program as `cmake --install` installs it, into a temporary prefix
// outside the checkout, then started from there with the build folder and
// the checkout out of its sight (a mount namespace of its own lays empty
// folders over both where the system allows one): it plays, opens Chimes
// with its pictures and Help with its pages (Chimes' own Help at its
// place in them), and its windows carry the
// desktop entry's icon and window class. The desktop starts it as GNOME
// does, through the installed entry (GLib's launcher): again while it runs,
// which shows the hidden main window, and with a mood file, which the
// running program opens. A package's install, into a staging folder, puts
// the wake-alarm helper's polkit action where polkit reads it. ctest gives
// the build and source folders.
namespace {

constexpr int kToolMs = 120000;

struct Ran {
    int status = -1;
    QString output;
};

Ran run(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForFinished(kToolMs)) {
        process.kill();
        process.waitForFinished();
        ran.output = QStringLiteral("%1 did not end").arg(program);
        return ran;
    }
    ran.output = QString::fromUtf8(process.readAll());
    ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ran;
}

// polkit's own folder of actions, the only one it reads, and our action's
// file there.
const char* const kPolkitActions = "/usr/share/polkit-1/actions";
const char* const kWakeActionFile = "io.glimwaver.wakealarm.policy";

// The program a polkit action lets pkexec run, read as polkit reads it:
// its exec.path annotation. Empty when there is none or no file.
QString actionProgram(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("annotate")
            && xml.attributes().value(QLatin1String("key")) == QLatin1String("org.freedesktop.policykit.exec.path"))
            return xml.readElementText();
    }
    return {};
}

// A package is built with the prefix /usr (or the default, /usr/local) into
// a staging folder, DESTDIR: the wake-alarm action lands where polkit will
// read it once the package is installed, naming the helper where the
// package puts it, the path an installed program hands pkexec; and the
// install asks nobody to copy it anywhere.
TEST(PackagedInstallTest, PutsTheWakeActionWherePolkitReadsItNamingTheInstalledHelper)
{
    const QString build = QDir::cleanPath(qEnvironmentVariable("GW_BUILD_DIR"));
    ASSERT_TRUE(QFileInfo(build).isDir()) << "ctest names the build folder (GW_BUILD_DIR)";
    for (const QString& prefix : { QStringLiteral("/usr"), QStringLiteral("/usr/local") }) {
        SCOPED_TRACE(prefix.toStdString());
        QTemporaryDir stage;
        ASSERT_TRUE(stage.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), stage.path());
        const Ran install = run(qEnvironmentVariable("GW_CMAKE", QStringLiteral("cmake")),
            { QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix }, env);
        ASSERT_EQ(install.status, 0) << install.output.toStdString();

        const QString helper = prefix + QStringLiteral("/libexec/glimwaver/glimwaver-wakealarm");
        EXPECT_TRUE(QFileInfo(stage.path() + helper).isExecutable()) << helper.toStdString();
        const QString action = QStringLiteral("%1/%2").arg(QLatin1String(kPolkitActions), QLatin1String(kWakeActionFile));
        EXPECT_EQ(actionProgram(stage.path() + action).toStdString(), helper.toStdString());
        // That one action and no other copy of it.
        QStringList actions;
        QDirIterator it(stage.path(), { QStringLiteral("*.policy") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            actions << it.next().mid(stage.path().size());
        EXPECT_EQ(actions.join(u' ').toStdString(), action.toStdString());
        for (const QString& line : install.output.split(u'\n')) {
            if (line.contains(QLatin1String("polkit"))) {
                EXPECT_TRUE(line.startsWith(QLatin1String("-- Installing: ")) || line.startsWith(QLatin1String("-- Up-to-date: ")))
                    << line.toStdString();
            }
        }
    }
}

// A stand-in for a system tool, first in the PATH: a shell script.
void standIn(const QDir& bin, const QString& name, const QByteArray& body)
{
    QFile tool(bin.filePath(name));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n" + body);
    tool.close();
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// `make run` run as root installs the wake-alarm helper and its polkit
// action (scripts/install-wake-helper.sh) and says on the terminal what it
// installed where, a line each, as the README does. Run as root here through
// stand-ins for id and install (which copies nothing) and for cmp (nothing
// installed yet), so that no system folder is touched.
TEST(WakeHelperInstall, SaysWhatItInstallsAndWhere)
{
    const QString build = QDir::cleanPath(qEnvironmentVariable("GW_BUILD_DIR"));
    const QString source = QDir::cleanPath(qEnvironmentVariable("GW_SOURCE_DIR"));
    ASSERT_TRUE(QFileInfo(build).isDir() && QFileInfo(source).isDir())
        << "ctest names the build and source folders (GW_BUILD_DIR, GW_SOURCE_DIR)";
    const QString action
        = QStringLiteral("%1/%2").arg(QLatin1String(kPolkitActions), QLatin1String(kWakeActionFile));
    const QString helper
        = actionProgram(build + QStringLiteral("/share/polkit-1/actions/") + QLatin1String(kWakeActionFile));
    ASSERT_FALSE(helper.isEmpty()) << "the build wrote no wake-alarm action";
    if (!QFileInfo(QLatin1String(kPolkitActions)).isDir())
        GTEST_SKIP() << "polkit's folder of actions is missing here";
    // One action of this name per system: another install's, still there, stays.
    const QString installed = actionProgram(action);
    if (!installed.isEmpty() && installed != helper && QFileInfo::exists(installed))
        GTEST_SKIP() << "the wake-alarm action here belongs to " << installed.toStdString();
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QDir bin(tools.path());
    const QString log = bin.filePath(QStringLiteral("installed"));
    standIn(bin, QStringLiteral("id"), "echo 0\n");
    standIn(bin, QStringLiteral("cmp"), "exit 1\n");
    standIn(bin, QStringLiteral("install"), "echo \"$@\" >> '" + log.toUtf8() + "'\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), tools.path() + u':' + env.value(QStringLiteral("PATH")));
    const Ran ran = run(
        QStringLiteral("bash"), { source + QStringLiteral("/scripts/install-wake-helper.sh"), build }, env);
    ASSERT_EQ(ran.status, 0) << ran.output.toStdString();
    EXPECT_EQ(ran.output.toStdString(),
        ("GlimWaver: installed the wake-alarm helper as " + helper
            + "\nGlimWaver: installed its polkit action as " + action + "\n")
            .toStdString());
    QFile done(log);
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(done.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(u' ' + helper)) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).endsWith(u' ' + action)) << lines.at(2).toStdString();
}

} // namespace

#ifdef GLIMWAVER_HAVE_XCB
namespace {

// The keys of a desktop entry's main group.
QMap<QString, QString> desktopEntry(const QString& path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inMain = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'['))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1).trimmed());
    }
    return keys;
}

// Every file under a folder, by its path inside it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A property of a window as a desktop's dock reads it, on a connection of
// its own to the server.
class WindowProperties {
public:
    explicit WindowProperties(const QString& display)
        : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
    }
    ~WindowProperties() { xcb_disconnect(m_connection); }
    WindowProperties(const WindowProperties&) = delete;
    WindowProperties& operator=(const WindowProperties&) = delete;

    QByteArray bytes(xcb_window_t window, const QByteArray& name) const
    {
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 1, uint16_t(name.size()), name.constData()), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            return {};
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 22),
            nullptr));
        if (!value)
            return {};
        const int length = xcb_get_property_value_length(value.get());
        return QByteArray(static_cast<const char*>(xcb_get_property_value(value.get())), length);
    }
    // WM_CLASS: the instance's name and the class, as a dock matches them
    // to a desktop entry's StartupWMClass.
    QStringList windowClass(xcb_window_t window) const
    {
        return QString::fromLatin1(bytes(window, "WM_CLASS")).split(u'\0', Qt::SkipEmptyParts);
    }
    // _NET_WM_ICON: each picture of the window's icon.
    std::vector<QImage> icons(xcb_window_t window) const
    {
        const QByteArray data = bytes(window, "_NET_WM_ICON");
        const auto* words = reinterpret_cast<const uint32_t*>(data.constData());
        const qsizetype count = data.size() / 4;
        std::vector<QImage> pictures;
        for (qsizetype at = 0; at + 2 <= count;) {
            const int width = int(words[at]);
            const int height = int(words[at + 1]);
            at += 2;
            if (width <= 0 || height <= 0 || at + qsizetype(width) * height > count)
                break;
            QImage picture(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    picture.setPixel(x, y, words[at + y * width + x]);
            at += qsizetype(width) * height;
            pictures.push_back(picture);
        }
        return pictures;
    }

private:
    xcb_connection_t* m_connection;
};

// How far apart two pictures of one size are: the largest difference of any
// channel of any pixel, alpha weighted in (a see-through pixel's colour is
// nobody's business).
int farthest(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            for (const int shift : { 0, 8, 16, 24 })
                most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    return most;
}

class InstalledProgramTest : public ProgramOnXServer {
protected:
    void SetUp() override
    {
        ProgramOnXServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (lacks("openbox") || lacks("gio"))
            GTEST_SKIP() << "openbox and gio (libglib2.0-bin) are needed";
        build = QDir::cleanPath(qEnvironmentVariable("GW_BUILD_DIR"));
        source = QDir::cleanPath(qEnvironmentVariable("GW_SOURCE_DIR"));
        ASSERT_TRUE(QFileInfo(build).isDir() && QFileInfo(source).isDir())
            << "ctest names the build and source folders (GW_BUILD_DIR, GW_SOURCE_DIR)";
        ASSERT_TRUE(prefixDir.isValid());
        // A blank in the prefix, as in a person's "Glim Waver" folder: the
        // entry's Exec key must quote it.
        prefix = prefixDir.filePath(QStringLiteral("opt/Glim Waver"));
        for (const QString& folder : { build, source })
            ASSERT_FALSE(prefix.startsWith(folder + u'/'))
                << "the temporary folder lies inside " << folder.toStdString();
        // The desktop's opener, as a browser takes an address: it notes it.
        desktopOpener("printf '%s\\n' \"$1\" >> \"$HOME/opened\"\n");
        if (HasFatalFailure())
            return;
        hiding = hidingCommand();
    }

    // The program from the prefix, its working folder the home's; where the
    // system allows it, in a mount namespace where the build folder and the
    // checkout are empty.
    void launch(QProcess& process) override
    {
        process.setWorkingDirectory(home.path());
        if (!systemBus.isEmpty()) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
            process.setProcessEnvironment(env);
        }
        if (hiding.isEmpty()) {
            process.start(installed());
            return;
        }
        process.start(QStringLiteral("unshare"),
            hiding + QStringList { QStringLiteral("sh"), QStringLiteral("-c"), hideAndRun(standIns), QStringLiteral("sh"), build, source, installed() });
    }

    QString installed() const { return prefix + QStringLiteral("/bin/glimwaver"); }
    QString entryFile() const { return prefix + QStringLiteral("/share/applications/io.glimwaver.GlimWaver.desktop"); }

    // The desktop's view of the account: the program's environment, with the
    // prefix's share folder among the desktop's data folders.
    QProcessEnvironment desktop() const
    {
        QProcessEnvironment env = program->processEnvironment();
        env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share:/usr/share"));
        return env;
    }

    // The main window, shown, waited for.
    std::optional<ShownWindow> mainShown() const
    {
        return server->waitFor([](const ShownWindow& w) {
            return w.title.startsWith(QLatin1String("GlimWaver")) && w.content.height() >= 300;
        });
    }

    QTemporaryDir prefixDir;
    QString prefix;
    QString build;
    QString source;
    QStringList hiding;
    // Shell commands run in the program's mount namespace before it starts,
    // each followed by " && ": a test's stand-ins for the system's files.
    QString standIns;
    // The system bus the program is given, when a test stands one in.
    QString systemBus;

private:
    static QString hideAndRun(const QString& standing = {})
    {
        return QStringLiteral("mount -t tmpfs gw-hidden \"$1\" && mount -t tmpfs gw-hidden \"$2\" && shift 2 && ")
            + standing + QStringLiteral("exec \"$@\"");
    }

    // unshare's options that give a process a mount namespace of its own
    // here (as root, or as a user where user namespaces are allowed); none
    // when neither does.
    QStringList hidingCommand() const
    {
        for (const QStringList& options :
            { QStringList { QStringLiteral("--mount") }, QStringList { QStringLiteral("--mount"), QStringLiteral("--map-root-user") } }) {
            const Ran probe = run(QStringLiteral("unshare"),
                options + QStringList { QStringLiteral("sh"), QStringLiteral("-c"), hideAndRun(), QStringLiteral("sh"), build, source, QStringLiteral("true") });
            if (probe.status == 0)
                return options;
        }
        std::printf("No mount namespace here: the installed program runs with the build folder in sight, from a "
                    "prefix outside it.\n");
        return {};
    }
};

TEST_F(InstalledProgramTest, RunsFromItsPrefixAloneAndTheDesktopStartsItAndHandsItAMoodFile)
{
    // The install, as a person types it.
    const Ran install = run(qEnvironmentVariable("GW_CMAKE", QStringLiteral("cmake")),
        { QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix });
    ASSERT_EQ(install.status, 0) << install.output.toStdString();
    for (const char* file : { "bin/glimwaver", "libexec/glimwaver/glimwaver-wakealarm" })
        EXPECT_TRUE(QFileInfo(prefix + u'/' + QLatin1String(file)).isExecutable()) << file;
    // Every file the program reads from its data folder, installed.
    const QStringList data = filesUnder(prefix + QStringLiteral("/share/glimwaver"));
    for (const QString& file : filesUnder(build + QStringLiteral("/share/glimwaver")))
        EXPECT_TRUE(data.contains(file)) << file.toStdString() << " is not installed";
    // Every page and anchor a Help command can ask for, installed.
    const QString book = prefix + QStringLiteral("/share/glimwaver/help/") + WindowHelpers::kHelpBook;
    for (int topic = 0; topic <= WindowHelpers::kLastHelpTopic; ++topic) {
        const QStringList& anchors = WindowHelpers::helpTopic(topic).anchors;
        for (int position = 0; position < int(anchors.size()); ++position) {
            const QString page = book + u'/' + WindowHelpers::HelpPlaceFor(topic, position).page;
            ASSERT_TRUE(QFileInfo(page).isFile()) << page.toStdString() << " is not installed";
            if (!anchors[position].isEmpty()) {
                EXPECT_TRUE(HelpBook::elementIds(page).contains(anchors[position]))
                    << page.toStdString() << " has no element " << anchors[position].toStdString();
            }
        }
    }

    // The wake-alarm action: polkit reads none under a prefix of one's own,
    // so the install leaves it there, naming the helper beside the program,
    // the path the installed program hands pkexec, and its last line says
    // that waking needs it copied into polkit's folder.
    const QString action = QStringLiteral("%1/share/polkit-1/actions/%2").arg(prefix, QLatin1String(kWakeActionFile));
    EXPECT_EQ(actionProgram(action).toStdString(), (prefix + QStringLiteral("/libexec/glimwaver/glimwaver-wakealarm")).toStdString());
    const QString last = install.output.trimmed().section(u'\n', -1);
    EXPECT_TRUE(last.contains(action) && last.contains(QLatin1String(kPolkitActions))) << last.toStdString();

    // The desktop entry: valid, starting the program with the files opened
    // with it, its icon installed at the theme's sizes.
    const Ran validated = run(QStringLiteral("desktop-file-validate"), { entryFile() });
    EXPECT_EQ(validated.status, 0) << validated.output.toStdString();
    EXPECT_TRUE(validated.output.trimmed().isEmpty()) << validated.output.toStdString();
    const QMap<QString, QString> entry = desktopEntry(entryFile());
    EXPECT_TRUE(entry.value(QStringLiteral("Exec")).endsWith(QLatin1String(" %F"))) << entry.value("Exec").toStdString();
    EXPECT_TRUE(entry.value(QStringLiteral("MimeType")).split(u';').contains(QLatin1String("application/glimwaver")));
    const QString iconName = entry.value(QStringLiteral("Icon"));
    ASSERT_FALSE(iconName.isEmpty());
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 }) {
        const QString icon = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png").arg(prefix).arg(size).arg(iconName);
        EXPECT_EQ(QImageReader(icon).size(), QSize(size, size)) << icon.toStdString();
    }

    // It starts and plays, with the soundfiles it brings.
    ASSERT_TRUE(startShown(QSize(1280, 800), Desktop::Openbox));
    EXPECT_EQ(filesUnder(home.filePath("data/GlimWaver/Soundfiles")).size(),
        filesUnder(prefix + QStringLiteral("/share/glimwaver/GlimWaver Soundfiles")).size())
        << state();

    // Its windows carry the entry's icon and window class: a dock and a task
    // switcher show them as GlimWaver's.
    const std::optional<ShownWindow> chimes = open(main, QStringLiteral("ctrl+4"), QStringLiteral("Chimes"));
    ASSERT_TRUE(chimes) << "Chimes did not open\n" << state();
    const QImage installedIcon(QStringLiteral("%1/share/icons/hicolor/48x48/apps/%2.png").arg(prefix, iconName));
    const WindowProperties properties(server->display());
    for (const ShownWindow& w : { main, *chimes }) {
        SCOPED_TRACE(w.title.toStdString());
        const QStringList windowClass = properties.windowClass(w.client);
        ASSERT_EQ(windowClass.size(), 2);
        EXPECT_EQ(windowClass[1], entry.value(QStringLiteral("StartupWMClass")));
        const std::vector<QImage> icons = properties.icons(w.client);
        const auto at48 = std::find_if(
            icons.begin(), icons.end(), [](const QImage& i) { return i.size() == QSize(48, 48); });
        ASSERT_NE(at48, icons.end()) << icons.size() << " pictures in the window's icon, none 48 x 48";
        EXPECT_LE(farthest(*at48, installedIcon), 2);
    }

    // Help opens its page from the installed pages; the address the
    // browser is asked for names a page there, and the element the
    // browser scrolls to.
    QElapsedTimer waited;
    const auto nextOpened = [&](qsizetype before) {
        waited.restart();
        QStringList lines;
        do {
            QFile opened(home.filePath("opened"));
            if (opened.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(opened.readAll()).split(u'\n', Qt::SkipEmptyParts);
            if (lines.size() > before)
                return QUrl(lines.last());
            QThread::msleep(100);
        } while (waited.elapsed() < kWindowMs);
        return QUrl();
    };
    press(main, QStringLiteral("ctrl+question"));
    const QUrl asked = nextOpened(0);
    ASSERT_FALSE(asked.isEmpty()) << "Help opened nothing\n" << state();
    const QString page = asked.toLocalFile();
    EXPECT_TRUE(page.startsWith(prefix + QStringLiteral("/share/glimwaver/help/"))) << page.toStdString();
    EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();

    // Chimes' right-click menu, Help: its page, at its place.
    xdotool({ QStringLiteral("mousemove"), QString::number(chimes->content.center().x()),
        QString::number(chimes->content.center().y()), QStringLiteral("click"), QStringLiteral("3") });
    ASSERT_TRUE(server->contextMenuShown(kWindowMs)) << "Chimes' menu did not open\n" << state();
    xdotool({ QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return") });
    const QUrl chimesHelp = nextOpened(1);
    ASSERT_FALSE(chimesHelp.isEmpty()) << "Chimes' Help opened nothing\n" << state();
    const QString chimesPage = chimesHelp.toLocalFile();
    EXPECT_TRUE(chimesPage.startsWith(prefix + QStringLiteral("/share/glimwaver/help/")))
        << chimesPage.toStdString();
    ASSERT_TRUE(QFileInfo(chimesPage).isFile()) << chimesHelp.toString().toStdString();
    ASSERT_TRUE(chimesHelp.hasFragment()) << chimesHelp.toString().toStdString();
    EXPECT_TRUE(HelpBook::elementIds(chimesPage).contains(chimesHelp.fragment()))
        << chimesHelp.toString().toStdString();

    // Started from the desktop while it runs: the hidden main window shows
    // again, and no second program starts.
    server->askToClose(main.client);
    ASSERT_TRUE(server->gone(main.id)) << "the main window did not close\n" << state();
    const Ran again = run(QStringLiteral("gio"), { QStringLiteral("launch"), entryFile() }, desktop());
    EXPECT_EQ(again.status, 0) << again.output.toStdString();
    const std::optional<ShownWindow> back = mainShown();
    ASSERT_TRUE(back) << "a start from the desktop did not show the main window\n" << state();
    EXPECT_EQ(back->client, main.client) << "a second program started:\n" << state();
    main = *back;

    // A mood file opened from the file manager: the running program takes
    // it, saving the file it leaves, and writes it at the quit.
    const QString moods = configFile("GlimWaver Moods");
    const QString night = home.filePath("Night.glwv");
    ASSERT_TRUE(QFile::copy(moods, night));
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    for (const QString& file : { moods, night }) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const Ran openedFile = run(QStringLiteral("gio"), { QStringLiteral("open"), night }, desktop());
    EXPECT_EQ(openedFile.status, 0) << openedFile.output.toStdString();
    waited.restart();
    while (QFileInfo(moods).lastModified() <= old && waited.elapsed() < kWindowMs)
        QThread::msleep(100);
    EXPECT_GT(QFileInfo(moods).lastModified(), old) << "the program did not switch to the opened file\n" << state();
    ASSERT_TRUE(quit());
    EXPECT_GT(QFileInfo(night).lastModified(), old);

    // No picture it reads was missing (each would be drawn plain, with a warning).
    readOutput();
    EXPECT_FALSE(output.contains("picture")) << output.toStdString();
}

// Debian's Python, which python3-dbusmock installs into.
const char* const kPython = "/usr/bin/python3";

// A message bus standing in for the system bus, with python3-dbusmock's
// logind on it letting the session sleep; both stopped with it.
class StandInLogind {
public:
    ~StandInLogind()
    {
        for (QProcess* p : { &m_logind, &m_bus }) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(kToolMs)) {
                    p->kill();
                    p->waitForFinished();
                }
            }
        }
    }
    // The bus's address once logind answers on it; empty when it did not start.
    QString start()
    {
        m_bus.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!m_bus.waitForStarted(kToolMs))
            return {};
        QElapsedTimer waited;
        waited.start();
        while (!m_bus.canReadLine() && m_bus.state() == QProcess::Running && waited.elapsed() < kToolMs)
            m_bus.waitForReadyRead(1000);
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (address.isEmpty())
            return {};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        m_logind.setProcessEnvironment(env);
        m_logind.start(QLatin1String(kPython),
            { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"), QStringLiteral("--template"),
                QStringLiteral("logind"), QStringLiteral("-p"), QStringLiteral("{\"CanSuspend\": \"yes\"}") });
        while (waited.elapsed() < kToolMs) {
            const Ran owned = run(QStringLiteral("dbus-send"),
                { QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                    QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                    QStringLiteral("string:org.freedesktop.login1") });
            if (owned.output.contains(QLatin1String("boolean true")))
                return address;
            QThread::msleep(100);
        }
        return {};
    }

private:
    QProcess m_bus;
    QProcess m_logind;
};

// Installed by root, the helper is root's, and the installed program runs it
// through pkexec by the very path its action names, which pkexec compares
// letter for letter, though the prefix was named through a link: with a
// stand-in system bus whose logind lets the session sleep, and, in the
// program's own mount namespace, a stand-in pkexec that notes what it is
// handed and a stand-in wake alarm, ticking "Sleep/Wake computer" in the
// Sleep Timer sheet and answering OK hands pkexec that path.
TEST_F(InstalledProgramTest, HandsPkexecTheHelperByThePathItsActionNames)
{
    if (::geteuid() != 0 || hiding != QStringList { QStringLiteral("--mount") })
        GTEST_SKIP() << "root installs the helper as the program runs it, and stands in for pkexec in a mount namespace";
    if (lacks("dbus-daemon") || lacks("dbus-send") || !QFileInfo::exists(QStringLiteral("/usr/bin/pkexec"))
        || run(QLatin1String(kPython), { QStringLiteral("-c"), QStringLiteral("import dbusmock") }).status != 0)
        GTEST_SKIP() << "dbus-daemon, dbus-send, pkexec and python3-dbusmock are needed";
    // The prefix named through a link, as /usr/local may be one: the program
    // knows its own place only by the real path. Folders as an
    // administrator's install makes them.
    ::umask(022);
    ASSERT_TRUE(QDir().mkpath(prefixDir.filePath(QStringLiteral("real-opt"))));
    ASSERT_TRUE(QFile::link(prefixDir.filePath(QStringLiteral("real-opt")), prefixDir.filePath(QStringLiteral("opt"))));
    ASSERT_TRUE(prefix.startsWith(prefixDir.filePath(QStringLiteral("opt/"))));
    const Ran install = run(qEnvironmentVariable("GW_CMAKE", QStringLiteral("cmake")),
        { QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix });
    ASSERT_EQ(install.status, 0) << install.output.toStdString();
    const QString named
        = actionProgram(QStringLiteral("%1/share/polkit-1/actions/%2").arg(prefix, QLatin1String(kWakeActionFile)));
    ASSERT_FALSE(named.isEmpty());

    StandInLogind logind;
    systemBus = logind.start();
    ASSERT_FALSE(systemBus.isEmpty()) << "the stand-in logind did not start";
    const QString pkexec = home.filePath("pkexec");
    QFile script(pkexec);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/pkexec-called\"\n[ \"$3\" = show ] && echo 0\nexit 0\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    standIns = QStringLiteral("mount --bind '%1' /usr/bin/pkexec && mount -t tmpfs gw-rtc /sys/class && "
                              "mkdir -p /sys/class/rtc/rtc0 && echo 0 > /sys/class/rtc/rtc0/wakealarm && ")
                   .arg(pkexec);

    ASSERT_TRUE(startShown(QSize(1280, 800), Desktop::Openbox));
    const std::optional<ShownWindow> timers = open(main, QStringLiteral("ctrl+t"), QStringLiteral("Sleep"));
    ASSERT_TRUE(timers) << "the Sleep Timer sheet did not open\n" << state();
    click(timers->content.topLeft() + QPoint(375, 205)); // "Sleep/Wake computer (requires authentication)"
    const std::optional<ShownWindow> permission
        = server->waitFor([](const ShownWindow& w) { return w.content.size() == QSize(445, 220); });
    ASSERT_TRUE(permission) << "the permission window did not open\n" << state();
    press(*permission, QStringLiteral("Return"));
    const QString called = home.filePath("pkexec-called");
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(called) && waited.elapsed() < kWindowMs)
        QThread::msleep(100);
    QFile handed(called);
    ASSERT_TRUE(handed.open(QIODevice::ReadOnly)) << "pkexec was not run\n" << state();
    const QStringList arguments = QString::fromUtf8(handed.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 3) << arguments.join(u' ').toStdString();
    EXPECT_EQ(arguments[1].toStdString(), named.toStdString());
    EXPECT_EQ(arguments[2], QLatin1String("show"));
}

} // namespace
#endif
