#include "services/desktop/text_markup.h"

#include "services/error_reporter.h"
#include "services/global_methods.h"

#include <QFontInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <optional>

namespace GlobalMethods {
namespace {

// What one tag does to the range it governs.
struct TagEffect {
    std::optional<bool> bold;
    std::optional<bool> underline;
    std::optional<bool> italic;
    std::optional<int> size; // 0 or less: the text area's own size
    std::optional<Qt::Alignment> alignment;
};

// The number a text begins with, as the old Val read it; 0 when none.
double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0;
}

// The value of a size tag: the number starting the text between the first
// two double quotes of the tag's content.
int tagValue(const QString& content)
{
    const QStringList fields = content.split(u'"');
    return truncated(leadingNumber(fields.size() > 1 ? fields.at(1) : QString()));
}

std::optional<TagEffect> effectOf(const QString& name, const QString& content, int base)
{
    TagEffect e;
    if (name == u"b" || name == u"/b")
        e.bold = name == u"b";
    else if (name == u"u" || name == u"/u")
        e.underline = name == u"u";
    else if (name == u"i" || name == u"/i")
        e.italic = name == u"i";
    else if (name == u"center")
        e.alignment = Qt::AlignHCenter;
    else if (name == u"/center")
        e.alignment = Qt::AlignLeft;
    else if (name == u"font")
        e.size = tagValue(content);
    else if (name == u"font+")
        e.size = base + tagValue(content);
    else if (name == u"big")
        e.size = base + 4;
    else if (name == u"small")
        e.size = base - 4;
    else if (name == u"huge")
        e.size = base + 6;
    else if (name == u"/font" || name == u"/font+" || name == u"/big" || name == u"/small"
        || name == u"/huge")
        e.size = base;
    else if (name == u"/") {
        e.bold = e.underline = e.italic = false;
        e.size = base;
        e.alignment = Qt::AlignLeft;
    } else {
        return std::nullopt;
    }
    return e;
}

void apply(QTextDocument* doc, int from, int to, const TagEffect& e)
{
    if (to <= from)
        return;
    QTextCursor cursor(doc);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    if (e.bold)
        format.setFontWeight(*e.bold ? QFont::Bold : QFont::Normal);
    if (e.underline)
        format.setFontUnderline(*e.underline);
    if (e.italic)
        format.setFontItalic(*e.italic);
    if (e.size && *e.size > 0)
        format.setFontPointSize(*e.size);
    cursor.mergeCharFormat(format);
    if (e.size && *e.size <= 0) {
        // Size 0 is the text area's own size: the characters lose theirs.
        QTextCursor c(doc);
        c.setPosition(from);
        for (int pos = from; pos < to; ++pos) {
            c.setPosition(pos);
            c.setPosition(pos + 1, QTextCursor::KeepAnchor);
            QTextCharFormat f = c.charFormat();
            f.clearProperty(QTextFormat::FontPointSize);
            c.setCharFormat(f);
        }
    }
    if (e.alignment) {
        // A range that starts at the very end of a paragraph (a closing tag
        // at the end of a line) begins with the next paragraph: the line the
        // tag closed keeps its alignment.
        int start = from;
        const QTextBlock block = doc->findBlock(from);
        if (from == block.position() + block.length() - 1 && block.next().isValid())
            start = block.next().position();
        QTextCursor para(doc);
        para.setPosition(start);
        para.setPosition(std::max(start, to), QTextCursor::KeepAnchor);
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(*e.alignment);
        para.mergeBlockFormat(blockFormat);
    }
}

} // namespace

void FormatHTMLText(QTextEdit* area)
{
    ErrorReporter::Guarded([&] {
        if (area == nullptr)
            return;
        QTextDocument* doc = area->document();
        // A font given in pixels has no point size of its own: the size it shows in.
        const double points = area->font().pointSizeF();
        const int base = truncated(points > 0 ? points : QFontInfo(area->font()).pointSizeF());
        int p = 0;
        for (;;) {
            QString text = doc->toPlainText();
            p = static_cast<int>(text.indexOf(u'<', p));
            if (p < 0)
                break;
            const int q = static_cast<int>(text.indexOf(u'>', p));
            if (q < 0)
                break; // an unterminated tag: the rest stays as it is
            const QString content = text.mid(p + 1, q - p - 1);
            const QString name = content.section(u' ', 0, 0).toLower();

            QTextCursor cursor(doc);
            cursor.setPosition(p);
            cursor.setPosition(q + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            text = doc->toPlainText();

            int end = p;
            if (name.startsWith(u'/')) {
                end = static_cast<int>(text.size());
            } else {
                const qsizetype own = text.indexOf(QStringLiteral("</") + name + u'>', p);
                const qsizetype all = text.indexOf(QStringLiteral("</>"), p);
                if (own >= 0 && (all < 0 || own < all))
                    end = static_cast<int>(own);
                else if (all >= 0)
                    end = static_cast<int>(all);
            }
            if (const std::optional<TagEffect> effect = effectOf(name, content, base))
                apply(doc, p, end, *effect);
        }
        area->verticalScrollBar()->setValue(0);
        QTextCursor start(doc);
        start.setPosition(0);
        area->setTextCursor(start);
    });
}

} // namespace GlobalMethods
