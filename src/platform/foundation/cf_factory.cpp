/*
 * Turns a bare Qt value into a new wrapper of the class that matches its type, which is how the
 * dictionary's getters hand out stored values as objects.
 */
#include "platform/foundation/cf_array.h"
#include "platform/foundation/cf_bundle.h"
#include "platform/foundation/cf_data.h"
#include "platform/foundation/cf_dictionary.h"
#include "platform/foundation/cf_number.h"
#include "platform/foundation/cf_string.h"

#include <QDateTime>
#include <QMetaType>

std::unique_ptr<CFObject> CoreFoundation::CreateObjectFromReference(const QVariant& ref)
{
    // Without this test a value-less ref would match no case below and raise.
    if (!ref.isValid())
        return nullptr;
    const int id = ref.metaType().id();
    // CFNumber decides which ids count as numbers; bool is not among them and has its own case.
    if (CFNumber::IsNumberType(id))
        return std::make_unique<CFNumber>(ref);
    switch (id) {
    case QMetaType::QString:
        return std::make_unique<CFString>(ref.toString());
    case QMetaType::QByteArray:
        return std::make_unique<CFData>(ref.toByteArray());
    case QMetaType::Bool:
        return std::make_unique<CFBoolean>(ref.toBool());
    case QMetaType::QUrl:
        return std::make_unique<CFURL>(ref.toUrl());
    case QMetaType::QDateTime:
        return std::make_unique<CFDate>(ref.toDateTime());
    case QMetaType::QVariantList:
        return std::make_unique<CFArray>(ref.toList());
    case QMetaType::QVariantMap:
        // Only the outer map is wrapped; its entries stay Qt values until they are asked for.
        return std::make_unique<CFDictionary>(ref.toMap());
    default:
        throw KeyNotFoundException();
    }
}
