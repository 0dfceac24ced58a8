#include "../engine_rig.h"
#include "engine/engine_host.h"
#include "engine/mood_sound.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

using EngineTest::Rig;

namespace {

// Records when each mood became current.
class ChangeRecorder : public EngineHost {
public:
    void MoodStarted(int mood) override { changes.emplace_back(timers->now(), mood); }

    VirtualTimerService* timers = nullptr;
    std::vector<std::pair<double, int>> changes;
};

// Follows every note of each hourly capture: which keys sound, since when,
// and the longest any note has sounded. A capture holds the note-offs of its
// own notes only, so a note still sounding when the next hour's capture
// starts ends, for the ledger, at that restart (none may have sounded longer
// than its mood by then).
class NoteLedger {
public:
    void add(const std::vector<MidiCapture::ChannelEvent>& events, double captureStart)
    {
        for (const auto& e : events) {
            const bool on = e.status == MidiCapture::NoteOn && e.data2 > 0;
            const bool off
                = e.status == MidiCapture::NoteOff || (e.status == MidiCapture::NoteOn && e.data2 == 0);
            if (!on && !off)
                continue;
            const double at = captureStart + static_cast<double>(e.ms) / 1000.0;
            const auto key = std::make_pair(e.part, e.data1);
            auto it = m_sounding.find(key);
            if (on) {
                ++noteOns;
                if (it == m_sounding.end())
                    m_sounding.emplace(key, at);
            } else if (it != m_sounding.end()) {
                longest = std::max(longest, at - it->second);
                m_sounding.erase(it);
            }
        }
    }
    size_t sounding() const { return m_sounding.size(); }
    void restart(double at)
    {
        for (const auto& [key, start] : m_sounding)
            longest = std::max(longest, at - start);
        m_sounding.clear();
    }

    long long noteOns = 0;
    double longest = 0; // seconds

private:
    std::map<std::pair<int, int>, double> m_sounding; // key -> start of its note
};

long long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

// A day of virtual time with a 10-second mood timer in list order through
// every built-in mood. Timers run on virtual time; the synthesizer renders a
// short block each second, enough to take every command.
TEST(MoodTimerSoak, ADayOfTenSecondMoodsKeepsTimeLeavesNoNoteSoundingAndDoesNotGrow)
{
    constexpr int kHours = 24;
    constexpr int kPlayTime = 10;
    // A mood plays T seconds and changes on the tick that counts T + 1.
    constexpr int kCycle = kPlayTime + 1;

    ChangeRecorder host;
    Rig rig(3);
    host.timers = &rig.timers;
    MoodSound::setHost(&host);
    for (int m = 0; m < Mood::NumMoods; ++m)
        Mood::Set(m, PlayTime) = kPlayTime;
    rig.moodEngine.moodTimer.MoodTimerOn = true;
    rig.moodEngine.moodTimer.MoodChangeMode = 1;
    rig.moodEngine.play.fadeDnMoodOK = false; // changes on the second ticks, so their times are exact
    Mood::ThemeNum = 0;
    Mood::currentMoodRow = 0;
    host.changes.reserve(kHours * 3600 / kCycle + 1);

    NoteLedger ledger;
    std::vector<size_t> eventsPerHour;
    long long residentAfterFirstHours = 0;
    double captureStart = 0;
    rig.capture();
    rig.play(0);
    host.changes.clear(); // the first mood's start, not a change

    float block[2 * 128];
    for (int hour = 1; hour <= kHours; ++hour) {
        for (int second = (hour - 1) * 3600 + 1; second <= hour * 3600; ++second) {
            rig.timers.advanceTo(second);
            rig.engine().render(block, 128);
        }
        const auto& events = rig.events();
        eventsPerHour.push_back(events.size());
        ledger.add(events, captureStart);
        captureStart = rig.timers.now();
        ledger.restart(captureStart);
        rig.player().MIDIbeginCapture(); // the hour's events are counted: start afresh
        if (hour == 2)
            residentAfterFirstHours = residentBytes();
    }
    const long long residentAtEnd = residentBytes();
    rig.player().MIDIendCapture(); // a note off for every slot still sounding
    ledger.add(rig.events(), captureStart);
    MoodSound::setHost(nullptr);

    // Mood changes at exactly the expected virtual times, in list order.
    ASSERT_EQ(host.changes.size(), static_cast<size_t>(kHours * 3600 / kCycle));
    for (size_t k = 0; k < host.changes.size(); ++k) {
        ASSERT_EQ(host.changes[k].first, static_cast<double>(kCycle) * static_cast<double>(k + 1)) << k;
        ASSERT_EQ(host.changes[k].second, static_cast<int>((k + 1) % 37)) << k;
    }

    // Every note-on has its note-off, and no note outlived its mood.
    EXPECT_GT(ledger.noteOns, 10000);
    EXPECT_EQ(ledger.sounding(), 0u);
    EXPECT_LE(ledger.longest, kCycle + 0.001);

    // Flat: the capture's hourly event count stays within a band, and the
    // process does not grow.
    const auto [fewest, most] = std::minmax_element(eventsPerHour.begin(), eventsPerHour.end());
    EXPECT_GT(*fewest, 0u);
    EXPECT_LE(*most, 2 * *fewest);
    if (residentAfterFirstHours > 0) {
        EXPECT_LT(residentAtEnd - residentAfterFirstHours, 16LL << 20);
    }
    EXPECT_TRUE(rig.reported.isEmpty()) << rig.reported.join(QStringLiteral("; ")).toStdString();
}
