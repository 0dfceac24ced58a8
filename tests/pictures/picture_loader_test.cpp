#include "pictures/picture_loader.h"

#include "../captured_stderr.h"
#include "../everyday_pictures.h"
#include "../oversized_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A value of this process's status ("VmRSS", "VmHWM"), in kB; -1 when not told.
qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the process's peak of resident memory (VmHWM) afresh from what it
// holds now, where the system lets it.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A TIFF crafted to make a reader keep lists without end: its directory names
// its strips' offsets and byte counts, 2^20 of each, again and again, every
// copy pointing at the same megabyte of zeros.
QByteArray tiffRepeatingItsStrips(int copies)
{
    const auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    constexpr quint32 kStrips = 1 << 20;
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    std::vector<Entry> entries { { 256, 4, 1, 1 }, { 257, 4, 1, kStrips }, { 258, 3, 1, 8 }, { 259, 3, 1, 1 },
        { 262, 3, 1, 1 }, { 277, 3, 1, 1 }, { 278, 4, 1, 1 } };
    for (int i = 0; i < copies; ++i) {
        entries.push_back({ 273, 1, kStrips, 0 });
        entries.push_back({ 279, 1, kStrips, 0 });
    }
    const quint32 values = 8 + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray out = QByteArray("II*\0", 4) + le(8, 4) + le(quint32(entries.size()), 2);
    for (const Entry& e : entries)
        out += le(e.tag, 2) + le(e.type, 2) + le(e.count, 4) + le(e.tag == 273 || e.tag == 279 ? values : e.value, 4);
    return out + le(0, 4) + QByteArray(kStrips, '\0');
}

// A JPEG whose Exif segment, right after its start, gives its Orientation
// (1 to 8: how the stored picture is to be turned and mirrored to be shown).
QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    const QByteArray body = QByteArray("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01", 16) // header, one field
        + QByteArray("\x01\x12\0\x03\0\0\0\x01", 8) + char(0) + char(orientation) + QByteArray(2, '\0')
        + QByteArray(4, '\0'); // no next directory
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    return jpeg.left(2) + segment + jpeg.mid(2);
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

// A phone keeps a portrait photo as it was taken, on its side, and says in
// its Exif Orientation how to turn it: it is shown turned, with the turned
// picture's proportions, scaled to its place as such.
TEST_F(PictureLoaderTest, APictureIsShownAsItsExifOrientationTurnsIt)
{
    // Blue, with a red block in the top left corner and a green one in the
    // top right, as stored.
    QImage stored(1600, 1200, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
            stored.setPixel(x, y, qRgb(255, 0, 0));
            stored.setPixel(1599 - x, y, qRgb(0, 255, 0));
        }
    const QByteArray jpeg = encoded(stored, "JPEG");
    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    struct Case {
        int orientation;
        QSize shown; // fitted into 400 x 300
        Corner red, green;
    };
    const Case cases[] = {
        { 1, { 400, 300 }, TopLeft, TopRight },
        { 2, { 400, 300 }, TopRight, TopLeft }, // mirrored
        { 3, { 400, 300 }, BottomRight, BottomLeft }, // upside down
        { 4, { 400, 300 }, BottomLeft, BottomRight }, // mirrored upside down
        { 5, { 225, 300 }, TopLeft, BottomLeft }, // mirrored on its side
        { 6, { 225, 300 }, TopRight, BottomRight }, // a portrait photo, top to the right
        { 7, { 225, 300 }, BottomRight, TopRight }, // mirrored on its other side
        { 8, { 225, 300 }, BottomLeft, TopLeft }, // a portrait photo, top to the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QByteArray name = "turned " + QByteArray::number(c.orientation);
        const QString path = write(name.constData(), withOrientation(jpeg, c.orientation));
        QSize own;
        const QImage fitted = PictureLoader::Load(path, { 400, 300 }, &own);
        const bool sideways = c.orientation >= 5;
        EXPECT_EQ(own, sideways ? QSize(1200, 1600) : QSize(1600, 1200));
        ASSERT_EQ(fitted.size(), c.shown);
        const QImage whole = PictureLoader::Load(path);
        ASSERT_EQ(whole.size(), own);
        for (const QImage& image : { fitted, whole }) {
            const auto at = [&image](Corner corner) {
                const int dx = image.width() / 14, dy = image.height() / 14;
                return image.pixelColor(corner % 2 == 0 ? dx : image.width() - 1 - dx,
                    corner < BottomLeft ? dy : image.height() - 1 - dy);
            };
            EXPECT_GT(at(c.red).red(), 200);
            EXPECT_LT(at(c.red).green(), 60);
            EXPECT_GT(at(c.green).green(), 200);
            EXPECT_LT(at(c.green).red(), 60);
        }
    }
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
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 160));
    const QByteArray tiffBytes = encoded(photo, "TIFF");
    const QByteArray pngBytes = encoded(photo, "PNG");
    const Case cases[] = {
        { "a TIFF cut in half", write("half tiff", tiffBytes.left(tiffBytes.size() / 2)) },
        { "a PNG cut in its last check sum", write("png", pngBytes.left(pngBytes.size() - 2)) },
        { "a PNG header of 30000 x 30000", write("huge", OversizedPictures::png(30000, 30000)) },
        { "a side beyond 32767", write("wide", OversizedPictures::png(40000, 10)) },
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

// Pictures as cameras, phones and other programs write them are read to
// the picture's own end, whatever follows it, and drawn as they are; the
// same pictures cut short are refused. Not a line on the console either way.
TEST_F(PictureLoaderTest, ReadsPicturesToTheirOwnEndAndRefusesThemCutShort)
{
    using namespace EverydayPictures;
    const QImage photo = EverydayPictures::photo();
    const QImage small = EverydayPictures::photo({ 64, 48 });
    const QByteArray plain = EverydayPictures::encoded(photo, "JPEG");
    const QByteArray progressive = EverydayPictures::encoded(photo, "JPEG", true);
    ASSERT_GT(marker(progressive, 0xDA, 2), 0) << "several scans";
    const QByteArray restarted = restartedJpeg({ Qt::red, Qt::blue, Qt::green });
    ASSERT_FALSE(restarted.isEmpty());
    const QImage restartedShown = QImage::fromData(restarted);
    ASSERT_EQ(restartedShown.width(), 3 * restartedShown.height());
    for (int block = 0; block < 3; ++block)
        ASSERT_TRUE(near(restartedShown.pixelColor((2 * block + 1) * restartedShown.width() / 6, 2),
            std::vector<QColor> { Qt::red, Qt::blue, Qt::green }[size_t(block)]));
    const QByteArray thumbnailed = withThumbnail(EverydayPictures::encoded(small, "JPEG"));
    const QByteArray tail = motionPhotoTail();
    const QByteArray png = EverydayPictures::encoded(photo, "PNG");
    QByteArray after(5000, '\0');
    for (qsizetype i = 0; i < after.size(); ++i)
        after[i] = char(i * 37);
    const QByteArray oddTiff = tiff(small, false,
        { { 305, 77, 6, QByteArray("Phone", 6) }, // the program's name, in a type no TIFF standard has
            { 50000, 99, 4000, QByteArray("\xF0\xFF\xFF\x7F", 4) } }); // where it "lies" is past the file
    const QByteArray bigTiff = tiff(small, true);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* format;
        QImage shown; // null: refused
        const char* fault = "is damaged"; // when refused
        qint64 grownTo = 0; // when set, the file is made this long (a hole after the bytes)
        qint64 mostMemoryKb = 0; // when set, what checking and reading it may add to the peak memory
    };
    const Case cases[] = {
        { "a phone's motion photo", plain + tail, "JPEG", QImage::fromData(plain) },
        { "a progressive motion photo", progressive + tail, "JPEG", QImage::fromData(progressive) },
        { "a JPEG with restart markers", restarted + tail, "JPEG", restartedShown },
        { "a camera's JPEG with a thumbnail", thumbnailed, "JPEG", QImage::fromData(thumbnailed) },
        { "a PNG with 5000 bytes after its end", png + after, "PNG", photo },
        { "a TIFF with fields of types it does not know", oddTiff, "TIFF", small },
        { "a BigTIFF", bigTiff, "TIFF", small },
        { "a motion photo cut inside its picture", (plain + tail).left(plain.size() / 2), "JPEG", {} },
        { "a progressive JPEG cut between its scans", progressive.left(marker(progressive, 0xDA, 2)), "JPEG", {} },
        { "a JPEG with restart markers cut after one",
            restarted.left(marker(restarted, 0xD0, 0, marker(restarted, 0xDA)) + 2), "JPEG", {} },
        { "a camera's JPEG cut inside its picture", thumbnailed.left(marker(thumbnailed, 0xDA, 1) + 100), "JPEG", {} },
        { "a PNG cut inside its picture", png.left(png.size() / 2), "PNG", {} },
        { "a TIFF with fields of types it does not know cut in its pixels", oddTiff.left(100), "TIFF", {} },
        { "a BigTIFF cut in its directory", bigTiff.left(bigTiff.size() - 4), "TIFF", {} },
        { "a motion photo past the largest file read", plain + tail, "JPEG", {}, "is too large",
            PictureLoader::kMaxBytes + 1 },
        // Kept as lists, its strips alone would take a gigabyte.
        { "a TIFF naming its strips 64 times over", tiffRepeatingItsStrips(64), "TIFF", {}, "is damaged", 0,
            100 * 1024 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QByteArray("picture " + QByteArray::number(++n)).constData(), c.bytes);
        if (c.grownTo > 0) {
            ASSERT_TRUE(QFile::resize(path, c.grownTo));
        }
        qint64 before = 0;
        if (c.mostMemoryKb > 0) {
            // Where the peak cannot be started afresh, growth beyond the
            // highest peak so far is measured, which says less but never wrongly.
            resetPeakMemory();
            before = statusKb("VmHWM");
            ASSERT_GT(before, 0);
        }
        testing::internal::CaptureStderr();
        const bool can = PictureLoader::CanLoad(path);
        const QImage loaded = PictureLoader::Load(path);
        const PictureLoader::Picture whole = PictureLoader::ReadWhole(path, c.format);
        const std::vector<std::string> said = capturedStderrLines();
        if (c.mostMemoryKb > 0) {
            EXPECT_LT(statusKb("VmHWM") - before, c.mostMemoryKb);
        }
        EXPECT_TRUE(said.empty()) << said.front();
        if (c.shown.isNull()) {
            EXPECT_FALSE(can);
            EXPECT_TRUE(loaded.isNull());
            EXPECT_EQ(whole.fault.toStdString(), c.fault);
            EXPECT_TRUE(whole.image.isNull());
            continue;
        }
        const QImage shown = c.shown.convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(can);
        EXPECT_TRUE(whole.fault.isEmpty()) << whole.fault.toStdString();
        EXPECT_TRUE(loaded.convertToFormat(QImage::Format_RGB32) == shown);
        EXPECT_TRUE(whole.image.convertToFormat(QImage::Format_RGB32) == shown);
    }
}

// An installed picture is read whole or not at all, and whatever stands
// under its name (nothing, a folder, a FIFO no one writes to, bytes that are
// no picture, a copy broken off, a header claiming more than is ever read)
// gives a reason and no image, and never waits.
TEST(PictureLoaderWholeTest, ReadsAWholePictureAndNamesWhatIsWrongWithAnyOther)
{
    QImage red(6, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QByteArray whole = encoded(red, "PNG");
    const bool tiff = QImageReader::supportedImageFormats().contains("tiff");
    const QByteArray wholeTiff = tiff ? encoded(red, "TIFF") : QByteArray();

    enum class Under { Nothing, Folder, Fifo, Bytes };
    struct Case {
        const char* name;
        const char* format;
        Under under;
        QByteArray bytes;
        const char* fault; // empty: read
    };
    const Case cases[] = {
        { "whole", "PNG", Under::Bytes, whole, "" },
        { "missing", "PNG", Under::Nothing, {}, "is missing" },
        { "a folder", "PNG", Under::Folder, {}, "cannot be read" },
        { "a FIFO", "PNG", Under::Fifo, {}, "cannot be read" },
        { "empty", "PNG", Under::Bytes, {}, "is damaged" },
        { "not a picture", "PNG", Under::Bytes, QByteArray("hello, not a picture"), "is damaged" },
        { "cut short", "PNG", Under::Bytes, whole.left(whole.size() / 2), "is damaged" },
        { "cut in its last check sum", "PNG", Under::Bytes, whole.left(whole.size() - 2), "is damaged" },
        { "bytes left after its end", "PNG", Under::Bytes, whole + "trailing", "" },
        // Ends as a PNG does, yet is none.
        { "garbled", "PNG", Under::Bytes, QByteArray(40, 'x') + whole.right(12), "is damaged" },
        { "another format than its own", "PNG", Under::Bytes, encoded(red, "BMP"), "is damaged" },
        { "a header claiming 30000 x 30000", "PNG", Under::Bytes, OversizedPictures::png(30000, 30000), "is too large" },
        { "a TIFF, whole", "TIFF", Under::Bytes, wholeTiff, tiff ? "" : "cannot be read: Qt has no TIFF reader" },
        { "a TIFF cut short", "TIFF", Under::Bytes, wholeTiff.left(wholeTiff.size() / 2),
            tiff ? "is damaged" : "cannot be read: Qt has no TIFF reader" },
        { "a TIFF claiming 40000 x 40000", "TIFF", Under::Bytes, OversizedPictures::tiff(40000, 40000),
            tiff ? "is too large" : "cannot be read: Qt has no TIFF reader" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Picture"));
        switch (c.under) {
        case Under::Nothing:
            break;
        case Under::Folder:
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Picture")));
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
        const PictureLoader::Picture picture = PictureLoader::ReadWhole(path, c.format);
        if (*c.fault == '\0') {
            EXPECT_TRUE(picture.fault.isEmpty()) << picture.fault.toStdString();
            ASSERT_EQ(picture.image.size(), red.size());
            EXPECT_EQ(picture.image.pixelColor(2, 2), QColor(Qt::red));
        } else {
            EXPECT_TRUE(picture.fault.startsWith(QLatin1String(c.fault))) << picture.fault.toStdString();
            EXPECT_TRUE(picture.image.isNull());
        }
    }
}

// Without a reader for the format (TIFF needs a plugin package) the reason
// names what to install rather than calling a good file damaged.
TEST(PictureLoaderWholeTest, AFormatQtCannotReadIsSaidSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Picture.xyz"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("anything");
    file.close();
    const PictureLoader::Picture picture = PictureLoader::ReadWhole(path, "NOSUCHFORMAT");
    EXPECT_TRUE(picture.image.isNull());
    EXPECT_TRUE(picture.fault.startsWith(QStringLiteral("cannot be read: Qt has no NOSUCHFORMAT reader")))
        << picture.fault.toStdString();
}

TEST_F(PictureLoaderTest, TheSparePictureIsOurs)
{
    const QImage& spare = PictureLoader::SpareScene();
    EXPECT_EQ(spare.size(), QSize(640, 480));
    EXPECT_EQ(&spare, &PictureLoader::SpareScene());
}

} // namespace
