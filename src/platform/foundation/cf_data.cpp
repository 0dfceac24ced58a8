/*
 * Holds a block of bytes as a QByteArray in the base class's QVariant. Reads go through bytes and
 * in-place changes through edit; each checks that the object has a value before casting to the
 * stored array. The changing members test their arguments against the current size before they
 * touch the data.
 */
#include "platform/foundation/cf_data.h"

#include "platform/foundation/cf_range.h"

#include <algorithm>

CFData::CFData()
{
    // An empty QByteArray still makes a valid QVariant, so empty data passes AssertValidObject.
    pCFObjectRef = QByteArray();
}

CFData::CFData(const QByteArray& bytes)
{
    pCFObjectRef = bytes;
}

CFData& CFData::operator=(const QByteArray& bytes)
{
    pCFObjectRef = bytes;
    return *this;
}

const QByteArray& CFData::bytes(const char* methodName) const
{
    AssertValidObject(methodName, className());
    return *static_cast<const QByteArray*>(pCFObjectRef.constData());
}

int CFData::Length() const
{
    return static_cast<int>(bytes("Length").size());
}

QByteArray CFData::Value() const
{
    return bytes("GetBytes");
}

QByteArray CFData::Value(int start, int length) const
{
    const QByteArray& all = bytes("GetBytes");
    if (start < 0 || start > all.size() || length < 0)
        throw OutOfBoundsException();
    // Length 0 means "to the end", and a length that is too long is cut. With 5 bytes, (2, 0)
    // gives bytes 2 to 4, (3, 10) gives bytes 3 and 4, and (5, 0) gives nothing.
    return length == 0 ? all.mid(start) : all.mid(start, length);
}

std::unique_ptr<CFMutableData> CFData::GetMutableCopy() const
{
    return std::make_unique<CFMutableData>(bytes("GetMutableCopy"));
}

std::unique_ptr<CFObject> CFData::CreateObjectFromPropertyList(QString& errorText) const
{
    const QByteArray& data = bytes("CreateObjectFromPropertyList");
    // Cleared before parsing so that a text left from an earlier call cannot pass for this one's
    // error.
    errorText.clear();
    const QVariant root = CoreFoundation::ParsePropertyList(data, errorText);
    if (!root.isValid())
        return nullptr;
    return CoreFoundation::CreateObjectFromReference(root);
}

QByteArray& CFMutableData::edit(const char* methodName)
{
    AssertValidObject(methodName, className());
    return *static_cast<QByteArray*>(pCFObjectRef.data());
}

void CFMutableData::Append(const QByteArray& more)
{
    edit("Append").append(more);
}

void CFMutableData::Delete(int start, int length)
{
    QByteArray& data = edit("Delete");
    CheckCFRange(start, length, data.size());
    data.remove(start, length);
}

void CFMutableData::SetLength(int length)
{
    QByteArray& data = edit("Length");
    if (length < 0)
        throw OutOfBoundsException();
    const qsizetype old = data.size();
    data.resize(length);
    // resize leaves added bytes uninitialized, so they are zeroed: from 3 to 5, bytes 3 and 4 are
    // filled.
    if (length > old)
        std::fill(data.begin() + old, data.end(), '\0');
}

void CFMutableData::IncreaseLength(int extra)
{
    QByteArray& data = edit("IncreaseLength");
    if (extra < 0)
        throw OutOfBoundsException();
    data.append(QByteArray(extra, '\0'));
}

void CFMutableData::ReplaceBytes(int start, int length, const std::optional<QByteArray>& block)
{
    QByteArray& data = edit("ReplaceBytes");
    CheckCFRange(start, length, data.size());
    if (!block) {
        data.remove(start, length);
        return;
    }
    // The block may differ in length from the range: in 10 bytes, putting 1 byte in place of 4
    // leaves 7.
    data.replace(start, length, *block);
}
