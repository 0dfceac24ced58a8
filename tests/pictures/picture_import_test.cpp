#include "pictures/picture_import.h"

#include "pictures/picture_store.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A tree of outside items beside an empty picture folder:
//   a.jpg, b.png, sub/c.bmp       pictures
//   notes.txt                      passed over silently
//   broken.jpg, PE, fifo.jpg       unrecognised (text, text, a FIFO)
//   big.png                        unrecognised (a header of 60000 x 60000)
//   sub/loop -> ..                 a link loop, never followed
class PictureImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        Pictures::SceneCount = 0;
        Pictures::PicNum = 0;
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("Scenes")));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("in/sub")));
        ProgramFolders::SceneFolderPath = path("Scenes");
        picture(path("in/a.jpg"), "JPEG");
        picture(path("in/b.png"), "PNG");
        picture(path("in/sub/c.bmp"), "BMP");
        write(path("in/notes.txt"), "words");
        write(path("in/broken.jpg"), "not a picture at all");
        write(path("in/PE"), "a name that looks like an extension");
        write(path("in/big.png"), QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000ea600000ea6008020000"
                                                      "00000000000000000049454e44ae426082"));
        ASSERT_EQ(mkfifo(path("in/fifo.jpg").toLocal8Bit().constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(QStringLiteral(".."), path("in/sub/loop")));
        GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(1'000'000'000); });
        myMsg::setPresenter([this](const myMsg::Request& r) {
            m_told.push_back(r.message);
            return 0;
        });
    }
    void TearDown() override
    {
        GlobalMethods::setFreeSpaceQuery({});
        myMsg::resetPresenter();
        Globals::resetModuleState();
        ProgramFolders::resetModuleState();
    }
    QString path(const char* relative) const { return QDir(m_root.path()).filePath(QString::fromLatin1(relative)); }
    static void picture(const QString& file, const char* format)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(file, format));
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList sceneFolder() const
    {
        return QDir(path("Scenes")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QTemporaryDir m_root;
    std::vector<QString> m_told;
};

TEST_F(PictureImportTest, WalksTheItemsAndListsWhatItCannotRead)
{
    PictureImport run;
    QSignalSpy counted(&run, &PictureImport::counted);
    QSignalSpy stored(&run, &PictureImport::pictureStored);
    QSignalSpy unrecognised(&run, &PictureImport::unrecognised);
    QSignalSpy skipped(&run, &PictureImport::skipped);
    QSignalSpy finished(&run, &PictureImport::finished);
    ASSERT_TRUE(run.start({ path("in"), path("Scenes") }));
    EXPECT_FALSE(run.start({ path("in") })) << "one run at a time";
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_EQ(counted.size(), 1);
    EXPECT_EQ(counted.at(0).at(0).toInt(), 3);
    EXPECT_EQ(stored.size(), 3);
    EXPECT_EQ(Pictures::SceneCount, 3);
    EXPECT_EQ(Pictures::PicNum, 3);
    EXPECT_EQ(Pictures::SceneTitle, (QStringList { "3", "A", "B", "C" }));
    QStringList names;
    for (const QList<QVariant>& args : unrecognised)
        names << args.at(0).toString();
    names.sort();
    EXPECT_EQ(names, (QStringList { "PE", "big.png", "broken.jpg", "fifo.jpg" }));
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped.at(0).at(0).toString(), QStringLiteral("Scenes"));
    EXPECT_EQ(sceneFolder(), (QStringList { "Scene1", "Scene2", "Scene3" }));
    EXPECT_FALSE(run.running());
}

TEST_F(PictureImportTest, StopFinishesTheFileInHand)
{
    PictureImport run;
    QSignalSpy finished(&run, &PictureImport::finished);
    QObject::connect(&run, &PictureImport::pictureStored, &run, [&run] { run.stop(); });
    ASSERT_TRUE(run.start({ path("in/a.jpg"), path("in/b.png"), path("in/sub/c.bmp") }));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(Pictures::SceneCount, 1);
    EXPECT_EQ(sceneFolder(), (QStringList { "Scene1" }));
}

TEST_F(PictureImportTest, LowDiskStopsWithTheMessageAndKeepsNothing)
{
    GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(5'000'000); });
    PictureImport run;
    QSignalSpy lowDisk(&run, &PictureImport::lowDisk);
    QSignalSpy finished(&run, &PictureImport::finished);
    ASSERT_TRUE(run.start({ path("in") }));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    ASSERT_EQ(lowDisk.size(), 1);
    // Told by the window that listens, not by the run.
    EXPECT_TRUE(m_told.empty());
    EXPECT_TRUE(lowDisk.at(0).at(0).value<Notice>().message.startsWith(
        QStringLiteral("Adding pictures was stopped due to low disk space")));
    EXPECT_EQ(Pictures::SceneCount, 0);
    EXPECT_TRUE(sceneFolder().isEmpty()) << sceneFolder().join(',').toStdString();
}

// Free space that cannot be read is not low: every picture is stored.
TEST_F(PictureImportTest, UnreadableFreeSpaceDoesNotStopTheImport)
{
    GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(); });
    PictureImport run;
    QSignalSpy lowDisk(&run, &PictureImport::lowDisk);
    QSignalSpy finished(&run, &PictureImport::finished);
    ASSERT_TRUE(run.start({ path("in") }));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(lowDisk.size(), 0);
    EXPECT_EQ(Pictures::SceneCount, 3);
    EXPECT_EQ(sceneFolder(), (QStringList { "Scene1", "Scene2", "Scene3" }));
}

TEST_F(PictureImportTest, GoingAwayMidRunLeavesNoTemporaryFile)
{
    // One left by a run that was cut off earlier goes at the next start.
    write(path("Scenes/.Scene-new-AbC123"), "half a picture");
    {
        PictureImport run;
        ASSERT_TRUE(run.start({ path("in") }));
    }
    const QStringList left = sceneFolder();
    for (const QString& name : left)
        EXPECT_TRUE(name.startsWith(QStringLiteral("Scene"))) << name.toStdString();
}

// A 2 x 2 baseline TIFF (little-endian, uncompressed RGB, one strip), as
// a scanner or a camera's software writes one: header, pixels, then the
// directory and the bits per sample it points at.
QByteArray smallTiff()
{
    QByteArray bytes;
    const auto u16 = [&bytes](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xFFFF));
        u16(quint16(v >> 16));
    };
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        if (type == 3 && count == 1) { // a SHORT sits in the first half
            u16(quint16(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    bytes.append("II");
    u16(42);
    u32(20); // the directory, after the header and the pixels
    for (int pixel = 0; pixel < 4; ++pixel)
        bytes.append("\x20\x80\x40", 3);
    constexpr quint16 kShort = 3, kLong = 4;
    u16(9);
    entry(256, kShort, 1, 2); // width
    entry(257, kShort, 1, 2); // height
    entry(258, kShort, 3, 20 + 2 + 9 * 12 + 4); // bits per sample, after the directory
    entry(259, kShort, 1, 1); // no compression
    entry(262, kShort, 1, 2); // RGB
    entry(273, kLong, 1, 8); // the strip's offset
    entry(277, kShort, 1, 3); // samples per pixel
    entry(278, kShort, 1, 2); // rows per strip
    entry(279, kLong, 1, 12); // the strip's bytes
    u32(0); // no next directory
    u16(8);
    u16(8);
    u16(8);
    return bytes;
}

// Every picture format the README says is read comes in through the import
// on the packages the setup installs: TIFF needs Qt's extra image formats.
TEST_F(PictureImportTest, EveryPromisedFormatIsImported)
{
    ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("formats")));
    picture(path("formats/a.jpg"), "JPEG");
    picture(path("formats/b.png"), "PNG");
    picture(path("formats/c.bmp"), "BMP");
    // A 2 x 2 GIF (Qt reads GIF but writes none).
    write(path("formats/d.gif"),
        QByteArray::fromHex("47494638396102000200800100ff0000ffffff2c00000000020002000002028451003b"));
    write(path("formats/e.tif"), smallTiff());
    write(path("formats/f.tiff"), smallTiff());
    PictureImport run;
    QSignalSpy unrecognised(&run, &PictureImport::unrecognised);
    QSignalSpy finished(&run, &PictureImport::finished);
    ASSERT_TRUE(run.start({ path("formats") }));
    ASSERT_TRUE(finished.wait(20000));
    QStringList refused;
    for (const QList<QVariant>& args : unrecognised)
        refused << args.at(0).toString();
    EXPECT_TRUE(refused.isEmpty()) << "refused: " << refused.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(Pictures::SceneTitle, (QStringList { "6", "A", "B", "C", "D", "E", "F" }));
}

TEST(PictureExtensions, AreFoundInsideTheTypeLists)
{
    const struct {
        const char* name;
        bool picture;
    } cases[] = { { "a.JPG", true }, { "a.jpeg", true }, { "a.tif", true }, { "a.psd", true }, { "a.pct", true },
        { "PE", true }, { "a.txt", false }, { "a.", false }, { "notes", false } };
    for (const auto& c : cases)
        EXPECT_EQ(PictureImport::HasPictureExtension(QString::fromLatin1(c.name)), c.picture) << c.name;
}

} // namespace
