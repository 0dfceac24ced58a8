/*
 * Keeps string-keyed pairs in one QVariantMap inside the base's QVariant and hands them out as raw
 * Qt values or as new wrappers. Reads go through map() and edits through edit(); both raise
 * CFNilObjectException first when the wrapper has no value. Methods that take wrappers unpack them
 * and pass the contents to the raw ones, and CreateObjectFromReference makes the wrappers on the
 * way out. QVariantMap sorts by key, which fixes the order of the listings.
 */
#include "platform/foundation/cf_dictionary.h"

#include <QMetaType>

CFDictionary::CFDictionary(const QVariantMap& pairs)
{
    pCFObjectRef = pairs;
}

CFDictionary::CFDictionary(
    const std::vector<const CFObject*>& keys, const std::vector<const CFObject*>& values)
{
    if (keys.size() != values.size())
        throw NilObjectException();
    QVariantMap pairs;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == nullptr || values[i] == nullptr)
            throw NilObjectException();
        // A repeated key keeps its last value. During construction className() resolves to this
        // class, so a bad key is reported under CFDictionary even while a CFMutableDictionary is
        // being built.
        pairs.insert(keyText(keys[i]->GetReference(), "Constructor"), values[i]->GetReference());
    }
    pCFObjectRef = pairs;
}

const QVariantMap& CFDictionary::map(const char* methodName) const
{
    AssertValidObject(methodName, className());
    // The cast relies on pCFObjectRef holding exactly a QVariantMap. The reference points into
    // this wrapper, so it must not be used after Destructor.
    return *static_cast<const QVariantMap*>(pCFObjectRef.constData());
}

QString CFDictionary::keyText(const QVariant& key, const char* methodName) const
{
    // The type is tested, not converted: toString() alone would turn the number 5 into the key
    // "5".
    if (key.metaType().id() != QMetaType::QString)
        throw InvalidParameterException(QString::fromLatin1(className()), QString::fromLatin1(methodName),
            QStringLiteral("keys are strings"));
    return key.toString();
}

std::unique_ptr<CFMutableDictionary> CFDictionary::GetMutableCopy() const
{
    return std::make_unique<CFMutableDictionary>(map("GetMutableCopy"));
}

int CFDictionary::Count() const
{
    return static_cast<int>(map("Count").size());
}

std::unique_ptr<CFObject> CFDictionary::Value(const CFObject* key) const
{
    if (key == nullptr)
        throw NilObjectException();
    // The new wrapper belongs to the caller; replacing or dropping its value does not reach this
    // dictionary.
    return CoreFoundation::CreateObjectFromReference(RawValue(key->GetReference()));
}

QVariant CFDictionary::RawValue(const QVariant& key) const
{
    // Fetched before the key is looked at, so a wrapper without a value raises even for a key that
    // could not match.
    const QVariantMap& pairs = map("RawValue");
    if (key.metaType().id() != QMetaType::QString)
        return {};
    return pairs.value(key.toString());
}

bool CFDictionary::HasKey(const QVariant& key) const
{
    const QVariantMap& pairs = map("HasKey");
    return key.metaType().id() == QMetaType::QString && pairs.contains(key.toString());
}

bool CFDictionary::HasKey(const CFObject* key) const
{
    if (key == nullptr)
        return false;
    return HasKey(key->GetReference());
}

void CFDictionary::ApplyFunction(iCFDictionaryApplier* applier, int context) const
{
    // The copy shares its data until one side changes, so an applier may edit this dictionary
    // without upsetting the loop.
    const QVariantMap pairs = map("ApplyFunction");
    if (applier == nullptr)
        throw CFNilObjectException(QStringLiteral("ApplyFunction"), QString::fromLatin1(className()));
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        // Both wrappers end with this pass of the loop, so an applier must not keep the pointers.
        const auto key = CoreFoundation::CreateObjectFromReference(it.key());
        const auto value = CoreFoundation::CreateObjectFromReference(it.value());
        applier->Apply(key.get(), value.get(), context);
    }
}

void CFDictionary::GetKeysAndValues(
    std::vector<std::unique_ptr<CFObject>>& keys, std::vector<std::unique_ptr<CFObject>>& values) const
{
    // Fetched before the lists are cleared, so a wrapper without a value raises with the caller's
    // lists untouched.
    const QVariantMap& pairs = map("GetRawKeysAndValues");
    keys.clear();
    values.clear();
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        keys.push_back(CoreFoundation::CreateObjectFromReference(it.key()));
        values.push_back(CoreFoundation::CreateObjectFromReference(it.value()));
    }
}

std::vector<std::unique_ptr<CFObject>> CFDictionary::GetKeys() const
{
    std::vector<std::unique_ptr<CFObject>> keys;
    for (const QVariant& key : GetRawKeys())
        keys.push_back(CoreFoundation::CreateObjectFromReference(key));
    return keys;
}

std::vector<std::unique_ptr<CFObject>> CFDictionary::GetValues() const
{
    std::vector<std::unique_ptr<CFObject>> values;
    for (const QVariant& value : GetRawValues())
        values.push_back(CoreFoundation::CreateObjectFromReference(value));
    return values;
}

QVariantList CFDictionary::GetRawKeys() const
{
    QVariantList keys;
    for (const QString& key : map("GetRawKeys").keys())
        keys.append(key);
    return keys;
}

QVariantList CFDictionary::GetRawValues() const
{
    // values() follows key order as keys() does, so entry i here belongs to entry i of GetRawKeys.
    return map("GetRawValues").values();
}

QVariantMap& CFMutableDictionary::edit(const char* methodName)
{
    AssertValidObject(methodName, className());
    // data() detaches the QVariant, so copies of this wrapper that shared the map keep their old
    // pairs.
    return *static_cast<QVariantMap*>(pCFObjectRef.data());
}

void CFMutableDictionary::SetValue(const CFObject* key, const CFObject* value)
{
    // Called only for its check, so a wrapper without a value is reported ahead of a null key.
    edit("Value");
    if (key == nullptr)
        throw CFNilObjectException(QStringLiteral("Value"), QStringLiteral("CFMutableDictionary"));
    if (value == nullptr) {
        Remove(key);
        return;
    }
    SetRawValue(key->GetReference(), value->GetReference());
}

void CFMutableDictionary::SetRawValue(const QVariant& key, const QVariant& value)
{
    QVariantMap& pairs = edit("RawValue");
    if (!key.isValid())
        throw CFNilObjectException(QStringLiteral("RawValue"), QStringLiteral("CFMutableDictionary"));
    // Tested before keyText: a non-string key with no value changes nothing, while storing under
    // such a key raises.
    if (!value.isValid()) {
        RemoveRaw(key);
        return;
    }
    pairs.insert(keyText(key, "RawValue"), value);
}

void CFMutableDictionary::Remove(const CFObject* key)
{
    if (key == nullptr)
        throw NilObjectException();
    RemoveRaw(key->GetReference());
}

void CFMutableDictionary::RemoveRaw(const QVariant& key)
{
    QVariantMap& pairs = edit("Remove");
    if (!key.isValid())
        throw CFNilObjectException(QStringLiteral("Remove"), QStringLiteral("CFMutableDictionary"));
    if (key.metaType().id() == QMetaType::QString)
        pairs.remove(key.toString());
}

void CFMutableDictionary::RemoveAll()
{
    // Leaves an empty map, not a wrapper without a value, so Count gives 0 afterwards.
    edit("RemoveAll").clear();
}
