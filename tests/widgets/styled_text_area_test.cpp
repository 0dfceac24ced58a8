/*
 * Checks that StyledTextArea keeps bold and italic runs intact when they are written, read by
 * position, copied and pasted, and that StyledClipboard::decode refuses or repairs malformed data.
 * Two ways of counting meet here: StyledTextAtPos takes a position that starts at 1, setSelection
 * a start that begins at 0, and both take a length second. An absent result and an empty list of
 * runs are different answers, which the tests keep apart.
 */
#include "controls/widgets/styled_text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sets text, bold and italic only; size, font and colour keep the defaults of StyleRun.
StyleRun run(const QString& text, bool bold, bool italic)
{
    StyleRun r;
    r.Text = text;
    r.Bold = bold;
    r.Italic = italic;
    return r;
}

// "abcd": ab bold, cd italic.
void fillAbcd(StyledTextArea& area)
{
    // An empty selection inserts instead of replacing, so the result is exactly "abcd" only in an
    // area that was empty.
    area.setSelection(0, 0);
    area.setSelStyledText(StyledText { run("ab", true, false), run("cd", false, true) });
}

QString joined(const StyledText& runs)
{
    QString all;
    for (const StyleRun& r : runs)
        all += r.Text;
    return all;
}

} // namespace

TEST(StyledTextArea, StyledTextAtPosCutsRunsToTheRange)
{
    StyledTextArea area;
    fillAbcd(area);
    ASSERT_EQ(area.toPlainText(), QStringLiteral("abcd"));

    // Position 2, length 2 covers "b" and "c", so both runs are cut and each part keeps its own
    // style.
    auto bc = area.StyledTextAtPos(2, 2);
    ASSERT_TRUE(bc.has_value());
    ASSERT_EQ(bc->size(), 2U);
    EXPECT_EQ((*bc)[0].Text, QStringLiteral("b"));
    EXPECT_TRUE((*bc)[0].Bold);
    EXPECT_EQ((*bc)[1].Text, QStringLiteral("c"));
    EXPECT_TRUE((*bc)[1].Italic);
    EXPECT_FALSE((*bc)[1].Bold);

    auto ab = area.StyledTextAtPos(1, 2);
    ASSERT_EQ(ab->size(), 1U);
    EXPECT_EQ((*ab)[0].Text, QStringLiteral("ab"));
    EXPECT_TRUE((*ab)[0].Bold);

    // A length that runs past the end is cut to the text that is there.
    auto cd = area.StyledTextAtPos(3, 10);
    ASSERT_EQ(cd->size(), 1U);
    EXPECT_EQ((*cd)[0].Text, QStringLiteral("cd"));
    EXPECT_TRUE((*cd)[0].Italic);

    // Length 0 gives no value at all, while a start past the end gives a value with no runs in it.
    EXPECT_FALSE(area.StyledTextAtPos(1, 0).has_value());
    EXPECT_TRUE(area.StyledTextAtPos(9, 2)->empty());
}

TEST(StyledTextArea, PlainAreaGivesOneRun)
{
    StyledTextArea area;
    area.Styled = false;
    area.setPlainText(QStringLiteral("hello"));
    auto part = area.StyledTextAtPos(2, 3);
    ASSERT_EQ(part->size(), 1U);
    EXPECT_EQ((*part)[0].Text, QStringLiteral("ell"));
    // Past the end a plain area still gives one run, with empty text, where a styled area gives
    // none.
    EXPECT_EQ(area.StyledTextAtPos(9, 2)->at(0).Text, QString());
}

TEST(StyledTextArea, WritingReplacesTheSelectionAndRoundTrips)
{
    StyledTextArea area;
    area.setPlainText(QStringLiteral("0123456789"));
    area.setSelection(2, 5);
    // Five characters, "23456", make way for three, and the caret ends behind them at 2 + 3 = 5.
    area.setSelStyledText(StyledText { run("X", true, false), run("Y", false, true), run("Z", false, false) });
    EXPECT_EQ(area.toPlainText(), QStringLiteral("01XYZ789"));
    EXPECT_EQ(area.SelStart(), 5);
    EXPECT_EQ(area.SelLength(), 0);

    area.setSelection(0, 0);
    area.setSelStyledText(std::nullopt);
    EXPECT_EQ(area.toPlainText(), QStringLiteral("01XYZ789"));

    // Selects "1XYZ7", which spans plain, bold and italic text; writing it back must leave the
    // runs of the whole area equal.
    area.setSelection(1, 5);
    const auto before = area.SelStyledText();
    const StyledText all = area.allRuns();
    area.setSelStyledText(before);
    EXPECT_EQ(area.allRuns(), all);
    area.setSelection(0, 0);
    EXPECT_FALSE(area.SelStyledText().has_value());
}

TEST(StyledTextArea, CopyPutsTextAndPrivateStyledType)
{
    StyledTextArea area;
    fillAbcd(area);
    area.setSelection(1, 2);
    area.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("bc"));
    ASSERT_TRUE(data->hasFormat(StyledClipboard::kMimeType));
    const auto runs = StyledClipboard::decode(data->data(StyledClipboard::kMimeType));
    ASSERT_TRUE(runs.has_value());
    EXPECT_EQ(joined(*runs), QStringLiteral("bc"));

    StyledTextArea other;
    // A fresh area shows that the styles came through the clipboard, not from runs it already had.
    other.paste();
    EXPECT_EQ(other.toPlainText(), QStringLiteral("bc"));
    EXPECT_TRUE(other.StyledTextAtPos(1, 1)->at(0).Bold);
    EXPECT_TRUE(other.StyledTextAtPos(2, 1)->at(0).Italic);
}

TEST(StyledTextArea, ForeignStyledDataIsReadDefensively)
{
    // In order: nothing, no JSON, an array at the top, runs that are no array, a run without text,
    // a run that is no object, and one byte over the size limit.
    const std::vector<QByteArray> bad { "", "not json", "[]", R"({"runs":5})", R"({"runs":[{"bold":true}]})",
        R"({"runs":[7]})", QByteArray(StyledClipboard::kMaxBytes + 1, ' ') };
    for (const QByteArray& data : bad)
        EXPECT_FALSE(StyledClipboard::decode(data).has_value()) << data.left(40).toStdString();

    // Readable runs with odd values are kept and repaired: the size comes down to 400, the unknown
    // font becomes empty and the unreadable colour black.
    const auto odd = StyledClipboard::decode(
        R"({"runs":[{"text":"x","size":1e9,"font":"No Such Font Family 123","color":"purple-ish"}]})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->at(0).Size, 400);
    EXPECT_TRUE(odd->at(0).Font.isEmpty());
    EXPECT_EQ(odd->at(0).TextColor, QColor(Qt::black));

    // Our type that does not parse: the plain text beside it is pasted.
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("plain"));
    mime->setData(StyledClipboard::kMimeType, "{broken");
    // The clipboard takes ownership of the mime object, so the test does not delete it.
    QApplication::clipboard()->setMimeData(mime);
    StyledTextArea area;
    area.paste();
    EXPECT_EQ(area.toPlainText(), QStringLiteral("plain"));

    // Rich text from elsewhere arrives as plain text.
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<b>bold</b><img src='file:///x'>"));
    html->setText(QStringLiteral("bold"));
    QApplication::clipboard()->setMimeData(html);
    StyledTextArea area2;
    area2.paste();
    EXPECT_EQ(area2.toPlainText(), QStringLiteral("bold"));
    EXPECT_FALSE(area2.StyledTextAtPos(1, 4)->at(0).Bold);
}
