#include "app/shell/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Each test has a runtime folder of its own, so no running GlimWaver and no
// other test answers.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }

    // A later launch's hand-over, from a thread of its own while this one
    // runs the listening instance's events.
    bool launch(const QStringList& files)
    {
        std::atomic<bool> done { false };
        bool taken = false;
        std::thread later([&] {
            SingleInstance client;
            taken = client.handOver(files, 5000);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        later.join();
        QCoreApplication::processEvents();
        return taken;
    }

    QTemporaryDir runtime;
    QByteArray saved;
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsItsFilesOverOrAsksToBeShown)
{
    SingleInstance running;
    ASSERT_TRUE(running.listen());
    QSignalSpy opened(&running, &SingleInstance::OpenFiles);
    QSignalSpy reopened(&running, &SingleInstance::Reopen);

    // Relative paths arrive as absolute ones, in order; a path may end in the
    // letters that close a request.
    EXPECT_TRUE(launch({ "Night.glwv", "/music/Rain end" }));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toStringList(),
        QStringList({ QDir::current().absoluteFilePath("Night.glwv"), "/music/Rain end" }));
    EXPECT_EQ(reopened.count(), 0);

    EXPECT_TRUE(launch({}));
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(SingleInstanceTest, WithNoInstanceRunningTheLaunchGoesOnAlone)
{
    SingleInstance first;
    EXPECT_FALSE(first.handOver({ "Night.glwv" }, 500));
    EXPECT_TRUE(first.listen());
}

// Two launches at once: the one that lost the race to listen leaves the
// winner's socket alone and hands its files over instead.
TEST_F(SingleInstanceTest, ALaunchThatLosesTheRaceKeepsTheWinnersSocket)
{
    SingleInstance winner;
    ASSERT_TRUE(winner.listen());
    QSignalSpy opened(&winner, &SingleInstance::OpenFiles);
    SingleInstance loser;
    EXPECT_FALSE(loser.listen());
    EXPECT_TRUE(winner.isListening());
    EXPECT_TRUE(launch({ "/music/Night.glwv" }));
    EXPECT_EQ(opened.count(), 1);
}

// Only the user may reach the socket.
TEST_F(SingleInstanceTest, TheSocketIsTheUsersOnly)
{
    SingleInstance running;
    ASSERT_TRUE(running.listen());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(SingleInstance::SocketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_TRUE(SingleInstance::SocketPath().startsWith(runtime.path()));
}

// A socket left by an instance that crashed answers nobody: the next launch
// takes its place instead of failing or handing files to no one.
TEST_F(SingleInstanceTest, ASocketLeftBehindIsReplaced)
{
    // What a crash leaves: a socket file that nobody listens on.
    const QByteArray path = QFile::encodeName(SingleInstance::SocketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(SingleInstance::SocketPath()));

    SingleInstance next;
    EXPECT_FALSE(next.handOver({}, 500));
    ASSERT_TRUE(next.listen());
    QSignalSpy reopened(&next, &SingleInstance::Reopen);
    EXPECT_TRUE(launch({}));
    EXPECT_EQ(reopened.count(), 1);
}

} // namespace
