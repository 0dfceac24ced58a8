/*
 * Checks the wrappers for numbers, booleans, dates and bytes, and the PNG conversion that passes
 * through CFData. The number tests tell the type asked for from the type stored, because the
 * stored one decides size, rounding and range. The data tests edit one buffer step by step, so
 * each expected value depends on the edits before it.
 */
#include "platform/foundation/cf_array.h"
#include "platform/foundation/cf_data.h"
#include "platform/foundation/cf_dictionary.h"
#include "platform/foundation/cf_number.h"
#include "platform/foundation/cf_string.h"
#include "platform/foundation/cg_data_provider.h"

#include <QImage>

#include <gtest/gtest.h>

#include <limits>

TEST(CFNumberTest, TheTypeDecidesWhatIsStored)
{
    // type is what the constructor is given, and storedType is what Type() reports afterwards.
    struct Case {
        double value;
        int type;
        int storedType;
        int byteSize;
        bool isFloat;
        double readBack;
    };
    // A one-byte type keeps the low byte, so 300 - 256 leaves 44, but the four-byte type stops at
    // its largest value for 1e12. Fractions are cut toward zero, giving 7 and -7, and NaN becomes
    // 0. Type 4 with 2.5 is stored as the floating type 6, so the fraction is kept.
    const Case cases[] = {
        { 100, 1, 1, 1, false, 100 },
        { 300, 1, 1, 1, false, 44 }, // the low byte
        { -2, 2, 2, 2, false, -2 },
        { 7.9, 3, 3, 4, false, 7 },
        { -7.9, 9, 3, 4, false, -7 },
        { 1e12, 3, 3, 4, false, 2147483647 },
        { std::numeric_limits<double>::quiet_NaN(), 14, 3, 4, false, 0 },
        { 2.5, 5, 5, 4, true, 2.5 },
        { 2.5, 13, 6, 8, true, 2.5 },
        { 2.5, 4, 6, 8, true, 2.5 },
        { 2.5, 12, 6, 8, true, 2.5 },
    };
    for (const Case& c : cases) {
        const CFNumber n(c.value, c.type);
        EXPECT_EQ(n.Type(), c.storedType) << c.value << " as " << c.type;
        EXPECT_EQ(n.ByteSize(), c.byteSize) << c.value << " as " << c.type;
        EXPECT_EQ(n.IsFloatType(), c.isFloat) << c.value << " as " << c.type;
        EXPECT_DOUBLE_EQ(n.Value(), c.readBack) << c.value << " as " << c.type;
    }
}

TEST(CFNumberTest, ComparisonsAndNewValues)
{
    const CFNumber two(2, 3);
    const CFNumber alsoTwo(2.0, 6);
    const CFNumber three(3, 1);
    // Numbers of different stored types compare by value.
    EXPECT_EQ(two.Compare(&alsoTwo), 0);
    EXPECT_FALSE(two.GreaterThan(&alsoTwo));
    EXPECT_FALSE(two.LessThan(&alsoTwo));
    EXPECT_TRUE(two.LessThan(&three));
    EXPECT_TRUE(three.GreaterThan(&two));
    EXPECT_THROW(two.Compare(nullptr), NilObjectException);
    // Passed as whole-number variants, because a double cannot hold 9007199254740993 and would
    // round it to 9007199254740992.
    const CFNumber big(QVariant(qlonglong(9007199254740993)));
    const CFNumber bigger(QVariant(qlonglong(9007199254740994)));
    EXPECT_EQ(big.Type(), 4);
    EXPECT_EQ(big.Compare(&bigger), -1);

    CFNumber n(1, 1);
    n.SetValue(2.5);
    // SetValue replaces the type along with the value; under the old type 1 the fraction would
    // have been lost.
    EXPECT_EQ(n.Type(), 6);
    EXPECT_DOUBLE_EQ(n.Value(), 2.5);
}

TEST(CFBooleanDateTest, BooleansAndDatesFromTheReferenceDate)
{
    EXPECT_TRUE(CFBoolean(true).Value());
    EXPECT_FALSE(CFBoolean(false).Value());

    const QDateTime reference = QDateTime::fromString("2001-01-01T00:00:00Z", Qt::ISODate);
    EXPECT_DOUBLE_EQ(CFDate(reference).AbsoluteTime(), 0.0);
    // One day has 86400 seconds, and moments before the reference are negative.
    EXPECT_DOUBLE_EQ(CFDate(reference.addSecs(-86400)).AbsoluteTime(), -86400.0);
    const QDateTime moment = QDateTime::fromString("2026-12-14T17:30:15.250+01:00", Qt::ISODate);
    EXPECT_EQ(CFDate(moment).Value(), moment);
    // The quarter second has to survive the way through a double. The time zone need not, since
    // QDateTime compares moments.
    EXPECT_EQ(CFDate(CFDate(moment).AbsoluteTime()).Value(), moment);
    EXPECT_THROW(CFDate { QDateTime() }, NilObjectException);
}

TEST(CFDataTest, ReadingAndEditingBytes)
{
    const QByteArray ten("0123456789");
    const CFData data(ten);
    EXPECT_EQ(data.Value(0, data.Length() + 100), ten);
    // A length of 0 means everything from the start position, not nothing.
    EXPECT_EQ(data.Value(0, 0), ten);
    EXPECT_EQ(data.Value(0, 3), "012");
    EXPECT_EQ(data.Value(8, 5), "89");
    EXPECT_EQ(CFData().Length(), 0);

    CFData replaced(ten);
    replaced = QByteArray("ab");
    EXPECT_EQ(replaced.Length(), 2);

    CFMutableData bytes(ten);
    // Without a replacement the three bytes from index 2, "234", are removed.
    bytes.ReplaceBytes(2, 3, std::nullopt);
    EXPECT_EQ(bytes.Value(), "0156789");
    // The replacement may be longer than the range: one byte out and two in makes 7 bytes into 8.
    bytes.ReplaceBytes(0, 1, QByteArray("xy"));
    EXPECT_EQ(bytes.Value(), "xy156789");
    bytes.SetLength(3);
    bytes.IncreaseLength(2);
    // The added bytes are zero, so the expected value needs an explicit size; a plain literal
    // would end at the first zero.
    EXPECT_EQ(bytes.Value(), QByteArray("xy1\0\0", 5));
    EXPECT_THROW(bytes.Delete(4, 5), OutOfBoundsException);

    CFMutableData grows;
    grows.Append("ab");
    EXPECT_EQ(grows.Length(), 2);
}

TEST(CFDataTest, PNGBytesRoundTripThroughTheProvider)
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 200, 30, 128));
    CFData data;
    data = CoreFoundation::PNGData(picture);
    EXPECT_EQ(data.Value().left(4), "\x89PNG");
    const QImage back = CGDataProvider(&data).CreateImageFromPNG();
    // Stops on a null image before its pixels are read.
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    // PNG is lossless, so colour and alpha must match exactly.
    EXPECT_EQ(back.pixel(1, 1), picture.pixel(1, 1));

    const CFData notPng(QByteArray("GIF89a..."));
    // Bytes that are no PNG give a null image, while a null data pointer already throws in the
    // constructor.
    EXPECT_TRUE(CGDataProvider(&notPng).CreateImageFromPNG().isNull());
    EXPECT_THROW(CGDataProvider(nullptr), NilObjectException);
    EXPECT_TRUE(CoreFoundation::PNGData(QImage()).isEmpty());
}
