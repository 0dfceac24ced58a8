/*
 * Checks the reader that turns XML property list data into wrappers. A good list gives its root
 * object and clears the error text; a bad one gives null and a message, without an exception. The
 * first test covers the value types, the second goes through one kind of mistake per row, and the
 * last uses input whose depth, size or entity expansion would be costly to follow.
 */
#include "platform/foundation/cf_array.h"
#include "platform/foundation/cf_data.h"
#include "platform/foundation/cf_dictionary.h"
#include "platform/foundation/cf_number.h"
#include "platform/foundation/cf_string.h"

#include <gtest/gtest.h>

TEST(PropertyListTest, AWellFormedListGivesItsRootWithEveryType)
{
    // The data element is Base64 broken over two lines, so white space inside it has to be
    // skipped: AAEC/w== is the bytes 0, 1, 2, 255.
    const CFData data(QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>name</key><string>Rain &amp; Surf</string>
  <key>count</key><integer>-12</integer>
  <key>mask</key><integer>0x1F</integer>
  <key>level</key><real>0.75</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2001-01-02T00:00:00Z</date>
  <key>bytes</key><data>
    AAEC
    /w==
  </data>
  <key>list</key><array><string>a</string><dict/></array>
</dict>
</plist>)"));
    // Starts with text in it to show that success clears an old message.
    QString error = "stale";
    const auto root = data.CreateObjectFromPropertyList(error);
    EXPECT_TRUE(error.isEmpty());
    // dict points into the object that root owns, so root has to outlive it.
    const auto* dict = dynamic_cast<const CFDictionary*>(root.get());
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->RawValue("name"), "Rain & Surf");
    EXPECT_EQ(dict->RawValue("count"), qlonglong(-12));
    // Integers may be hexadecimal: 0x1F is 16 + 15 = 31.
    EXPECT_EQ(dict->RawValue("mask"), qlonglong(31));
    EXPECT_EQ(dict->RawValue("level"), 0.75);
    EXPECT_EQ(dict->RawValue("on"), true);
    EXPECT_EQ(dict->RawValue("off"), false);
    EXPECT_EQ(dict->RawValue("bytes"), QByteArray("\x00\x01\x02\xff", 4));
    // The date is one day after the reference date of CFDate, 1 January 2001.
    EXPECT_DOUBLE_EQ(CFDate(dict->RawValue("when").toDateTime()).AbsoluteTime(), 86400.0);
    const CFString listKey("list");
    const auto list = dict->Value(&listKey);
    ASSERT_NE(dynamic_cast<CFArray*>(list.get()), nullptr);
    // The empty dict counts as an element beside the string.
    EXPECT_EQ(dynamic_cast<CFArray*>(list.get())->Count(), 2);

    // A value without the plist element around it is accepted as the root.
    EXPECT_NE(
        dynamic_cast<CFString*>(CFData("<string>bare</string>").CreateObjectFromPropertyList(error).get()),
        nullptr);
}

TEST(PropertyListTest, MalformedDataGivesNullAndTheParsersMessage)
{
    // The rows break the XML itself, the pairing of keys and values, the text of a value, or the
    // rule of a single root. The last two use an entity that is not declared and one that points
    // to a file.
    const char* cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><real>fast</real></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>!!!!</data></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist><array><string>open</array></plist>",
        "<plist><set/></plist>",
        "<plist><string>&unknown;</string></plist>",
        "<!DOCTYPE p [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string></plist>",
    };
    for (const char* text : cases) {
        // New for each row, so a message from an earlier row cannot satisfy the check.
        QString error;
        EXPECT_EQ(CFData(QByteArray(text)).CreateObjectFromPropertyList(error), nullptr) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(PropertyListTest, HostileSizesAreRefusedNotFollowed)
{
    // 5000 open arrays, none of them closed: the reader has to come back with an error and not run
    // out of stack.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    QString error;
    EXPECT_EQ(CFData(deep).CreateObjectFromPropertyList(error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    // The text alone is as long as the limit, so the 17 bytes of the tags take it over.
    const QByteArray huge = "<string>" + QByteArray(CoreFoundation::kMaxPropertyListBytes, 'x') + "</string>";
    EXPECT_EQ(CFData(huge).CreateObjectFromPropertyList(error), nullptr);
    // The list is well formed, so the message has to be the one about size.
    EXPECT_TRUE(error.contains("larger than"));

    // Each entity repeats the one before it some twenty times, so four levels turn a few hundred
    // bytes into around 160,000 copies of a.
    const QByteArray laughs = R"(<!DOCTYPE p [
<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
]><plist><string>&e;</string></plist>)";
    EXPECT_EQ(CFData(laughs).CreateObjectFromPropertyList(error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}
