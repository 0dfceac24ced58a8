/*
 * Drives a MidiCapture with hand-picked events and checks what it keeps and what it writes. Events
 * go in as part, status, data and a time in seconds; toSmf() turns them into a Standard MIDI File,
 * and parseSmf() reads those bytes back into tracks with absolute ticks, so most tests compare
 * plain events and not raw file bytes. The reader is written apart from the capture's writer, so a
 * mistake in one is not hidden by the other. start() must come before any event that is to be
 * kept.
 */
#include "engine/instruments/midi_capture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace {

// Takes ints so that values above 127 can be listed without casts; char(v) keeps the low eight
// bits. Zero bytes count as data here, which a plain string literal would end at.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A Standard MIDI File read back: the header fields and, per track, its
// events with absolute times in ticks.
struct ParsedEvent {
    std::int64_t tick = 0;
    QByteArray bytes; // status (or 0xFF, type) and data; a meta event's text follows its length
};
// Here ok turns true only when the file was read to its last byte. After a failure the fields read
// so far keep their values, so tests assert ok first.
struct ParsedFile {
    int format = -1;
    int tracks = -1;
    int division = -1;
    std::vector<std::vector<ParsedEvent>> track;
    bool ok = false;
};

// Each byte gives seven bits, highest first, and a set top bit means another follows: 0x87 0x68 is
// 7 * 128 + 104 = 1000. Leaves pos just after the quantity. Stops after four bytes, the longest
// the format allows, or where the data ends.
std::uint32_t readVarLen(const QByteArray& data, qsizetype& pos)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4 && pos < data.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(data[pos++]);
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// Big-endian, as the format stores its numbers. The inner cast to uint8_t keeps a char above 0x7F
// from being sign-extended into the higher bytes. Four bytes must exist from `at` on.
std::uint32_t be32(const QByteArray& data, qsizetype at)
{
    return (std::uint32_t(std::uint8_t(data[at])) << 24) | (std::uint32_t(std::uint8_t(data[at + 1])) << 16)
        | (std::uint32_t(std::uint8_t(data[at + 2])) << 8) | std::uint8_t(data[at + 3]);
}

// Reads only the kinds of event these tests expect: each must start with its own status byte, as
// running status is not understood. Any mismatch returns early with ok still false.
ParsedFile parseSmf(const QByteArray& file)
{
    ParsedFile parsed;
    // The header chunk is 14 bytes: a four-byte tag, a four-byte length that must be 6, and three
    // 16-bit numbers.
    if (file.size() < 14 || file.left(4) != "MThd" || be32(file, 4) != 6)
        return parsed;
    parsed.format = (std::uint8_t(file[8]) << 8) | std::uint8_t(file[9]);
    parsed.tracks = (std::uint8_t(file[10]) << 8) | std::uint8_t(file[11]);
    parsed.division = (std::uint8_t(file[12]) << 8) | std::uint8_t(file[13]);
    qsizetype pos = 14;
    while (pos < file.size()) {
        if (file.mid(pos, 4) != "MTrk")
            return parsed;
        // The stored length does not count the chunk's own tag and length, hence the extra 8.
        const qsizetype end = pos + 8 + be32(file, pos + 4);
        if (end > file.size())
            return parsed;
        pos += 8;
        std::vector<ParsedEvent> events;
        std::int64_t tick = 0;
        while (pos < end) {
            // The file holds waits between events; summing them gives ticks from the start of the
            // track.
            tick += readVarLen(file, pos);
            ParsedEvent event;
            event.tick = tick;
            const auto status = std::uint8_t(file[pos]);
            qsizetype length = 0;
            if (status == 0xFF) {
                // Skips 0xFF and the type to reach the length, which readVarLen then steps over.
                // So at - pos is the size of all that precedes the text: for a 29-character text 3
                // + 29 = 32 bytes.
                qsizetype at = pos + 2;
                const std::uint32_t textLength = readVarLen(file, at);
                length = at - pos + textLength;
            } else {
                // A program change has one data byte; the other channel events used here have two.
                length = (status & 0xF0) == 0xC0 ? 2 : 3;
            }
            event.bytes = file.mid(pos, length);
            pos += length;
            events.push_back(event);
        }
        // An event that runs past its chunk leaves pos beyond end, which would put the next
        // track's start in the wrong place.
        if (pos != end)
            return parsed;
        parsed.track.push_back(events);
    }
    parsed.ok = true;
    return parsed;
}

} // namespace

// The values sit where the length changes: 127 is the last to fit one byte, 128 the first to need
// two, 16384 = 128 * 128 the first to need three. The last fills all 28 bits of four bytes.
TEST(MidiCapture, VariableLengthQuantities)
{
    const struct {
        std::uint32_t value;
        QByteArray expected;
    } cases[] = {
        { 0, bytes({ 0x00 }) },
        { 127, bytes({ 0x7F }) },
        { 128, bytes({ 0x81, 0x00 }) },
        { 200, bytes({ 0x81, 0x48 }) },
        { 1000, bytes({ 0x87, 0x68 }) },
        { 16384, bytes({ 0x81, 0x80, 0x00 }) },
        { MidiCapture::kMaxDelta, bytes({ 0xFF, 0xFF, 0xFF, 0x7F }) },
    };
    for (const auto& c : cases) {
        QByteArray out;
        MidiCapture::appendVarLen(out, c.value);
        EXPECT_EQ(out.toHex(), c.expected.toHex()) << c.value;
    }
}

// Parts 0 and 3 share track 0 but keep separate channels, so their events can be told apart after
// merging. Part 15 lands on the same track and channel as part 3.
TEST(MidiCapture, PartsMapToTracksAndChannels)
{
    const struct {
        int part, track, channel;
    } cases[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 0, 3 }, { 4, 1, 4 }, { 15, 0, 3 } };
    for (const auto& c : cases) {
        EXPECT_EQ(MidiCapture::trackOf(c.part), c.track) << c.part;
        EXPECT_EQ(MidiCapture::midiChannelOf(c.part), c.channel) << c.part;
    }
}

TEST(MidiCapture, AFileParsesBackWithMillisecondTicks)
{
    MidiCapture capture;
    // Times are measured from this moment, so 10.2 becomes tick 200 and not 10200.
    capture.start(10.0);
    capture.metaEvent(3, 4, "Inst #4: Acoustic Grand Piano", 10.0);
    // Programs count from 1 here and from 0 in the file, so 1 is written as 0x00.
    capture.channelEvent(3, MidiCapture::ProgramChange, 1, 0, 10.0);
    capture.channelEvent(0, MidiCapture::NoteOn, 60, 100, 10.2);
    capture.channelEvent(1, MidiCapture::ControlChange, 10, 127, 10.5);
    capture.channelEvent(3, MidiCapture::NoteOn, 64, 90, 11.0);
    // Entered before the event at 12.0 although it is later; that one belongs to another track, so
    // the times within each track still rise.
    capture.channelEvent(0, MidiCapture::NoteOff, 60, 0, 26.384);
    capture.channelEvent(2, MidiCapture::PitchBend, 0, 127, 12.0);

    const QByteArray file = capture.toSmf();
    EXPECT_EQ(
        file.left(14).toHex(), bytes({ 0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xF4 }).toHex());
    const ParsedFile parsed = parseSmf(file);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.format, 1);
    EXPECT_EQ(parsed.tracks, 3);
    // No tempo event is written, so the format's default of 500,000 microseconds per quarter note
    // holds; with 500 ticks to the quarter, one tick is one millisecond.
    EXPECT_EQ(parsed.division, 500);
    ASSERT_EQ(parsed.track.size(), 3u);

    const auto& t0 = parsed.track[0];
    // Five events from parts 0 and 3, plus the end of track.
    ASSERT_EQ(t0.size(), 6u);
    EXPECT_EQ(t0[0].bytes,
        QByteArray("\xFF\x04\x1D"
                   "Inst #4: Acoustic Grand Piano"));
    EXPECT_EQ(t0[1].bytes.toHex(), bytes({ 0xC3, 0x00 }).toHex());
    EXPECT_EQ(t0[2].tick, 200);
    EXPECT_EQ(t0[2].bytes.toHex(), bytes({ 0x90, 60, 100 }).toHex());
    EXPECT_EQ(t0[3].tick, 1000);
    EXPECT_EQ(t0[3].bytes.toHex(), bytes({ 0x93, 64, 90 }).toHex());
    EXPECT_EQ(t0[4].tick, 16384);
    EXPECT_EQ(t0[4].bytes.toHex(), bytes({ 0x80, 60, 0 }).toHex());
    EXPECT_EQ(t0[5].bytes.toHex(), bytes({ 0xFF, 0x2F, 0x00 }).toHex());
    EXPECT_EQ(t0[5].tick, 16384) << "end of track follows at once";

    ASSERT_EQ(parsed.track[1].size(), 2u);
    EXPECT_EQ(parsed.track[1][0].tick, 500);
    EXPECT_EQ(parsed.track[1][0].bytes.toHex(), bytes({ 0xB1, 10, 127 }).toHex());
    ASSERT_EQ(parsed.track[2].size(), 2u);
    EXPECT_EQ(parsed.track[2][0].tick, 2000);
    EXPECT_EQ(parsed.track[2][0].bytes.toHex(), bytes({ 0xE2, 0, 127 }).toHex());

    // The delta 1000 - 200 = 800 ms is the two bytes 0x86 0x20 before the piano note.
    EXPECT_TRUE(file.contains(bytes({ 0x86, 0x20, 0x93, 64, 90 })));
}

// Rounding the waits instead of the times would fail on the last one: waits of 1.4, 1.6, 1.4 and
// 0.2 ms round to 1, 2, 1 and 0, which adds up to 4, not 5.
TEST(MidiCapture, TimesRoundToTheNearestMillisecondWithoutDrift)
{
    MidiCapture capture;
    capture.start(0.0);
    const double times[] = { 0.0014, 0.0030, 0.0044, 0.0046 };
    for (double t : times)
        capture.channelEvent(0, MidiCapture::NoteOn, 60, 1, t);
    ASSERT_EQ(capture.events().size(), 4u);
    const std::int64_t expected[] = { 1, 3, 4, 5 };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(capture.events()[i].ms, expected[i]) << i;
    const ParsedFile parsed = parseSmf(capture.toSmf());
    ASSERT_TRUE(parsed.ok);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(parsed.track[0][i].tick, expected[i]) << i;
}

// A data byte must stay below 0x80, or a reader takes it for a status. Values are clamped, not
// masked: 300 gives 127, where keeping its low seven bits would give 44.
TEST(MidiCapture, DataBytesNeverBecomeStatusBytes)
{
    MidiCapture capture;
    capture.start(0);
    capture.channelEvent(0, MidiCapture::ControlChange, 92, -128, 0);
    capture.channelEvent(0, MidiCapture::ControlChange, 300, 200, 0);
    // Counting from 1, program 0 would come out as -1; it is held at 0.
    capture.channelEvent(0, MidiCapture::ProgramChange, 0, 0, 0);
    // The later time matters: at the same moment this change would replace the one before it, and
    // only one would be left to check.
    capture.channelEvent(0, MidiCapture::ProgramChange, 300, 0, 0.01);
    capture.channelEvent(0, 0x55, 1, 2, 0); // not a status the player sends
    const ParsedFile parsed = parseSmf(capture.toSmf());
    ASSERT_TRUE(parsed.ok);
    const auto& t0 = parsed.track[0];
    ASSERT_EQ(t0.size(), 5u);
    EXPECT_EQ(t0[0].bytes.toHex(), bytes({ 0xB0, 92, 0 }).toHex());
    EXPECT_EQ(t0[1].bytes.toHex(), bytes({ 0xB0, 127, 127 }).toHex());
    EXPECT_EQ(t0[2].bytes.toHex(), bytes({ 0xC0, 0 }).toHex());
    EXPECT_EQ(t0[3].bytes.toHex(), bytes({ 0xC0, 127 }).toHex());
}

// Each note-on allows one end, whether that is a note-off or a note-on of velocity 0; further ends
// are dropped. A program change gives way to another on its channel at the same moment unless a
// note came between, and repeating the current program adds nothing.
TEST(MidiCapture, HoldsNoNoteOffWithoutANoteOnAndNoProgramChangeThatNeverSounded)
{
    struct Event {
        int part, status, data1, data2;
        double seconds;
    };
    struct Case {
        const char* what;
        std::vector<Event> in;
        std::vector<QByteArray> out; // track 0's channel events
    };
    const int on = MidiCapture::NoteOn, off = MidiCapture::NoteOff, program = MidiCapture::ProgramChange;
    const Case cases[] = {
        { "a note-off for a note the capture never saw", { { 0, off, 60, 0, 0 } }, {} },
        { "a note-on of velocity 0 likewise", { { 0, on, 60, 0, 0 } }, {} },
        { "a note and its end", { { 0, on, 60, 90, 0 }, { 0, off, 60, 0, 1 }, { 0, off, 60, 0, 2 } },
            { bytes({ 0x90, 60, 90 }), bytes({ 0x80, 60, 0 }) } },
        { "a key struck twice ends twice",
            { { 0, on, 60, 90, 0 }, { 0, on, 60, 80, 1 }, { 0, off, 60, 0, 2 }, { 0, on, 60, 0, 3 } },
            { bytes({ 0x90, 60, 90 }), bytes({ 0x90, 60, 80 }), bytes({ 0x80, 60, 0 }), bytes({ 0x90, 60, 0 }) } },
        { "the state's program replaced by the mood's at the same moment",
            { { 0, program, 1, 0, 0 }, { 0, program, 15, 0, 0 } }, { bytes({ 0xC0, 14 }) } },
        { "the same program again", { { 0, program, 15, 0, 0 }, { 0, program, 15, 0, 1 } },
            { bytes({ 0xC0, 14 }) } },
        { "a change after a note stays",
            { { 0, program, 1, 0, 0 }, { 0, on, 60, 90, 0 }, { 0, program, 15, 0, 0 } },
            { bytes({ 0xC0, 0 }), bytes({ 0x90, 60, 90 }), bytes({ 0xC0, 14 }) } },
        { "another channel keeps its own", { { 0, program, 5, 0, 0 }, { 3, program, 5, 0, 0 } },
            { bytes({ 0xC0, 4 }), bytes({ 0xC3, 4 }) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiCapture capture;
        capture.start(0);
        for (const Event& e : c.in)
            capture.channelEvent(e.part, e.status, e.data1, e.data2, e.seconds);
        const ParsedFile parsed = parseSmf(capture.toSmf());
        ASSERT_TRUE(parsed.ok);
        std::vector<QByteArray> got;
        // Leaves out meta events such as the end of track. The cast is needed because 0xFF is
        // negative where char is signed and would pass the test.
        for (const auto& event : parsed.track[0])
            if (static_cast<unsigned char>(event.bytes.at(0)) < 0xF0)
                got.push_back(event.bytes.toHex());
        std::vector<QByteArray> expected;
        for (const QByteArray& b : c.out)
            expected.push_back(b.toHex());
        EXPECT_EQ(got, expected);
        // The dropped events are missing from the capture's own list too, not just from the file.
        EXPECT_EQ(capture.events().size(), c.out.size());
    }
}

TEST(MidiCapture, AWaitLongerThanOneDeltaIsCarriedByEmptyTextEvents)
{
    MidiCapture capture;
    capture.start(0);
    // 5000 ms more than one delta can hold. An empty text event takes up part of the wait, and the
    // note must still land on the exact tick.
    const double seconds = (double(MidiCapture::kMaxDelta) + 5000.0) / 1000.0;
    capture.channelEvent(0, MidiCapture::NoteOn, 60, 100, seconds);
    const ParsedFile parsed = parseSmf(capture.toSmf());
    ASSERT_TRUE(parsed.ok);
    const auto& t0 = parsed.track[0];
    ASSERT_EQ(t0.size(), 3u);
    EXPECT_EQ(t0[0].bytes.toHex(), bytes({ 0xFF, 0x01, 0x00 }).toHex());
    EXPECT_EQ(t0[1].tick, std::int64_t(MidiCapture::kMaxDelta) + 5000);
}

TEST(MidiCapture, NothingIsWrittenOutsideACaptureAndStartBeginsAfresh)
{
    MidiCapture capture;
    capture.channelEvent(0, MidiCapture::NoteOn, 60, 100, 1.0);
    capture.metaEvent(0, 4, "x", 1.0);
    EXPECT_TRUE(capture.events().empty());
    capture.start(1.0);
    capture.channelEvent(0, MidiCapture::NoteOn, 60, 100, 2.0);
    capture.stop();
    capture.channelEvent(0, MidiCapture::NoteOff, 60, 0, 3.0);
    // Only the note-on between start() and stop() was kept; the events before and after left no
    // trace.
    ASSERT_EQ(capture.events().size(), 1u);
    capture.start(5.0);
    EXPECT_TRUE(capture.events().empty());
    // A capture without events still gives a well-formed file, each track holding just its end.
    const ParsedFile parsed = parseSmf(capture.toSmf());
    ASSERT_TRUE(parsed.ok);
    for (const auto& track : parsed.track)
        EXPECT_EQ(track.size(), 1u) << "end of track only";
}

TEST(MidiCapture, WriteFileStoresTheBytes)
{
    QTemporaryDir dir;
    MidiCapture capture;
    capture.start(0);
    capture.channelEvent(0, MidiCapture::NoteOn, 60, 100, 0.25);
    const QString path = dir.filePath("capture.mid");
    ASSERT_TRUE(capture.writeFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // toSmf() is called again here, so this also needs it to give the same bytes each time.
    EXPECT_EQ(file.readAll(), capture.toSmf());
    // Missing folders are not created; the failure is told by the return value.
    EXPECT_FALSE(capture.writeFile(dir.filePath("missing/folder/capture.mid")));
}
