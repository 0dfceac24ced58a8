#pragma once

#include "services/array2d.h"
#include "services/notice.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// The colour schemes (module WinSchemes): a table of named schemes of four
// colours each, the current scheme, the four working colours every window
// paints with, and the settings of text colours and list font size. A change
// of the working colours or the font size is told as an event of
// StateHooks::installed() (coloursChanged, fontSizeChanged). Main thread only.
namespace WinSchemes {

// Columns of a scheme row.
inline constexpr int kNameColumn = 0;
inline constexpr int kLastColumn = 4; // name, background, status display, buttons, text and symbols
inline constexpr int kBuiltinSchemes = 20;
// The most schemes the table holds: far more than anyone makes by hand or
// collects (the preferences window lists them all in one menu). A scheme
// file that would take the table beyond it is refused, and a preferences
// file's table is read no further.
inline constexpr int kMostSchemes = 10'000;
inline const QString kSchemeFileFirstLine = QStringLiteral("ColorSchemeFileV01");

// The scheme table and the current scheme, with their first-run values.
struct SchemeState {
    // One row per scheme. Column 0 holds the name (text); columns 1 to 4 hold a
    // colour, either as a QColor (built-in and edited rows) or as the text read
    // from a scheme file or the preferences file, which is written out again
    // unchanged and becomes a colour when the scheme is made current.
    Array2D<QVariant> Colors { 0, kLastColumn + 1 };
    int Current = 0; // row of the current scheme
    // 0 window background, 1 status display, 2 buttons, 3 text and symbols.
    std::array<QColor, 4> CurrentColors { QColor(Qt::black), QColor(Qt::black), QColor(Qt::black),
        QColor(Qt::black) };
    bool isSet = false; // a scheme has been made current at least once
    bool ColorsChanged = false; // CurrentColors hold edits not yet copied back into row Current
    bool AllowColorSchemeEditing = true;
    bool useBWtextOnly = false; // text-colour mode "Mono"
    bool useUserTextColorOnly = true; // text-colour mode "User"; both false: "Auto"
    int globalFontSize = 10; // points, of lists and information lines
    int ListboxRowHeight = 15; // pixels
    QString tempSchemeName; // handed to and from the scheme-name dialog
};
inline SchemeState schemeState;
inline Array2D<QVariant>& Colors = schemeState.Colors;
inline int& Current = schemeState.Current;
inline std::array<QColor, 4>& CurrentColors = schemeState.CurrentColors;
inline bool& isSet = schemeState.isSet;
inline bool& ColorsChanged = schemeState.ColorsChanged;
inline bool& AllowColorSchemeEditing = schemeState.AllowColorSchemeEditing;
inline bool& useBWtextOnly = schemeState.useBWtextOnly;
inline bool& useUserTextColorOnly = schemeState.useUserTextColorOnly;
inline int& globalFontSize = schemeState.globalFontSize;
inline int& ListboxRowHeight = schemeState.ListboxRowHeight;
inline QString& tempSchemeName = schemeState.tempSchemeName;

// A cell's text as both files write it: a text cell as it stands, a colour
// as TextFileValues::ColourText.
QString CellText(const QVariant& cell);
// A colour cell as a colour: a colour as it is, a text by
// TextFileValues::ColourFromText; black for anything else, a cell outside
// the table included.
QColor CellColour(int row, int column);

// The table becomes exactly the 20 built-in schemes and Current 0. The
// working colours, isSet and ColorsChanged are left alone.
void Initialize();
// Current becomes index limited to the table, the working colours that
// row's colours, and isSet true. Recolours nothing.
void Set(int index);
void setCurrent();
// Copies the working colours into row index (limited to the table) and makes
// it current; clears ColorsChanged. With no rows only the flag is cleared.
void SaveColorScheme(int index);
// setCurrent(), then every open window recoloured.
void SetAndUpdate();

// What Load and Save did: whether the file was taken or written, and the
// notice the window shows as a sheet (with its beep already given) when the
// file was refused or could not be written.
struct FileOutcome {
    bool done = false;
    std::optional<Notice> notice;

    explicit operator bool() const { return done; }
};

// Reads the colour-scheme file at path: with add off its schemes replace the
// table, with add on they are appended; then the file's current scheme is
// made current. The path comes from the window's open dialog; an empty path
// (the dialog was cancelled), a missing or unreadable file does nothing. A
// file that is not whole (wrong first line, a column bound other than 4, a
// row count beyond its lines, a colour that does not convert) is refused
// with a beep and the notice "'<name>' is not a valid Color Scheme file",
// and nothing changes. So is, with a notice that says so, a file that would
// make the table hold more than kMostSchemes schemes, judged by its row
// count before any cell is read. Done when the file was taken. Failures go
// to the error handler.
FileOutcome Load(const QString& path, bool add);
// Writes the whole table to path as a colour-scheme file, after copying
// unsaved colour edits back into the current row (also when the dialog was
// cancelled). An empty path (cancelled) beeps; a write-protected folder or
// file beeps and gives the notice "Can't save to this folder (it's write
// protected):"; a failed write beeps and gives "Can't save the Color Scheme
// file '<name>'." with the reason. The file is replaced through a temporary
// file and a rename. Done when the file was written. Failures go to the
// error handler.
FileOutcome Save(const QString& path);

// The colour-scheme settings of start-up stage 1, before the preferences
// file is read: font size 11, the built-in table, editing off, the font size
// applied, text-colour mode "User".
void StartUp();

// Every property back to its initial value (no rows). For tests.
void resetModuleState();

} // namespace WinSchemes
