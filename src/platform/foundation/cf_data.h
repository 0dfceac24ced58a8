#pragma once

#include "platform/foundation/cf_object.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Bytes as a wrapper over QByteArray. Ranges outside the data raise
// OutOfBoundsException. Main thread only.
class CFData : public CFObject {
public:
    // No bytes.
    CFData();
    explicit CFData(const QByteArray& bytes);
    // Replaces the held bytes.
    CFData& operator=(const QByteArray& bytes);

    int Length() const;
    QByteArray Value() const;
    // length bytes from start; 0 or more than there are reads to the end.
    QByteArray Value(int start, int length) const;
    std::unique_ptr<class CFMutableData> GetMutableCopy() const;
    // The root of the XML property list in the bytes, as a wrapper of its
    // own class, with errorText empty. Malformed or oversized data gives
    // null and the parser's message in errorText; it never raises for bad
    // data. Nothing outside the bytes is read: no DTD, no external entity.
    std::unique_ptr<CFObject> CreateObjectFromPropertyList(QString& errorText) const;

protected:
    const QByteArray& bytes(const char* methodName) const;
    virtual const char* className() const { return "CFData"; }
};

// Bytes that can be changed in place: the same QByteArray, edited.
class CFMutableData : public CFData {
public:
    using CFData::CFData;

    void Append(const QByteArray& bytes);
    void Delete(int start, int length);
    // Growing fills with zero bytes.
    void SetLength(int length);
    void IncreaseLength(int extra);
    // No block deletes the range.
    void ReplaceBytes(int start, int length, const std::optional<QByteArray>& block);

protected:
    const char* className() const override { return "CFMutableData"; }

private:
    QByteArray& edit(const char* methodName);
};

namespace CoreFoundation {

// The largest property list read, in bytes.
inline constexpr qsizetype kMaxPropertyListBytes = 16 * 1024 * 1024;

// The XML property list in data as Qt values: dict → QVariantMap, array →
// QVariantList, string → QString, data → QByteArray, date → QDateTime (UTC),
// integer → qlonglong, real → double, true/false → bool. An invalid QVariant
// and the message in errorText when the data is not one.
QVariant ParsePropertyList(const QByteArray& data, QString& errorText);

} // namespace CoreFoundation
