// The mood editor's soundfile page over a soundfiles folder of 2,000 files:
// the folder scan (headers only) and the list filled, with every mood's
// remembered settings and the edited mood's ticks, offscreen. The issue's
// target is under 1 s.

#include "core/glimwaver_core.h"
#include "empty_account.h"
#include "engine/mood_sound.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "model/soundfile_groups.h"
#include "state/window_settings.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/shared_page.h"
#include "windows/editor/soundfile_page.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <vector>

namespace {

// Times a full refresh of the soundfile page: scan the folder, fill the list box, save the
// settings, set up the edited mood's list, then paint and handle events so that the cost of
// showing it counts too. Accounts, model tables, files, mood lists and the editor window are
// prepared once before the loop. The engine gets its folder path and the moods their file lists
// before the editor starts up.
constexpr int kFiles = 2000;

// Writes 441 frames, ten milliseconds. The buffer needs 441 samples per channel because
// sf_writef_short counts frames, not samples.
bool writeTone(const QString& path, int channels)
{
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<short> frames(size_t(441 * channels), 1000);
    sf_writef_short(file, frames.data(), 441);
    sf_close(file);
    return true;
}

void BM_ScanAndFillTwoThousandSoundfiles(benchmark::State& state)
{
    EmptyAccount account;
    Mood::SetupNotes();
    Mood::InitMoods(37);
    Mood::InitInstNames();
    EditorWindowSettings::settings = {};
    QTemporaryDir folder;
    for (int k = 0; k < kFiles; ++k) {
        // Files alternate between mono and stereo. The four-digit padding must match the names put
        // into the mood lists below.
        if (!writeTone(folder.filePath(QStringLiteral("Soundfile %1.wav").arg(k, 4, 10, QLatin1Char('0'))), 1 + k % 2)) {
            state.SkipWithError("could not write the soundfiles");
            return;
        }
    }
    GlimWaverCore core;
    core.engine().soundfiles.GlimWaverSoundfilesPath = QFileInfo(folder.path());
    // Every mood lists a few of the files, so the ticks and settings have work.
    for (int m = 0; m < Mood::NumMoods; ++m) {
        // For mood 1, k = 2 gives 53 + 482 = 535 and the entry "123456789012Soundfile 0535.wav".
        // The steps of 241 reach only 1687, so a mood's eight files are distinct, and the
        // remainder keeps each name among those written.
        QStringList entries;
        for (int k = 0; k < 8; ++k)
            entries << QStringLiteral("%1Soundfile %2.wav")
                           .arg(QStringLiteral("123456789012"))
                           .arg((m * 53 + k * 241) % kFiles, 4, 10, QLatin1Char('0'));
        Mood::SoundFileList[m] = entries.join(QChar(14));
    }
    EditMoodsWindow editor(core);
    core.moods().setHighlightedRow(core.moods().rowInShownTheme(0));
    editor.Startup();
    editor.ChangePanels(2);
    // Handles events left from opening the window now, so they are not charged to the first
    // iteration.
    QApplication::processEvents();
    for (auto _ : state) {
        core.engine().soundfileFolder.ScanSoundfilesFolder();
        editor.soundfilePage->SetupSoundfilesListbox();
        editor.soundfilePage->SaveSoundfileSettings();
        editor.soundfilePage->SetupSoundfilesList();
        // repaint() paints at once instead of queueing an update, which keeps the painting inside
        // the iteration.
        editor.repaint();
        QApplication::processEvents();
    }
    state.counters["rows"] = editor.soundfilePage->SoundFileListbox ? double(Mood::NumSoundfolderFiles) : 0;
}
BENCHMARK(BM_ScanAndFillTwoThousandSoundfiles)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which loads the platform plugin. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
