#include "controls/drawn/picture_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool endsWithIend(const QByteArray& data)
{
    return data.size() >= 12 && data.right(12).startsWith(QByteArray("\0\0\0\0IEND", 8));
}

} // namespace

// An installed picture is read whole or not at all, and whatever stands
// under its name (nothing, a folder, a FIFO no one writes to, bytes that are
// no picture, a copy broken off) gives a reason and no image, and never waits.
TEST(PictureFileTest, ReadsAWholePictureAndNamesWhatIsWrongWithAnyOther)
{
    QImage red(6, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QByteArray whole = pngOf(red);

    enum class Under { Nothing, Folder, Fifo, Bytes };
    struct Case {
        const char* name;
        Under under;
        QByteArray bytes;
        const char* fault; // empty: read
    };
    const Case cases[] = {
        { "whole", Under::Bytes, whole, "" },
        { "missing", Under::Nothing, {}, "is missing" },
        { "a folder", Under::Folder, {}, "cannot be read" },
        { "a FIFO", Under::Fifo, {}, "cannot be read" },
        { "empty", Under::Bytes, {}, "is damaged" },
        { "not a picture", Under::Bytes, QByteArray("hello, not a picture"), "is damaged" },
        { "cut short", Under::Bytes, whole.left(whole.size() / 2), "is damaged" },
        // The check for a file cut short passes, the decoder still refuses.
        { "garbled", Under::Bytes, QByteArray(40, 'x') + whole.right(12), "is damaged" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Picture.png"));
        switch (c.under) {
        case Under::Nothing:
            break;
        case Under::Folder:
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Picture.png")));
            break;
        case Under::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Under::Bytes: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
            break;
        }
        }
        const PictureFile picture = PictureFile::read(path, "PNG", endsWithIend);
        EXPECT_EQ(picture.fault.toStdString(), c.fault);
        if (*c.fault == '\0') {
            ASSERT_EQ(picture.image.size(), red.size());
            EXPECT_EQ(picture.image.pixelColor(2, 2), QColor(Qt::red));
        } else {
            EXPECT_TRUE(picture.image.isNull());
        }
    }
}

// Without a reader for the format (TIFF needs a plugin package) the reason
// names what to install rather than calling a good file damaged.
TEST(PictureFileTest, AFormatQtCannotReadIsSaidSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Picture.xyz"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("anything");
    file.close();
    const PictureFile picture
        = PictureFile::read(path, "NOSUCHFORMAT", [](const QByteArray&) { return true; });
    EXPECT_TRUE(picture.image.isNull());
    EXPECT_TRUE(picture.fault.startsWith(QStringLiteral("cannot be read: Qt has no NOSUCHFORMAT reader")))
        << picture.fault.toStdString();
}
