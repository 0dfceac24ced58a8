/*
 * Reads and edits text held as a QString in the base's QVariant. Reads fetch it through text() and
 * in-place edits through edit(), each of which checks that a value is present. Edits that take a
 * range or an index check it with CheckCFRange before changing anything, so a refused call leaves
 * the text as it was. CFType and CFString2 stand apart from CFObject and keep a QVariant of their
 * own.
 */
#include "platform/foundation/cf_string.h"

#include "platform/foundation/cf_range.h"

#include <QMetaType>

CFString::CFString()
{
    // An empty QString still makes a valid QVariant; a default QVariant would count as no value
    // and fail the checks.
    pCFObjectRef = QVariant::fromValue(QString());
}

CFString::CFString(const QString& text)
{
    pCFObjectRef = QVariant::fromValue(text);
}

CFString::CFString(const CFString& other, int start, int length)
{
    const QString& source = other.text("Constructor", "CFString");
    CheckCFRange(start, length, source.size());
    // Counting code units can split a surrogate pair: in "a😀b", start 1 and length 2 give the
    // emoji, length 1 only half of it.
    pCFObjectRef = source.mid(start, length);
}

CFString& CFString::operator=(const QString& text)
{
    // No check comes first, so assigning also gives a value back to a wrapper emptied by
    // Destructor.
    pCFObjectRef = QVariant::fromValue(text);
    return *this;
}

const QString& CFString::text(const char* methodName, const char* className) const
{
    AssertValidObject(methodName, className);
    return *static_cast<const QString*>(pCFObjectRef.constData());
}

int CFString::Length() const
{
    return static_cast<int>(text("Length", "CFString").size());
}

QString CFString::Value() const
{
    return text("Length", "CFString");
}

QByteArray CFString::Value(QStringConverter::Encoding encoding) const
{
    QStringEncoder encoder(encoding);
    return encoder.encode(Value());
}

QByteArray CFString::ASCIIString() const
{
    QByteArray bytes = Value().toLatin1();
    for (char& c : bytes) {
        // toLatin1 keeps codes 128 to 255, so "é" arrives as 233 and is replaced here. The cast
        // matters where char is signed, as such bytes would be negative.
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    }
    return bytes;
}

QByteArray CFString::UTF8String() const
{
    return Value().toUtf8();
}

QString CFString::Characters(int start, int length) const
{
    // UCS-4 has one entry per code point, so surrogate pairs stay whole. Characters(2, 1) of "a😀b"
    // takes entry 1, the emoji.
    const QList<uint> characters = Value().toUcs4();
    const qsizetype from = qMax(start, 1) - 1;
    if (length <= 0 || from >= characters.size())
        return {};
    const QList<uint> part = characters.mid(from, length);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
}

int CFString::Compare(const QString& text) const
{
    // The parameter hides the method text(), hence Value().
    return QString::compare(Value(), text, Qt::CaseSensitive);
}

int CFString::Compare(const CFString* other) const
{
    if (other == nullptr)
        return -1;
    return Compare(other->Value());
}

int CFString::Compare(const CFString& other, int flags) const
{
    const QString& mine = text("Compare", "CFString");
    const QString& theirs = other.text("Compare", "CFString");
    constexpr int kCompareCaseInsensitive = 1;
    const int order = QString::compare(
        mine, theirs, (flags & kCompareCaseInsensitive) != 0 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // QString::compare promises only the sign, so the result is reduced to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::unique_ptr<CFMutableString> CFString::GetMutableCopy() const
{
    return std::make_unique<CFMutableString>(text("GetMutableCopy", "CFString"));
}

CFString CFString::Copy() const
{
    // Unlike the copy constructor, this raises when there is no value to copy.
    return CFString(text("Copy", "CFString"));
}

CFMutableString::CFMutableString(const QString& text)
    : CFString(text)
{
}

QString& CFMutableString::edit(const char* methodName)
{
    AssertValidObject(methodName, "CFMutableString");
    // data() detaches the QVariant, so copies of this wrapper keep their old text.
    return *static_cast<QString*>(pCFObjectRef.data());
}

void CFMutableString::Append(const CFString& other)
{
    QString& mine = edit("Append");
    // Value() returns its own QString, so appending a string to itself works.
    mine += other.Value();
}

void CFMutableString::Capitalize()
{
    QString& mine = edit("Capitalize");
    bool wordStart = true;
    for (QChar& c : mine) {
        // Anything but a letter or digit ends a word, and a leading digit uses up the word start:
        // "o'neil 3RD" becomes "O'Neil 3rd".
        if (c.isLetterOrNumber()) {
            c = wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
}

void CFMutableString::Delete(int start, int length)
{
    QString& mine = edit("Delete");
    CheckCFRange(start, length, mine.size());
    mine.remove(start, length);
}

void CFMutableString::Insert(int index, const CFString& other)
{
    QString& mine = edit("Insert");
    const QString inserted = other.Value();
    // An index equal to the size appends. Past the end QString::insert would fill the gap with
    // spaces, so that is refused first.
    CheckCFRange(index, 0, mine.size());
    mine.insert(index, inserted);
}

void CFMutableString::ToLowercase()
{
    QString& mine = edit("ToLowercase");
    mine = mine.toLower();
}

void CFMutableString::ToUppercase()
{
    QString& mine = edit("ToUppercase");
    mine = mine.toUpper();
}

void CFMutableString::Pad(int length, const QString& padString, int padIndex)
{
    QString& mine = edit("Pad");
    if (length < 0)
        throw OutOfBoundsException();
    // Cutting comes before the pad checks, so an empty padString is accepted when no padding is
    // needed.
    if (length <= mine.size()) {
        mine.truncate(length);
        return;
    }
    if (padString.isEmpty() || padIndex < 0 || padIndex >= padString.size())
        throw InvalidParameterException(QStringLiteral("CFMutableString"), QStringLiteral("Pad"),
            QStringLiteral("padIndex must lie inside padString"));
    qsizetype next = padIndex;
    while (mine.size() < length) {
        // Padding "ab" to 7 with "xyz" from index 1 adds y, z, x, y, z and gives "abyzxyz".
        mine += padString.at(next);
        next = (next + 1) % padString.size();
    }
}

void CFMutableString::Trim(const QString& trimString)
{
    QString& mine = edit("Trim(CFString)");
    // Every string starts with the empty string, so without this return the loop below would never
    // end.
    if (trimString.isEmpty())
        return;
    while (mine.startsWith(trimString))
        mine.remove(0, trimString.size());
    while (mine.endsWith(trimString))
        mine.chop(trimString.size());
}

void CFMutableString::Trim()
{
    QString& mine = edit("Trim");
    mine = mine.trimmed();
}

void CFMutableString::Truncate(int length)
{
    const int count = Length();
    // With 5 code units, Truncate(2) becomes Delete(2, 3). A length beyond the text makes the
    // start too large, and Delete raises OutOfBoundsException.
    Delete(length, count - length);
}

CFType::CFType(QVariant ref)
    : m_ref(std::move(ref))
{
    // Tests the member, since ref has already been moved from. No method empties m_ref later, so
    // the other methods need no check.
    if (!m_ref.isValid())
        throw InvalidParameterException(
            QStringLiteral("CFType"), QStringLiteral("Constructor"), QStringLiteral("theRef cannot be 0"));
}

QString CFType::TypeDescription() const
{
    return QString::fromLatin1(m_ref.metaType().name());
}

// Even empty text makes a valid QVariant, so the base constructor does not raise here.
CFString2::CFString2(const QString& text)
    : CFType(QVariant::fromValue(text))
{
}
