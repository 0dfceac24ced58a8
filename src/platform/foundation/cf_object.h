#pragma once

#include "services/exceptions.h"

#include <QString>
#include <QVariant>

#include <memory>

// The value layer's shared base. The cf_* wrappers keep the names of the old
// platform's foundation types (CFString, CFArray, ...), which the rest of the
// program was written against; here each is a thin class over Qt's own value
// types, with no system library behind it. Each wrapper holds one Qt value (a QString,
// QVariantList, QVariantMap, QByteArray, number, bool, QDateTime or QUrl) in
// a QVariant, the stand-in of the old counted object reference: Qt's implicit
// sharing does the counting, so there is nothing to retain or release by
// hand. A wrapper without a value (after Destructor) refuses every tested
// operation with CFNilObjectException naming the operation and the class.
// Main thread only.

// Raised with the names of the operation and the class; the message stays
// empty. Note the order: method first, class second.
class CFException : public RuntimeException {
public:
    CFException(QString methodName, QString className);
    QString ClassName;
    QString MethodName;
};

class CFNilObjectException : public CFException {
public:
    using CFException::CFException;
};

// A platform call that gave no object. Class first, then method, then the
// function that failed; the message stays empty.
class CFTypeRefException : public RuntimeException {
public:
    CFTypeRefException(QString className, QString methodName, QString functionName);
    QString ClassName() const { return m_className; }
    QString MethodName() const { return m_methodName; }
    QString FunctionName() const { return m_functionName; }
    // Writes "Class.Method: Function failed." to the log as an error.
    void Log() const;

private:
    QString m_className;
    QString m_methodName;
    QString m_functionName;
};

class InvalidParameterException : public RuntimeException {
public:
    explicit InvalidParameterException(QString message);
    // The message "className.methodName: text."
    InvalidParameterException(const QString& className, const QString& methodName, const QString& text);
};

// The base of every wrapper: one QVariant and the checks every wrapper shares.
class CFObject {
public:
    // Wraps an existing value; a value-less QVariant raises
    // CFNilObjectException("Constructor", "CFObject").
    explicit CFObject(QVariant ref);
    virtual ~CFObject() = default;
    CFObject(const CFObject&) = default;
    CFObject& operator=(const CFObject&) = default;

    // The held value, shared, not copied.
    const QVariant& Handle() const { return pCFObjectRef; }
    const QVariant& GetReference() const { return pCFObjectRef; }
    // Lets go of the value; a second call does nothing.
    void Destructor() { pCFObjectRef = QVariant(); }
    void AssertValidObject(const char* methodName, const char* className) const;
    // The held value's Qt type id (QMetaType); 0 without a value.
    int ID() const { return pCFObjectRef.metaType().id(); }
    // Value equality of the two held values. A null other raises
    // NilObjectException; a side without a value CFNilObjectException.
    bool Equals(const CFObject* other) const;

protected:
    CFObject() = default;
    QVariant pCFObjectRef;
};

// Raises CFTypeRefException(className, methodName, functionName) for a
// value-less ref; nothing otherwise.
void CheckCFTypeRef(
    const QVariant& ref, const QString& className, const QString& methodName, const QString& functionName);

namespace CoreFoundation {

// The wrapper of the value's own class: CFString, CFData, CFBoolean, CFURL,
// CFNumber, CFDate, CFArray or CFDictionary. Null for a value-less ref; a
// value of any other type raises KeyNotFoundException.
std::unique_ptr<CFObject> CreateObjectFromReference(const QVariant& ref);

} // namespace CoreFoundation
