#include "engine/instruments/midi_capture.h"

#include "services/safe_files.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint8_t dataByte(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 127));
}

void appendBigEndian32(QByteArray& out, std::uint32_t value)
{
    out.append(char(value >> 24));
    out.append(char(value >> 16));
    out.append(char(value >> 8));
    out.append(char(value));
}

std::int64_t toMs(double seconds)
{
    return std::llround(seconds * 1000.0);
}

} // namespace

int MidiCapture::trackOf(int part)
{
    return ((part % kTracks) + kTracks) % kTracks;
}

int MidiCapture::midiChannelOf(int part)
{
    return part >= 0 && part < kTracks ? part : trackOf(part) + kTracks;
}

void MidiCapture::appendVarLen(QByteArray& out, std::uint32_t value)
{
    char groups[4];
    int n = 0;
    groups[n++] = char(value & 0x7F);
    while ((value >>= 7) > 0 && n < 4)
        groups[n++] = char((value & 0x7F) | 0x80);
    while (n > 0)
        out.append(groups[--n]);
}

void MidiCapture::start(double nowSeconds)
{
    m_open = true;
    m_startMs = toMs(nowSeconds);
    m_paused = false;
    for (QByteArray& track : m_tracks)
        track.clear();
    m_lastMs.fill(0);
    m_cutMs.fill(0);
    m_events.clear();
    m_channels.fill(Channel {});
}

void MidiCapture::pause()
{
    if (m_open)
        m_paused = true;
}

void MidiCapture::resume(double nowSeconds)
{
    if (!m_paused)
        return;
    // Each track goes on from its own last event, not from a reading of the
    // clock at the pause: that reading comes after the pause's note-offs
    // (later still on a busy machine), and on a track with no event at the
    // pause the resume's setup would stand as far after the track's last
    // event as that came before the pause.
    for (size_t track = 0; track < size_t(kTracks); ++track)
        m_cutMs[track] = std::max(m_cutMs[track], toMs(nowSeconds) - m_startMs - m_lastMs[track]);
    m_paused = false;
    for (Channel& channel : m_channels) {
        channel.program = -1;
        channel.programMs = -1;
    }
}

std::int64_t MidiCapture::msAt(int track, double nowSeconds) const
{
    return toMs(nowSeconds) - m_startMs - m_cutMs[size_t(track)];
}

void MidiCapture::appendDelta(int track, std::int64_t ms)
{
    // Times from one clock never run backwards, but a rounding at the same
    // moment must not give a negative wait.
    std::int64_t delta = std::max<std::int64_t>(0, ms - m_lastMs[track]);
    m_lastMs[track] = std::max(m_lastMs[track], ms);
    QByteArray& out = m_tracks[track];
    // A wait longer than one delta can hold is carried by empty text events.
    while (delta > std::int64_t(kMaxDelta)) {
        appendVarLen(out, kMaxDelta);
        out.append("\xFF\x01\x00", 3);
        delta -= kMaxDelta;
    }
    appendVarLen(out, std::uint32_t(delta));
}

void MidiCapture::channelEvent(int part, int status, int data1, int data2, double nowSeconds)
{
    if (!m_open)
        return;
    const bool twoBytes
        = status == NoteOff || status == NoteOn || status == ControlChange || status == PitchBend;
    if (!twoBytes && status != ProgramChange)
        return;
    const int track = trackOf(part);
    const std::int64_t ms = msAt(track, nowSeconds);
    Channel& channel = m_channels[static_cast<size_t>(midiChannelOf(part) & 15)];
    if (status == NoteOff || (status == NoteOn && dataByte(data2) == 0)) {
        // A note the capture never saw start (it began before the capture,
        // or was already ended) has nothing to end.
        std::uint8_t& count = channel.sounding[static_cast<size_t>(dataByte(data1))];
        if (count == 0)
            return;
        --count;
    } else if (status == NoteOn) {
        std::uint8_t& count = channel.sounding[static_cast<size_t>(dataByte(data1))];
        count = static_cast<std::uint8_t>(std::min(count + 1, 255));
        channel.programMs = -1;
    } else if (status == ProgramChange) {
        const int program = std::clamp(data1, 1, 128) - 1;
        if (channel.programMs == ms) {
            // Set again before anything played: the earlier one never counted.
            m_tracks[track][channel.programByte] = char(program);
            m_events[channel.programEvent].data1 = program;
            channel.program = program;
            return;
        }
        if (program == channel.program)
            return;
    }
    appendDelta(track, ms);

    ChannelEvent event;
    event.ms = ms;
    event.part = part;
    event.status = status;
    QByteArray& out = m_tracks[track];
    out.append(char(status + midiChannelOf(part)));
    if (twoBytes) {
        event.data1 = dataByte(data1);
        event.data2 = dataByte(data2);
        out.append(char(event.data1));
        out.append(char(event.data2));
    } else {
        event.data1 = std::clamp(data1, 1, 128) - 1;
        channel.program = event.data1;
        channel.programMs = ms;
        channel.programByte = out.size();
        channel.programEvent = m_events.size();
        out.append(char(event.data1));
    }
    m_events.push_back(event);
}

void MidiCapture::metaEvent(int part, int type, const QByteArray& text, double nowSeconds)
{
    if (!m_open)
        return;
    const int track = trackOf(part);
    appendDelta(track, msAt(track, nowSeconds));
    QByteArray& out = m_tracks[track];
    out.append(char(0xFF));
    out.append(char(dataByte(type)));
    // A length below 128 is one byte; a longer text keeps its whole length.
    appendVarLen(out, std::uint32_t(std::min<qsizetype>(text.size(), kMaxDelta)));
    out.append(text.left(kMaxDelta));
}

QByteArray MidiCapture::toSmf() const
{
    QByteArray file("MThd", 4);
    appendBigEndian32(file, 6);
    file.append("\x00\x01", 2); // format 1
    file.append("\x00\x03", 2); // three tracks
    file.append(char(kDivision >> 8));
    file.append(char(kDivision & 0xFF));
    for (const QByteArray& track : m_tracks) {
        static const QByteArray endOfTrack("\x00\xFF\x2F\x00", 4);
        file.append("MTrk", 4);
        appendBigEndian32(file, std::uint32_t(track.size() + endOfTrack.size()));
        file.append(track);
        file.append(endOfTrack);
    }
    return file;
}

bool MidiCapture::writeFile(const QString& path) const
{
    // Unbuffered and checked: a buffered QSaveFile meets a full disk only in
    // commit(), which this Qt lets rename the short file over the old one.
    return SafeFiles::WriteWholeFile(path, toSmf()).written;
}
