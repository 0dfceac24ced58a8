#pragma once

#include <QColor>
#include <QMimeData>
#include <QString>
#include <QTextEdit>

#include <optional>
#include <vector>

// One stretch of text in one style.
struct StyleRun {
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QString Font; // family; empty for the area's own
    double Size = 0; // pixels; 0 for the area's own
    QColor TextColor { Qt::black };

    bool operator==(const StyleRun&) const = default;
};

// Text with its style runs, in text order. "No styled text" is std::nullopt.
using StyledText = std::vector<StyleRun>;

// Operations on runs.
namespace StyledRuns {
bool sameStyle(const StyleRun& a, const StyleRun& b);
// Appends piece, joining it to the last run when their styles agree.
void append(StyledText& runs, const StyleRun& piece);
// The runs covering [from, from + length) of runs that hold a whole text,
// each cut to that range.
StyledText slice(const StyledText& runs, qsizetype from, qsizetype length);
} // namespace StyledRuns

// The styled-text clipboard format: a private MIME type beside the plain
// text. Reading it back is defensive, since any program can put data there.
namespace StyledClipboard {
inline const QString kMimeType = QStringLiteral("application/x-glimwaver-styled-text");
// At most this many bytes and runs are read; anything larger is refused.
inline constexpr qsizetype kMaxBytes = 1 << 20;
inline constexpr int kMaxRuns = 10000;
QByteArray encode(const StyledText& runs);
// Refuses malformed or oversized data (nullopt). Sizes are clamped to
// 1..400 pixels, colours must parse, a font family that is not installed is
// dropped (the run keeps the area's family).
std::optional<StyledText> decode(const QByteArray& data);
} // namespace StyledClipboard

// A multi-line text area that reads and writes its selection as styled text,
// and puts its styled selection on the clipboard beside the plain text.
// Positions for StyledTextAtPos are 1-based characters, as the callers count.
// Qt's own undo is off: the undoable subclass keeps the history.
// Main thread only.
class StyledTextArea : public QTextEdit {
    Q_OBJECT
public:
    explicit StyledTextArea(QWidget* parent = nullptr);

    // Whether the area keeps per-character styles; a plain area gives and
    // takes only plain runs in its overall style.
    bool Styled = true;

    int SelStart() const;
    int SelLength() const;
    void setSelection(int start, int length);

    // The selection as styled text; none when nothing is selected.
    std::optional<StyledText> SelStyledText() const;
    // Replaces the selection by the runs, each in its own style (in a styled
    // area), and leaves the caret after them with nothing selected.
    void setSelStyledText(const std::optional<StyledText>& text);
    // length characters from 1-based position, with their runs; none for a
    // length of 0 or less.
    std::optional<StyledText> StyledTextAtPos(int position, int length) const;
    // A run with empty text in the area's overall style.
    StyleRun DefaultStyleRun() const;
    // The whole text with its runs; neighbours of one style are one run.
    StyledText allRuns() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

    QTextCharFormat formatOf(const StyleRun& run) const;
};
