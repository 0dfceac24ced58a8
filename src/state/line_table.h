#pragma once

#include "state/text_file_values.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <utility>
#include <vector>

// Loop indices of the lines being handled: i of the outer loop, j of the
// inner one.
struct LinePos {
    int i = 0;
    int j = 0;
};

// One table of lines drives both the writer and the reader of a positional
// text file (one value per line in a fixed order, without names), so the two
// cannot drift apart. The preferences file and the mood file each describe
// their layout as such a table, built from the static functions below; a
// layout's own builder functions are members of a class derived from this
// one, so they name the line kinds unqualified.
//
// Writer is what the writer writes from, prepared once. Reader holds what the
// reader has read so far and must offer:
//   TextFileValues::TextLines lines (or a reference to one), bool stop;
//   void atMarker(int group): a marker's place is reached, before it is read;
//   void markerMissing(const char* what, int group): another line stands
//     where the marker is due (the walker runs the line's action, then stops);
//   void countBeyondFile(const QString& why): a count exceeds the lines left
//     (the walker stops before anything is sized from it).
// The writer runs on the main thread, the reader on whatever thread may
// write what its Reader's stores write (the mood file's reads into values
// of its own, on any thread).
template <class Writer, class Reader> class LineTable {
public:
    using WriterType = Writer;
    using ReaderType = Reader;
    using Pos = LinePos;
    using NumberGet = double (*)(const Writer&, const Pos&);
    using NumberPut = void (*)(Reader&, double, const Pos&);
    using TextGet = QString (*)(const Writer&, const Pos&);
    using TextPut = void (*)(Reader&, QStringView, const Pos&);
    using WriteCount = long long (*)(const Writer&, const Pos&);
    using ReadCount = long long (*)(const Reader&, const Pos&);
    using LinesPerItem = long long (*)(const Reader&);
    using Begin = void (*)(Reader&, int, const Pos&);
    using Predicate = bool (*)(const Reader&);
    using Act = void (*)(Reader&);

    enum class Kind {
        Integer, // decimal digits; read as the leading number, fraction dropped
        Unsigned, // an unsigned 64-bit count; read likewise, negative as 0
        Number, // GlobalMethods::Str's form of a double; read as the leading number
        Switch, // "1" or "0"
        Text, // the whole line
        FirstLine, // a text line judged by its start alone (TextLines::takeStart): a version line
        Reference, // a saved file reference in Base64
        Constant, // a fixed line; read as an integer only where it is stored
        Reserved, // written empty, read and ignored
        Marker, // "-MoreData-"; another line there runs `act` and stops
        UncheckedMarker, // "-MoreData-" written, whatever is there read and not examined
        Repeat, // `body` once per item
        When, // `body` read only while `when` holds, else `otherwise`; always written
        Group, // `body`, as if its lines stood here
        Action, // read side only
    };

    struct Line {
        Kind kind;
        const char* what = "";
        NumberGet number = nullptr;
        NumberPut storeNumber = nullptr; // none: read and ignored
        TextGet text = nullptr;
        TextPut storeText = nullptr; // none: read and ignored
        const char* constant = nullptr;
        int group = 0; // Marker: the group it ends
        Act act = nullptr; // Marker: when missing; Action: the action
        WriteCount writeCount = nullptr;
        ReadCount readCount = nullptr;
        LinesPerItem linesPerItem = nullptr; // none: 1
        Begin begin = nullptr; // Repeat: after the count is checked, before the first item
        Predicate when = nullptr;
        std::vector<Line> body {};
        std::vector<Line> otherwise {};
    };

    static inline const QString kMarker = QStringLiteral("-MoreData-");

    static Line Integer(const char* what, NumberGet get, NumberPut put)
    {
        return { .kind = Kind::Integer, .what = what, .number = get, .storeNumber = put };
    }
    static Line Unsigned(const char* what, NumberGet get, NumberPut put)
    {
        return { .kind = Kind::Unsigned, .what = what, .number = get, .storeNumber = put };
    }
    static Line Number(const char* what, NumberGet get, NumberPut put)
    {
        return { .kind = Kind::Number, .what = what, .number = get, .storeNumber = put };
    }
    static Line Switch(const char* what, NumberGet get, NumberPut put)
    {
        return { .kind = Kind::Switch, .what = what, .number = get, .storeNumber = put };
    }
    static Line Text(const char* what, TextGet get, TextPut put)
    {
        return { .kind = Kind::Text, .what = what, .text = get, .storeText = put };
    }
    static Line FirstLine(const char* what, TextGet get, TextPut put)
    {
        return { .kind = Kind::FirstLine, .what = what, .text = get, .storeText = put };
    }
    static Line Reference(const char* what, TextGet get, TextPut put)
    {
        return { .kind = Kind::Reference, .what = what, .text = get, .storeText = put };
    }
    static Line Constant(const char* what, const char* value, NumberPut put = nullptr)
    {
        return { .kind = Kind::Constant, .what = what, .storeNumber = put, .constant = value };
    }
    static Line Reserved(const char* what) { return { .kind = Kind::Reserved, .what = what }; }
    static Line Marker(const char* what, Act missing)
    {
        return { .kind = Kind::Marker, .what = what, .act = missing };
    }
    // The marker that ends group afterGroup.
    static Line Marker(int afterGroup, Act missing = nullptr)
    {
        return { .kind = Kind::Marker, .what = "marker", .group = afterGroup, .act = missing };
    }
    static Line UncheckedMarker(const char* what) { return { .kind = Kind::UncheckedMarker, .what = what }; }
    static Line Repeat(const char* what, WriteCount written, ReadCount read, std::vector<Line> body,
        Begin begin = nullptr, LinesPerItem perItem = nullptr)
    {
        return { .kind = Kind::Repeat,
            .what = what,
            .writeCount = written,
            .readCount = read,
            .linesPerItem = perItem,
            .begin = begin,
            .body = std::move(body) };
    }
    static Line When(
        const char* what, Predicate predicate, std::vector<Line> body, std::vector<Line> otherwise = {})
    {
        return { .kind = Kind::When,
            .what = what,
            .when = predicate,
            .body = std::move(body),
            .otherwise = std::move(otherwise) };
    }
    static Line Group(const char* what, std::vector<Line> body)
    {
        return { .kind = Kind::Group, .what = what, .body = std::move(body) };
    }
    static Line Action(const char* what, Act act)
    {
        return { .kind = Kind::Action, .what = what, .act = act };
    }

    // Appends the lines, each ended by "\n".
    static void writeLines(const std::vector<Line>& lines, const Writer& w, QString& out)
    {
        writeLines(lines, w, Pos {}, 0, out);
    }

    // Reads the lines until they end or r.stop is set.
    static void readLines(const std::vector<Line>& lines, Reader& r) { readLines(lines, r, Pos {}, 0); }

private:
    static void writeLines(const std::vector<Line>& lines, const Writer& w, Pos pos, int depth, QString& out)
    {
        using namespace TextFileValues;
        const auto emit = [&out](const QString& line) {
            out += line;
            out += QLatin1Char('\n');
        };
        for (const Line& line : lines) {
            switch (line.kind) {
            case Kind::Integer:
                emit(IntegerText(static_cast<long long>(line.number(w, pos))));
                break;
            case Kind::Unsigned:
                emit(IntegerText(std::max(static_cast<long long>(line.number(w, pos)), 0LL)));
                break;
            case Kind::Number:
                emit(NumberText(line.number(w, pos)));
                break;
            case Kind::Switch:
                emit(SwitchText(line.number(w, pos) != 0));
                break;
            case Kind::Text:
            case Kind::FirstLine:
                emit(OneLine(line.text(w, pos)));
                break;
            case Kind::Reference:
                emit(ReferenceText(line.text(w, pos)));
                break;
            case Kind::Constant:
                emit(QString::fromLatin1(line.constant));
                break;
            case Kind::Reserved:
                emit(QString());
                break;
            case Kind::Marker:
            case Kind::UncheckedMarker:
                emit(kMarker);
                break;
            case Kind::Repeat: {
                const long long count = line.writeCount(w, pos);
                for (long long k = 0; k < count; ++k) {
                    Pos item = pos;
                    (depth == 0 ? item.i : item.j) = static_cast<int>(k);
                    writeLines(line.body, w, item, depth + 1, out);
                }
                break;
            }
            case Kind::When:
            case Kind::Group:
                writeLines(line.body, w, pos, depth, out);
                break;
            case Kind::Action:
                break;
            }
        }
    }

    static void storeNumber(const Line& line, Reader& r, double value, const Pos& pos)
    {
        if (line.storeNumber)
            line.storeNumber(r, value, pos);
    }

    static void readLines(const std::vector<Line>& lines, Reader& r, Pos pos, int depth)
    {
        using namespace TextFileValues;
        for (const Line& line : lines) {
            if (r.stop)
                return;
            switch (line.kind) {
            case Kind::Integer:
            case Kind::Constant:
                storeNumber(line, r, ReadInteger(r.lines.take()), pos);
                break;
            case Kind::Unsigned:
                storeNumber(line, r, std::max(LeadingNumber(r.lines.take()), 0.0), pos);
                break;
            case Kind::Number:
                storeNumber(line, r, LeadingNumber(r.lines.take()), pos);
                break;
            case Kind::Switch:
                storeNumber(line, r, ReadSwitch(r.lines.take()) ? 1 : 0, pos);
                break;
            case Kind::Text:
            case Kind::FirstLine:
            case Kind::Reference: {
                const QString text = line.kind == Kind::FirstLine ? r.lines.takeStart() : r.lines.take();
                if (line.storeText)
                    line.storeText(r, text, pos);
                break;
            }
            case Kind::Reserved:
            case Kind::UncheckedMarker:
                r.lines.skip();
                break;
            case Kind::Marker:
                r.atMarker(line.group);
                if (r.lines.take() != kMarker) {
                    r.markerMissing(line.what, line.group);
                    if (line.act)
                        line.act(r);
                    r.stop = true;
                }
                break;
            case Kind::Repeat: {
                const long long count = std::max(line.readCount(r, pos), 0LL);
                const long long perItem = std::max(line.linesPerItem ? line.linesPerItem(r) : 1LL, 1LL);
                // Every item takes at least perItem lines, so a count the rest
                // of the file cannot hold puts the reader out of step; it stops
                // here, before anything is sized from the count.
                if (count > r.lines.remaining() / perItem) {
                    r.countBeyondFile(QStringLiteral("%1: %2 items in %3 lines")
                                          .arg(QLatin1String(line.what))
                                          .arg(count)
                                          .arg(r.lines.remaining()));
                    r.stop = true;
                    return;
                }
                if (line.begin)
                    line.begin(r, static_cast<int>(count), pos);
                for (long long k = 0; k < count && !r.stop; ++k) {
                    Pos item = pos;
                    (depth == 0 ? item.i : item.j) = static_cast<int>(k);
                    readLines(line.body, r, item, depth + 1);
                }
                break;
            }
            case Kind::When:
                readLines(line.when(r) ? line.body : line.otherwise, r, pos, depth);
                break;
            case Kind::Group:
                readLines(line.body, r, pos, depth);
                break;
            case Kind::Action:
                line.act(r);
                break;
            }
        }
    }
};
