/*
 * Checks the rules that turn the stored recording rows for file type, compressor, sample size and
 * sample rate into a file name and a libsndfile format. The rows are static members of
 * RecordingSettings, shared by the whole process, so the fixture rewrites them before each test.
 * Tests then hand a case to MovieRecord either through those statics or as arguments. The last
 * test drives a RecordingChoices object instead and checks both the statics it writes and how
 * often it signals.
 */
#include "engine/mood_sound.h"
#include "recording/recording_choices.h"
#include "recording/recording_formats.h"
#include "state/kept_settings.h"

#include <functional>

#include <gtest/gtest.h>

#include <sndfile.h>

namespace {

class RecordingFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows set below mean 16-bit samples, compressor "None", 44.100 and "No Conversion".
        // The case table of the last test starts from exactly these.
        MoodSound::resetModuleState();
        RecordingSettings::AudioBitsizeIndex = 1;
        RecordingSettings::AudioCompressorIndex = 0;
        RecordingSettings::AudioSampleRateIndex = 5;
        RecordingSettings::AudioFiletypeIndex = 0;
    }
};

TEST_F(RecordingFormats, TablesHoldTheirRowsOnceHoweverOftenFilled)
{
    // Filling twice shows that a fill replaces the rows. One that only appended would give 24
    // compressor labels on the second pass instead of 12.
    for (int fill = 0; fill < 2; ++fill) {
        MovieRecord::InitCompressorStrings();
        MovieRecord::InitSampleRates();
        MovieRecord::InitFiletypeStrings();
    }
    ASSERT_EQ(MovieRecord::AudioCompressorLabels.size(), 12);
    EXPECT_EQ(MovieRecord::AudioCompressorLabels.first(), "None");
    // Codes are four characters wide, so the trailing space belongs to the value and must not be
    // trimmed.
    EXPECT_EQ(MovieRecord::AudioCompressorCodes.at(0), "raw ");
    EXPECT_EQ(MovieRecord::AudioCompressorLabels.at(7), "MACE 6:1 (8-bit only)");
    ASSERT_EQ(MovieRecord::AudioSampleRates.size(), 6);
    // The leading space pads the label to the width of "44.100"; the number itself comes from
    // sampleRateOf.
    EXPECT_EQ(MovieRecord::AudioSampleRates.at(0), " 8.000");
    EXPECT_EQ(MovieRecord::AudioSampleRates.at(5), "44.100");
    ASSERT_EQ(MovieRecord::AudioFiletypeLabels.size(), 10);
    EXPECT_EQ(MovieRecord::AudioFiletypeLabels.at(0), "No Conversion");
    EXPECT_EQ(MovieRecord::AudioFiletypeCodes.at(3), "M4V ");
    EXPECT_EQ(MovieRecord::AudioFiletypeExt.at(4), "snd");
    EXPECT_EQ(MovieRecord::sampleRateOf(0), 8000);
    EXPECT_EQ(MovieRecord::sampleRateOf(1), 11025);
    EXPECT_EQ(MovieRecord::sampleRateOf(5), 44100);
    // Row 6 is one past the last of the six rates and gives 0, which callers can tell from a real
    // rate.
    EXPECT_EQ(MovieRecord::sampleRateOf(6), 0);
}

TEST_F(RecordingFormats, NamingRuleGivesTheMethodsAndFileTypesExtension)
{
    struct Case {
        const char* name;
        int method;
        int filetype;
        const char* expected;
    };
    // Method 0 gives .mid even with file type 6, which is WAV. Method 1 takes the extension from
    // the file type row, and method 2 gives an empty name. Only the last suffix is replaced, so
    // "Live.at.Nine.aiff" keeps its inner dots and becomes "Live.at.Nine.snd".
    const Case cases[] = {
        { "Night.aiff", 1, 6, "Night.wav" },
        { "Night", 1, 1, "Night.aiff" },
        { "Live.at.Nine.aiff", 1, 4, "Live.at.Nine.snd" },
        { "Night.aiff", 0, 6, "Night.mid" },
        { "Night.aiff", 1, 0, "Night.wav" }, // the capture as it is
        { "/home/a.b/Night", 1, 7, "/home/a.b/Night.flac" }, // a folder's dot is not an extension
        { "Night.wav", 1, 9, "Night.mp3" },
        { "Night.wav", 2, 6, "" },
    };
    for (const Case& c : cases) {
        // The file type is read from the stored row, while the method is passed as an argument.
        RecordingSettings::AudioFiletypeIndex = c.filetype;
        EXPECT_EQ(MovieRecord::GetFilenameWithExt(QString::fromUtf8(c.name), c.method), QString::fromUtf8(c.expected))
            << c.name << " method " << c.method << " type " << c.filetype;
    }
    // Without a method given, the chosen one counts.
    MoodEngine engine;
    // The loop's last case left file type 6, for which method 1 would give "Night.wav". The .mid
    // below can therefore only come from the engine's method.
    engine.recording.theRecordMethod = 0;
    EXPECT_EQ(MovieRecord::GetFilenameWithExt(engine, QStringLiteral("Night.wav")), "Night.mid");
    // A stored row beyond the table names the capture's own type.
    RecordingSettings::AudioFiletypeIndex = 42;
    EXPECT_EQ(MovieRecord::GetFilenameWithExt(QStringLiteral("Night"), 1), "Night.wav");
}

TEST_F(RecordingFormats, RowsWithoutAnEncoderHereCannotBeChosen)
{
    for (int row : { 2, 3, 5 })
        EXPECT_FALSE(MovieRecord::filetypeAvailable(row)) << row;
    for (int row : { 0, 1, 4, 6, 7, 8, 9 })
        EXPECT_TRUE(MovieRecord::filetypeAvailable(row)) << row;
    // These compressors are refused even in WAV (6), so the refusal comes from the compressor and
    // not from the container.
    for (int compressor : { 4, 5, 6, 7 })
        EXPECT_FALSE(MovieRecord::compressorAvailable(compressor, 6)) << compressor;
    // A container with a codec of its own takes only "None".
    EXPECT_TRUE(MovieRecord::compressorAvailable(0, 8));
    EXPECT_FALSE(MovieRecord::compressorAvailable(1, 8));
    // FLAC stores integers only.
    EXPECT_FALSE(MovieRecord::compressorAvailable(8, 7));
    // Row 10 is 24-bit PCM, an integer format, so FLAC takes it where it refuses the float of row
    // 8.
    EXPECT_TRUE(MovieRecord::compressorAvailable(10, 7));
    // Sun Audio has no IMA ADPCM.
    EXPECT_FALSE(MovieRecord::compressorAvailable(1, 4));
}

TEST_F(RecordingFormats, SampleSizeProbeSaysWhichSizesACompressorTakes)
{
    struct Case {
        int compressor;
        int filetype;
        // A bit mask with one bit for each sample size row: 1 for 8 bits and 2 for 16 bits. 3
        // offers both, and 0 means there is no size to choose.
        int sizes;
    };
    const Case cases[] = {
        { 0, 6, 3 }, // PCM: 8 and 16 bits
        { 0, 7, 3 }, // FLAC too
        { 1, 6, 2 }, // IMA ADPCM takes 16-bit input only
        { 3, 1, 2 },
        { 8, 6, 0 }, // float fixes its own size
        { 4, 6, 0 }, // no encoder
        { 0, 9, 0 }, // MP3's codec decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovieRecord::SoundSampleSizes(c.compressor, c.filetype), c.sizes)
            << c.compressor << " in " << c.filetype;
}

TEST_F(RecordingFormats, ChosenRowsGiveTheFormatWritten)
{
    struct Case {
        int filetype;
        int compressor;
        // A row, not a number of bits: 0 is 8-bit and 1 is 16-bit.
        int bits;
        int format;
    };
    // 8-bit PCM is unsigned in WAV but signed in AIFF, so the same choice gives PCM_U8 or PCM_S8
    // by container. Compressor 10 sets 24 bits although the size row says 16. A file type with no
    // writer, here 2, gives 0 as the format.
    const Case cases[] = {
        { 6, 0, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
        { 6, 0, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_U8 },
        { 1, 0, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8 },
        { 1, 1, 0, SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM }, // the size it takes wins
        { 4, 3, 1, SF_FORMAT_AU | SF_FORMAT_ULAW },
        { 7, 10, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_24 },
        { 8, 0, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS },
        { 9, 0, 0, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
        { 2, 0, 1, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovieRecord::sndfileFormat(c.filetype, c.compressor, c.bits, 22050), c.format)
            << c.filetype << "/" << c.compressor << "/" << c.bits;
}

TEST_F(RecordingFormats, DamagedStoredRowsComeBackToUsableOnes)
{
    RecordingSettings::AudioFiletypeIndex = 3; // M4V: no writer here
    RecordingSettings::AudioCompressorIndex = 99;
    RecordingSettings::AudioSampleRateIndex = -1;
    RecordingSettings::AudioBitsizeIndex = 7;
    MovieRecord::clampIndices();
    // M4V is a row of the table that cannot be written, so it becomes WAV (6). A row outside the
    // table, such as 12 below, becomes 0 instead.
    EXPECT_EQ(RecordingSettings::AudioFiletypeIndex, 6);
    EXPECT_EQ(RecordingSettings::AudioCompressorIndex, 0);
    // A rate out of range returns to the default row 5, not to the nearest end: -1 does not become
    // 0. RecordingChoices differs here, as its setter turns -2 into 0.
    EXPECT_EQ(RecordingSettings::AudioSampleRateIndex, 5);
    EXPECT_EQ(RecordingSettings::AudioBitsizeIndex, 1);

    RecordingSettings::AudioFiletypeIndex = 12;
    RecordingSettings::AudioCompressorIndex = 8; // float, which FLAC would refuse; WAV takes it
    MovieRecord::clampIndices();
    EXPECT_EQ(RecordingSettings::AudioFiletypeIndex, 0);
    EXPECT_EQ(RecordingSettings::AudioCompressorIndex, 8);
    // Only the file type changes, so the float compressor accepted a moment ago is now judged
    // against FLAC and falls back to "None".
    RecordingSettings::AudioFiletypeIndex = 7;
    MovieRecord::clampIndices();
    EXPECT_EQ(RecordingSettings::AudioCompressorIndex, 0);
}

// The window's choices go through RecordingChoices: each is limited to what
// this system can write, a file type change drops a compressor the new type
// refuses, and only real changes are announced.
TEST_F(RecordingFormats, ChoicesAreLimitedAndOnlyChangesAreAnnounced)
{
    RecordingChoices choices;
    int announced = 0;
    QObject::connect(&choices, &RecordingChoices::choicesChanged, [&announced] { ++announced; });
    struct Case {
        const char* what;
        std::function<void()> change;
        int fileType, compressor, rate, size;
        // The number of choicesChanged signals the one call must send.
        int heard;
    };
    // The cases share one object and run in order, each starting from the rows the one before
    // left, so they cannot be reordered freely. Choosing FLAC (7) while float (8) is set signals
    // twice, once for the type and once for the dropped compressor. Type 40 leaves WAV in place
    // without a signal.
    const Case cases[] = {
        { "float compressor", [&] { choices.setCompressor(8); }, 0, 8, 5, 1, 1 },
        { "the same again", [&] { choices.setCompressor(8); }, 0, 8, 5, 1, 0 },
        { "a type refusing it", [&] { choices.setFileType(7); }, 7, 0, 5, 1, 2 },
        { "a type with no writer here", [&] { choices.setFileType(3); }, 6, 0, 5, 1, 1 },
        { "a type out of range", [&] { choices.setFileType(40); }, 6, 0, 5, 1, 0 },
        { "a compressor out of range", [&] { choices.setCompressor(99); }, 6, 0, 5, 1, 0 },
        { "a rate below the rows", [&] { choices.setSampleRate(-2); }, 6, 0, 0, 1, 1 },
        { "a rate above them", [&] { choices.setSampleRate(99); }, 6, 0, 5, 1, 1 },
        { "a size below 0", [&] { choices.setSampleSize(-1); }, 6, 0, 5, 0, 1 },
        { "a size above 1", [&] { choices.setSampleSize(7); }, 6, 0, 5, 1, 1 },
    };
    for (const Case& c : cases) {
        announced = 0;
        c.change();
        EXPECT_EQ(choices.fileType(), c.fileType) << c.what;
        EXPECT_EQ(choices.compressor(), c.compressor) << c.what;
        EXPECT_EQ(choices.sampleRate(), c.rate) << c.what;
        EXPECT_EQ(choices.sampleSize(), c.size) << c.what;
        // The stored rows must match as soon as the setter returns, because MovieRecord reads them
        // directly.
        EXPECT_EQ(RecordingSettings::AudioFiletypeIndex, c.fileType) << c.what;
        EXPECT_EQ(RecordingSettings::AudioCompressorIndex, c.compressor) << c.what;
        EXPECT_EQ(announced, c.heard) << c.what;
    }
}

} // namespace
