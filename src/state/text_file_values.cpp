#include "state/text_file_values.h"

#include "services/clock.h"
#include "services/global_methods.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace TextFileValues {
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

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The value of 1 to maxDigits hexadecimal digits; none for anything else.
std::optional<unsigned> hexNumber(QStringView digits, qsizetype maxDigits)
{
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    unsigned value = 0;
    for (const QChar c : digits) {
        const int v = hexValue(c);
        if (v < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(v);
    }
    return value;
}

constexpr double kSecondsLimit = 1e12; // about 31,700 years

const QDateTime& epoch()
{
    // The wall-clock fields are carried in UTC so that no zone rule applies.
    static const QDateTime start(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    return start;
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
    for (qsizetype k = 0; k < length; ++k)
        text[static_cast<size_t>(k)] = static_cast<char>(span[k].unicode());
    const qsizetype begin = text[0] == '+' ? 1 : 0; // from_chars takes no plus sign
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

QString UnknownVersionWords(QStringView versionLine, int newest)
{
    // Within nine digits the number is one a 32-bit integer holds as it is.
    constexpr double kNamed = 1e9;
    const double value = LeadingNumber(versionLine);
    if (value >= kNamed)
        return QStringLiteral("a newer version than this version of GlimWaver can read");
    if (value <= -kNamed)
        return QStringLiteral("a version this version cannot read");
    const int version = ToInt32(value);
    if (version > newest)
        return QStringLiteral("version %1, newer than this version of GlimWaver can read").arg(version);
    return QStringLiteral("version %1, which this version cannot read").arg(version);
}

QString IntegerText(long long value)
{
    return QString::number(value);
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return GlobalMethods::Str(value);
}

QString SwitchText(bool on)
{
    return GlobalMethods::Bool2Chr(on);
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

QString ColourText(const QColor& colour)
{
    const unsigned rgb = static_cast<unsigned>(colour.rgb()) & 0xFFFFFFu;
    return QStringLiteral("&h00") + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> ColourFromText(QStringView line)
{
    std::optional<unsigned> value;
    if (line.startsWith(u"&h", Qt::CaseInsensitive))
        value = hexNumber(line.mid(2), 8);
    else if (line.startsWith(u'#') && line.size() == 7)
        value = hexNumber(line.mid(1), 6);
    if (!value)
        return std::nullopt;
    return QColor(QRgb(*value & 0xFFFFFFu));
}

double TotalSeconds(const QDateTime& moment)
{
    // A local time in the hour a clock change skips is not a valid moment,
    // yet its date and time still say what the wall clock would read.
    if (!moment.date().isValid())
        return 0;
    return TotalSecondsOfWall(Clock::wallMSecs(moment));
}

double TotalSecondsOfWall(qint64 wallMSecs)
{
    // The wall clock's milliseconds from 1970, moved to the 1904 scale.
    static const qint64 kFrom1904 = epoch().msecsTo(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    return std::floor(static_cast<double>(wallMSecs + kFrom1904) / 1000.0);
}

QDateTime FromTotalSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, -kSecondsLimit, kSecondsLimit);
    return Clock::fromWallClock(epoch().addMSecs(std::llround(seconds * 1000.0)));
}

namespace {

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Where the line starting at `from` ends (its end's first byte, or size).
qsizetype lineEndFrom(const QByteArray& bytes, qsizetype from)
{
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    return std::find_if(begin + from, end, isLineEnd) - begin;
}

// Past the end that starts at `at`: "\r\n" is one end.
qsizetype pastLineEnd(const QByteArray& bytes, qsizetype at)
{
    if (at >= bytes.size())
        return bytes.size();
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
        return at + 2;
    return at + 1;
}

} // namespace

TextLines::TextLines(const QByteArray& contents)
    : m_bytes(contents)
{
    // U+FEFF in UTF-8. Line ends are single bytes that never occur inside
    // another character's encoding, so lines split from the bytes are the
    // lines of the decoded text.
    // A second mark right after the first (a file marked twice over by
    // converters) goes as well.
    static constexpr QByteArrayView kMark = "\xEF\xBB\xBF";
    for (int marks = 0; marks < 2 && QByteArrayView(m_bytes).sliced(m_next).startsWith(kMark); ++marks)
        m_next += kMark.size();
}

long long TextLines::remaining() const
{
    if (m_remaining < 0) {
        long long lines = 0;
        for (qsizetype at = m_next; at < m_bytes.size(); ++lines)
            at = pastLineEnd(m_bytes, lineEndFrom(m_bytes, at));
        m_remaining = lines;
    }
    return m_remaining;
}

QByteArrayView TextLines::nextLine()
{
    if (atEnd()) {
        m_pastEnd = true;
        return {};
    }
    const qsizetype end = lineEndFrom(m_bytes, m_next);
    const QByteArrayView line(m_bytes.constData() + m_next, end - m_next);
    m_next = pastLineEnd(m_bytes, end);
    if (m_remaining > 0)
        --m_remaining;
    return line;
}

QString TextLines::take()
{
    return takeStart(-1);
}

QString TextLines::takeStart(qsizetype maxBytes)
{
    QByteArrayView line = nextLine();
    if (maxBytes >= 0 && line.size() > maxBytes) {
        // Back to the first byte of a character: UTF-8's continuation
        // bytes are 10xxxxxx.
        qsizetype cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line = line.first(cut);
    }
    // Not QString::fromUtf8, which drops a byte-order mark that begins the
    // line: only the file's first one is no character.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(line);
}

void TextLines::skip()
{
    nextLine();
}

QString OneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

} // namespace TextFileValues
