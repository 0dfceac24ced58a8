#include "../beside_test_program.h"
#include "../large_mood_file.h"
#include "../ordinary_account.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

// The program itself, run as a user would run it: its own process, its own
// folders, no display and the dummy sound driver.
namespace {

constexpr int kWaitMs = 120000; // generous: sanitizer builds start slowly

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(configFolder());
        ASSERT_TRUE(QDir().mkpath(home.filePath("runtime")));
        QFile::setPermissions(home.filePath("runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString configFolder() const { return home.filePath("config/GlimWaver"); }
    QString prefsFile() const { return configFolder() + "/GlimWaver Prefs2"; }
    QString moodFile() const { return configFolder() + "/GlimWaver Moods"; }

    // Starts the program; `until` says when its output shows it is far
    // enough along, then it is asked to stop with `stopSignal`.
    struct Run {
        int exitCode = -1;
        bool normalExit = false;
        QString out;
        QString err;
    };
    // The user's folders, the runtime folder included: a GlimWaver already
    // running for the real user, or another test's, never takes the launch.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            env.remove(name);
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("SDL_AUDIODRIVER", "dummy");
        for (const QString& name : extraEnvironment.keys())
            env.insert(name, extraEnvironment.value(name));
        return env;
    }

    Run run(const std::function<bool(const Run&)>& until, int stopSignal = SIGTERM,
        const std::function<void()>& beforeStop = {}, const QStringList& arguments = {})
    {
        // Kept off the network: the first run's update question takes its
        // default, Yes, and the check at start-up asks a loopback port that
        // nobody listens on.
        if (QFileInfo(configFolder()).isDir()) {
            QFile settings(configFolder() + "/update.conf");
            if (!settings.exists() && settings.open(QIODevice::WriteOnly))
                settings.write("[update]\nserver=https://127.0.0.1:9/Flarelet/\n");
        }
        QProcess process;
        process.setProcessEnvironment(environment());
        if (unprivileged) {
            // In the child, before the program: the account's own group and user.
            const auto u = static_cast<uid_t>(runAsUid);
            const auto g = static_cast<gid_t>(runAsGid);
            process.setChildProcessModifier([u, g] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(g) != 0 || ::setuid(u) != 0)
                    ::_exit(126);
            });
        }
        process.start(besideTestProgram(GW_PROGRAM), arguments);
        Run r;
        if (!process.waitForStarted(kWaitMs)) {
            ADD_FAILURE() << "the program did not start";
            return r;
        }
        QElapsedTimer waited;
        waited.start();
        while (process.state() == QProcess::Running && waited.elapsed() < kWaitMs) {
            process.waitForReadyRead(100);
            r.out += QString::fromLocal8Bit(process.readAllStandardOutput());
            r.err += QString::fromLocal8Bit(process.readAllStandardError());
            if (until(r))
                break;
        }
        if (process.state() == QProcess::Running) {
            if (beforeStop)
                beforeStop();
            ::kill(static_cast<pid_t>(process.processId()), stopSignal);
        }
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(kWaitMs)) {
            ADD_FAILURE() << "the program did not end: " << r.err.toStdString();
            process.kill();
            process.waitForFinished();
        }
        r.out += QString::fromLocal8Bit(process.readAllStandardOutput());
        r.err += QString::fromLocal8Bit(process.readAllStandardError());
        r.normalExit = process.exitStatus() == QProcess::NormalExit;
        r.exitCode = process.exitCode();
        return r;
    }

    static bool playing(const Run& r) { return r.out.contains("is playing"); }

    void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir home;
    // Set in the program's environment besides the test's own.
    QProcessEnvironment extraEnvironment;
    // Runs the program as another account (set by the unprivileged tests).
    bool unprivileged = false;
    int runAsUid = -1;
    int runAsGid = -1;
};

// Without a display a damaged preferences file is set aside with a message
// on standard error, the program plays and writes a new file, and the next
// start is clean. A file of a version this program does not read (a newer
// or an unknown one) is set aside the same way, and that first start ends
// with status 0 too.
TEST_F(ProgramProcessTest, DamagedPreferencesNeverHangAStartWithoutADisplay)
{
    struct Case {
        const char* name;
        QByteArray contents;
        int firstExit;
        const char* firstSays;
        const char* secondSays; // empty: nothing about the preferences
    };
    const Case cases[] = {
        { "empty", QByteArray(), 0, "could not read its preferences file", "" },
        { "garbage", QByteArray("\x01\x02\xff garbage\n", 12), 0, "could not read its preferences file", "" },
        // A version this program does not read is damaged like any other:
        // set aside once, and the first start is already clean.
        { "newer version", "7\n1\n", 0, "version 7", "" },
        { "unknown version 3", "3\n1\n", 0, "version 3", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(configFolder()).removeRecursively();
        QDir().mkpath(configFolder());
        write(prefsFile(), c.contents);

        const Run first = run(playing);
        EXPECT_TRUE(first.normalExit);
        EXPECT_EQ(first.exitCode, c.firstExit) << first.err.toStdString();
        EXPECT_TRUE(first.err.contains(c.firstSays)) << first.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(prefsFile() + ".damaged"));

        const Run second = run(playing);
        EXPECT_TRUE(second.normalExit);
        EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
        EXPECT_TRUE(second.out.contains("is playing"));
        if (*c.secondSays != '\0') {
            EXPECT_TRUE(second.err.contains(c.secondSays)) << second.err.toStdString();
        }
        EXPECT_TRUE(QFileInfo(prefsFile()).size() > 0);

        const Run third = run(playing);
        EXPECT_EQ(third.exitCode, 0);
        EXPECT_FALSE(third.err.contains("preferences file")) << third.err.toStdString();
    }
}

// Where the program has nowhere to show its windows (only a Wayland display,
// with no XWayland; an X display that does not answer), it says in its own
// words that it needs an X display and ends with status 1 (never Qt's abort),
// having written nothing: the account's folders are as they were.
TEST_F(ProgramProcessTest, WithoutAnXDisplayItSaysSoAndEndsHavingWrittenNothing)
{
    // An X display that nobody serves.
    int unserved = 5000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unserved))
        || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(unserved)))
        ++unserved;
    struct Case {
        const char* name;
        const char* variable;
        QString value;
        const char* says;
    };
    const Case cases[] = {
        { "only a Wayland display", "WAYLAND_DISPLAY", "wayland-0", "DISPLAY is not set" },
        { "an X display that does not answer", "DISPLAY", QStringLiteral(":%1").arg(unserved), "does not answer" },
    };
    write(configFolder() + "/update.conf", "[update]\nserver=https://127.0.0.1:9/Flarelet/\n");
    const auto files = [this] {
        QStringList found;
        QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            found << f.filePath() + QStringLiteral(" %1 %2").arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
        }
        found.sort();
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = files();
        extraEnvironment.clear();
        extraEnvironment.insert(QString::fromLatin1(c.variable), c.value);
        const Run r = run([](const Run&) { return false; });
        EXPECT_TRUE(r.normalExit) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("GlimWaver needs an X display")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("Reinstalling")) << r.err.toStdString();
        EXPECT_EQ(files(), before);
    }
}

// A stop asked for while the program is still starting ends it cleanly once
// start-up is over: status 0 and both files written.
TEST_F(ProgramProcessTest, StopDuringStartUpEndsCleanlyAndSaves)
{
    for (const int stopSignal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(stopSignal);
        QDir(configFolder()).removeRecursively();
        QDir().mkpath(configFolder());
        // An empty preferences file makes start-up say so early, while it
        // reads the preferences: the moment to ask for the stop.
        write(prefsFile(), QByteArray());
        const Run r = run([](const Run& now) { return now.err.contains("could not be read"); }, stopSignal);
        EXPECT_TRUE(r.normalExit);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_GT(QFileInfo(prefsFile()).size(), 0);
        EXPECT_GT(QFileInfo(moodFile()).size(), 0);
    }
}

// A termination request while start-up still reads a large mood file (the
// start-up window is all that shows) ends the program at once: the reading
// is given up before play, and nothing is written, over the mood file or the
// preferences.
TEST_F(ProgramProcessTest, AStopWhileStartUpReadsALargeMoodFileEndsAtOnceWritingNothing)
{
    ASSERT_EQ(run(playing).exitCode, 0);
    write(moodFile(), LargeMoodFile(20000));
    const auto stamp = [](const QString& path) {
        struct stat info { };
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return QString();
        return QStringLiteral("%1 %2.%3").arg(info.st_ino).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec);
    };
    const QString moods = stamp(moodFile());
    const QString prefs = stamp(prefsFile());

    const Run r = run([](const Run&) { return true; });
    EXPECT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(playing(r));
    EXPECT_EQ(stamp(moodFile()), moods);
    EXPECT_EQ(stamp(prefsFile()), prefs);
    EXPECT_FALSE(QFileInfo::exists(moodFile() + ".damaged"));
}

// A termination request that comes before the program has its handlers
// (the loader and the libraries' start-up take a good part of a second on a
// busy machine) ends it as a later one does: through the handler, status 0,
// both files written, never by the signal. The request is sent the moment
// the program starts; a launcher that holds the stop signals over the exec
// keeps it pending however early it comes, so each try is the earliest case
// (a signal before the program's first instruction would otherwise end any
// program, whatever it does).
TEST_F(ProgramProcessTest, AStopRightAtLaunchIsHandledAsALaterOne)
{
    constexpr int kTries = 5;
    constexpr int kEndMs = 60000;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        QDir(configFolder()).removeRecursively();
        QDir().mkpath(configFolder());
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setChildProcessModifier([] {
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, SIGTERM);
            sigaddset(&held, SIGINT);
            sigprocmask(SIG_BLOCK, &held, nullptr);
        });
        process.start(besideTestProgram(GW_PROGRAM));
        ASSERT_TRUE(process.waitForStarted(kWaitMs));
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(kEndMs)) {
            process.kill();
            process.waitForFinished();
            FAIL() << "the stop was never taken";
        }
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal";
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        EXPECT_GT(QFileInfo(prefsFile()).size(), 0);
        EXPECT_GT(QFileInfo(moodFile()).size(), 0);
    }
}

// A quit whose save fails says so and ends with a status that is not 0.
TEST_F(ProgramProcessTest, QuitWithAFailedSaveSaysSoAndFails)
{
    const Run r = run(playing, SIGTERM, [this] {
        // The configuration folder becomes a plain file under the program.
        QDir(configFolder()).removeRecursively();
        write(configFolder(), "not a folder");
    });
    EXPECT_TRUE(r.normalExit);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("could not save")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("GlimWaver Prefs2")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("quit without saving")) << r.err.toStdString();
}

// A later launch while the program runs hands its file over and ends at
// once, without a second program; the running one switches to the file and
// writes it at quit. A later launch without files just ends too.
TEST_F(ProgramProcessTest, ALaterLaunchHandsItsFileToTheRunningProgram)
{
    ASSERT_EQ(run(playing).exitCode, 0);
    const QString night = home.filePath("Night.glwv");
    ASSERT_TRUE(QFile::copy(moodFile(), night));
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        QFile f(night);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }

    const auto later = [this](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(besideTestProgram(GW_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForFinished(kWaitMs));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_FALSE(process.readAllStandardOutput().contains("is playing"));
    };
    const Run first = run(playing, SIGTERM, [&] {
        const QDateTime leftSaved = QFileInfo(moodFile()).lastModified();
        later({ night });
        later({});
        // The running program reads the file it was handed on a thread of
        // its own and switches once it is read, saving the file it leaves:
        // the stop comes after that.
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(moodFile()).lastModified() == leftSaved && waited.elapsed() < kWaitMs)
            QThread::msleep(20);
    });
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_GT(QFileInfo(night).lastModified(), old);
}

// A mood file given at launch is the one written at quit; a file that is not
// a mood file leaves the default one.
TEST_F(ProgramProcessTest, AFileGivenAtLaunchIsTheMoodFile)
{
    ASSERT_EQ(run(playing).exitCode, 0);
    const QString night = home.filePath("Night.glwv");
    ASSERT_TRUE(QFile::copy(moodFile(), night));
    QFile::remove(moodFile());
    const Run withNight = run(playing, SIGTERM, {}, { night });
    EXPECT_EQ(withNight.exitCode, 0) << withNight.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(moodFile()));

    const Run withText = run(playing, SIGTERM, {}, { home.filePath("notes.txt") });
    EXPECT_EQ(withText.exitCode, 0) << withText.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(moodFile()));
}

// A kill between a save's link and its rename leaves a temporary file of
// ours beside the file; the next start removes it, and only what is
// certainly ours: a name in one case, a link or another file's temporary
// name stays.
TEST_F(ProgramProcessTest, AStartSweepsOurOwnStaleTemporaryFiles)
{
    ASSERT_EQ(run(playing).exitCode, 0);
    const QStringList stale = { "GlimWaver Moods.YNmYUZ", "GlimWaver Prefs2.aB3dEf" };
    const QStringList kept = { "GlimWaver Moods.backup", "GlimWaver Moods.BACKUP", "GlimWaver Moods.YNmYU",
        "Other File.YNmYUZ", "GlimWaver Moods.YNmYUZ.old" };
    for (const QString& name : stale + kept)
        write(configFolder() + '/' + name, "1.3\n37\n81\n");
    const QString link = configFolder() + "/GlimWaver Moods.LnKnMe";
    ASSERT_EQ(::symlink(QFile::encodeName(moodFile()).constData(), QFile::encodeName(link).constData()), 0);

    const Run r = run(playing);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(configFolder() + '/' + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(configFolder() + '/' + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_GT(QFileInfo(moodFile()).size(), 0);
}

// Permissions do not bind the superuser, so these runs are an account's own:
// the program runs as "nobody", its folders given to that account.
class UnprivilegedProgramTest : public ProgramProcessTest {
protected:
    void SetUp() override
    {
        ProgramProcessTest::SetUp();
        if (::geteuid() != 0)
            return; // already an ordinary account
        const passwd* account = ::getpwnam("nobody");
        ASSERT_NE(account, nullptr) << "no account \"nobody\" to run as";
        runAsUid = static_cast<int>(account->pw_uid);
        runAsGid = static_cast<int>(account->pw_gid);
        // A clone inside a folder only its owner may enter (mktemp -d makes
        // one) keeps the program out of that account's reach.
        const QByteArray program = QFile::encodeName(besideTestProgram(GW_PROGRAM));
        if (!OrdinaryAccount::run([&program] { return ::access(program.constData(), X_OK) == 0; }))
            GTEST_SKIP() << "the account \"nobody\" cannot reach " << program.constData()
                         << ": a folder above it is closed to others";
    }

    // Gives every file under the home folder to the account that runs the program.
    void handOver() { giveHome(runAsUid, runAsGid); }

    // Takes the home folder back after an unprivileged run: a runtime folder
    // another account owns is refused, and the next run would fall back to
    // the one shared by every run of this account (and meet the instance of
    // a test running beside it).
    void takeBack() { giveHome(static_cast<int>(::geteuid()), static_cast<int>(::getegid())); }

    void giveHome(int uid, int gid)
    {
        if (runAsUid < 0)
            return;
        const auto give = [uid, gid](const QString& path) {
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)),
                0)
                << path.toStdString();
        };
        give(home.path());
        QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            give(it.next());
    }

    Run runUnprivileged(const std::function<bool(const Run&)>& until)
    {
        handOver();
        unprivileged = runAsUid >= 0;
        const Run r = run(until);
        unprivileged = false;
        takeBack();
        return r;
    }

    static QByteArray contents(const QString& path)
    {
        // Read after giving the permission back (the superuser needs none).
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
};

// A preferences or mood file the account may not read is not damaged: the
// start says so (which file, why, how to fix it), runs on the built-in
// values and ends cleanly, and the file is never renamed or written over,
// not by the first save, not by the save at quit.
TEST_F(UnprivilegedProgramTest, AnUnreadableFileIsKeptAsItIsAndNeverWritten)
{
    for (const bool prefs : { true, false }) {
        SCOPED_TRACE(prefs ? "preferences" : "moods");
        QDir(configFolder()).removeRecursively();
        QDir().mkpath(configFolder());
        ASSERT_EQ(run(playing).exitCode, 0); // both files, as a user has them
        const QString path = prefs ? prefsFile() : moodFile();
        QByteArray before;
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));

        const Run r = runUnprivileged(playing);
        EXPECT_TRUE(r.normalExit);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("is playing"));
        const QString name = QFileInfo(path).fileName();
        EXPECT_TRUE(r.err.contains("may not read")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(name)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Permission denied")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("chmod u+rw")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("set aside") || r.err.contains("kept as")) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + ".damaged"));
        EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::ReadOwner, 0) << "the permissions stay the user's";
        EXPECT_EQ(contents(path), before) << "the file stays byte for byte";
        // The other file was written as usual.
        const QString other = prefs ? moodFile() : prefsFile();
        EXPECT_GT(QFileInfo(other).size(), 0);
    }
}

} // namespace
