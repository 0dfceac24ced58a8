/*
 * Pins down how names on disk map to registered types. The first two tests create real entries in
 * a temporary folder and pass a QFileInfo to TypeOf, Matches and MatchesAny, so that a folder and
 * a file with the same kind of name can be told apart. The other two read the registered table
 * itself: its size, order and codes, the extension lists derived from it, and the filter texts for
 * a file dialog.
 */
#include "services/file_types.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Case by case: what a file is called, and what the soundfile check and the
// soundfile drop targets make of it.
TEST(FileTypesTest, EachFileGetsItsRegisteredType)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* file;
        const char* type; // "" for none
        bool soundfile;
        bool soundfileDrop;
    };
    // Case does not matter, and the last suffix decides: Rain.2.mp3 is audio/mpeg. An extension
    // may stand in more than one row yet yields one type, so Clip.mov comes out as audio/all
    // although video/quicktime lists .mov too, while Clip.qt does get video/quicktime.
    const Case cases[] = {
        { "Rain.MP3", "audio/mpeg", true, true },
        { "Rain.mp3", "audio/mpeg", true, true },
        { "Night.glwv", "application/glimwaver", false, false },
        { "Night.GLWV", "application/glimwaver", false, false },
        { "Bank.sf2", "audio/synth", false, false },
        { "Bank.dls", "audio/synth", false, false },
        { "Dusk.schm", "glimwaver/colorscheme", false, false },
        { "notes.txt", "", false, false },
        { "noextension", "", false, false },
        { "Waves.wav", "audio/wav", true, true },
        { "Waves.aif", "audio/all", true, true },
        { "Waves.aifc", "audio/aiff", true, true },
        { "Birds.caf", "audio/all", true, true },
        { "Clip.mov", "audio/all", true, true },
        { "Clip.qt", "video/quicktime", true, true },
        { "Song.m4a", "audio/mp4", true, true },
        { "Tune.mid", "audio/midi", false, false },
        { "Photo.JPG", "image/jpeg", false, false },
        { "Photo.tiff", "image/x-tiff", false, false },
        { "Sheet.psd", "image/x-photoshop", false, false },
        { "Rain.2.mp3", "audio/mpeg", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        // The file is created empty, so its contents can give no hint and the expected type has to
        // follow from the name.
        QFile(path).open(QIODevice::WriteOnly);
        const QFileInfo info(path);
        EXPECT_EQ(FileTypes::TypeOf(info), QString::fromLatin1(c.type));
        EXPECT_EQ(FileTypes::MatchesAny(info, FileTypes::SoundfileTypeNames()), c.soundfile);
        EXPECT_EQ(FileTypes::MatchesAny(info, FileTypes::SoundfileDropTypeNames()), c.soundfileDrop);
    }
}

// A folder is "special/folder" and nothing else, even with a file-like name;
// every folder drop target takes it.
TEST(FileTypesTest, AFolderIsSpecialFolderWhateverItsName)
{
    QTemporaryDir dir;
    // A real folder is needed here: being one must outweigh the .mp3 suffix, which gives
    // audio/mpeg for a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Sounds.mp3"));
    const QFileInfo folder(dir.filePath("Sounds.mp3"));
    EXPECT_EQ(FileTypes::TypeOf(folder), "special/folder");
    EXPECT_TRUE(FileTypes::Matches(folder, "special/folder"));
    EXPECT_FALSE(FileTypes::Matches(folder, "audio/mpeg"));
    EXPECT_TRUE(FileTypes::MatchesAny(folder, FileTypes::SoundfileDropTypeNames()));
}

// The rows as registered: 25 of them, unique names, the codes exactly, and
// the eight picture types in their order for the picture window.
TEST(FileTypesTest, TheTableHoldsTheRegisteredRows)
{
    const auto& all = FileTypes::All();
    ASSERT_EQ(all.size(), 25u);
    QStringList names;
    for (const auto& type : all) {
        EXPECT_FALSE(names.contains(type.Name)) << type.Name.toStdString();
        names << type.Name;
    }
    EXPECT_EQ(names.first(), "application/glimwaver");
    EXPECT_EQ(names.last(), "glimwaver/colorscheme");
    // Codes are compared with their spaces: "jp2 " and "Mp3 " are padded to four characters, while
    // "CAF" has three.
    EXPECT_EQ(FileTypes::Find("image/jpeg2000")->MacType, "jp2 ");
    EXPECT_EQ(FileTypes::Find("audio/mp3")->MacType, "Mp3 ");
    EXPECT_EQ(FileTypes::Find("audio/wav")->MacType, ".WAV");
    EXPECT_EQ(FileTypes::Find("audio/caf")->MacType, "CAF");
    EXPECT_EQ(FileTypes::Find("video/quicktime")->Extensions, ".moov;.mov;.qt;.mov;.qt;.mqv");
    // extensionList drops the dots and the repeats but keeps the order of first appearance, so six
    // entries become four.
    EXPECT_EQ(FileTypes::Find("video/quicktime")->extensionList(), QStringList({ "moov", "mov", "qt", "mqv" }));
    EXPECT_TRUE(FileTypes::Find("audio/Thicketvale")->Extensions.isEmpty());
    EXPECT_EQ(FileTypes::Find("nothing/here"), nullptr);

    const QStringList pictures { FileTypes::ImageXPict().Name, FileTypes::ImageJpeg().Name,
        FileTypes::ImageXBmp().Name, FileTypes::ImageGif().Name, FileTypes::ImageXTiff().Name,
        FileTypes::ImageXPng().Name, FileTypes::ImageJpeg2000().Name, FileTypes::ImageXPhotoshop().Name };
    // Index 0 is application/glimwaver, so the eight pictures are the names at 1 to 8.
    EXPECT_EQ(pictures, names.mid(1, 8));
}

TEST(FileTypesTest, DialogFiltersNameTheExtensions)
{
    EXPECT_EQ(FileTypes::DialogFilter("application/glimwaver", "Mood files"), "Mood files (*.glwv)");
    EXPECT_EQ(FileTypes::DialogFilter("audio/midi", "MIDI files"), "MIDI files (*.mid *.midi *.smf *.kar)");
    // For special/any the caller's caption is replaced: "Anything" does not appear in the result.
    EXPECT_EQ(FileTypes::DialogFilter("special/any", "Anything"), "All files (*)");
}

} // namespace
