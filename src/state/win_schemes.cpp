/*
 * Keeps a table of named four-colour schemes and the four working colours taken from its current
 * row. Set copies a row into the working colours, and SaveColorScheme copies edited ones back.
 * Load parses a file into a table of its own and touches Colors only once the whole file has
 * passed; Save writes the same layout, header lines first and then the cells row by row. Set and
 * Load announce nothing, while SetAndUpdate also raises the event that recolours the windows.
 * Cells hold either a QColor or text, and CellText and CellColour hide the difference.
 */
#include "state/win_schemes.h"

#include "model/mood.h"
#include "services/error_reporter.h"
#include "services/file_helpers.h"
#include "services/global_methods.h"
#include "services/safe_files.h"
#include "state/state_hooks.h"
#include "state/text_file_values.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <variant>

namespace WinSchemes {
namespace {

using namespace TextFileValues;


// The four colours stand in the order of table columns 1 to 4. They are plain 0xRRGGBB values:
// QColor ignores the missing alpha and makes them opaque.
struct BuiltinScheme {
    const char* name;
    std::array<QRgb, 4> colours;
};

const std::array<BuiltinScheme, kBuiltinSchemes> kBuiltins { {
    { "default", { 0x979797, 0xF8FFE5, 0xFFFFFF, 0x000000 } },
    { "true black", { 0x000000, 0xFFFFFF, 0xE6EEFF, 0xD9E8FF } },
    { "ice blue", { 0x75CEE6, 0xA4FFD1, 0xFFEBFA, 0x00007E } },
    { "mellow yellow", { 0xF9FF3E, 0xFDFFD7, 0xFCFFA3, 0x000080 } },
    { "gold cadillac", { 0x905D20, 0xCD9316, 0xC6891A, 0xFFCF50 } },
    { "furnace", { 0x801C00, 0xFFEB92, 0xFFFFFF, 0x800000 } },
    { "beach", { 0xFAE7B5, 0xB8FADA, 0xB0E6FA, 0x800000 } },
    { "beach too", { 0xF0E2B0, 0xC3D2FF, 0xB0ECC5, 0x000080 } },
    { "blue heaven", { 0x0044DB, 0x00B2DB, 0xE573BD, 0xFFFF66 } },
    { "watermelon", { 0xFF7086, 0xCEFF70, 0x70FFE9, 0x0000FF } },
    { "spring morning", { 0x65FD4D, 0x4DBDFD, 0xB3FFD6, 0x0000FF } },
    { "summer wheat", { 0xE8D767, 0x67E896, 0xE8B29F, 0x000080 } },
    { "autumn leaves", { 0xBF2626, 0xFFDB49, 0xFE9900, 0x000080 } },
    { "winter sky", { 0xFFFFFF, 0x66FFFF, 0xBED8FF, 0x0000FF } },
    { "dusk", { 0x3557FD, 0xFD00F5, 0xB490FD, 0xFFFF00 } },
    { "TwiNight", { 0x0001CD, 0xDC779B, 0x68BA7C, 0xFFFF00 } },
    { "dark forest", { 0x5F687B, 0x80AE82, 0x7B5F76, 0x66FF66 } },
    { "charcoal", { 0x4C4C4C, 0x800000, 0x000000, 0x0080FF } },
    { "moby grape", { 0xB322C8, 0xB1AFF9, 0xFFC9F4, 0x0000FF } },
    { "business gray", { 0x70707F, 0xD2F1FF, 0xC2CBDD, 0x000000 } },
} };

// Brings a row number into 0 to rows - 1: with 20 schemes, 25 becomes 19 and -3 becomes 0. The
// detour through double loses nothing, since a double holds every int exactly.
int limitedRow(long long index)
{
    return static_cast<int>(GlobalMethods::Limit(static_cast<double>(index), 0, Colors.rows() - 1));
}

// Beeps and builds the notice in one step, so the caller only has to return the result.
FileOutcome refuse(const QString& path)
{
    Mood::hooks().alert();
    return { false,
        Notice { QStringLiteral("'%1' is not a valid Color Scheme file").arg(QFileInfo(path).fileName()), QString(),
            QStringLiteral("grumble") } };
}

// kept: the rows the file's rows would be added to (0 when they replace them).
FileOutcome refuseAsTooMany(const QString& path, long long rows, int kept)
{
    Mood::hooks().alert();
    const QString holds = QStringLiteral("It holds %1 colour schemes").arg(rows);
    // With 9,990 schemes kept and 20 in the file, neither number alone passes the limit, so the
    // text has to name both.
    const QString beyond = kept > 0
        ? QStringLiteral("%1; added to the %2 there are, they would be more than %3")
              .arg(holds)
              .arg(kept)
              .arg(kMostSchemes)
        : QStringLiteral("%1, more than %2").arg(holds).arg(kMostSchemes);
    return { false,
        Notice { QStringLiteral("'%1' holds more colour schemes than GlimWaver keeps")
                     .arg(QFileInfo(path).fileName()),
            beyond + QStringLiteral(", the most GlimWaver keeps. Nothing was changed."),
            QStringLiteral("OK") } };
}

// The scheme rows of a colour-scheme file, checked whole before anything is
// taken: a file cut short or with a cell that is no colour would otherwise
// replace the user's schemes with empty cells.
struct SchemeFile {
    // The number as the file gives it, possibly outside the rows; Load shifts it when appending
    // and Set limits it.
    int current = 0;
    Array2D<QVariant> rows;
};

// A file whose rows would take the table beyond kMostSchemes, with how many
// it holds: refused before any of its cells is read.
struct TooMany {
    long long rows = 0;
};

// A file refused as not whole, refused as too many, or taken.
using Parsed = std::variant<std::monostate, TooMany, SchemeFile>;

// kept: the rows the file's rows would be added to.
Parsed parse(const QByteArray& contents, int kept)
{
    TextLines lines(contents);
    // Judged by its start: a file that is one huge line is not decoded whole.
    if (lines.takeStart() != kSchemeFileFirstLine)
        return {};
    // The three numbers are taken in the order Save writes them: current row, last row, last
    // column.
    const QString current = lines.take();
    const QString lastRow = lines.take();
    const QString lastColumn = lines.take();
    if (!HasLeadingNumber(current) || !HasLeadingNumber(lastRow) || ReadInteger(lastColumn) != kLastColumn)
        return {};
    // Widened before the 1 is added, so that a last row equal to the largest int does not
    // overflow.
    const long long rows = static_cast<long long>(ReadInteger(lastRow)) + 1;
    // Whole division: 12 lines left hold 2 full rows, so a file claiming 3 is refused. This runs
    // before redim, so a false count cannot make the table allocate rows the file does not have. A
    // last row of -1 gives 0 rows and is refused too.
    if (rows < 1 || rows > lines.remaining() / (kLastColumn + 1))
        return {};
    // With 9,990 rows kept there is room for 10 more, so a file of 11 stops here.
    if (rows > kMostSchemes - kept)
        return TooMany { rows };
    SchemeFile file;
    file.current = ReadInteger(current);
    // The narrowing loses nothing, because the count is now at most kMostSchemes.
    file.rows.redim(static_cast<int>(rows), kLastColumn + 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c <= kLastColumn; ++c) {
            const QString cell = lines.take();
            // The name may be any text. One bad colour drops the whole local SchemeFile, and the
            // user's table has not been touched yet.
            if (c != kNameColumn && !ColourFromText(cell))
                return {};
            file.rows(r, c) = cell;
        }
    }
    return file;
}

// A path whose file does not exist yet is judged by its folder alone; a folder that does not exist
// counts as protected.
bool isWriteProtected(const QString& path)
{
    // The owner's write bit as well as access(): a folder or file marked
    // read-only counts as protected even for a user who could override it.
    const QFileInfo file(path);
    // The folder matters even when the file itself can be written, because Save puts a temporary
    // file beside it and renames that.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable() || !(folder.permissions() & QFileDevice::WriteOwner))
        return true;
    return file.exists() && (!file.isWritable() || !(file.permissions() & QFileDevice::WriteOwner));
}

} // namespace

QString CellText(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::QColor)
        return ColourText(cell.value<QColor>());
    return cell.toString();
}

QColor CellColour(int row, int column)
{
    // Also covers a table with no rows or too few columns, so callers need not check first.
    if (!Colors.contains(row, column))
        return QColor(Qt::black);
    const QVariant& cell = Colors(row, column);
    if (cell.typeId() == QMetaType::QColor)
        return cell.value<QColor>();
    return ColourFromText(cell.toString()).value_or(QColor(Qt::black));
}

void Initialize()
{
    Colors = Array2D<QVariant>(kBuiltinSchemes, kLastColumn + 1);
    for (int r = 0; r < kBuiltinSchemes; ++r) {
        const BuiltinScheme& scheme = kBuiltins.at(static_cast<size_t>(r));
        Colors(r, kNameColumn) = QString::fromLatin1(scheme.name);
        // Column 0 is the name, hence the shift by one: colour 0, the background, goes to column
        // 1, and colour 3, the text, to column 4.
        for (int c = 0; c < 4; ++c)
            Colors(r, c + 1) = QColor(scheme.colours.at(static_cast<size_t>(c)));
    }
    Current = 0;
}

void Set(int index)
{
    Current = limitedRow(index);
    // On an empty table every CellColour call falls outside it, so all four working colours become
    // black.
    for (int i = 0; i < 4; ++i)
        CurrentColors.at(static_cast<size_t>(i)) = CellColour(Current, i + 1);
    isSet = true;
}

void setCurrent()
{
    Set(Current);
}

void SaveColorScheme(int index)
{
    // Cleared before the check for rows, so that edits with no row to go to do not stay pending.
    ColorsChanged = false;
    if (Colors.rows() == 0)
        return;
    const int row = limitedRow(index);
    // A table narrower than five columns is widened first, or the writes below would fall outside
    // it.
    if (Colors.cols() <= kLastColumn)
        Colors.redim(Colors.rows(), kLastColumn + 1);
    for (int i = 0; i < 4; ++i)
        Colors(row, i + 1) = CurrentColors.at(static_cast<size_t>(i));
    Current = row;
}

void SetAndUpdate()
{
    // The working colours are renewed before the event, so that its handlers paint with the new
    // ones.
    setCurrent();
    StateHooks::installed().coloursChanged();
}

FileOutcome Load(const QString& path, bool add)
{
    return ErrorReporter::Guarded([&]() -> FileOutcome {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return {};
        // Far beyond any scheme file's size, it is no scheme file; one that
        // cannot be read is passed over, as before.
        const SafeFiles::ReadOutcome read = SafeFiles::ReadWholeFile(path);
        // A file that is too large goes on as an empty Parsed and ends in refuse with a notice.
        // Any other read failure returns here without one.
        if (!read.ok() && read.status != SafeFiles::ReadOutcome::Status::TooLarge)
            return {};
        // When the file replaces the table the old rows do not count towards the limit, so kept is
        // 0.
        const int kept = add ? Colors.rows() : 0;
        Parsed parsed = read.ok() ? parse(read.contents, kept) : Parsed {};
        if (const TooMany* tooMany = std::get_if<TooMany>(&parsed))
            return refuseAsTooMany(path, tooMany->rows, kept);
        SchemeFile* scheme = std::get_if<SchemeFile>(&parsed);
        if (!scheme)
            return refuse(path);
        long long current = scheme->current;
        if (!add) {
            // First change to the table; every refusal has returned by now.
            Colors = std::move(scheme->rows);
        } else {
            // Growing the table must keep the rows already there, as only the new ones are filled
            // below.
            Colors.redim(kept + scheme->rows.rows(), kLastColumn + 1);
            for (int r = 0; r < scheme->rows.rows(); ++r)
                for (int c = 0; c <= kLastColumn; ++c)
                    Colors(kept + r, c) = scheme->rows(r, c);
            // The file counts its rows from 0, so its current row 2 appended to 20 schemes is row
            // 22.
            current += kept;
        }
        // The file's number plus kept can pass the range of int, which is why the sum is a long
        // long and is clamped before the cast. Set then limits it to the table.
        Set(static_cast<int>(std::clamp<long long>(current, INT_MIN, INT_MAX)));
        return FileOutcome { true, std::nullopt };
    });
}

FileOutcome Save(const QString& path)
{
    return ErrorReporter::Guarded([&]() -> FileOutcome {
        // Runs before the path is looked at, so even a cancelled dialog leaves the edits in the
        // table.
        if (ColorsChanged)
            SaveColorScheme(Current);
        if (path.isEmpty()) {
            Mood::hooks().alert();
            return {};
        }
        if (isWriteProtected(path)) {
            Mood::hooks().alert();
            return { false,
                Notice { QStringLiteral("Can't save to this folder (it's write protected):"),
                    QStringLiteral("'%1'").arg(GlobalMethods::DisplayPath(QFileInfo(path).absolutePath())),
                    QStringLiteral("Oops!") } };
        }

        QString out;
        // Each value must take exactly one line: parse finds cells by counting lines, and a line
        // break inside a name would push every later cell into the wrong column.
        const auto line = [&out](const QString& text) {
            out += OneLine(text);
            out += QLatin1Char('\n');
        };
        line(kSchemeFileFirstLine);
        line(IntegerText(Current));
        // The header holds the last indexes, not counts: 20 schemes of 5 columns are written as 19
        // and 4.
        line(IntegerText(Colors.rows() - 1));
        line(IntegerText(Colors.cols() - 1));
        for (int r = 0; r < Colors.rows(); ++r)
            for (int c = 0; c < Colors.cols(); ++c)
                line(CellText(Colors(r, c)));

        // Through a temporary file, so a failed write keeps the file that was there.
        const SafeFiles::WriteOutcome outcome = SafeFiles::WriteWholeFile(path, out.toUtf8());
        if (!outcome.written) {
            const QString& reason = outcome.reason;
            Mood::hooks().alert();
            return { false,
                Notice { QStringLiteral("Can't save the Color Scheme file '%1'.").arg(QFileInfo(path).fileName()),
                    reason, QStringLiteral("OK") } };
        }
        return FileOutcome { true, std::nullopt };
    });
}

void StartUp()
{
    globalFontSize = 11;
    // Fills the table only; the working colours keep their values until a scheme is made current.
    Initialize();
    AllowColorSchemeEditing = false;
    StateHooks::installed().fontSizeChanged();
    useBWtextOnly = false;
    useUserTextColorOnly = true;
}

void resetModuleState()
{
    // Assigned in place, because Colors, Current and the other names are references to this
    // object's members and keep pointing at them.
    schemeState = {};
}

} // namespace WinSchemes
