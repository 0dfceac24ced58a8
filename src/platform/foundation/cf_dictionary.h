#pragma once

#include "platform/foundation/cf_object.h"

#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

// Gets every pair of a dictionary, in key order, with the caller's context.
class iCFDictionaryApplier {
public:
    virtual ~iCFDictionaryApplier() = default;
    virtual void Apply(const CFObject* key, const CFObject* value, int context) = 0;
};

// A dictionary as a wrapper over QVariantMap. Keys are strings, as in every
// property list; a key of another type raises InvalidParameterException.
// A missing key is no failure: Value gives null, RawValue an invalid
// QVariant, HasKey false. Main thread only.
class CFDictionary : public CFObject {
public:
    explicit CFDictionary(const QVariantMap& pairs = {});
    // Pair i is (keys[i], values[i]); a null list entry raises
    // NilObjectException before anything is made, and so do lists of
    // different lengths.
    CFDictionary(const std::vector<const CFObject*>& keys, const std::vector<const CFObject*>& values);

    std::unique_ptr<class CFMutableDictionary> GetMutableCopy() const;
    int Count() const;
    // A new wrapper of the value's class; null for a missing key. A null key
    // raises NilObjectException.
    std::unique_ptr<CFObject> Value(const CFObject* key) const;
    QVariant RawValue(const QVariant& key) const;
    // False for a null or value-less key.
    bool HasKey(const QVariant& key) const;
    bool HasKey(const CFObject* key) const;
    // Calls applier once per pair; a null applier raises CFNilObjectException.
    void ApplyFunction(iCFDictionaryApplier* applier, int context) const;
    // Key i belongs to value i.
    void GetKeysAndValues(
        std::vector<std::unique_ptr<CFObject>>& keys, std::vector<std::unique_ptr<CFObject>>& values) const;
    std::vector<std::unique_ptr<CFObject>> GetKeys() const;
    std::vector<std::unique_ptr<CFObject>> GetValues() const;
    QVariantList GetRawKeys() const;
    QVariantList GetRawValues() const;

protected:
    const QVariantMap& map(const char* methodName) const;
    virtual const char* className() const { return "CFDictionary"; }
    QString keyText(const QVariant& key, const char* methodName) const;
};

// A dictionary that can be changed in place: the same QVariantMap, edited.
class CFMutableDictionary : public CFDictionary {
public:
    using CFDictionary::CFDictionary;

    // Adds or replaces; a null value removes the key instead. A null key
    // raises CFNilObjectException.
    void SetValue(const CFObject* key, const CFObject* value);
    // A value-less value removes the key.
    void SetRawValue(const QVariant& key, const QVariant& value);
    void Remove(const CFObject* key);
    // A missing key changes nothing.
    void RemoveRaw(const QVariant& key);
    void RemoveAll();

protected:
    const char* className() const override { return "CFMutableDictionary"; }

private:
    QVariantMap& edit(const char* methodName);
};
