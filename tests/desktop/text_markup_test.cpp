/*
 * Checks FormatHTMLText by filling a text area with tagged text, running the call on it, and
 * reading back the plain text and the formats left in the document. Most tests go through format()
 * first and then ask the position helpers about single characters or blocks, so positions count in
 * the text after its tags are gone. The area and the list of reported messages belong to the
 * fixture, which is built anew for every test.
 */
#include "services/desktop/text_markup.h"
#include "services/error_reporter.h"

#include <QFontInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

using namespace GlobalMethods;

// The point size SetUp gives the area; relative size tags are expected to count from it, so big
// shows as 12 + 4 = 16 and small as 12 - 4 = 8.
constexpr int kBase = 12;

class TextMarkupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        // The presenter captures this fixture and writes to its list, so it must not stay
        // installed once the fixture is gone; TearDown resets the reporter for that reason.
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        QFont font = area.font();
        font.setPointSize(kBase);
        area.setFont(font);
    }
    void TearDown() override { ErrorReporter::resetForTests(); }

    // Returns the text left after formatting and leaves the area formatted for the helpers below;
    // a further call replaces that text, so check one result before asking for the next.
    QString format(const QString& tagged)
    {
        // A text area keeps the format at its cursor for new text: start plain.
        area.setCurrentCharFormat(QTextCharFormat());
        area.setPlainText(tagged);
        FormatHTMLText(&area);
        return area.toPlainText();
    }
    // The character format of the character at i.
    QTextCharFormat at(int i)
    {
        QTextCursor cursor(area.document());
        // A cursor without a selection reports the format of the character before it, hence one
        // past i: character 0 is read from position 1.
        cursor.setPosition(i + 1);
        return cursor.charFormat();
    }
    bool bold(int i) { return at(i).fontWeight() == QFont::Bold; }
    bool italic(int i) { return at(i).fontItalic(); }
    bool underline(int i) { return at(i).fontUnderline(); }
    // The size the character shows in: its own, else the text area's.
    int size(int i)
    {
        // A character with no size of its own would report 0 points, so the property is tested
        // before the value is used.
        const QTextCharFormat f = at(i);
        return f.hasProperty(QTextFormat::FontPointSize) ? static_cast<int>(f.fontPointSize()) : kBase;
    }
    Qt::Alignment alignment(int block)
    {
        return area.document()->findBlockByNumber(block).blockFormat().alignment();
    }

    QTextEdit area;
    QStringList reported;
};

TEST_F(TextMarkupTest, TextWithoutTagsStaysAsItIs)
{
    EXPECT_EQ(format(QStringLiteral("plain > text")), QStringLiteral("plain > text"));
    EXPECT_FALSE(bold(0));
    EXPECT_FALSE(area.textCursor().hasSelection());
    EXPECT_EQ(area.textCursor().position(), 0);
}

TEST_F(TextMarkupTest, CharacterStylesStopAtTheirClosingTags)
{
    EXPECT_EQ(format(QStringLiteral("<b>word</b> rest")), QStringLiteral("word rest"));
    EXPECT_TRUE(bold(0));
    EXPECT_TRUE(bold(3));
    EXPECT_FALSE(bold(4));
    EXPECT_FALSE(bold(8));

    // In the resulting text x is at 0, y at 2, z at 4, w at 6, u at 8 and the full stop at 9.
    EXPECT_EQ(format(QStringLiteral("<b>x <i>y</i> z</b> w <u>u</u>.")), QStringLiteral("x y z w u."));
    EXPECT_TRUE(bold(0) && !italic(0));
    EXPECT_TRUE(bold(2) && italic(2)); // nested: bold italic
    EXPECT_TRUE(bold(4) && !italic(4));
    EXPECT_FALSE(bold(6) || italic(6));
    EXPECT_TRUE(underline(8));
    EXPECT_FALSE(underline(9));
}

TEST_F(TextMarkupTest, SizeTags)
{
    struct Case {
        const char* tagged;
        int size;
    };
    const Case cases[] = {
        { "<font size=\"10\">s</font>x", 10 }, { "<font+ size=\"2\">s</font+>x", kBase + 2 },
        { "<big>s</big>x", kBase + 4 }, { "<small>s</small>x", kBase - 4 }, { "<huge>s</huge>x", kBase + 6 },
        { "<font size=\"10.9pt\">s</font>x", 10 }, // the number the value starts with, fraction dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format(QString::fromLatin1(c.tagged)), QStringLiteral("sx")) << c.tagged;
        EXPECT_EQ(size(0), c.size) << c.tagged;
        // The x after the closing tag must be back at the base size, which shows that the size
        // ended there.
        EXPECT_EQ(size(1), kBase) << c.tagged;
    }
}

TEST_F(TextMarkupTest, OnlyTheFirstQuotedValueCounts)
{
    // The face name is the first quoted value: size 0, the text area's own.
    EXPECT_EQ(format(QStringLiteral("<font face=\"Times\" size=\"10\">s</font>")), QStringLiteral("s"));
    // Asks for the property itself, since size() returns 12 both for no size and for an explicit
    // 12.
    EXPECT_FALSE(at(0).hasProperty(QTextFormat::FontPointSize));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TextMarkupTest, ResetTagClearsEverythingFromItsPlace)
{
    // One reset tag ends three open styles; the text after it starts with the blank at 3, so
    // position 4 is the a of "after".
    EXPECT_EQ(format(QStringLiteral("<b><i><big>all</> after")), QStringLiteral("all after"));
    EXPECT_TRUE(bold(0) && italic(0));
    EXPECT_EQ(size(0), kBase + 4);
    EXPECT_FALSE(bold(4) || italic(4));
    EXPECT_EQ(size(4), kBase);
}

TEST_F(TextMarkupTest, CentredHeadingThenLeft)
{
    EXPECT_EQ(format(QStringLiteral("<center><b>Credits</b></center>\nThanks to all.\n<center>End</center>")),
        QStringLiteral("Credits\nThanks to all.\nEnd"));
    // The mask drops any vertical flags, and a block with no alignment set reads as left.
    EXPECT_EQ(alignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(alignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(alignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(TextMarkupTest, UnknownTagsVanishAndCapitalsCount)
{
    // The unknown tags leave no text and no line break behind, while the capital B opens bold that
    // the small b closes, so only d at 3 is bold.
    EXPECT_EQ(format(QStringLiteral("<p>a<br>b<!>c</!><B>d</b>")), QStringLiteral("abcd"));
    EXPECT_FALSE(bold(0) || bold(1) || bold(2));
    EXPECT_TRUE(bold(3));
}

TEST_F(TextMarkupTest, UnfinishedTagsEndTheScanOrStyleNothing)
{
    EXPECT_EQ(format(QStringLiteral("<b>x</b> a <b unterminated")), QStringLiteral("x a <b unterminated"));
    EXPECT_TRUE(bold(0));
    // Position 4 is the "<" of the tag that has no ">", which stays in the text as typed.
    EXPECT_FALSE(bold(4));
    // An opening tag with no closer anywhere styles nothing.
    EXPECT_EQ(format(QStringLiteral("some <b>never closed")), QStringLiteral("some never closed"));
    EXPECT_FALSE(bold(6));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TextMarkupTest, BaseSizeOfAFontGivenInPixels)
{
    QFont font = area.font();
    font.setPixelSize(20);
    area.setFont(font);
    // A font set in pixels has no point size of its own (pointSize() gives -1), so the expected
    // base comes from the resolved font.
    const int base = static_cast<int>(QFontInfo(font).pointSizeF());
    ASSERT_GT(base, 4);
    EXPECT_EQ(format(QStringLiteral("<small>s</small>")), QStringLiteral("s"));
    // Reads the size directly because size() falls back to 12, which need not be this font's base.
    EXPECT_EQ(static_cast<int>(at(0).fontPointSize()), base - 4);
}

TEST_F(TextMarkupTest, ScrolledToTheTopWithoutSelection)
{
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("<b>line</b> %1\n").arg(i);
    area.resize(200, 100);
    // Fills the area without format(), so that the scroll bar can be moved between setting the
    // text and formatting it.
    area.setPlainText(lines);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    FormatHTMLText(&area);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    EXPECT_FALSE(area.textCursor().hasSelection());
    // A null area must be accepted; returning without a crash is the whole check.
    FormatHTMLText(nullptr);
}

} // namespace
