#include "model/note_patterns.h"

#include "model/mood.h"
#include "services/error_reporter.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace Mood
{

namespace
{

struct BuiltinPattern {
    const char* name;
    const char* text;
};

// The built-in moods store these by index: never reorder. The texts are
// already in rebuilt form.
constexpr std::array<BuiltinPattern, kBuiltinNotePatterns> kBuiltinPatternTable { {
    { "Fibonacci", "1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144" },
    { "Change Ringing", "1, 3, 2, 5, 4, 6" },
    { "Bounce", "3, 1, 2, 6, 4, 5, 9, 7, 8" },
    { "Scale", "1, 2, 3, 4, 5, 6, 7, 8, 9" },
    { "1/12", "1, 12" },
    { "1/3", "1, 3" },
    { "1/4", "1, 4" },
    { "1/5", "1, 5" },
    { "1/6", "1, 6" },
    { "1/7", "1, 7" },
    { "1/8", "1, 8" },
    { "Cascade", "1, 2, 1, 2, 3, 1, 2, 3, 4, 1, 2, 3, 4, 5" },
    { "1/2/3/4/3/2/1", "1, 2, 3, 4, 3, 2, 1" },
    { "Down and Up", "5, 4, 3, 2, 1, 4, 3, 2, 1, 3, 2, 1, 2, 1, 2, 1, 2, 3, 1, 2, 3, 4, 1, 2, 3, 4, 5" },
    { "Escalier",
        "1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 3, 4, 5, 6, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 6, 7, 8, 9, "
        "10" },
    { "Down", "5, 4, 3, 2, 1" },
    { "4132", "4, 1, 3, 2" },
    { "1/3/6", "1, 3, 6" },
    { "1/2/1/4/1/5", "1, 2, 1, 4, 1, 5" },
    { "windy 1", "13, 10, 1, 10, 8, 3" },
    { "windy 2", "13, 10" },
    { "windy 3", "5, 13, 5, 10, 3, 8, 1" },
} };

// List order; the stored codes swap the last two (noteSelectConvert).
constexpr std::array<const char*, 5> kNoteSelectMethods { "Uniform Random", "Gaussian Random", "Incremented",
    "Decremented", "Pattern Based" };
constexpr std::array<const char*, 4> kTimingMethods { "Uniform Random", "Gaussian Random", "Incremented",
    "Fixed" };

constexpr int kInstruments = 3;

bool isNumberChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

// A run of digits and points read as the framework's Val did: the longest
// leading digits[.digits] part counts, and a run without a digit reads as 0.
double parseDecimal(QStringView run)
{
    std::string number;
    bool point = false;
    bool anyDigit = false;
    bool wholePartNonZero = false;
    for (QChar c : run) {
        if (c == QLatin1Char('.')) {
            if (point)
                break;
            point = true;
        } else {
            anyDigit = true;
            if (!point && c != QLatin1Char('0'))
                wholePartNonZero = true;
        }
        number += static_cast<char>(c.unicode());
    }
    if (!anyDigit)
        return 0;
    double value = 0;
    const auto result
        = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        // Too many digits for a double: huge, or (all zeros before the point) tiny.
        return wholePartNonZero ? std::numeric_limits<double>::max() : 0.0;
    return value;
}

bool isLetter(QChar c, char lower)
{
    return c == QLatin1Char(lower) || c == QLatin1Char(lower - 'a' + 'A');
}

// Reads one item of s at pos and gives the position after it (pos itself
// when there is no item). Works on a view so that a long field is read in
// one pass, not by cutting the front off the text item by item.
qsizetype readItem(QStringView s, qsizetype pos, int& kind, double& value)
{
    kind = NoItem;
    value = 1;
    qsizetype end = pos;
    while (end < s.size() && isNumberChar(s[end]))
        ++end;
    if (end > pos) {
        kind = NumberItem;
        value = parseDecimal(s.mid(pos, end - pos));
        return end;
    }
    if (pos >= s.size())
        return pos;
    const QChar letter = s[pos];
    if (isLetter(letter, 'n') || isLetter(letter, 's'))
        kind = LengthItem;
    else if (isLetter(letter, 'p') || isLetter(letter, 'r'))
        kind = RestItem;
    else
        return pos;
    // The number, if any, follows the letter directly; anything else stays for the next item.
    const qsizetype numberStart = pos + 1;
    end = numberStart;
    while (end < s.size() && isNumberChar(s[end]))
        ++end;
    if (end > numberStart)
        value = parseDecimal(s.mid(numberStart, end - numberStart));
    return end;
}

// Plain decimal form, no exponent; the shortest text that reads back as
// the same double, so a rebuilt text parses to the same steps.
QString formatLength(double v)
{
    std::array<char, 512> buffer {};
    const auto result
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

int lengthCode(int base, double value, double& limited)
{
    limited = std::clamp(value, 0.0, kMaxItemLength);
    return base + static_cast<int>(limited * 1000);
}

// A stored column value as a whole number without overflow: values from
// a file may be anything.
int wholeNumber(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

void initNoteMethods()
{
    notePattern.clear();
    notePatternName.clear();
    OriginalNotePatternName.clear();
    noteSelectMethod.clear();
    noteTimingSelectMethod.clear();
    for (int i = 0; i < kInstruments; ++i)
        noteStep(0, i) = 0;
    for (const BuiltinPattern& pattern : kBuiltinPatternTable) {
        notePatternName.append(QString::fromLatin1(pattern.name));
        notePattern.append(QString::fromLatin1(pattern.text));
    }
    OriginalNotePatternName = notePatternName;
    for (const char* name : kNoteSelectMethods)
        noteSelectMethod.append(QString::fromLatin1(name));
    for (const char* name : kTimingMethods)
        noteTimingSelectMethod.append(QString::fromLatin1(name));
}

void getNextItem(QString& text, double& value, int& kind)
{
    ErrorReporter::Guarded([&] {
        const qsizetype end = readItem(text, 0, kind, value);
        text.remove(0, end);
    });
}

ParsedNotePattern parseNotePattern(const QString& text)
{
    ParsedNotePattern parsed;
    QString rebuilt;
    int previous = 0;
    int kind = NumberItem; // kept across fields: an empty field is closed when the item before it was valid
    const QStringList fields = text.split(QLatin1Char(','));
    for (const QString& rawField : fields) {
        QString field = rawField.trimmed();
        field.remove(QLatin1Char(' '));
        bool yielded = false;
        qsizetype pos = 0;
        while (pos < field.size()) {
            double value = 1;
            pos = readItem(field, pos, kind, value);
            if (kind == NoItem)
                break; // an invalid character ends its field
            yielded = true;
            if (kind == NumberItem) {
                // Limited so that neither the number nor its difference to the
                // one before reaches the rest and note-length codes.
                const int current
                    = static_cast<int>(std::clamp(value, 1.0, static_cast<double>(kMaxPatternNumber)));
                parsed.steps.push_back(current - previous);
                previous = current;
                rebuilt += QLatin1Char(' ') + QString::number(current);
            } else if (kind == LengthItem) {
                double v = 0;
                parsed.steps.push_back(lengthCode(HoldStepCode, value, v));
                rebuilt += QStringLiteral(" s") + formatLength(v);
            } else {
                double v = 0;
                // The longest rest would otherwise code as HoldStepCode, a note length of 0.
                parsed.steps.push_back(std::min(lengthCode(RestStepCode, value, v), HoldStepCode - 1));
                rebuilt += QStringLiteral(" r") + formatLength(v);
            }
        }
        // A field that gave items is closed even when an invalid character cut
        // it short: "1, 3x, 5" must not become "1, 3 5", which reads as 35.
        if (yielded || kind >= 0)
            rebuilt += QLatin1Char(',');
    }
    if (parsed.steps.empty())
        return parsed;
    rebuilt.remove(0, 1);
    if (rebuilt.endsWith(QLatin1Char(',')))
        rebuilt.chop(1);
    parsed.text = rebuilt;
    return parsed;
}

void setNotePattern(int n)
{
    ErrorReporter::Guarded([&] {
        if (n < 0 || n >= notePattern.size())
            return;
        QString copy = notePattern.at(n);
        setNotePattern(n, copy, true);
    });
}

void setNotePattern(int n, QString& text, bool install)
{
    ErrorReporter::Guarded([&] {
        if (n < 0 || n >= notePattern.size())
            return;
        const ParsedNotePattern parsed = parseNotePattern(text);
        if (parsed.steps.empty()) {
            text = notePattern.at(n);
            return;
        }
        text = parsed.text;
        notePattern[n] = text;
        if (!install)
            return;

        const int count = static_cast<int>(parsed.steps.size());
        // Rows grow to the longest pattern installed so far and never shrink.
        noteStep.redim(std::max(noteStep.rows(), count + 1), kInstruments);
        InitNoteSelect();
        // Without a playing mood in the table there is no instrument to install on.
        if (!Set.contains(Num, NotePattern + kInstruments - 1))
            return;
        for (int j = 0; j < kInstruments; ++j) {
            if (Set(Num, NotePattern + j) != n)
                continue;
            for (int k = 1; k <= count; ++k)
                noteStep(k, j) = parsed.steps[static_cast<size_t>(k - 1)];
            noteStep(0, j) = count;
        }
    });
}

int noteSelectConvert(int code)
{
    if (code == 3)
        return 4;
    if (code == 4)
        return 3;
    return code;
}

bool usesPatternMethod(int k)
{
    return ErrorReporter::Guarded([&] {
        return k >= 0 && k < noteSelectMethod.size()
            && noteSelectMethod.at(k).compare(QLatin1String("Pattern Based"), Qt::CaseInsensitive) == 0;
    });
}

bool usesPattern(int i, int m)
{
    return ErrorReporter::Guarded([&] {
        if (i < 0 || i >= kInstruments)
            return false;
        return usesPatternMethod(noteSelectConvert(wholeNumber(Set(m, NoteMethod + i))));
    });
}

bool usesThisPattern(int p, int i, int m)
{
    return ErrorReporter::Guarded([&] {
        if (i < 0 || i >= kInstruments)
            return false;
        return Set(m, NotePattern + i) == p;
    });
}

bool usesPatternThisPattern(int p, int i, int m)
{
    return usesPattern(i, m) && usesThisPattern(p, i, m);
}

bool usesPatternAll(int m)
{
    for (int i = 0; i < kInstruments; ++i) {
        if (usesPattern(i, m))
            return true;
    }
    return false;
}

} // namespace Mood
