/*
 * Keeps a list of values in the QVariant of the base class and passes elements in and out as
 * wrappers or as raw QVariants. Reads go through list and changes through edit. Both check that
 * the array has a value, then reach the stored QVariantList in place by an unchecked cast, which
 * holds because the constructors store exactly that type. The method name handed down ends up in
 * the exception, so it names the operation that was tried.
 */
#include "platform/foundation/cf_array.h"

#include <algorithm>
#include <utility>

namespace {

const QVariant& elementValue(const CFObject* element, const char* methodName)
{
    // A missing wrapper and a wrapper without a value are refused alike, so Append, Insert and
    // SetValue cannot create an empty slot.
    if (element == nullptr || !element->GetReference().isValid())
        throw CFNilObjectException(QString::fromLatin1(methodName), QStringLiteral("CFMutableArray"));
    return element->GetReference();
}

} // namespace

CFArray::CFArray()
{
    pCFObjectRef = QVariantList();
}

CFArray::CFArray(const std::vector<const CFObject*>& values)
{
    QVariantList stored;
    stored.reserve(static_cast<qsizetype>(values.size()));
    for (const CFObject* value : values) {
        if (value == nullptr)
            throw NilObjectException();
        // Only the pointer is checked here: a wrapper without a value goes in as an empty slot,
        // where Append would raise.
        stored.append(value->GetReference());
    }
    pCFObjectRef = stored;
}

CFArray::CFArray(const QVariantList& rawValues)
{
    pCFObjectRef = rawValues;
}

const QVariantList& CFArray::list(const char* methodName) const
{
    AssertValidObject(methodName, className());
    return *static_cast<const QVariantList*>(pCFObjectRef.constData());
}

int CFArray::Count() const
{
    return static_cast<int>(list("Count").size());
}

std::unique_ptr<CFObject> CFArray::Value(int index) const
{
    return CoreFoundation::CreateObjectFromReference(RawValue(index));
}

std::vector<std::unique_ptr<CFObject>> CFArray::Values(int start, int count) const
{
    std::vector<std::unique_ptr<CFObject>> wrappers;
    for (const QVariant& value : RawValues(start, count)) {
        // Empty slots leave no gap, so positions can shift: a, empty, b gives two wrappers, with b
        // at 1.
        if (auto wrapper = CoreFoundation::CreateObjectFromReference(value))
            wrappers.push_back(std::move(wrapper));
    }
    return wrappers;
}

QVariant CFArray::RawValue(int index) const
{
    const QVariantList& values = list("RawValue");
    if (index < 0 || index >= values.size())
        throw OutOfBoundsException();
    return values.at(index);
}

QVariantList CFArray::RawValues(int start, int count) const
{
    const QVariantList& values = list("RawValues");
    // The two limits work separately. With 5 elements, start 3 and count 10 become mid(3, 5),
    // which gives elements 3 and 4; start -2 and count 3 give elements 0 to 2, not just element 0.
    count = qMin<qsizetype>(count, values.size());
    start = qMax(start, 0);
    // A negative count must stop here, because mid reads a length of -1 as "up to the end".
    if (count <= 0 || start >= values.size())
        return {};
    return values.mid(start, count);
}

std::unique_ptr<CFMutableArray> CFArray::GetMutableCopy() const
{
    return std::make_unique<CFMutableArray>(list("GetMutableCopy"));
}

CFMutableArray::CFMutableArray(const QVariantList& rawValues)
    : CFArray(rawValues)
{
}

QVariantList& CFMutableArray::edit(const char* methodName)
{
    AssertValidObject(methodName, className());
    // The non-const data() detaches the QVariant first, so copies that shared its value keep their
    // old contents.
    return *static_cast<QVariantList*>(pCFObjectRef.data());
}

void CFMutableArray::Append(const CFObject* element)
{
    QVariantList& values = edit("Append");
    values.append(elementValue(element, "Append"));
}

void CFMutableArray::RawAppend(const QVariant& value)
{
    QVariantList& values = edit("RawAppend:Integer");
    if (!value.isValid())
        throw CFNilObjectException(QStringLiteral("RawAppend:Integer"), QStringLiteral("CFMutableArray"));
    values.append(value);
}

void CFMutableArray::insertAt(int index, const QVariant& value, const char* methodName)
{
    QVariantList& values = edit(methodName);
    if (!value.isValid())
        throw CFNilObjectException(QString::fromLatin1(methodName), QStringLiteral("CFMutableArray"));
    // With 3 elements, index -1 becomes 0 and index 9 becomes 3, which appends.
    values.insert(std::clamp<qsizetype>(index, 0, values.size()), value);
}

void CFMutableArray::Insert(int index, const CFObject* element)
{
    // Arguments are evaluated before insertAt runs, so without this call a bad element would be
    // reported ahead of an array that has no value.
    edit("Insert");
    insertAt(index, elementValue(element, "Insert"), "Insert");
}

void CFMutableArray::RawInsert(int index, const QVariant& value)
{
    insertAt(index, value, "RawInsert:Integer");
}

void CFMutableArray::setAt(int index, const QVariant& value, const char* methodName)
{
    QVariantList& values = edit(methodName);
    if (!value.isValid())
        throw CFNilObjectException(QString::fromLatin1(methodName), QStringLiteral("CFMutableArray"));
    // Setting in an empty array has nothing to replace.
    if (values.isEmpty())
        throw OutOfBoundsException();
    // With 3 elements, index 9 becomes 2. The empty case has to be gone by now, since std::clamp
    // is undefined when its upper bound (-1) lies below its lower one.
    values[std::clamp<qsizetype>(index, 0, values.size() - 1)] = value;
}

void CFMutableArray::SetValue(int index, const CFObject* element)
{
    edit("Value");
    setAt(index, elementValue(element, "Value"), "Value");
}

void CFMutableArray::SetRawValue(int index, const QVariant& value)
{
    setAt(index, value, "RawValue:Integer");
}

void CFMutableArray::Remove(int index)
{
    QVariantList& values = edit("Remove");
    if (index >= 0 && index < values.size())
        values.removeAt(index);
}

void CFMutableArray::RemoveAll()
{
    edit("RemoveAll").clear();
}

void CFMutableArray::Exchange(int index1, int index2)
{
    QVariantList& values = edit("Exchange");
    if (index1 < 0 || index2 < 0 || index1 >= values.size() || index2 >= values.size())
        throw OutOfBoundsException();
    values.swapItemsAt(index1, index2);
}
