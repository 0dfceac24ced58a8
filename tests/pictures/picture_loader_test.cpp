#include "pictures/picture_loader.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header promises width × height, followed by nothing real.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray ihdr("IHDR");
    char wh[8];
    qToBigEndian(width, wh);
    qToBigEndian(height, wh + 4);
    ihdr.append(wh, 8);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    QByteArray out("\x89PNG\r\n\x1A\n", 8);
    char length[4];
    qToBigEndian(quint32(13), length);
    out.append(length, 4);
    out.append(ihdr);
    char crc[4];
    qToBigEndian(crc32(ihdr), crc);
    out.append(crc, 4);
    out.append("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    return out;
}

class PictureLoaderTest : public ::testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString jpeg(const char* name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(PictureLoaderTest, ReadsAPictureScaledToItsPlace)
{
    const QString path = jpeg("Scene1", { 1600, 1200 });
    QSize own;
    const QImage whole = PictureLoader::Load(path, {}, &own);
    EXPECT_EQ(whole.size(), QSize(1600, 1200));
    EXPECT_EQ(own, QSize(1600, 1200));
    const QImage fitted = PictureLoader::Load(path, { 400, 400 }, &own);
    EXPECT_EQ(fitted.size(), QSize(400, 300));
    EXPECT_EQ(own, QSize(1600, 1200));
    // A small picture is not scaled on reading.
    EXPECT_EQ(PictureLoader::Load(jpeg("Scene2", { 80, 60 }), { 400, 400 }).size(), QSize(80, 60));
}

TEST_F(PictureLoaderTest, RefusesWhatCannotBeShown)
{
    QFile whole(jpeg("full", { 640, 480 }));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = whole.readAll();
    struct Case {
        const char* name;
        QString path;
    };
    ::mkfifo(QFile::encodeName(m_dir.filePath("fifo")).constData(), 0600);
    const Case cases[] = {
        { "a PNG header of 30000 x 30000", write("huge", pngHeader(30000, 30000)) },
        { "a side beyond 32767", write("wide", pngHeader(40000, 10)) },
        { "a JPEG cut in half", write("half", jpegBytes.left(jpegBytes.size() / 2)) },
        { "text", write("text", "not a picture at all\n") },
        { "empty", write("empty", "") },
        { "missing", m_dir.filePath("nothing here") },
        { "a FIFO", m_dir.filePath("fifo") },
        { "a folder", m_dir.path() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSize own(1, 1);
        EXPECT_TRUE(PictureLoader::Load(c.path, { 400, 300 }, &own).isNull());
    }
}

TEST_F(PictureLoaderTest, TheSparePictureIsOurs)
{
    const QImage& spare = PictureLoader::SpareScene();
    EXPECT_EQ(spare.size(), QSize(640, 480));
    EXPECT_EQ(&spare, &PictureLoader::SpareScene());
}

} // namespace
