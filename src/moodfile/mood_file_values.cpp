#include "moodfile/mood_file_values.h"

#include <QByteArray>
#include <QStringDecoder>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace MoodFileValues {
namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The span of the leading number, or an empty span when there is none.
QStringView numberSpan(QStringView line)
{
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < size && (line[i] == QLatin1Char('-') || line[i] == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    while (i < size && isDigit(line[i])) {
        ++i;
        ++digits;
    }
    if (i < size && line[i] == QLatin1Char('.')) {
        ++i;
        while (i < size && isDigit(line[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return {};
    if (i < size && (line[i] == QLatin1Char('e') || line[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < size && (line[j] == QLatin1Char('-') || line[j] == QLatin1Char('+')))
            ++j;
        if (j < size && isDigit(line[j])) {
            while (j < size && isDigit(line[j]))
                ++j;
            i = j;
        }
    }
    return line.mid(start, i - start);
}

} // namespace

bool HasLeadingNumber(QStringView line)
{
    return !numberSpan(line).isEmpty();
}

double LeadingNumber(QStringView line)
{
    const QStringView span = numberSpan(line);
    if (span.isEmpty())
        return 0;
    // Long digit runs only come from damaged files; beyond 64 characters the
    // value is read from its first 64, which keeps the parse bounded.
    std::array<char, 64> text {};
    const qsizetype length = std::min<qsizetype>(span.size(), static_cast<qsizetype>(text.size()));
    qsizetype begin = 0;
    for (qsizetype k = 0; k < length; ++k)
        text[static_cast<size_t>(k)] = static_cast<char>(span[k].unicode());
    if (text[0] == '+')
        begin = 1; // from_chars takes no plus sign
    double value = 0;
    const auto result = std::from_chars(text.data() + begin, text.data() + length, value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

int ToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int ReadInteger(QStringView line)
{
    return ToInt32(LeadingNumber(line));
}

QString IntegerText(long long value)
{
    return QString::number(value);
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    std::array<char, 32> text {};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return QString::fromLatin1(text.data(), result.ptr - text.data());
}

QString SwitchText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool ReadSwitch(QStringView line)
{
    return line == QLatin1String("1");
}

QString ReferenceText(const QString& reference)
{
    return QString::fromLatin1(reference.toUtf8().toBase64());
}

QString ReadReference(QStringView line)
{
    const auto decoded
        = QByteArray::fromBase64Encoding(line.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return {};
    return text;
}

QString CellText(const QVariant& cell)
{
    if (!cell.isValid())
        return {};
    switch (cell.typeId()) {
    case QMetaType::QString:
        return cell.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(cell.toDouble());
    case QMetaType::Bool:
        return SwitchText(cell.toBool());
    default:
        return cell.toString();
    }
}

} // namespace MoodFileValues
