/*
 * Stores numbers, truth values and moments as single Qt values and reads them back. For a number
 * the Qt type inside the QVariant is the only record of its kind: CreateNumberOfType picks it from
 * the type code, and Type() works the code back out for ByteSize, IsFloatType and Compare. Dates
 * are held as UTC QDateTime values and converted to and from seconds through ReferenceDate.
 */
#include "platform/foundation/cf_number.h"

#include <QMetaType>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

std::int32_t toInt32(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Limits come before the cast because converting an out-of-range double to an integer is
    // undefined. 3e9 gives 2147483647, and -2.7 passes both tests and gives -2.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

bool CFNumber::IsNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

CFNumber::CFNumber(double value, int type)
{
    CreateNumberOfType(value, type);
}

CFNumber::CFNumber(const QVariant& number)
{
    if (!IsNumberType(number.metaType().id()))
        throw CFNilObjectException(QStringLiteral("Constructor"), QStringLiteral("CFNumber"));
    pCFObjectRef = number;
}

void CFNumber::CreateNumberOfType(double value, int type)
{
    switch (type) {
    case 1:
    case 7:
        // Type 1 with 300 stores 44, the low byte of 0x12C. 3e9 is first limited to 0x7FFFFFFF,
        // whose low byte reads as -1.
        pCFObjectRef = QVariant::fromValue(static_cast<signed char>(toInt32(value)));
        break;
    case 2:
    case 8:
        pCFObjectRef = QVariant::fromValue(static_cast<short>(toInt32(value)));
        break;
    case 3:
    case 9:
    case 10:
    case 14:
        // The code passed in is not kept: a number made with type 10 later reports type 3.
        pCFObjectRef = QVariant::fromValue(static_cast<int>(toInt32(value)));
        break;
    case 5:
        pCFObjectRef = QVariant::fromValue(static_cast<float>(value));
        break;
    default:
        pCFObjectRef = QVariant::fromValue(value);
        break;
    }
}

void CFNumber::SetValue(double value, int type)
{
    CreateNumberOfType(value, type);
}

int CFNumber::Type() const
{
    AssertValidObject("Type", "CFNumber");
    switch (pCFObjectRef.metaType().id()) {
    case QMetaType::SChar:
    case QMetaType::Char:
        return 1;
    case QMetaType::Short:
        return 2;
    case QMetaType::Int:
        return 3;
    case QMetaType::LongLong:
        // Reached only by numbers built from a QVariant, since CreateNumberOfType never stores a
        // 64-bit integer.
        return 4;
    case QMetaType::Float:
        return 5;
    // Double is the one accepted type left here.
    default:
        return 6;
    }
}

int CFNumber::ByteSize() const
{
    AssertValidObject("ByteSize", "CFNumber");
    // Indexed by the result of Type(), which runs from 1 to 6; entry 0 only fills the gap.
    static constexpr int kSizes[] = { 0, 1, 2, 4, 8, 4, 8 };
    return kSizes[Type()];
}

bool CFNumber::IsFloatType() const
{
    AssertValidObject("IsFloat", "CFNumber");
    const int type = Type();
    return type == 5 || type == 6;
}

double CFNumber::Value() const
{
    AssertValidObject("Value", "CFNumber");
    return pCFObjectRef.toDouble();
}

int CFNumber::Compare(const CFNumber* other) const
{
    AssertValidObject("Compare", "CFNumber");
    if (other == nullptr)
        throw NilObjectException();
    other->AssertValidObject("Compare", "CFNumber");
    // Two integers compare exactly, beyond what a double holds.
    if (!IsFloatType() && !other->IsFloatType()) {
        const qlonglong a = pCFObjectRef.toLongLong();
        const qlonglong b = other->pCFObjectRef.toLongLong();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // With a float on either side both go through double, so 9007199254740993 as an integer equals
    // 9007199254740992.0. NaN on either side fails both tests and gives 0.
    const double a = Value();
    const double b = other->Value();
    return a < b ? -1 : (a > b ? 1 : 0);
}

CFBoolean::CFBoolean(bool value)
{
    pCFObjectRef = value;
}

bool CFBoolean::Value() const
{
    AssertValidObject("Value", "CFBoolean");
    return pCFObjectRef.toBool();
}

QDateTime CFDate::ReferenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

CFDate::CFDate(const QDateTime& date)
{
    if (!date.isValid())
        throw NilObjectException();
    // Stored in UTC, so Value() returns the same moment but not the caller's time zone.
    pCFObjectRef = date.toUTC();
}

CFDate::CFDate(double absoluteTime)
{
    // Rounded to whole milliseconds, the resolution of QDateTime: 1.2346 becomes 1235 ms and
    // AbsoluteTime gives back 1.235. Negative seconds land before the reference date.
    pCFObjectRef = ReferenceDate().addMSecs(std::llround(absoluteTime * 1000.0));
}

double CFDate::AbsoluteTime() const
{
    AssertValidObject("AbsoluteTime", "CFDate");
    return static_cast<double>(ReferenceDate().msecsTo(pCFObjectRef.toDateTime())) / 1000.0;
}

QDateTime CFDate::Value() const
{
    AssertValidObject("Value", "CFDate");
    return pCFObjectRef.toDateTime();
}
