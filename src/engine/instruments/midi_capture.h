#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// A MIDI recording of what the note player sends, kept in memory as the three
// tracks of a Standard MIDI File: format 1, 500 ticks per quarter note and no
// tempo event, so at the default tempo (120 per minute) one tick is one
// millisecond. The note player's channel index is the event's part: parts 0,
// 1 and 2 go to tracks 0, 1 and 2 on MIDI channels 0, 1 and 2; a part p of 3
// or more goes to track p mod 3 on MIDI channel p mod 3 + 3 (the piano
// keyboard, channel index 3, shares track 0 on MIDI channel 3).
// Main thread only.
class MidiCapture {
public:
    static constexpr int kTracks = 3;
    static constexpr int kDivision = 500;
    // The longest wait one delta time can hold (four bytes of seven bits).
    static constexpr std::uint32_t kMaxDelta = 0x0FFFFFFF;

    enum Status : int {
        NoteOff = 128,
        NoteOn = 144,
        ControlChange = 176,
        ProgramChange = 192,
        PitchBend = 224,
    };

    // One channel event as written, for readers that want events, not bytes.
    struct ChannelEvent {
        std::int64_t ms = 0; // milliseconds since start() on the part's track
        int part = 0;
        int status = 0; // one of Status, without the channel
        int data1 = 0; // as written: a program change carries program - 1
        int data2 = 0; // 0 for a program change, which writes no second byte
    };

    // Begins an empty capture at nowSeconds (on the clock that later calls
    // pass). A capture already under way is dropped.
    void start(double nowSeconds);
    // Ends the capture; its events stay readable until the next start().
    void stop() { m_open = false; }
    // A pause and the resume after it: each track goes on from its own last
    // event, so the first event after the resume follows it with a delta of
    // 0, however late the pause and the resume were handled; the paused time
    // (and on a track the wait between its last event and the pause) leaves
    // no gap in the file. What the channels were given while paused is not
    // in the file, so after a resume (as after the start) each channel's
    // next program change is written even when it repeats the channel's
    // program.
    void pause();
    void resume(double nowSeconds);
    bool isOpen() const { return m_open; }

    // Appends a channel event to the part's track at nowSeconds. status is
    // one of Status; data values outside 0..127 are limited to it, so a
    // stray value can never turn into a status byte, and a program change
    // takes the program 1..128 (limited to it) and writes program - 1.
    // Nothing happens while no capture is open or for an unknown status.
    // A note-off (or note-on of velocity 0) for a key the capture does not
    // hold sounding is left out; so is a program change to the channel's
    // program, and one at the same moment as the channel's last program
    // change, with no note between, replaces it.
    void channelEvent(int part, int status, int data1, int data2, double nowSeconds);
    // Appends a meta event (type 0..127) to the part's track at nowSeconds,
    // so it stands with the channel events written at the same moment.
    void metaEvent(int part, int type, const QByteArray& text, double nowSeconds);

    // The whole file: header chunk, then the three track chunks, each closed
    // with an end-of-track event. The capture itself is left as it is.
    QByteArray toSmf() const;
    // Writes toSmf() to path through a temporary file and a rename. False
    // when the file cannot be written.
    bool writeFile(const QString& path) const;

    const std::vector<ChannelEvent>& events() const { return m_events; }

    static int trackOf(int part);
    static int midiChannelOf(int part);
    // value as a variable-length quantity: seven bits per byte, most
    // significant group first, the high bit set on every byte but the last.
    // value must be at most kMaxDelta.
    static void appendVarLen(QByteArray& out, std::uint32_t value);

private:
    void appendDelta(int track, std::int64_t ms);
    // Milliseconds since the start on the track's time line.
    std::int64_t msAt(int track, double nowSeconds) const;

    bool m_open = false;
    bool m_paused = false;
    std::int64_t m_startMs = 0;
    std::array<QByteArray, kTracks> m_tracks; // track events, without chunk header
    std::array<std::int64_t, kTracks> m_lastMs {}; // time of each track's last event
    // Per track, the milliseconds the pauses took out of its time line.
    std::array<std::int64_t, kTracks> m_cutMs {};
    std::vector<ChannelEvent> m_events;
    // Per MIDI channel: how many times each key sounds now, so a note-off
    // is written only for a note the capture holds; and the last program
    // change written (its time, the byte and event that hold it), so a
    // second one at the same moment replaces it and a repeat is left out.
    struct Channel {
        std::array<std::uint8_t, 128> sounding {};
        int program = -1;
        std::int64_t programMs = -1; // -1 once a note has followed it
        qsizetype programByte = 0;
        size_t programEvent = 0;
    };
    std::array<Channel, 16> m_channels {};
};
