// Ten minutes of a playing mood recorded as a user records them: through the
// recording control to a MIDI file, and through the tap and the writer to a
// 16-bit WAV file and a FLAC file, each read back by an independent reader.
// Long on virtual time, so labelled soak.
#include "../recording_rig.h"

#include "../../scripted_asker.h"
#include "recording/recording_control.h"
#include "services/asker.h"

#include <gtest/gtest.h>

namespace {

using namespace RecordingTest;

constexpr double kMinutes = 10;

class NoWindow final : public RecordingView {
public:
    std::optional<QString> chooseSaveFile(const SaveDialog&) override { return choice; }
    void beep() override { }
    // As the recording window shows a notice.
    void tell(const RecordingNotice& n) override
    {
        Ask::Sheet(n.message, n.explanation, n.button, Ask::kCautionOk, this);
    }
    void showTarget(const QString&) override { }
    void showMessage(const QString& m) override { message = m; }
    void setMethodEnabled(bool, bool) override { }
    void setFormatEnabled(bool) override { }
    void recordingChanged() override { }
    std::optional<QString> choice;
    QString message;
};

void recordTenMinutes(int method, int filetype, const QString& name, const QString& expected)
{
    Rig rig;
    ScriptedAsker asker;
    NoWindow view;
    RecordingControl control(rig.engine.mood(), rig.engine.player(), rig.recorder);
    control.setView(&view);
    control.setClock([&] { return rig.engine.timers.now() * 1e6; });
    rig.engine.player().setClock([&] { return rig.engine.timers.now(); });
    rig.engine.mood().recording.theRecordMethod = method;
    chooseFormat(filetype, 0, 1, 5);
    view.choice = rig.path(name);
    control.chooseFileCommand();
    control.recordCommand();
    for (int s = 1; s <= kMinutes * 60; ++s) {
        rig.renderTo(s);
        control.RecordTime();
    }
    EXPECT_EQ(control.RecordTime(), std::uint64_t(kMinutes * 60));
    control.stopCommand();
    EXPECT_EQ(view.message, QStringLiteral("File Recorded: '") + rig.path(expected) + u'\'');
    EXPECT_TRUE(asker.questions.empty());

    if (method == 0) {
        QFile file(rig.path(expected));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("4d546864000000060001000301f4")));
        EXPECT_EQ(bytes.count("MTrk"), 3);
        EXPECT_GT(bytes.count(char(0x90)) + bytes.count(char(0x91)) + bytes.count(char(0x92)), 100);
        return;
    }
    const ReadBack file(rig.path(expected));
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.info.samplerate, 44100);
    EXPECT_EQ(file.info.channels, 2);
    EXPECT_NEAR(double(file.frames), kMinutes * 60 * 44100, 2048);
    EXPECT_GT(file.rms, 0.001);
    ASSERT_TRUE(control.lastStop());
    EXPECT_EQ(control.lastStop()->framesDropped, 0);
}

TEST(RecordingSoak, TenMinutesToMidi) { recordTenMinutes(0, 6, QStringLiteral("Night"), QStringLiteral("Night.mid")); }
TEST(RecordingSoak, TenMinutesToWav) { recordTenMinutes(1, 6, QStringLiteral("Night"), QStringLiteral("Night.wav")); }
TEST(RecordingSoak, TenMinutesToFlac) { recordTenMinutes(1, 7, QStringLiteral("Night"), QStringLiteral("Night.flac")); }

} // namespace
