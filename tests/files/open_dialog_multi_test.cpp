/*
 * Drives real file dialogs from inside their modal loops: a callback finds the widgets by object
 * name, types names, clicks a button and so lets the blocked show call return its paths. It covers
 * the OpenDialogMulti commands, the DialogFileChooser that serves requests from lower layers, and
 * the folder remembered for each kind of file. The fixture supplies three empty sound files and
 * records the calls of the edit-controls hook.
 */
#include "platform/files/dialog_file_chooser.h"
#include "platform/files/open_dialog_multi.h"

#include "modal_file_dialog.h"
#include "scripted_asker.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs drive on the dialog once show has put it up, from inside its own event loop.
QStringList driveWhileShown(const std::function<QStringList()>& show, std::function<void(QFileDialog&)> drive)
{
    // The show call blocks until the dialog closes, so its result is caught by reference and is
    // complete when the helper returns. The drive callback has to close the dialog, which the
    // tests do by clicking a button.
    QStringList chosen;
    whileFileDialogShows([&] { chosen = show(); }, std::move(drive));
    return chosen;
}

QStringList showAndDrive(OpenDialogMulti dialog, std::function<void(QFileDialog&)> drive)
{
    // The lambda refers to this function's own copy of the dialog, which lives until the modal
    // call has returned.
    return driveWhileShown([&dialog] { return dialog.Show(nullptr); }, std::move(drive));
}

QPushButton* button(QFileDialog& dialog, QDialogButtonBox::StandardButton which)
{
    // Gives null when the box lacks that button; the folder test uses this to tell an open dialog
    // from a save dialog.
    return dialog.findChild<QDialogButtonBox*>("buttonBox")->button(which);
}

void choose(QFileDialog& dialog, const QString& typed)
{
    // Several names go in as one text, each in quotes and separated by blanks.
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(typed);
    QTest::mouseClick(button(dialog, QDialogButtonBox::Open), Qt::LeftButton);
}

class OpenDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : { "a.wav", "b.wav", "c.wav" }) {
            // Opening for writing is enough to create the file; it stays empty, as these tests
            // need its name and not its sound.
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The hook is static and holds a pointer to this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        OpenDialogMulti::setEditControlsHook([this](bool on) { editing.push_back(on); });
    }
    void TearDown() override { OpenDialogMulti::setEditControlsHook({}); }

    OpenDialogMulti inDir(OpenDialogMulti dialog)
    {
        // Sets the folder on a copy, so one description of a dialog can be shown in the temporary
        // folder without being changed itself.
        dialog.startFolder = dir.path();
        return dialog;
    }
    // The form in which OpenDialogMulti returns chosen files, which may differ from the temporary
    // folder's own path when that contains a symbolic link.
    QString canonical(const char* name) { return QFileInfo(dir.filePath(name)).canonicalFilePath(); }

    QTemporaryDir dir;
    std::vector<bool> editing;
};

} // namespace

TEST_F(OpenDialogFixture, EachCommandsDialogShowsItsCaptionsAndFilter)
{
    struct Case {
        OpenDialogMulti dialog;
        QString title, prompt, filter;
    };
    // The picture filter is built from the extension list and not spelled out, because the
    // readable picture formats depend on the installed packages.
    const Case cases[] = {
        { OpenDialogMulti::ForMoodFiles(), "Add Mood File(s)", "Select the file(s) to Add",
            "Mood files (*.glwv)" },
        { OpenDialogMulti::ForSoundfiles(), "Soundfiles", "Select the soundfile(s) to add",
            "Soundfiles (*.aiff *.aif *.aifc *.wav *.caf *.flac *.ogg *.oga *.mp3)" },
        { OpenDialogMulti::ForPictures(), "Add Picture File(s)", "Select the file(s) to Add",
            OpenDialogFilters::Filter("Pictures", OpenDialogFilters::PictureExtensions()) },
        { OpenDialogMulti::ForSynthBanks(), "Add Synth File", "Select the synth file(s) to add",
            "Synthesizer banks (*.sf2 *.sf3 *.dls)" },
    };
    for (const Case& c : cases) {
        // The expectations sit in the callback, so without this flag a dialog that did not appear
        // would pass them all. The empty result would not show it either, as a cancelled dialog
        // gives the same.
        bool seen = false;
        const QStringList chosen = showAndDrive(inDir(c.dialog), [&](QFileDialog& dialog) {
            seen = true;
            EXPECT_EQ(dialog.windowTitle(), c.title);
            EXPECT_EQ(dialog.findChild<QLabel*>("promptLabel")->text(), c.prompt);
            EXPECT_EQ(button(dialog, QDialogButtonBox::Open)->text(), "Add");
            EXPECT_EQ(button(dialog, QDialogButtonBox::Cancel)->text(), "Cancel");
            EXPECT_EQ(dialog.nameFilters(), QStringList { c.filter });
            EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
            QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        EXPECT_TRUE(seen) << c.title.toStdString();
        EXPECT_TRUE(chosen.isEmpty()) << c.title.toStdString();
    }
    // The menus are told around every dialog.
    EXPECT_EQ(editing, (std::vector<bool> { true, false, true, false, true, false, true, false }));
}

TEST_F(OpenDialogFixture, ThreeChosenFilesComeBackInTheDialogsOrder)
{
    // The order is the dialog's own: typed names, or the list's selection
    // once the folder is listed (which of the two depends on timing).
    QStringList reported;
    const QStringList chosen
        = showAndDrive(inDir(OpenDialogMulti::ForSoundfiles()), [&reported](QFileDialog& dialog) {
              // Records the dialog's own list as it is accepted, before Show has turned the paths
              // into canonical ones.
              QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog,
                  [&reported](const QStringList& files) { reported = files; });
              choose(dialog, "\"c.wav\" \"a.wav\" \"b.wav\"");
          });
    ASSERT_EQ(reported.size(), 3);
    QStringList expected;
    for (const QString& file : reported)
        expected.append(QFileInfo(file).canonicalFilePath());
    // The order is compared with what the dialog reported, not with what was typed; the sorted
    // comparison below then proves that the three files are the ones chosen.
    EXPECT_EQ(chosen, expected);
    QStringList sorted = chosen;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList { canonical("a.wav"), canonical("b.wav"), canonical("c.wav") }));
}

TEST_F(OpenDialogFixture, AFileGoneBeforeUseIsLeftOutAndNamed)
{
    ScriptedAsker asker;
    const QString gone = dir.filePath("b.wav");
    const QStringList chosen = showAndDrive(
        inDir(OpenDialogMulti::ForSoundfiles()), [gone](QFileDialog& dialog) {
            // The file goes at the moment the dialog announces its choice: late enough to be
            // accepted as existing, early enough for Show to find it missing when it resolves the
            // paths.
            QObject::connect(&dialog, &QFileDialog::filesSelected, &dialog, [gone] { QFile::remove(gone); });
            choose(dialog, "\"a.wav\" \"b.wav\"");
        });
    EXPECT_EQ(chosen, QStringList { canonical("a.wav") });
    // The loss of one file raises a single question naming it, and the remaining file is still
    // returned.
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_TRUE(asker.questions[0].explanation.contains("b.wav"));
}

TEST(OpenDialogTest, ChosenFilesResolveOrAreNamedAsGone)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("here.glwv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList vanished;
    const QStringList files = OpenDialogMulti::ResolveChosenFiles(
        { dir.filePath("gone.glwv"), dir.filePath("here.glwv"), QString() }, vanished);
    EXPECT_EQ(files, QStringList { QFileInfo(dir.filePath("here.glwv")).canonicalFilePath() });
    // A vanished file is listed by its bare name, without the folder. An empty path counts as
    // vanished too and adds an empty name, so both lists together account for the three inputs.
    EXPECT_EQ(vanished, (QStringList { "gone.glwv", "" }));
}

TEST(FileTypesTest, FiltersFromExtensionLists)
{
    // Extensions are put in lower case before duplicates are dropped, so SF2 and sf2 give one
    // pattern at the place of the first.
    EXPECT_EQ(OpenDialogFilters::Filter("Banks", { "SF2", "sf2", "dls" }), "Banks (*.sf2 *.dls)");
    // With no extensions there is no filter at all, not a caption with empty brackets.
    EXPECT_EQ(OpenDialogFilters::Filter("Anything", {}), "");
    const QStringList pictures = OpenDialogFilters::PictureExtensions();
    // Every format the README says is read, on the packages the setup installs.
    for (const char* always : { "png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff" })
        EXPECT_TRUE(pictures.contains(always)) << always;
    EXPECT_FALSE(pictures.contains("svg"));
    EXPECT_FALSE(OpenDialogFilters::SoundfileExtensions().contains("m4a"));
}

// The lower layers' save and open requests come up as the same dialog.
TEST_F(OpenDialogFixture, TheChooserSavesUnderATypedNameWithTheSuffixAndOpensOneFile)
{
    DialogFileChooser chooser;
    FileRequest save;
    save.kind = FileRequest::Kind::Save;
    save.title = QStringLiteral("Save Mood File");
    save.prompt = QStringLiteral("Enter Save Filename");
    save.actionCaption = QStringLiteral("Save");
    save.nameFilters = { QStringLiteral("GlimWaver Mood Files (*.glwv)") };
    save.defaultSuffix = QStringLiteral("glwv");
    QString title;
    QString action;
    const QStringList saved = driveWhileShown([&] { return chooser.choose(save); }, [&](QFileDialog& d) {
        // The captions are copied out here because the dialog may be gone once the click has ended
        // its loop.
        title = d.windowTitle();
        QPushButton* accept = button(d, QDialogButtonBox::Save);
        action = accept->text();
        // The typed name has no suffix; the request's defaultSuffix turns Mine into Mine.glwv. The
        // full path makes the result independent of the folder the dialog starts in.
        d.findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("Mine"));
        QTest::mouseClick(accept, Qt::LeftButton);
    });
    EXPECT_EQ(title, QStringLiteral("Save Mood File"));
    EXPECT_EQ(action, QStringLiteral("Save"));
    EXPECT_EQ(saved, QStringList { dir.filePath("Mine.glwv") }) << "a new file, not one that exists";

    FileRequest open;
    open.kind = FileRequest::Kind::Open;
    open.title = QStringLiteral("Open Mood File");
    const QStringList opened = driveWhileShown([&] { return chooser.choose(open); }, [&](QFileDialog& d) {
        // Open admits a single file, unlike the ExistingFiles mode of the commands above.
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        choose(d, dir.filePath("b.wav"));
    });
    EXPECT_EQ(opened, QStringList { dir.filePath("b.wav") });
}

// Each kind of file has its own dialog folder for the session: the second
// opening starts in the folder of the first choice, whether the dialog is the
// picture commands' own or one the lower layers ask for; a dialog cancelled
// after moving elsewhere leaves it, and a choice of one kind moves no other.
TEST(OpenDialogFolderTest, EachKindOpensWhereItsLastChoiceWasMade)
{
    DialogFileChooser chooser;
    auto request = [](FileKind files, FileRequest::Kind kind) {
        FileRequest r;
        r.kind = kind;
        r.files = files;
        r.title = QStringLiteral("Choose");
        return r;
    };
    struct Case {
        const char* name;
        std::function<QStringList()> show;
        const char* file; // chosen in the kind's own folder
    };
    // ForPictures makes a new dialog object on each call, so the picture folder has to be
    // remembered outside the object. The other kinds share one chooser and are told apart by the
    // request's files field.
    const Case cases[] = {
        { "pictures", [] { return OpenDialogMulti::ForPictures().Show(nullptr); }, "sea.png" },
        { "mood files",
            [&] { return chooser.choose(request(FileKind::MoodFiles, FileRequest::Kind::OpenSeveral)); },
            "calm.glwv" },
        { "soundfiles",
            [&] { return chooser.choose(request(FileKind::Soundfiles, FileRequest::Kind::OpenSeveral)); },
            "rain.wav" },
        { "synthesizer banks",
            [&] { return chooser.choose(request(FileKind::SynthBanks, FileRequest::Kind::OpenSeveral)); },
            "piano.sf2" },
        { "colour schemes, saved under a new name",
            [&] { return chooser.choose(request(FileKind::ColorSchemes, FileRequest::Kind::Save)); },
            "Mine.schm" },
    };
    QTemporaryDir elsewhere;
    // The folders must last until the final loop, which opens every dialog once more; a remembered
    // folder that had been deleted could not be shown.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // Returns the folder in which a dialog starts, read before any move. It then goes to moveTo,
    // unless that is empty, and cancels, so the call itself must leave the remembered folder as it
    // was.
    auto openedIn = [](const std::function<QStringList()>& show, const QString& moveTo) {
        QString folder;
        whileFileDialogShows([&] { show(); }, [&](QFileDialog& dialog) {
            folder = QFileInfo(dialog.directory().absolutePath()).canonicalFilePath();
            if (!moveTo.isEmpty())
                dialog.setDirectory(moveTo);
            QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        return folder;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folders.push_back(std::make_unique<QTemporaryDir>());
        const QTemporaryDir& own = *folders.back();
        const QString path = own.filePath(QString::fromLatin1(c.file));
        // The save case must name a file that does not exist yet, or the dialog would ask whether
        // to overwrite it and the click would not finish the choice. The open cases need theirs to
        // exist.
        if (!QByteArray(c.file).startsWith("Mine")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QStringList chosen;
        whileFileDialogShows([&] { chosen = c.show(); }, [&](QFileDialog& dialog) {
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(path);
            QPushButton* accept = button(dialog, QDialogButtonBox::Open);
            // An open dialog has the first button and a save dialog the second, so one callback
            // serves both kinds.
            QTest::mouseClick(accept ? accept : button(dialog, QDialogButtonBox::Save), Qt::LeftButton);
        });
        ASSERT_EQ(chosen.size(), 1);
        const QString canonical = QFileInfo(own.path()).canonicalFilePath();
        // This opening moves elsewhere and cancels; the next one shows that the move was not
        // remembered.
        EXPECT_EQ(openedIn(c.show, elsewhere.path()), canonical) << "the second opening";
        EXPECT_EQ(openedIn(c.show, {}), canonical) << "after a cancelled dialog";
    }
    // A second pass is needed because the kinds chose one after another: the pictures' folder, for
    // example, was last checked before the other four had made their choices. A folder shared
    // between kinds would now show the last one chosen.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(openedIn(cases[i].show, {}), QFileInfo(folders[i]->path()).canonicalFilePath())
            << "after the other kinds' choices";
    }
}
