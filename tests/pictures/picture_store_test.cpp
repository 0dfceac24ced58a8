/*
 * Runs PictureStore on a real temporary folder and checks that the files, the titles, times and
 * marks in Pictures and the current picture number stay in step when pictures are deleted,
 * reordered or added, and when a rename fails. makeStore writes into each file the number it
 * starts with, so the content shows later where a picture went. File operations, the free space
 * query and the message presenter are replaced through global hooks, which outlive a test unless
 * they are reset. Further tests cover copied JPEGs, file permissions and titles made from file
 * names.
 */
#include "pictures/picture_store.h"

#include "../scoped_umask.h"
#include "services/appearance.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

// A picture folder of n files "Scene1".."Scenen" whose contents name the
// picture they started as, with titles "T1".. and times 10, 20, ...
class PictureStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        ProgramFolders::SceneFolderPath = m_dir.path();
    }
    void TearDown() override
    {
        // The hooks may hold lambdas that refer to local variables of the test body, which are
        // gone by now, so they are reset here even when a test ended early at a failed assertion.
        PictureStore::setFileOps({});
        GlobalMethods::setFreeSpaceQuery({});
        myMsg::resetPresenter();
        Globals::resetModuleState();
        ProgramFolders::resetModuleState();
    }
    // Index 0 of the titles and times holds the count, so picture n sits at index n and both lists
    // are one longer than the store. NumUserScenes has to match the size of the list of marks.
    // Files of an earlier, larger store are not removed, only those with the same names are
    // overwritten.
    void makeStore(int count, int current, std::vector<int> marked = {})
    {
        Pictures::SceneCount = count;
        Pictures::SceneTitle = { QString::number(count) };
        Pictures::SceneTime = { count };
        for (int n = 1; n <= count; ++n) {
            writeFile(QStringLiteral("Scene%1").arg(n), QByteArray::number(n));
            Pictures::SceneTitle.append(QStringLiteral("T%1").arg(n));
            Pictures::SceneTime.push_back(10 * n);
        }
        Pictures::PicNum = current;
        Pictures::UserSceneNums = std::move(marked);
        Pictures::NumUserScenes = int(Pictures::UserSceneNums.size());
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(m_dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The pictures as they stand: for each number, the picture it started as
    // (from the file), checked against its title and time.
    std::vector<int> pictures()
    {
        std::vector<int> started;
        for (int n = 1; n <= Pictures::SceneCount; ++n) {
            QFile file(PictureStore::ScenePath(n));
            // Stops at the first gap with a short list, so the caller's comparison fails too and
            // shows how far the numbering held.
            if (!file.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "Scene" << n << " is missing";
                return started;
            }
            const int was = file.readAll().toInt();
            EXPECT_EQ(Pictures::SceneTitle.value(n), QStringLiteral("T%1").arg(was)) << "title of " << n;
            EXPECT_EQ(Pictures::SceneTime.at(std::size_t(n)), 10 * was) << "time of " << n;
            started.push_back(was);
        }
        return started;
    }
    // Hidden and system files are listed as well, so that a leftover temporary file cannot escape
    // the counts.
    QStringList folderEntries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QTemporaryDir m_dir;
};

TEST_F(PictureStoreTest, DeletingClosesTheGaps)
{
    // The positions are rows counted from 0, while the current picture, the marks and the
    // remaining pictures are numbered from 1: position 1 deletes picture 2.
    struct Case {
        const char* name;
        int count;
        int current;
        std::vector<int> marked;
        std::vector<int> positions;
        std::vector<int> remaining; // the pictures left, by what they started as
        int currentAfter;
        std::vector<int> markedAfter;
    };
    // In the first case picture 2 goes: its mark is dropped, marks 4 and 5 become 3 and 4, and the
    // current picture 4 becomes 3. When the current picture itself is deleted, its number stays
    // and now means the one that followed, or falls to the new last one if none did. An emptied
    // store has 0 as its current picture.
    const Case cases[] = {
        { "picture 2 of 5, 4 current", 5, 4, { 2, 4, 5 }, { 1 }, { 1, 3, 4, 5 }, 3, { 3, 4 } },
        { "the current picture 2", 5, 2, {}, { 1 }, { 1, 3, 4, 5 }, 2, {} },
        { "the current last picture", 5, 5, {}, { 4 }, { 1, 2, 3, 4 }, 4, {} },
        { "the last while 2 is current", 5, 2, {}, { 4 }, { 1, 2, 3, 4 }, 2, {} },
        { "the only picture", 1, 1, { 1 }, { 0 }, {}, 0, {} },
        { "rows 1, 3 and 4 of six", 6, 6, { 1, 6 }, { 1, 3, 4 }, { 1, 3, 6 }, 3, { 1, 3 } },
        { "a mark beyond the store moves down", 3, 1, { 2, 9 }, { 0 }, { 2, 3 }, 1, { 1, 8 } },
        { "positions naming no picture", 3, 2, {}, { 7, -1 }, { 1, 2, 3 }, 2, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore(c.count, c.current, c.marked);
        QString error;
        ASSERT_TRUE(PictureStore::DeleteScenes(c.positions, &error)) << error.toStdString();
        EXPECT_EQ(pictures(), c.remaining);
        EXPECT_EQ(Pictures::SceneCount, int(c.remaining.size()));
        EXPECT_EQ(Pictures::SceneTitle.value(0), QString::number(c.remaining.size()));
        // One more than the pictures, for the count at index 0.
        EXPECT_EQ(Pictures::SceneTime.size(), c.remaining.size() + 1);
        EXPECT_EQ(Pictures::PicNum, c.currentAfter);
        EXPECT_EQ(Pictures::UserSceneNums, c.markedAfter);
        EXPECT_EQ(Pictures::NumUserScenes, int(c.markedAfter.size()));
        // Nothing but the pictures is left.
        EXPECT_EQ(folderEntries().size(), c.remaining.size());
        // The next case may have fewer pictures, and files left from this one would spoil its
        // count of the folder.
        for (const QString& name : folderEntries())
            QFile::remove(QDir(m_dir.path()).filePath(name));
    }
}

TEST_F(PictureStoreTest, DragAndSortRenumberAsTheExamplesSay)
{
    // Entry i of an order, counted from 0, is the former number of the picture that becomes i + 1.
    // Marks and the current picture follow their pictures, so they are looked up the other way
    // round: with 3, 4, 5, 1, 2 the marks 1 and 5 become 4 and 3, kept sorted as 3, 4. A mark
    // beyond the store, such as 9, stays as it is.
    struct Case {
        const char* name;
        std::vector<int> order; // from BlockMoveOrder or a sort
        std::vector<int> marked;
        int current;
        std::vector<int> markedAfter;
        int currentAfter;
    };
    using PictureStore::BlockMoveOrder;
    const Case cases[] = {
        { "row 1 to 3", BlockMoveOrder(5, { 1 }, 3), { 2 }, 2, { 4 }, 4 },
        { "row 3 to 1", BlockMoveOrder(5, { 3 }, 1), {}, 1, {}, 1 },
        { "rows 0 and 1 to 3", BlockMoveOrder(5, { 0, 1 }, 3), { 1, 5 }, 5, { 3, 4 }, 3 },
        { "rows 0 and 4 to 2", BlockMoveOrder(5, { 0, 4 }, 2), { 9 }, 3, { 9 }, 2 },
        // Titles B, C, A sorted by name: picture 1 is the former 3.
        { "sorted by name", { 3, 1, 2, 4, 5 }, { 3, 7 }, 1, { 1, 7 }, 2 },
    };
    // One entry per case, in the same order. The target row of a block move counts the rows left
    // once the block is taken out: without row 1 the pictures are 1, 3, 4, 5, and inserting at 3
    // gives 1, 3, 4, 2, 5.
    const std::vector<std::vector<int>> expected
        = { { 1, 3, 4, 2, 5 }, { 1, 4, 2, 3, 5 }, { 3, 4, 5, 1, 2 }, { 2, 3, 1, 5, 4 }, { 3, 1, 2, 4, 5 } };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        makeStore(5, c.current, c.marked);
        EXPECT_EQ(c.order, expected[i]);
        QString error;
        ASSERT_TRUE(PictureStore::Reorder(c.order, &error)) << error.toStdString();
        EXPECT_EQ(pictures(), expected[i]);
        EXPECT_EQ(Pictures::UserSceneNums, c.markedAfter);
        EXPECT_EQ(Pictures::PicNum, c.currentAfter);
        EXPECT_EQ(Pictures::SceneTitle.value(0), QStringLiteral("5"));
        EXPECT_EQ(Pictures::SceneTime.at(0), 5);
        EXPECT_EQ(folderEntries().size(), 5u);
        // Undoing puts everything back.
        ASSERT_TRUE(PictureStore::Reorder(PictureStore::InverseOrder(c.order), &error));
        // For the first case the inverse of 1, 3, 4, 2, 5 is 1, 4, 2, 3, 5: picture 2 is fetched
        // back from place 4, and 3 and 4 from places 2 and 3.
        EXPECT_EQ(pictures(), (std::vector<int> { 1, 2, 3, 4, 5 }));
        EXPECT_EQ(Pictures::PicNum, c.current);
    }
}

TEST_F(PictureStoreTest, AFailedRenameLeavesEverythingInPlace)
{
    // Fail the k-th rename of each change, for every k that the change makes.
    for (const bool deleting : { true, false }) {
        // The number of renames a change makes is not written down here. The loop raises failAt
        // until the change succeeds, which means it has run out of renames to fail; 12 is only an
        // upper bound.
        for (int failAt = 1; failAt <= 12; ++failAt) {
            SCOPED_TRACE(testing::Message() << (deleting ? "delete" : "reorder") << ", rename " << failAt << " fails");
            makeStore(5, 3, { 2, 4 });
            const QStringList before = folderEntries();
            int calls = 0;
            // Only one call fails. Later ones really rename, so the store can move back the files
            // it had already moved.
            PictureStore::setFileOps({ [&calls, failAt](const QString& from, const QString& to) {
                                          return ++calls != failAt && QFile::rename(from, to);
                                      },
                {} });
            QString error;
            const bool done = deleting ? PictureStore::DeleteScenes({ 0, 2 }, &error)
                                       : PictureStore::Reorder({ 5, 4, 3, 2, 1 }, &error);
            // Reset before anything else, as the lambda refers to the counter of this pass.
            PictureStore::setFileOps({});
            if (done) {
                // Success is accepted only if the failing rename was never asked for. A store that
                // ignored the failure would have made at least failAt calls and be caught here.
                EXPECT_LT(calls, failAt); // it never reached the failing rename
                break;
            }
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(pictures(), (std::vector<int> { 1, 2, 3, 4, 5 }));
            EXPECT_EQ(Pictures::PicNum, 3);
            EXPECT_EQ(Pictures::UserSceneNums, (std::vector<int> { 2, 4 }));
            // Comparing the names, not just their number, also catches a file left under an
            // intermediate name.
            EXPECT_EQ(folderEntries(), before);
        }
    }
}

TEST_F(PictureStoreTest, StoringWritesTheNextJpegWithItsDensity)
{
    struct Case {
        int width;
        int height;
        int dpi;
    };
    // Either side can call for the higher density: 2560 x 1024 is wide enough and 1280 x 2048 high
    // enough for 144 by itself.
    const Case cases[] = { { 800, 600, 72 }, { 2560, 1024, 144 }, { 1280, 2048, 144 }, { 2560, 2048, 144 } };
    makeStore(2, 1);
    int n = 2;
    for (const Case& c : cases) {
        EXPECT_EQ(PictureStore::ResolutionFor({ c.width, c.height }), c.dpi);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QString error;
        ASSERT_TRUE(PictureStore::AddPicture(picture, QStringLiteral("Picture #%1").arg(n + 1), &error))
            << error.toStdString();
        ++n;
        EXPECT_EQ(Pictures::SceneCount, n);
        EXPECT_EQ(Pictures::PicNum, n);
        EXPECT_EQ(Pictures::SceneTitle.value(n), QStringLiteral("Picture #%1").arg(n));
        EXPECT_EQ(Pictures::SceneTitle.value(0), QString::number(n));
        EXPECT_EQ(Pictures::SceneTime.at(std::size_t(n)), 60);
        // The stored name has no extension, so the format is recognised from the content.
        QImageReader reader(PictureStore::ScenePath(n));
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        const QImage stored = reader.read();
        EXPECT_EQ(stored.size(), QSize(c.width, c.height));
        // An inch is 0.0254 m. The image holds whole dots per metre, so 144 dpi comes back as
        // about 5669 and 5669 * 0.0254 = 143.99, hence the rounding.
        EXPECT_EQ(std::lround(stored.dotsPerMeterX() * 0.0254), c.dpi);
    }
    // Only the pictures: no temporary file is left.
    EXPECT_EQ(folderEntries().size(), std::size_t(n));
}

TEST_F(PictureStoreTest, APictureBeyondAGapIsMovedAsideNotOverwritten)
{
    makeStore(2, 1);
    // The count is 2, so the store does not know this file, yet its name is the one the next
    // picture needs.
    writeFile(QStringLiteral("Scene3"), "the user's old picture");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The error pointer may be null when the caller does not want the text.
    ASSERT_TRUE(PictureStore::AddPicture(picture, QStringLiteral("New"), nullptr));
    QFile aside(PictureStore::ScenePath(3) + QStringLiteral(".orphan"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("the user's old picture"));
    EXPECT_EQ(QImageReader(PictureStore::ScenePath(3)).format(), QByteArray("jpeg"));
}

TEST_F(PictureStoreTest, AFailedStoreChangesNothingAndLeavesNoFile)
{
    makeStore(2, 1);
    // With every rename refused the new picture cannot reach its final name, so the counts below
    // show whether the file and the state are both left as they were.
    PictureStore::setFileOps({ [](const QString&, const QString&) { return false; }, {} });
    QImage picture(8, 8, QImage::Format_RGB32);
    QString error;
    EXPECT_FALSE(PictureStore::AddPicture(picture, QStringLiteral("New"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Pictures::SceneCount, 2);
    EXPECT_EQ(Pictures::PicNum, 1);
    EXPECT_EQ(folderEntries().size(), 2u);
}

TEST_F(PictureStoreTest, LowDiskIsToldOnceWithTheVolume)
{
    std::vector<myMsg::Request> shown;
    myMsg::setPresenter([&shown](const myMsg::Request& r) {
        shown.push_back(r);
        return 0;
    });
    // The limit is 100,000,000 bytes: one byte less is reported as low, and exactly that much,
    // tried further down, is enough.
    GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(99'999'999); });
    const std::optional<Notice> low = PictureStore::DiskSpaceLowStop();
    ASSERT_TRUE(low.has_value());
    EXPECT_TRUE(shown.empty()) << "given back for the caller to show";
    myMsg::Tell(*low);
    ASSERT_EQ(shown.size(), 1u);
    // The volume between the quotation marks depends on the machine, so only the start and the end
    // of the message are compared.
    EXPECT_TRUE(shown[0].message.startsWith(
        QStringLiteral("Adding pictures was stopped due to low disk space on volume\n\"")));
    EXPECT_TRUE(shown[0].message.endsWith(QLatin1Char('"')));
    EXPECT_EQ(shown[0].explanation, QStringLiteral("(less than 100 MB left)"));
    EXPECT_EQ(shown[0].defaultCaption, QStringLiteral("grumble"));
    EXPECT_EQ(shown[0].style, 48);
    GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(100'000'000); });
    EXPECT_FALSE(PictureStore::DiskSpaceLowStop().has_value());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(PictureStoreTest, AJpegIsCopiedWithItsResolutionSet)
{
    QImage picture(2560, 1024, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    QByteArray withJfif;
    {
        QBuffer buffer(&withJfif);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    }
    // The offsets below rely on APP0 being the first segment: two bytes of start marker, two of
    // segment marker, two of length, then the name at offset 6.
    ASSERT_EQ(withJfif.mid(6, 4), QByteArray("JFIF"));
    // A camera's file starts with Exif, not JFIF: the same without its APP0.
    const int app0 = (quint8(withJfif[4]) << 8) + quint8(withJfif[5]);
    const QByteArray withoutJfif = withJfif.left(2) + withJfif.mid(4 + app0);
    // In the first pass the copy has a density field to change, in the second there is none, and
    // both have to come out at 144 dpi.
    for (const QByteArray& original : { withJfif, withoutJfif }) {
        writeFile(QStringLiteral("original.jpg"), original);
        QString error;
        const QString copy = PictureStore::CopyJpegToTemporary(
            QDir(m_dir.path()).filePath(QStringLiteral("original.jpg")), picture.size(), m_dir.path(), &error);
        ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
        QImageReader reader(copy);
        const QImage stored = reader.read();
        EXPECT_EQ(stored.size(), picture.size());
        EXPECT_EQ(std::lround(stored.dotsPerMeterX() * 0.0254), 144);
        EXPECT_EQ(std::lround(stored.dotsPerMeterY() * 0.0254), 144);
        QFile copied(copy);
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
        // The end of the file lies well behind the headers, so equal bytes there show that the
        // picture was not encoded again.
        EXPECT_TRUE(copied.readAll().endsWith(original.mid(original.size() - 1000))) << "the coded pixels are untouched";
        QFile::remove(copy);
    }
}

// A picture in the folder is the user's file like any other: it takes what
// the user's umask gives a new file, whether encoded or copied as a JPEG.
TEST_F(PictureStoreTest, APictureTakesThePermissionsTheUmaskGivesANewFile)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    writeFile(QStringLiteral("original.jpg"), QByteArray());
    ASSERT_TRUE(picture.save(QDir(m_dir.path()).filePath(QStringLiteral("original.jpg")), "JPEG"));
    makeStore(0, 0);
    // A new file asks for 0666 and the umask takes bits away: 022 leaves 0644 and 077 leaves 0600.
    // A temporary file created as 0600 and merely renamed would fail the first pair.
    for (const auto& [umask, permissions] : { std::pair<mode_t, mode_t> { 022, 0644 }, { 077, 0600 } }) {
        // The trace prints the mask in decimal, so 022 appears as 18 and 077 as 63.
        SCOPED_TRACE(umask);
        // Has to stand before the calls that create files, because the umask acts at creation.
        const ScopedUmask mask(umask);
        QString error;
        ASSERT_TRUE(PictureStore::AddPicture(picture, QStringLiteral("Encoded"), &error))
            << error.toStdString();
        EXPECT_EQ(ScopedUmask::permissionsOf(PictureStore::ScenePath(Pictures::SceneCount)), permissions);
        const QString copy
            = PictureStore::CopyJpegToTemporary(QDir(m_dir.path()).filePath(QStringLiteral("original.jpg")),
                picture.size(), m_dir.path(), &error);
        ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
        EXPECT_EQ(ScopedUmask::permissionsOf(copy), permissions);
        QFile::remove(copy);
    }
}

TEST(PictureTitles, FromFileNames)
{
    // Each word gets a capital and the rest goes to lower case, but a dot starts no new word.
    // Hiding removes the last extension only, so two.dots.png keeps its first dot, and a line
    // break becomes a space that does start a word.
    const struct {
        const char* file;
        bool hide;
        const char* title;
    } cases[] = {
        { "IMG_0042.JPG", true, "Img_0042" },
        { "IMG_0042.JPG", false, "Img_0042.jpg" },
        { "sunset over the BAY", true, "Sunset Over The Bay" },
        { "two.dots.png", true, "Two.dots" },
        { "line\nbreak.jpg", false, "Line Break.jpg" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureStore::TitleFor(QString::fromUtf8(c.file), c.hide), QString::fromUtf8(c.title)) << c.file;
}

} // namespace
