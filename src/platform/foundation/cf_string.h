#pragma once

#include "platform/foundation/cf_object.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>

#include <memory>

// Text as a wrapper over QString. Ranges (the substring constructor, Delete,
// Insert, Truncate, Pad) count UTF-16 code units from 0 and Length is in
// UTF-16 code units, so "a😀b" has Length 4; Characters counts characters
// (code points) from 1. A range outside the text raises OutOfBoundsException.
// Main thread only.
class CFString : public CFObject {
public:
    // The empty string.
    CFString();
    explicit CFString(const QString& text);
    // length code units of other from start.
    CFString(const CFString& other, int start, int length);
    CFString(const CFString&) = default;
    CFString& operator=(const CFString&) = default;
    // Replaces the held text.
    CFString& operator=(const QString& text);

    int Length() const;
    QString Value() const;
    // The text in encoding; Utf16 gives its UTF-16 bytes.
    QByteArray Value(QStringConverter::Encoding encoding) const;
    // Seven-bit text: characters outside ASCII become "?".
    QByteArray ASCIIString() const;
    QByteArray UTF8String() const;
    // length characters from character start (from 1); what lies outside the
    // text is left out.
    QString Characters(int start, int length) const;
    // Case-sensitive, lexicographic: negative, 0 or positive. A null other
    // compares as -1.
    int Compare(const QString& text) const;
    int Compare(const CFString* other) const;
    // -1, 0 or 1; flags 1 (case-insensitive) is honoured, others ignored.
    int Compare(const CFString& other, int flags) const;
    QString operator+(const QString& text) const { return Value() + text; }
    std::unique_ptr<class CFMutableString> GetMutableCopy() const;
    CFString Copy() const;

protected:
    // For CFMutableString, whose names the tests carry.
    const QString& text(const char* methodName, const char* className) const;
};

// text followed by the string's text.
inline QString operator+(const QString& text, const CFString& string)
{
    return text + string.Value();
}

// Text that can be changed in place: the same QString, edited.
class CFMutableString : public CFString {
public:
    CFMutableString() = default;
    explicit CFMutableString(const QString& text);

    void Append(const CFString& other);
    // First letter of each word upper case, the rest lower case.
    void Capitalize();
    void Delete(int start, int length);
    void Insert(int index, const CFString& other);
    void ToLowercase();
    void ToUppercase();
    // Pads to length with padString's characters from padIndex on (over and
    // over), or cuts the text down to length.
    void Pad(int length, const QString& padString, int padIndex);
    // Removes every leading and trailing occurrence of trimString.
    void Trim(const QString& trimString);
    // Removes white space from both ends.
    void Trim();
    // Keeps the first length code units.
    void Truncate(int length);

private:
    QString& edit(const char* methodName);
};

// The older pair, kept for the menu's item texts: CFType holds any value (a
// QVariant) and refuses none; CFString2 is text (a QString).
class CFType {
public:
    // A value-less ref raises InvalidParameterException
    // "CFType.Constructor: theRef cannot be 0.".
    explicit CFType(QVariant ref);
    virtual ~CFType() = default;
    bool Equals(const CFType& other) const { return m_ref == other.m_ref; }
    int TypeID() const { return m_ref.metaType().id(); }
    // The Qt type's name, for diagnostics.
    QString TypeDescription() const;
    const QVariant& Ref() const { return m_ref; }

private:
    QVariant m_ref;
};

// Text held as a CFType: a QString in its QVariant.
class CFString2 : public CFType {
public:
    explicit CFString2(const QString& text);
    QString Value() const { return Ref().toString(); }
};
