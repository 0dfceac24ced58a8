/*
 * Plays a mood's instruments by letting each note slot alternate between a note and a pause on its
 * own timer. When a slot's time is over, its NotesUsed flag decides whether its note is stopped or
 * a new one started, and that step normally sets the next wait. SetInstValues deals the slots to
 * the instruments and works out the timing means and spreads, and Chorus then sets the slots
 * going. The slots share the counts in m_engine.notes, which thin each instrument out to one note
 * and then bring it back to its maximum.
 */
#include "engine/instruments/note_scheduler.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/engine_host.h"
#include "engine/instruments/mood_density.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "engine/timing/carbon_timer.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "model/note_selection.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using GlobalMethods::rounded;
using CarbonTimer::timerSet;
using GlobalMethods::truncated;
using GlobalMethods::Limit;

namespace MoodSound {
namespace {

double column(int k)
{
    return Mood::Set(Mood::Num, k);
}

// A drawn length or pause can be very short, so the wait is raised to at least kMinSlotMs.
void armSlot(int slot, int ms)
{
    timerSet(CarbonTimer::theNoteTimer).Start(slot, std::max(ms, kMinSlotMs));
}

// The usual HSV model, each component 0..1.
NoteColour fromHsv(double h, double s, double v)
{
    // Hue 1 is the same colour as hue 0 and is wrapped to it, which keeps k within 0..5. Hue 0.5
    // at full saturation and value gives sector 3 and f 0, so r is 0 and g and b are 1: cyan.
    const double sector = (h >= 1 ? 0 : h) * 6;
    const int k = static_cast<int>(sector);
    const double f = sector - k;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (k) {
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    case 5:
        r = v, g = p, b = q;
        break;
    default:
        break;
    }
    auto byte = [](double c) { return std::clamp(static_cast<int>(std::lround(c * 255)), 0, 255); };
    return { byte(r), byte(g), byte(b) };
}

} // namespace

// The spread is sigma percent of the middle velocity 64: a sigma of 50 gives 32, so one spread
// either side reaches from 32 to 96.
int NoteVelocity(int sigma)
{
    return truncated(Limit(GlobalMethods::rGaussian(64, sigma * 64 / 100.0), 0, 127));
}

NoteColour NoteColourOf(int inst, int pitch, int lengthMs, int velocity)
{
    const auto i = static_cast<size_t>(inst);
    // The instrument's octave range in semitones; the note's place in it sets the hue.
    const int range = truncated(Mood::Set(Mood::Num, OctaveRange + inst) * 12);
    // A range of 0 must not reach the modulo. With two octaves the range is 24, so pitch 60 has
    // place 12 and a hue of 1 - 12/23, about 0.48.
    const int place = range == 0 ? pitch : pitch % range;
    // A range of one semitone divides 0 by 0; any hue is as good as another then.
    double hue = 1 - static_cast<double>(place) / (static_cast<double>(range) - 1);
    hue = std::isfinite(hue) ? std::clamp(hue, 0.0, 1.0) : 0.0;
    // The 1 added to the divisor keeps it above zero when the mean is 0. A note of the mean length
    // 1000 gets 1000/1501, about 0.67.
    const double saturation = Limit(lengthMs / (NoteTiming::SustainMean.at(i) * 1.5 + 1), 0.3, 1);
    // Hue, saturation and velocity share add up to 3 at most, so the value stays between 0.75 and
    // 1 and even soft notes are bright.
    const double value = std::min(1.0, (hue + saturation + velocity / 127.0) / 12 + 0.75);
    return fromHsv(hue, saturation, value);
}

} // namespace MoodSound

using namespace MoodSound;

void NoteScheduler::noteTimeOver(int slot)
{
    ErrorReporter::Guarded([this, slot] {
        QTNotePlayer& player = m_engine.notePlayer();
        // The flag is cleared before StopNote because StartMoreNotes, which StopNote may call,
        // arms only unused slots and has to find this one among them. A sounding slot is ended
        // even when play is off; only starting a note depends on PlayIt and the column.
        bool& used = player.NotesUsed.at(static_cast<size_t>(slot));
        if (used) {
            used = false;
            StopNote(slot);
        } else if (m_engine.play.PlayIt && column(PlayInstruments) != 0) {
            used = true;
            StartNote(slot);
        }
    });
}

void NoteScheduler::StartNote(int slot)
{
    ErrorReporter::Guarded([this, slot] {
        QTNotePlayer& player = m_engine.notePlayer();
        const int inst = m_engine.notes.theInst.at(static_cast<size_t>(slot));
        if (inst >= kNoInstrument)
            return;
        const int s = truncated(Limit(column(Scale), 0, MoodTables::NumScales - 1));
        const int n = Mood::ScaleNotes(s, 0);
        if (n < 1)
            return;

        // The key wanders only between phrases: when no note of any instrument sounds.
        if (SoundSwitches::RandomKeyChange
            && m_engine.notes.NoteCount[0] + m_engine.notes.NoteCount[1] + m_engine.notes.NoteCount[2] < 1) {
            // The new offset is drawn around the current one and folded into 0..11: a draw of 14
            // becomes 2, and one of -3 becomes 3.
            Mood::ScaleKeyOffset = std::abs(
                truncated(GlobalMethods::rGaussian(Mood::ScaleKeyOffset, Mood::ScaleKeySigma)) % 12);
            host().KeyChanged();
        }

        const int pitch = Mood::SelectNote(inst, s, n);
        // The length is drawn for a rest too, as it sets the slot's wait either way.
        const int length = Mood::SelectSustain(inst);
        if (pitch >= 0) {
            const int velocity = NoteVelocity(m_engine.notes.VolumeSigma.at(static_cast<size_t>(inst)));
            if (NoteWindows::ShowChimes || NoteWindows::ShowColors) {
                NoteEvent note = NoteEvent::begun(inst, slot, velocity);
                note.chime = NoteWindows::ShowChimes;
                note.colours = NoteWindows::ShowColors;
                if (note.colours)
                    note.colour = NoteColourOf(inst, pitch, length, velocity);
                host().NoteChanged(note);
            }
            // StopNote ends the pitch and channel recorded here and not those of the slot's owner,
            // because SetInstValues may deal the slot to another instrument while the note sounds.
            player.NoteInst(slot, 0) = pitch;
            player.NoteInst(slot, 1) = inst;
            player.PlayNote(inst, pitch, velocity);
            int& count = m_engine.notes.NoteCount.at(static_cast<size_t>(inst));
            count = std::min(count + 1, m_engine.notes.MaxNotes.at(static_cast<size_t>(inst)));
        }
        // A rest (pitch -1) keeps the slot silent for an ordinary note length.
        armSlot(slot, length);
    });
}

void NoteScheduler::StopNote(int slot)
{
    ErrorReporter::Guarded([this, slot] {
        QTNotePlayer& player = m_engine.notePlayer();
        // After a rest this repeats the slot's last note off, which is harmless.
        player.PlayNote(player.NoteInst(slot, 1), player.NoteInst(slot, 0), 0);
        // The old wait is stopped before a new one may be set below; the other way round, this
        // would cancel the pause.
        timerSet(CarbonTimer::theNoteTimer).Stop(slot);
        if (NoteWindows::ShowColors)
            host().NoteChanged(NoteEvent::ended(player.NoteInst(slot, 1), slot));

        // A slot that has lost its instrument still had its note ended above, but it is not armed
        // again.
        const int inst = m_engine.notes.theInst.at(static_cast<size_t>(slot));
        if (inst >= kNoInstrument)
            return;
        const auto i = static_cast<size_t>(inst);
        // Slots marked by Chorus and slots at rest come through here without having been counted,
        // so the count is held at 0.
        m_engine.notes.NoteCount.at(i) = std::max(0, m_engine.notes.NoteCount.at(i) - 1);
        // TotalNotes is how many notes the instrument may still keep going. With a maximum of 3,
        // TotalNotes at 1 and three notes sounding, the first two to end leave counts of 2 and 1,
        // so their slots are not armed. The last leaves 0, TotalNotes goes back to 3 and
        // StartMoreNotes arms all three slots.
        if (m_engine.notes.NoteCount.at(i) < m_engine.notes.TotalNotes.at(i)) {
            if (m_engine.notes.TotalNotes.at(i) > 1) {
                armSlot(slot, Mood::SelectPause(inst));
                m_engine.notes.TotalNotes.at(i) -= 1;
            } else {
                m_engine.notes.TotalNotes.at(i) = m_engine.notes.MaxNotes.at(i);
                StartMoreNotes(inst);
            }
        }
    });
}

void NoteScheduler::StartMoreNotes(int i)
{
    ErrorReporter::Guarded([this, i] {
        QTNotePlayer& player = m_engine.notePlayer();
        // Each slot draws its own pause, so the returning notes do not all start together.
        for (int slot = 0; slot < kNoteSlots; ++slot) {
            if (!player.NotesUsed.at(static_cast<size_t>(slot))
                && m_engine.notes.theInst.at(static_cast<size_t>(slot)) == i)
                armSlot(slot, Mood::SelectPause(i));
        }
    });
}

void NoteScheduler::SetInstValues(int m)
{
    ErrorReporter::Guarded([this, m] {
        m_engine.notes.allNotes = 0;
        int next = 0;
        for (int i = 0; i < kInstruments; ++i) {
            // A negative count can only come from a damaged file; it deals no slot.
            const int wanted = std::max(0, rounded(Mood::Set(m, ::MaxNotes + i)));
            // The sum is taken in 64 bits, so a huge stored count cannot overflow before it is cut
            // to kNoteSlots. Counts of 5, 4 and 3 deal slots 0..4, 5..8 and 9..11, given that many
            // slots.
            m_engine.notes.allNotes = static_cast<int>(
                std::min<long long>(static_cast<long long>(m_engine.notes.allNotes) + wanted, kNoteSlots));
            for (int slot = next; slot < m_engine.notes.allNotes; ++slot)
                m_engine.notes.theInst.at(static_cast<size_t>(slot)) = i;
            next = m_engine.notes.allNotes;
        }
        // Slots left over lose any earlier owner, and StartNote and StopNote arm nothing for them.
        for (int slot = m_engine.notes.allNotes; slot < kNoteSlots; ++slot)
            m_engine.notes.theInst.at(static_cast<size_t>(slot)) = kNoInstrument;
        UpdatePauseSustain(m);
    });
}

void NoteScheduler::UpdatePauseSustain(int m)
{
    ErrorReporter::Guarded([this, m] {
        // Tempo 0 doubles every mean, 5 keeps it, 10 halves it.
        const int t = truncated(Limit(Mood::Set(m, Tempo), 0, 10));
        const double factor = std::exp2(1 - t / 5.0);
        std::array<MoodDensity::Voice, kInstruments> voices;
        for (int i = 0; i < kInstruments; ++i) {
            const auto k = static_cast<size_t>(i);
            m_engine.notes.MaxNotes.at(k) = truncated(Limit(rounded(Mood::Set(m, ::MaxNotes + i)), 1, 16));
            // The variation is held in 64 bits so that its product with a mean cannot overflow. At
            // 100 the spread is a third of the mean; at 50, a mean of 900 ms gives 150 ms.
            const long long v = truncated(Limit(Mood::Set(m, TimingVariation + i), 0, 100));
            NoteTiming::PauseMean.at(k) = truncated(factor * Mood::Set(m, PauseTime + i));
            NoteTiming::PauseSigma.at(k) = static_cast<int>(v * NoteTiming::PauseMean.at(k) / 300);
            NoteTiming::SustainMean.at(k) = truncated(factor * Mood::Set(m, NoteTime + i));
            NoteTiming::SustainSigma.at(k) = static_cast<int>(v * NoteTiming::SustainMean.at(k) / 300);
            m_engine.notes.VolumeSigma.at(k) = truncated(Limit(Mood::Set(m, VolumeVariation + i), 0, 100));
            // The swell moves only while its period is not 0 (see UpdatePhase).
            const double swell = Mood::Set(m, VolumeSwellPeriod + i) != 0 ? Mood::Set(m, VolumeSwellAmount + i) : 0;
            // The -1 marks the counted length as not known yet; only the note player can tell it,
            // further down.
            voices.at(k)
                = { m_engine.notes.MaxNotes.at(k), static_cast<double>(NoteTiming::SustainMean.at(k)),
                      static_cast<double>(NoteTiming::PauseMean.at(k)), Mood::Set(m, RelativeVolume + i), -1,
                      static_cast<double>(m_engine.notes.VolumeSigma.at(k)), swell };
        }
        // A mood that keeps many notes sounding plays its instruments
        // softer, one that plays few louder: see MoodDensity. Without a
        // note player yet there is nothing to set; a mood's start reads its
        // settings again.
        if (m_engine.hasNotePlayer()) {
            QTNotePlayer& player = m_engine.notePlayer();
            for (int i = 0; i < kInstruments; ++i) {
                MoodDensity::Voice& voice = voices.at(static_cast<size_t>(i));
                voice.countedMs = player.countedMs(rounded(Mood::Set(m, Instrument + i)), voice.noteMs);
            }
            // The gain is turned from decibels into an amplitude factor: 0 dB gives 1, 6 dB about
            // 2 and -6 dB about 0.5.
            player.setMoodGain(std::pow(10.0, MoodDensity::gainDb(voices) / 20));
        }
        host().noteSlotsChanged();
    });
}

void NoteScheduler::StartInstrumentSound()
{
    ErrorReporter::Guarded([this] {
        // The slots need their owners and MaxNotes before Chorus sets them going, since their
        // first firing reads both.
        SetInstValues(Mood::Num);
        Chorus();
    });
}

void NoteScheduler::StopInstrumentSound()
{
    // Only the sound is ended here. The slot timers and NotesUsed stay as they are, unlike in
    // KillInstruments.
    m_engine.notePlayer().AllNotesOff();
}

void NoteScheduler::UpdateInstrumentSound()
{
    ErrorReporter::Guarded([this] {
        // Exactly 1: other values let pausing slots play on but start nothing.
        if (column(PlayInstruments) == 1)
            StartInstrumentSound();
        else
            StopInstrumentSound();
    });
}

void NoteScheduler::KillInstruments()
{
    ErrorReporter::Guarded([this] {
        stopAllNoteTimers();
        QTNotePlayer& player = m_engine.notePlayer();
        player.AllNotesOff();
        player.NotesUsed.fill(false);
    });
}

void NoteScheduler::Chorus()
{
    ErrorReporter::Guarded([this] {
        // With these values an instrument's first slot to fire raises TotalNotes from 1 to its
        // maximum, and the slots after it take their pauses while counting it down again: for
        // three slots 1, 3, 2, 1.
        m_engine.notes.TotalNotes.fill(1);
        m_engine.notes.NoteCount.fill(0);
        QTNotePlayer& player = m_engine.notePlayer();
        eventTimerClass& notes = timerSet(CarbonTimer::theNoteTimer);
        // Marked as sounding, every slot's first firing takes the end-of-note
        // path: the instruments start with pauses.
        for (int slot = 0; slot < kNoteSlots; ++slot) {
            player.NotesUsed.at(static_cast<size_t>(slot)) = true;
            // The wait of 0 goes straight to the timer, past the minimum armSlot would impose.
            notes.Start(slot, 0);
        }
    });
}

// NotesUsed is left alone here, so a caller that also wants the slots free has to clear it, as
// KillInstruments does.
void NoteScheduler::stopAllNoteTimers()
{
    ErrorReporter::Guarded([] {
        eventTimerClass& notes = timerSet(CarbonTimer::theNoteTimer);
        for (int slot = 0; slot < kNoteSlots; ++slot)
            notes.Stop(slot);
    });
}
