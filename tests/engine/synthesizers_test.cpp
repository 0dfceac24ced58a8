#include "engine/instruments/synthesizers.h"

#include "engine/audio/audio_engine.h"
#include "engine/engine_host.h"
#include "engine/instruments/bank_files.h"
#include "engine/instruments/bank_names.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "model/mood.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include "soundfont_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kTestFont = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

class SynthesizersTest : public ::testing::Test {
protected:
    // The engine under test, fresh for each test.
    MoodEngine mood;

    void SetUp() override
    {
        Mood::resetModuleState();
        Globals::resetModuleState();
        MoodSound::resetModuleState();
        MoodSound::resetSynthState();
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });

        // The built-in synthesizer on the small font even where FluidR3_GM
        // is installed: the tests stay quick and alike everywhere.
        ASSERT_TRUE(QFile::exists(kTestFont));
        ASSERT_TRUE(QDir().mkpath(fonts()));
        ASSERT_TRUE(QFile::link(kTestFont, fonts() + "/TimGM6mb.sf2"));
        ASSERT_TRUE(QDir().mkpath(banks()));
        Synthesizers::setSoundFontFolders({ fonts() });
        Synthesizers::setBanksFolder(banks());

        Mood::Set.redim(1, 81);
        for (int i = 0; i < 3; ++i)
            Mood::Set(0, i) = 15 + i;
        Mood::Num = 0;

        player.setEngine(&engine);
        mood.setNotePlayer(&player);
    }
    void TearDown() override
    {
        mood.setNotePlayer(nullptr);
        Synthesizers::restoreDefaultFolders();
        MoodSound::resetSynthState();
        ErrorReporter::resetForTests();
    }

    QString fonts() const { return dir.filePath(QStringLiteral("fonts")); }
    QString banks() const { return dir.filePath(QStringLiteral("banks")); }
    void addBank(const QString& name, const QByteArray& bytes)
    {
        QFile f(banks() + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void expectConsistentList()
    {
        ASSERT_EQ(MoodSound::synthNames.size(), MoodSound::NumSynths);
        ASSERT_GE(MoodSound::synthNum, 1);
        ASSERT_LE(MoodSound::synthNum, MoodSound::NumSynths);
        EXPECT_EQ(MoodSound::synthNames.at(MoodSound::synthNum - 1), MoodSound::synthName);
    }

    QTemporaryDir dir;
    AudioEngine engine;
    QTNotePlayer player;
    QStringList reported;
};

// A file that starts like a SoundFont, names itself, and is not one.
QByteArray corruptBank()
{
    QByteArray b("RIFF\x40\x00\x00\x00"
                 "sfbkLIST\x14\x00\x00\x00"
                 "INFOINAM\x08\x00\x00\x00"
                 "Broken!\0",
        40);
    return b + QByteArray(64, '\x7f');
}

// Records which synthesizers the engine says failed after they were chosen.
struct FailureHost : EngineHost {
    QList<int> failed;
    void synthLoadFailed(int synth) override { failed.append(synth); }
};

} // namespace

TEST_F(SynthesizersTest, DeviceZeroFallsBackToTheBuiltInSynthesizer)
{
    mood.LoadSynth(0);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(MoodSound::synthNum, 1);
    EXPECT_EQ(MoodSound::synthName, QStringLiteral("FluidSynth GM (TimGM6mb)"));
    EXPECT_EQ(MoodSound::NumSynths, 1);
    expectConsistentList();
    EXPECT_EQ(player.theInstruments, (std::array<int, 4> { 15, 16, 17, 1 }));
    EXPECT_TRUE(player.isInstalled());
}

TEST_F(SynthesizersTest, BanksAreDevicesInFileNameOrderAndAnUnloadableOneFallsBack)
{
    // A copy of the General MIDI font under another name is a good bank.
    ASSERT_TRUE(QFile::link(kTestFont, banks() + "/b-good.sf2"));
    addBank(QStringLiteral("a-broken.sf2"), corruptBank());
    addBank(QStringLiteral("notes.txt"), "not a bank");
    const QString goodName = BankNames::ReadBankName(banks() + "/b-good.sf2");

    const struct {
        int asked;
        int loaded;
    } cases[] = { { 3, 3 }, { 2, 1 }, { 9, 1 }, { -4, 1 }, { 1, 1 } };
    for (const auto& c : cases) {
        mood.LoadSynth(c.asked);
        EXPECT_EQ(MoodSound::synthNum, c.loaded) << "asked for " << c.asked;
        EXPECT_EQ(MoodSound::NumSynths, 3);
        expectConsistentList();
    }
    EXPECT_EQ(MoodSound::synthNames,
        QStringList({ QStringLiteral("FluidSynth GM (TimGM6mb)"), QStringLiteral("Broken!"), goodName }));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(SynthesizersTest, ReloadingTheSameDeviceReusesItsBankAndAnotherReplacesIt)
{
    mood.LoadSynth(1);
    const int id = engine.bankId();
    ASSERT_GT(id, 0);
    mood.LoadSynth(1);
    EXPECT_EQ(engine.bankId(), id);

    ASSERT_TRUE(QFile::link(kTestFont, banks() + "/other.sf2"));
    mood.LoadSynth(2);
    EXPECT_EQ(MoodSound::synthNum, 2);
    EXPECT_EQ(QString::fromStdString(engine.bankPath()), banks() + "/other.sf2");
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(SynthesizersTest, WithoutAnySoundFontTheProgramReportsThatTheSynthCannotLoad)
{
    Synthesizers::setSoundFontFolders({});
    mood.LoadSynth(1);
    EXPECT_EQ(reported, QStringList { QStringLiteral("We can't load the MIDI synth") });
    EXPECT_EQ(MoodSound::NumSynths, 0) << "nothing after the failed load runs";
}

// The live program reads its SoundFont at its first need, on a thread. A
// built-in SoundFont damaged past its preset headers is chosen as a good
// one, and when its load then fails the program says what it says when the
// font fails to load at once.
TEST_F(SynthesizersTest, ABuiltInFontThatFailsAtItsFirstNeedIsReportedAsOneThatFailsAtOnce)
{
    engine.deferBankLoads({});
    const QString damaged = dir.filePath(QStringLiteral("damaged"));
    ASSERT_TRUE(QDir().mkpath(damaged));
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(kTestFont, damaged + "/TimGM6mb.sf2"));
    Synthesizers::setSoundFontFolders({ damaged });
    mood.LoadSynth(1);
    EXPECT_TRUE(reported.isEmpty()) << "its preset headers read well";
    ASSERT_TRUE(player.isInstalled());
    player.PlayNote(0, 60, 100); // the bank's first need
    engine.finishBankLoad();
    Synthesizers::BankLoadEnded(mood, player);
    EXPECT_EQ(reported, QStringList { QStringLiteral("We can't load the MIDI synth") });
    EXPECT_FALSE(player.isInstalled());
    EXPECT_FALSE(engine.bankResident());
}

// A bank of the banks folder that fails at its first need gives way to the
// built-in synthesizer, as one that fails at once does, and is not used
// again; the built-in one then loads at its own first need.
TEST_F(SynthesizersTest, ABankThatFailsAtItsFirstNeedGivesWayToTheBuiltInSynthesizer)
{
    engine.deferBankLoads({});
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(kTestFont, banks() + "/damaged.sf2"));
    mood.LoadSynth(2);
    ASSERT_EQ(MoodSound::synthNum, 2) << "its preset headers read well";
    EXPECT_TRUE(Synthesizers::DeviceUsable(2));
    player.PlayNote(0, 60, 100);
    engine.finishBankLoad();
    Synthesizers::BankLoadEnded(mood, player);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(MoodSound::synthNum, 1);
    expectConsistentList();
    EXPECT_FALSE(Synthesizers::DeviceUsable(2));
    EXPECT_EQ(QString::fromStdString(engine.bankPath()), fonts() + "/TimGM6mb.sf2");
    ASSERT_TRUE(player.isInstalled());

    EXPECT_FALSE(engine.bankResident());
    player.PlayNote(0, 60, 100);
    engine.finishBankLoad();
    Synthesizers::BankLoadEnded(mood, player);
    EXPECT_TRUE(engine.bankResident());
    EXPECT_TRUE(reported.isEmpty());
    player.PlayNote(0, 60, 0);
}

// In the live program another synthesizer chosen while a bank plays loads on
// the loader thread (AudioEngine's tests show that the call returns before
// the load): the choice is taken at once. A bank that then fails gives way to
// the built-in synthesizer, whose bank played on, and the host hears which
// one failed.
TEST_F(SynthesizersTest, ASwitchWhileABankPlaysLoadsInTheBackgroundAndAFailureIsTold)
{
    FailureHost host;
    MoodSound::setHost(&host);
    mood.LoadSynth(1);
    ASSERT_TRUE(engine.bankResident());
    engine.deferBankLoads({});
    ASSERT_TRUE(QFile::link(kTestFont, banks() + "/good.sf2"));
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(kTestFont, banks() + "/~damaged.sf2"));

    struct Case {
        int synth;
        bool loads;
    };
    for (const Case& c : { Case { 2, true }, Case { 3, false } }) {
        SCOPED_TRACE(c.synth);
        const int playing = engine.bankId();
        mood.LoadSynth(c.synth);
        EXPECT_EQ(MoodSound::synthNum, c.synth) << "chosen at once";
        engine.finishBankLoad();
        Synthesizers::BankLoadEnded(mood, player);
        EXPECT_TRUE(engine.bankResident());
        EXPECT_TRUE(reported.isEmpty());
        expectConsistentList();
        if (c.loads) {
            EXPECT_TRUE(host.failed.isEmpty());
            EXPECT_EQ(QString::fromStdString(engine.bankPath()), banks() + "/good.sf2");
            // Back to the built-in synthesizer before the next case.
            mood.LoadSynth(1);
            engine.finishBankLoad();
            Synthesizers::BankLoadEnded(mood, player);
        } else {
            EXPECT_EQ(host.failed, QList<int> { c.synth });
            EXPECT_EQ(MoodSound::synthNum, 1);
            EXPECT_FALSE(Synthesizers::DeviceUsable(c.synth));
            EXPECT_EQ(QString::fromStdString(engine.bankPath()), fonts() + "/TimGM6mb.sf2");
            EXPECT_EQ(engine.bankId(), playing) << "the built-in bank played on";
        }
    }

    // A failure told after another synthesizer was chosen leaves that choice.
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(kTestFont, banks() + "/~damaged2.sf2"));
    mood.LoadSynth(4);
    engine.finishBankLoad();
    mood.LoadSynth(2);
    engine.finishBankLoad();
    Synthesizers::BankLoadEnded(mood, player);
    EXPECT_EQ(host.failed, (QList<int> { 3, 4 }));
    EXPECT_EQ(MoodSound::synthNum, 2);
    EXPECT_FALSE(Synthesizers::DeviceUsable(4));
    EXPECT_EQ(QString::fromStdString(engine.bankPath()), banks() + "/good.sf2");
    EXPECT_TRUE(engine.bankResident());
    MoodSound::setHost(nullptr);
}

// When the built-in font itself fails on a switch away from a bank, the bank
// plays on and stays the synthesizer in use: the program names its device,
// the mood's channels play it, and the program says it can't load the MIDI
// synth. So too when the built-in one, known to fail by then, is chosen
// again and fails at once.
TEST_F(SynthesizersTest, ABuiltInFontThatFailsOnASwitchLeavesTheBankThatPlaysInUse)
{
    FailureHost host;
    MoodSound::setHost(&host);
    const QString damaged = dir.filePath(QStringLiteral("damaged"));
    ASSERT_TRUE(QDir().mkpath(damaged));
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(kTestFont, damaged + "/TimGM6mb.sf2"));
    Synthesizers::setSoundFontFolders({ damaged });
    ASSERT_TRUE(QFile::link(kTestFont, banks() + "/good.sf2"));
    mood.LoadSynth(2);
    ASSERT_EQ(MoodSound::synthNum, 2);
    const int bank = engine.bankId();
    engine.deferBankLoads({});

    struct Case {
        const char* what;
        bool inBackground;
    };
    for (const Case& c : { Case { "read in the background", true }, Case { "known to fail, read at once", false } }) {
        SCOPED_TRACE(c.what);
        reported.clear();
        host.failed.clear();
        mood.LoadSynth(1);
        if (c.inBackground) {
            EXPECT_EQ(MoodSound::synthNum, 1) << "chosen at once";
            engine.finishBankLoad();
            Synthesizers::BankLoadEnded(mood, player);
            EXPECT_EQ(host.failed, QList<int> { 1 });
        }
        EXPECT_EQ(reported, QStringList { QStringLiteral("We can't load the MIDI synth") });
        EXPECT_EQ(MoodSound::synthNum, 2);
        expectConsistentList();
        EXPECT_EQ(engine.bankId(), bank);
        EXPECT_TRUE(engine.bankResident());
        ASSERT_TRUE(player.isInstalled());
        player.PlayNote(0, 60, 100);
        std::vector<float> block(2 * 1024);
        engine.render(block.data(), 1024);
        EXPECT_GT(engine.activeVoices(), 0) << "the mood's channels play the bank";
        player.PlayNote(0, 60, 0);
    }
    MoodSound::setHost(nullptr);
}
