/*
 * Fills the shared instrument and family name lists from one constant table kept in MIDI program
 * order. InitInstNames walks the table once, appending each family name to InstrumentGroup and its
 * eight instruments to InstrumentName. A name's position in the table is its only link to a
 * program number, so reordering entries changes which program a name stands for.
 */
#include "model/instrument_names.h"

#include "model/mood.h"
#include "model/mood_tables.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <QString>

#include <array>

namespace Mood {
namespace {

    // One family with its instruments in program order. The fixed array size keeps family g at
    // InstrumentName indices 8g to 8g + 7; an initializer with fewer than eight names would still
    // compile and leave null pointers at the end.
    struct Family {
        const char* name;
        // Here g is the family's zero-based position in kFamilies: Strings has g = 5, so Violin is
        // program 41 and Timpani is program 48.
        std::array<const char*, 8> instruments; // programs 8g + 1 .. 8g + 8
    };

    // The create-mood window looks families up by these exact names.
    constexpr std::array<Family, kNumInstrumentFamilies> kFamilies { {
        { "Pianos",
            { "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
                "Rhodes Piano", "Chorused Piano", "Harpsichord", "Clavinet" } },
        { "Chromatic Percussion",
            { "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular bells",
                "Dulcimer" } },
        { "Organs",
            { "Draw Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
                "Tango Accordion" } },
        { "Guitars",
            { "Acoustic Nylon Guitar", "Acoustic Steel Guitar", "Electric Jazz Guitar", "Electric clean Guitar",
                "Electric Guitar muted", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics" } },
        { "Bass",
            { "Wood Bass", "Electric Bass Fingered", "Electric Bass Picked", "Fretless Bass", "Slap Bass 1",
                "Slap Bass 2", "Synth Bass 1", "Synth Bass 2" } },
        { "Strings",
            { "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Harp",
                "Timpani" } },
        { "Ensemble",
            { "Acoustic String Ensemble 1", "Acoustic String Ensemble 2", "Synth Strings 1", "Synth Strings 2",
                "Aah Choir", "Ooh Choir", "Synvox", "Orchestra Hit" } },
        { "Brass",
            { "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
                "Synth Brass 2" } },
        { "Reed",
            { "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
                "Clarinet" } },
        { "Pipe",
            { "Piccolo", "Flute", "Recorder", "Pan Flute", "Bottle blow", "Shakuhachi", "Whistle", "Ocarina" } },
        { "Synth Lead",
            { "Square Lead", "Saw Lead", "Calliope", "Chiffer", "Charang", "Voice", "Fifths", "Bass+Lead" } },
        { "Synth Pad", { "New Age", "Warm", "Polysynth", "Choir", "Bowed", "Metallic", "Halo", "Sweep" } },
        { "Synth Effects",
            { "Ice Rain", "Soundtrack", "Crystal", "Atmosphere", "Brightness", "Goblin", "Echoes", "Sci-Fi" } },
        { "Ethnic", { "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai" } },
        { "Percussive",
            { "Tinkle bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Tom",
                "Reverse Cymbal" } },
        { "Sound Effects",
            { "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter",
                "Applause", "Gunshot" } },
    } };

} // namespace

void InitInstNames()
{
    ErrorReporter::Guarded([] {
        // Both lists are emptied first because the loop only appends; a second call would
        // otherwise leave 256 names.
        InstrumentGroup.clear();
        InstrumentName.clear();
        // Midi() passes this as its upper limit for instrument numbers, so it has to equal the
        // number of names appended below, 16 families times 8.
        MoodTables::NumInst = kNumInstruments;
        for (const Family& family : kFamilies) {
            InstrumentGroup.append(QString::fromUtf8(family.name));
            for (const char* instrument : family.instruments)
                InstrumentName.append(QString::fromUtf8(instrument));
        }
    });
}

} // namespace Mood
