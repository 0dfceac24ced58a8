/*
 * Checks the text wrappers: how they count, cut, compare and convert text, and how the mutable one
 * edits it in place. Lengths and the substring constructor count UTF-16 units from 0, while
 * Characters counts whole characters from 1, so several tests use a character outside the 16-bit
 * range to tell the two apart. Edits run from a table, each on a string of its own.
 */
#include "platform/foundation/cf_string.h"

#include <gtest/gtest.h>

#include <functional>

TEST(CFStringTest, LengthCountsUtf16UnitsAndTextReadsBackUnchanged)
{
    const QString text = QStringLiteral("a\U0001F600b");
    const CFString s(text);
    // The emoji takes two units: 1 + 2 + 1 = 4. In UTF-16 that makes the 8 bytes checked below,
    // with no byte order mark.
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(s.Value(), text);
    EXPECT_EQ(s.UTF8String(), text.toUtf8());
    EXPECT_EQ(s.Value(QStringConverter::Utf16LE).size(), 8);
    EXPECT_EQ(CFString().Length(), 0);
    EXPECT_EQ(CFString().Value(), QString());
    EXPECT_EQ(CFString(QStringLiteral("é!")).ASCIIString(), "?!");
}

TEST(CFStringTest, SubstringsCountFromZeroInUnitsAndCharactersFromOne)
{
    const CFString abcdef("abcdef");
    EXPECT_EQ(CFString(abcdef, 1, 3).Value(), "bcd");
    EXPECT_EQ(abcdef.Characters(1, 3), "abc");
    // Characters cuts a range that runs past the end: from the fifth character only "ef" is left.
    EXPECT_EQ(abcdef.Characters(5, 10), "ef");
    EXPECT_EQ(abcdef.Characters(9, 2), "");
    // The emoji is character 1 and "x" is character 2, though "x" is the third unit.
    EXPECT_EQ(CFString(QStringLiteral("\U0001F600xy")).Characters(2, 1), "x");
    // The constructor does not cut the range: 4 + 3 is 7, past the length of 6.
    EXPECT_THROW(CFString(abcdef, 4, 3), OutOfBoundsException);
}

TEST(CFStringTest, ComparisonsAreCaseSensitiveAndNullComesFirst)
{
    const CFString abc("abc");
    // Compare accepts null, where Equals throws.
    EXPECT_EQ(abc.Compare(static_cast<const CFString*>(nullptr)), -1);
    EXPECT_LT(abc.Compare(QStringLiteral("abd")), 0);
    EXPECT_NE(abc.Compare(QStringLiteral("ABC")), 0);
    // An option of 1 ignores case, and 0 compares exactly.
    EXPECT_EQ(abc.Compare(CFString("ABC"), 1), 0);
    EXPECT_EQ(abc.Compare(CFString("abd"), 0), -1);
    EXPECT_EQ(abc + "!", "abc!");
    EXPECT_EQ(QStringLiteral("!") + abc, "!abc");
}

TEST(CFStringTest, MutableStringEdits)
{
    struct Case {
        const char* name;
        QString before;
        std::function<void(CFMutableString&)> edit;
        QString after;
    };
    // Pad fills up to the given length, starting at an index into the pad text: "ab" to 6 from
    // index 1 of "123" adds 2, 3, 1, 2. A shorter length cuts the text instead. Capitalize also
    // lowers the other letters and starts a new word after a hyphen.
    const Case cases[] = {
        { "truncate", "hello", [](CFMutableString& s) { s.Truncate(2); }, "he" },
        { "pad", "ab", [](CFMutableString& s) { s.Pad(5, "x", 0); }, "abxxx" },
        { "pad cycles from the index", "ab", [](CFMutableString& s) { s.Pad(6, "123", 1); }, "ab2312" },
        { "pad shortens", "abcdef", [](CFMutableString& s) { s.Pad(2, "x", 0); }, "ab" },
        { "capitalize", "hELLO wide-world", [](CFMutableString& s) { s.Capitalize(); }, "Hello Wide-World" },
        { "delete", "abcdef", [](CFMutableString& s) { s.Delete(1, 2); }, "adef" },
        { "insert", "abef", [](CFMutableString& s) { s.Insert(2, CFString("cd")); }, "abcdef" },
        { "append", "ab", [](CFMutableString& s) { s.Append(CFString("cd")); }, "abcd" },
        { "trim text", "--a-b--", [](CFMutableString& s) { s.Trim("-"); }, "a-b" },
        { "trim white space", " \t a b \n", [](CFMutableString& s) { s.Trim(); }, "a b" },
        { "upper", "abc", [](CFMutableString& s) { s.ToUppercase(); }, "ABC" },
        { "lower", "AbC", [](CFMutableString& s) { s.ToLowercase(); }, "abc" },
    };
    for (const Case& c : cases) {
        CFMutableString s(c.before);
        c.edit(s);
        EXPECT_EQ(s.Value(), c.after) << c.name;
    }
}

TEST(CFStringTest, AMutableCopyChangesAloneAndAnEmptiedWrapperRefuses)
{
    const CFString source("abc");
    auto copy = source.GetMutableCopy();
    copy->ToUppercase();
    EXPECT_EQ(source.Value(), "abc");
    EXPECT_EQ(copy->Value(), "ABC");

    CFMutableString s("x");
    s.Destructor();
    try {
        s.ToUppercase();
        FAIL();
    } catch (const CFNilObjectException& e) {
        EXPECT_EQ(e.MethodName, "ToUppercase");
        EXPECT_EQ(e.ClassName, "CFMutableString");
    }
    try {
        s.Value();
        FAIL();
    } catch (const CFNilObjectException& e) {
        // Reading an emptied string reports Length of CFString, not Value, so code that matches on
        // these names has to expect that.
        EXPECT_EQ(e.MethodName, "Length");
        EXPECT_EQ(e.ClassName, "CFString");
    }
    // Delete does not clamp: 1 + 5 is beyond the two units there are.
    EXPECT_THROW(CFMutableString("ab").Delete(1, 5), OutOfBoundsException);
}

TEST(CFStringTest, TheOlderStringReadsItsTextBack)
{
    EXPECT_EQ(CFString2("Menu item \u00e9").Value(), "Menu item \u00e9");
    EXPECT_TRUE(CFString2("a").Equals(CFString2("a")));
}
