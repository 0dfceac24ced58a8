#pragma once

// RIFF bank files made by the tests and the benchmarks: tiny ones that only
// carry a form and a name, and whole SoundFont 2.01 files FluidSynth plays.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace SoundFontWriter {

inline void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A RIFF chunk: id, little-endian size, data, pad byte.
inline QByteArray riffChunk(const char* id, const QByteArray& data)
{
    QByteArray chunk(id, 4);
    appendLe(chunk, quint32(data.size()), 4);
    chunk += data;
    if (data.size() % 2 != 0)
        chunk.append('\0');
    return chunk;
}

// A bank of a few dozen bytes: RIFF form `form` ("sfbk" or "DLS ") holding
// an INFO list with its name.
inline QByteArray riffBank(const char* form, const QByteArray& name)
{
    return riffChunk("RIFF", QByteArray(form, 4) + riffChunk("LIST", "INFO" + riffChunk("INAM", name + '\0')));
}

// A General-MIDI-like SoundFont: `presets` melodic presets in bank 0
// (programs 0, 1, ...), each playing an instrument of its own whose key range
// is split into `zonesPerPreset` zones, each zone with a sample of its own.
// So the sample data is spread over the presets as a real GM font's is, and
// using one preset reads only its share. Every sample is a looped tone whose
// pitch follows its zone and whose harmonics, vibrato and noise follow the
// preset and the seed: no two samples are alike and none is constant.
struct GeneralMidiFont {
    QByteArray name = "Synthetic GM";
    int presets = 128;
    int zonesPerPreset = 4;
    int framesPerSample = 4096; // each sample also gets the 46 zero frames the format asks for
    unsigned seed = 1;

    qint64 sampleBytes() const { return qint64(presets) * zonesPerPreset * (framesPerSample + kGuardFrames) * 2; }
    static constexpr int kGuardFrames = 46;
};

namespace detail {

inline QByteArray fixedName(const QByteArray& name)
{
    QByteArray field = name.left(19);
    field.append(QByteArray(20 - field.size(), '\0'));
    return field;
}

inline QByteArray evenString(const QByteArray& text)
{
    QByteArray data = text + '\0';
    if (data.size() % 2 != 0)
        data.append('\0');
    return data;
}

// Generator operators used here.
constexpr quint32 kInstrument = 41;
constexpr quint32 kKeyRange = 43;
constexpr quint32 kSampleId = 53;
constexpr quint32 kSampleModes = 54;

inline void gen(QByteArray& out, quint32 oper, quint32 amount)
{
    appendLe(out, oper, 2);
    appendLe(out, amount, 2);
}

inline void bag(QByteArray& out, quint32 genIndex)
{
    appendLe(out, genIndex, 2);
    appendLe(out, 0, 2); // no modulators
}

inline int rootKey(const GeneralMidiFont& font, int zone)
{
    const int width = 128 / font.zonesPerPreset;
    return std::min(127, zone * width + width / 2);
}

inline QByteArray presetData(const GeneralMidiFont& font)
{
    const int zones = font.zonesPerPreset;
    const int samples = font.presets * zones;
    QByteArray phdr, pbag, pgen, inst, ibag, igen, shdr;
    for (int p = 0; p < font.presets; ++p) {
        phdr += fixedName("Preset " + QByteArray::number(p));
        appendLe(phdr, quint32(p), 2); // program
        appendLe(phdr, 0, 2); // bank
        appendLe(phdr, quint32(p), 2); // first bag
        appendLe(phdr, 0, 4);
        appendLe(phdr, 0, 4);
        appendLe(phdr, 0, 4);
        bag(pbag, quint32(p));
        gen(pgen, kInstrument, quint32(p));
        inst += fixedName("Instrument " + QByteArray::number(p));
        appendLe(inst, quint32(p * zones), 2);
    }
    const int width = 128 / zones;
    for (int s = 0; s < samples; ++s) {
        const int zone = s % zones;
        bag(ibag, quint32(s * 3));
        const int low = zone * width;
        const int high = zone == zones - 1 ? 127 : low + width - 1;
        gen(igen, kKeyRange, quint32(low | (high << 8)));
        gen(igen, kSampleModes, 1); // loops while the key is held
        gen(igen, kSampleId, quint32(s));
        const quint32 start = quint32(s) * quint32(font.framesPerSample + GeneralMidiFont::kGuardFrames);
        const quint32 end = start + quint32(font.framesPerSample);
        shdr += fixedName("Sample " + QByteArray::number(s));
        appendLe(shdr, start, 4);
        appendLe(shdr, end, 4);
        appendLe(shdr, start + quint32(font.framesPerSample / 4), 4); // loop start
        appendLe(shdr, end - 32, 4); // loop end
        appendLe(shdr, 44100, 4);
        shdr.append(char(rootKey(font, zone)));
        shdr.append('\0'); // pitch correction
        appendLe(shdr, 0, 2); // no link
        appendLe(shdr, 1, 2); // mono
    }
    // The terminal records.
    phdr += fixedName("EOP") + QByteArray(2 + 2, '\0');
    appendLe(phdr, quint32(font.presets), 2);
    phdr += QByteArray(12, '\0');
    bag(pbag, quint32(font.presets));
    gen(pgen, 0, 0);
    inst += fixedName("EOI");
    appendLe(inst, quint32(samples), 2);
    bag(ibag, quint32(samples * 3));
    gen(igen, 0, 0);
    shdr += fixedName("EOS") + QByteArray(26, '\0');
    const QByteArray noModulators(10, '\0');
    return riffChunk("LIST",
        "pdta" + riffChunk("phdr", phdr) + riffChunk("pbag", pbag) + riffChunk("pmod", noModulators)
            + riffChunk("pgen", pgen) + riffChunk("inst", inst) + riffChunk("ibag", ibag)
            + riffChunk("imod", noModulators) + riffChunk("igen", igen) + riffChunk("shdr", shdr));
}

// Sample s's frames, followed by the zero guard frames.
inline void fillSample(const GeneralMidiFont& font, int s, std::vector<std::int16_t>& out)
{
    const int preset = s / font.zonesPerPreset;
    const double hz = 440.0 * std::pow(2.0, (rootKey(font, s % font.zonesPerPreset) - 69) / 12.0);
    constexpr double kTwoPi = 6.283185307179586;
    const double step = kTwoPi * hz / 44100.0;
    const int harmonic = 2 + (preset + int(font.seed)) % 5;
    const double vibrato = kTwoPi * (3.0 + preset % 7) / 44100.0;
    quint32 noise = font.seed * 2654435761u + quint32(s) * 40503u + 1u;
    out.assign(size_t(font.framesPerSample + GeneralMidiFont::kGuardFrames), 0);
    double phase = 0;
    for (int i = 0; i < font.framesPerSample; ++i) {
        noise = noise * 1664525u + 1013904223u;
        phase += step * (1.0 + 0.003 * std::sin(vibrato * i));
        const double v = 0.55 * std::sin(phase) + 0.25 * std::sin(harmonic * phase)
            + 0.02 * (double(noise >> 16) / 32768.0 - 1.0);
        out[size_t(i)] = std::int16_t(std::lround(v * 32000.0));
    }
}

} // namespace detail

// Writes `font` to path, the sample data streamed so that even a 140 MB font
// costs the writer a sample's worth of memory. True when the whole file was
// written.
inline bool writeGeneralMidiFont(const QString& path, const GeneralMidiFont& font)
{
    QFile file(path);
    if (font.presets < 1 || font.presets > 128 || font.zonesPerPreset < 1 || font.zonesPerPreset > 128
        || font.framesPerSample < 64 || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray ifil;
    appendLe(ifil, 2, 2);
    appendLe(ifil, 1, 2);
    const QByteArray info = riffChunk("LIST",
        "INFO" + riffChunk("ifil", ifil) + riffChunk("isng", detail::evenString("EMU8000"))
            + riffChunk("INAM", detail::evenString(font.name)));
    const QByteArray pdta = detail::presetData(font);
    const qint64 smplBytes = font.sampleBytes();
    const qint64 sdtaBytes = 4 + 8 + smplBytes;
    const qint64 riffBytes = 4 + info.size() + 8 + sdtaBytes + pdta.size();
    if (riffBytes > 0xffffffffLL)
        return false;

    QByteArray head("RIFF");
    appendLe(head, quint32(riffBytes), 4);
    head += "sfbk" + info + "LIST";
    appendLe(head, quint32(sdtaBytes), 4);
    head += "sdtasmpl";
    appendLe(head, quint32(smplBytes), 4);
    bool ok = file.write(head) == head.size();
    std::vector<std::int16_t> frames;
    for (int s = 0; ok && s < font.presets * font.zonesPerPreset; ++s) {
        detail::fillSample(font, s, frames);
        // Little-endian on the machines this runs on.
        const qint64 bytes = qint64(frames.size() * sizeof(std::int16_t));
        ok = file.write(reinterpret_cast<const char*>(frames.data()), bytes) == bytes;
    }
    ok = ok && file.write(pdta) == pdta.size();
    return file.flush() && ok;
}

// A copy of the SoundFont at source damaged past its preset headers: the file
// ends after the preset list's first chunk (phdr), and the RIFF form's and
// the preset list's sizes say so, so the file passes a size check and its
// programs can be read, but FluidSynth finds the preset tables missing and
// does not load it. False when source has no preset headers or target
// cannot be written.
inline bool writeDamagedCopy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    const auto le = [&bytes](qsizetype at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | quint8(bytes[at + i]);
        return value;
    };
    const auto setLe = [&bytes](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i, value >>= 8)
            bytes[at + i] = char(value & 0xff);
    };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "sfbk")
        return false;
    for (qsizetype at = 12; at + 12 <= bytes.size();) {
        const quint32 size = le(at + 4);
        if (bytes.mid(at, 4) == "LIST" && bytes.mid(at + 8, 4) == "pdta") {
            if (bytes.mid(at + 12, 4) != "phdr")
                return false;
            const qsizetype end = at + 20 + le(at + 16);
            if (end > bytes.size())
                return false;
            bytes.truncate(end);
            setLe(4, quint32(end - 8));
            setLe(at + 4, quint32(end - at - 8));
            QFile out(target);
            return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

} // namespace SoundFontWriter
