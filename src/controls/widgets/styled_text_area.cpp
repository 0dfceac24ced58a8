/*
 * Moves styled text between the edit's document, a list of runs and a JSON clipboard format.
 * Copying reads the document into runs, cuts out the selection and encodes it; pasting decodes the
 * runs and inserts them with their formats, or falls back to plain text. The runs hold the
 * document's text in order, with one newline for each paragraph break, so cursor positions can be
 * used as offsets into them. Text positions count from 0 except in StyledTextAtPos, which counts
 * from 1.
 */
#include "controls/widgets/styled_text_area.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>

#include <algorithm>
#include <cmath>

namespace StyledClipboard {

// The key names must match those decode looks up. The colour is written as #rrggbb, so its alpha
// is not carried over.
QByteArray encode(const StyledText& runs)
{
    QJsonArray list;
    for (const StyleRun& run : runs) {
        QJsonObject o;
        o.insert(QStringLiteral("text"), run.Text);
        o.insert(QStringLiteral("bold"), run.Bold);
        o.insert(QStringLiteral("italic"), run.Italic);
        o.insert(QStringLiteral("underline"), run.Underline);
        o.insert(QStringLiteral("font"), run.Font);
        o.insert(QStringLiteral("size"), run.Size);
        o.insert(QStringLiteral("color"), run.TextColor.name(QColor::HexRgb));
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("runs"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A wrong structure (not an object, no "runs" array, an entry without a text) rejects the whole
// data, and the caller can fall back to plain text. A missing or odd style value only gets a
// default, so the text still arrives.
std::optional<StyledText> decode(const QByteArray& data)
{
    // Checked before parsing, so oversized data costs no parsing work; the run count is likewise
    // checked before memory is reserved for it.
    if (data.isEmpty() || data.size() > kMaxBytes)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue runsValue = doc.object().value(QStringLiteral("runs"));
    if (!runsValue.isArray())
        return std::nullopt;
    const QJsonArray list = runsValue.toArray();
    if (list.size() > kMaxRuns)
        return std::nullopt;
    StyledText runs;
    runs.reserve(static_cast<size_t>(list.size()));
    for (const QJsonValue& value : list) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject o = value.toObject();
        const QJsonValue text = o.value(QStringLiteral("text"));
        if (!text.isString())
            return std::nullopt;
        StyleRun run;
        run.Text = text.toString();
        run.Bold = o.value(QStringLiteral("bold")).toBool(false);
        run.Italic = o.value(QStringLiteral("italic")).toBool(false);
        run.Underline = o.value(QStringLiteral("underline")).toBool(false);
        const QString family = o.value(QStringLiteral("font")).toString();
        // A family that is not installed here is left out, and the run keeps its initial font
        // value.
        if (!family.isEmpty() && family.size() <= 200 && QFontDatabase::hasFamily(family))
            run.Font = family;
        const double size = o.value(QStringLiteral("size")).toDouble(0);
        // 0 stands for "no size given", and formatOf then sets none. Other sizes are held in
        // range: 0.5 becomes 1 and 900 becomes 400.
        run.Size = size > 0 && std::isfinite(size) ? std::clamp(size, 1.0, 400.0) : 0;
        const QColor colour = QColor::fromString(o.value(QStringLiteral("color")).toString());
        run.TextColor = colour.isValid() ? colour : QColor(Qt::black);
        runs.push_back(std::move(run));
    }
    return runs;
}

} // namespace StyledClipboard

namespace {

// Family, size and colour come from base where the format does not set them, because a fragment's
// format holds only what was set on it. Weights from DemiBold up count as bold, as a run knows
// only on and off.
StyleRun runOf(const QString& text, const QTextCharFormat& format, const StyleRun& base)
{
    StyleRun run = base;
    run.Text = text;
    run.Bold = format.fontWeight() >= QFont::DemiBold;
    run.Italic = format.fontItalic();
    run.Underline = format.fontUnderline();
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        run.Font = families.first();
    if (format.hasProperty(QTextFormat::FontPixelSize))
        run.Size = format.intProperty(QTextFormat::FontPixelSize);
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        run.TextColor = format.foreground().color();
    return run;
}

} // namespace

namespace StyledRuns {

bool sameStyle(const StyleRun& a, const StyleRun& b)
{
    return a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline && a.Font == b.Font
        && a.Size == b.Size && a.TextColor == b.TextColor;
}

// Joins a piece to the last run when the styles match, so text that the document splits into
// several fragments or paragraphs still gives one run.
void append(StyledText& runs, const StyleRun& piece)
{
    if (!runs.empty() && sameStyle(runs.back(), piece))
        runs.back().Text += piece.Text;
    else
        runs.push_back(piece);
}

// Cuts by overlap with the half-open range from..end. With runs "abc" and "defg", from 2 and
// length 3, end is 5: the first run gives "c", the second "de". A range beyond the text gives just
// what there is.
StyledText slice(const StyledText& runs, qsizetype from, qsizetype length)
{
    StyledText result;
    const qsizetype end = from + length;
    qsizetype start = 0;
    for (const StyleRun& run : runs) {
        const qsizetype runEnd = start + run.Text.size();
        if (start < end && from < runEnd) {
            const qsizetype a = std::max(start, from);
            const qsizetype b = std::min(runEnd, end);
            StyleRun piece = run;
            piece.Text = run.Text.mid(a - start, b - a);
            result.push_back(std::move(piece));
        }
        start = runEnd;
    }
    return result;
}

} // namespace StyledRuns

StyledTextArea::StyledTextArea(QWidget* parent)
    : QTextEdit(parent)
{
    // Edits made here, setSelStyledText included, leave no step for QTextEdit's own undo.
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
}

// The lower end of the selection, whichever way it was dragged; SelLength is therefore not
// negative.
int StyledTextArea::SelStart() const
{
    return textCursor().selectionStart();
}

int StyledTextArea::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void StyledTextArea::setSelection(int start, int length)
{
    // The count includes the closing paragraph separator, which the cursor cannot pass: 10
    // characters count as 11, so the last position is 10. Start 8 with length 5 then selects 8 to
    // 10.
    const int end = document()->characterCount() - 1;
    QTextCursor c(document());
    c.setPosition(std::clamp(start, 0, end));
    // KeepAnchor leaves the anchor at the start set above; without it the cursor would move and
    // select nothing.
    c.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

StyleRun StyledTextArea::DefaultStyleRun() const
{
    StyleRun run;
    const QFont f = document()->defaultFont();
    run.Bold = f.bold();
    run.Italic = f.italic();
    run.Underline = f.underline();
    run.Font = f.family();
    // A font sized in points reports a pixel size of -1, which becomes 0, "no size given".
    run.Size = f.pixelSize() > 0 ? f.pixelSize() : 0;
    run.TextColor = palette().color(QPalette::Text);
    return run;
}

StyledText StyledTextArea::allRuns() const
{
    StyledText runs;
    const StyleRun base = DefaultStyleRun();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            StyledRuns::append(runs, runOf(fragment.text(), fragment.charFormat(), base));
        }
        // The paragraph break belongs to the run before it, in its style.
        if (block.next().isValid()) {
            // Happens when the document begins with an empty paragraph: there is no run yet to
            // take the newline, so an empty one is made in that paragraph's style.
            if (runs.empty())
                runs.push_back(runOf(QString(), block.charFormat(), base));
            runs.back().Text += u'\n';
        }
    }
    return runs;
}

std::optional<StyledText> StyledTextArea::StyledTextAtPos(int position, int length) const
{
    if (length <= 0)
        return std::nullopt;
    const QString all = toPlainText();
    // Position 3 with length 2 starts at offset 2 and gives the third and fourth characters.
    // Position 0 and below are read as 1.
    const qsizetype from = std::max(0, position - 1);
    // Unstyled text needs no walk through the document: a single run in the default style holds it
    // all, empty when the position lies past the end.
    if (!Styled) {
        StyleRun run = DefaultStyleRun();
        run.Text = from < all.size() ? all.mid(from, length) : QString();
        return StyledText { run };
    }
    return StyledRuns::slice(allRuns(), from, length);
}

std::optional<StyledText> StyledTextArea::SelStyledText() const
{
    if (SelLength() <= 0)
        return std::nullopt;
    return StyledTextAtPos(SelStart() + 1, SelLength());
}

// The way back from runOf. Without a family or size the format leaves that property unset, so the
// text follows the document's default font. The pixel size is a whole number: 12.7 becomes 12.
QTextCharFormat StyledTextArea::formatOf(const StyleRun& run) const
{
    QTextCharFormat format;
    format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.Italic);
    format.setFontUnderline(run.Underline);
    if (!run.Font.isEmpty())
        format.setFontFamilies(QStringList { run.Font });
    if (run.Size > 0)
        format.setProperty(QTextFormat::FontPixelSize, static_cast<int>(run.Size));
    format.setForeground(run.TextColor);
    return format;
}

// No value leaves the text alone, whereas an empty list of runs still deletes the selection.
void StyledTextArea::setSelStyledText(const std::optional<StyledText>& text)
{
    if (!text)
        return;
    QTextCursor c = textCursor();
    // Groups the removal and the insertions into one edit, so the document reports a single change
    // instead of one for each run.
    c.beginEditBlock();
    c.removeSelectedText();
    for (const StyleRun& run : *text) {
        if (Styled)
            c.insertText(run.Text, formatOf(run));
        else
            c.insertText(run.Text);
    }
    c.endEditBlock();
    c.clearSelection();
    // textCursor() gave a copy, so the edit's visible cursor moves behind the new text only when
    // it is handed back.
    setTextCursor(c);
}

// Offers the selection twice: as plain text for other programs and as runs for this kind of edit.
// The caller takes ownership of the object.
QMimeData* StyledTextArea::createMimeDataFromSelection() const
{
    auto* mime = new QMimeData;
    const QString plain = textCursor().selection().toPlainText();
    mime->setText(plain);
    if (const auto runs = SelStyledText())
        mime->setData(StyledClipboard::kMimeType, StyledClipboard::encode(*runs));
    return mime;
}

bool StyledTextArea::canInsertFromMimeData(const QMimeData* source) const
{
    // Names the same two sources that insertFromMimeData reads.
    return source != nullptr && (source->hasText() || source->hasFormat(StyledClipboard::kMimeType));
}

void StyledTextArea::insertFromMimeData(const QMimeData* source)
{
    if (source == nullptr || isReadOnly())
        return;
    std::optional<StyledText> runs;
    if (source->hasFormat(StyledClipboard::kMimeType))
        runs = StyledClipboard::decode(source->data(StyledClipboard::kMimeType));
    if (!runs) {
        // Plain text only: rich text from elsewhere is not taken, and data
        // of our own type that does not parse falls back to its text.
        if (!source->hasText())
            return;
        StyleRun plain = DefaultStyleRun();
        plain.Text = source->text();
        QTextCursor c = textCursor();
        // Replaces the selection, if there is one, and takes on the character format at the
        // cursor.
        c.insertText(plain.Text);
        setTextCursor(c);
        ensureCursorVisible();
        return;
    }
    setSelStyledText(runs);
    ensureCursorVisible();
}
