/*
 * Checks the size a picture is read at and the way requests to read one are answered. The size
 * calculation is static and is checked from a table. Reading is checked through a fixture that
 * writes JPEG files to a temporary folder, asks a reader for them and records its signals. The
 * answers arrive through the event loop, so a test has to wait before it counts them.
 */
#include "pictures/picture_reader.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SizeCase {
    const char* what;
    QSize own;
    PictureReader::Shown shown;
    QSize read;
};

TEST(PictureReaderTest, APictureIsReadAtTheSizeItIsShownAt)
{
    const QSize screen(1280, 800);
    // The results show what is taken off the window: 1024 x 768 leaves 1019 x 708, and a 4:3
    // picture kept in proportion is then 708 * 4 / 3 = 944 wide. With auto size the 300 wide
    // window sets no limit: 460 - 60 = 400 high gives 533.
    const SizeCase cases[] = {
        { "kept proportions: the fitted canvas", { 4000, 3000 }, { { 1024, 768 }, true, false, 1, screen },
            { 944, 708 } },
        { "in device pixels", { 4000, 3000 }, { { 1024, 768 }, true, false, 2, screen * 2 }, { 1888, 1416 } },
        { "stretched over the whole area", { 4000, 3000 }, { { 1024, 768 }, false, false, 1, screen },
            { 1019, 708 } },
        { "auto size: the window's height decides", { 4000, 3000 }, { { 300, 460 }, true, true, 1, screen },
            { 533, 400 } },
        { "never larger than the screen", { 8000, 6000 }, { { 3000, 2000 }, true, false, 1, screen },
            QSize(2586, 1940).scaled(screen, Qt::KeepAspectRatio) },
        { "a small picture at its own size", { 200, 100 }, { { 1024, 768 }, true, false, 1, screen }, { 200, 100 } },
        { "larger one way only: its own size", { 2000, 100 }, { { 1024, 768 }, false, false, 1, screen },
            { 2000, 100 } },
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureReader::readSize(c.own, c.shown), c.read);
    }
}

class PictureReaderAnswers : public ::testing::Test {
protected:
    QString picture(const char* name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        // Not ASSERT_TRUE, which returns without a value and so does not compile in a function
        // that returns a string.
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    struct Answer {
        int request;
        QSize picture;
        QSize own;
        QThread* thread;
    };
    void listen()
    {
        QObject::connect(&m_reader, &PictureReader::pictureRead, &m_reader,
            [this](int request, const QImage& image, QSize own) {
                m_answers.push_back({ request, image.size(), own, QThread::currentThread() });
            });
    }
    void waitForAnswers()
    {
        // Waiting this way runs the event loop, which delivers the answers. A timeout leaves this
        // helper but not the test, so the tests assert the number of answers before they index
        // them.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_reader.reading(); }, 10000));
        // An overtaken request would come after the latest one's answer.
        QTest::qWait(100);
    }

    QTemporaryDir m_dir;
    PictureReader m_reader;
    std::vector<Answer> m_answers;
    const PictureReader::Shown m_shown { { 400, 300 }, true, false, 1, { 1280, 800 } };
};

TEST_F(PictureReaderAnswers, OnlyTheLatestRequestIsAnsweredOnTheMainThread)
{
    listen();
    const QString first = picture("first.jpg", { 1280, 1024 });
    const QString second = picture("second.jpg", { 1600, 1200 });
    m_reader.read(first, m_shown);
    const int latest = m_reader.read(second, m_shown);
    EXPECT_TRUE(m_reader.reading()) << "asked, not read on the asking thread";
    EXPECT_TRUE(m_answers.empty());
    waitForAnswers();
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].request, latest);
    // The size also tells which file was read: 300 - 60 = 240 high makes 1600 x 1200 into 320
    // wide, but 1280 x 1024 into 300.
    EXPECT_EQ(m_answers[0].picture, QSize(320, 240));
    EXPECT_EQ(m_answers[0].own, QSize(1600, 1200));
    EXPECT_EQ(m_answers[0].thread, QThread::currentThread());

    // A file that cannot be shown is answered with nothing.
    const int missing = m_reader.read(m_dir.filePath(QStringLiteral("gone.jpg")), m_shown);
    waitForAnswers();
    ASSERT_EQ(m_answers.size(), 2u);
    EXPECT_EQ(m_answers[1].request, missing);
    EXPECT_TRUE(m_answers[1].picture.isEmpty());
    EXPECT_FALSE(m_answers[1].own.isValid());

    // Nor is a cancelled request answered.
    m_reader.read(first, m_shown);
    m_reader.cancel();
    EXPECT_FALSE(m_reader.reading());
    QTest::qWait(300);
    EXPECT_EQ(m_answers.size(), 2u);
}

} // namespace
