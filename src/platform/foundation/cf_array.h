#pragma once

#include "platform/foundation/cf_object.h"

#include <QVariantList>

#include <memory>
#include <vector>

// An array as a wrapper over QVariantList. Elements go in as wrappers (their
// values are stored) and come out as new wrappers of their own class; the
// raw members give the stored QVariants themselves. A stored value-less
// QVariant is an empty slot: Value gives null for it. Reading or exchanging
// at an index outside the array raises OutOfBoundsException.
// Main thread only.
class CFArray : public CFObject {
public:
    // The empty array.
    CFArray();
    // The elements' values in list order; a null entry raises
    // NilObjectException before anything is made.
    explicit CFArray(const std::vector<const CFObject*>& values);
    explicit CFArray(const QVariantList& rawValues);

    int Count() const;
    // A new wrapper of the element's own class; null for an empty slot.
    std::unique_ptr<CFObject> Value(int index) const;
    // Wrappers for the range as RawValues limits it, empty slots left out.
    std::vector<std::unique_ptr<CFObject>> Values(int start, int count) const;
    QVariant RawValue(int index) const;
    // count is lowered to Count and a negative start raised to 0; the range
    // then ends at the array's end at the latest.
    QVariantList RawValues(int start, int count) const;
    std::unique_ptr<class CFMutableArray> GetMutableCopy() const;

protected:
    const QVariantList& list(const char* methodName) const;
    virtual const char* className() const { return "CFArray"; }
};

// An array that can be changed in place: the same QVariantList, edited.
class CFMutableArray : public CFArray {
public:
    CFMutableArray() = default;
    explicit CFMutableArray(const QVariantList& rawValues);

    // A null element (or a value-less raw value) raises CFNilObjectException
    // with the member's name and changes nothing.
    void Append(const CFObject* element);
    void RawAppend(const QVariant& value);
    // index is limited to 0..Count: below puts the element first, beyond last.
    void Insert(int index, const CFObject* element);
    void RawInsert(int index, const QVariant& value);
    // index is limited to 0..Count-1: beyond the end replaces the last element.
    void SetValue(int index, const CFObject* element);
    void SetRawValue(int index, const QVariant& value);
    // Only an index inside the array removes anything.
    void Remove(int index);
    void RemoveAll();
    void Exchange(int index1, int index2);

protected:
    const char* className() const override { return "CFMutableArray"; }

private:
    QVariantList& edit(const char* methodName);
    void insertAt(int index, const QVariant& value, const char* methodName);
    void setAt(int index, const QVariant& value, const char* methodName);
};
