/*
 * Supplies the checks and exceptions that the wrappers share. AssertValidObject guards an
 * operation against a wrapper without a value, and CheckCFRange guards a range before data is cut
 * or changed. Both raise before anything is touched, so callers run them first.
 */
#include "platform/foundation/cf_object.h"

#include "platform/foundation/cf_range.h"

#include <QDebug>

#include <utility>

CFException::CFException(QString methodName, QString className)
    : ClassName(std::move(className))
    , MethodName(std::move(methodName))
{
}

CFTypeRefException::CFTypeRefException(QString className, QString methodName, QString functionName)
    : m_className(std::move(className))
    , m_methodName(std::move(methodName))
    , m_functionName(std::move(functionName))
{
}

void CFTypeRefException::Log() const
{
    // noquote() keeps QDebug from putting the text in quotation marks.
    qCritical().noquote() << m_className + u'.' + m_methodName + QStringLiteral(": ") + m_functionName
            + QStringLiteral(" failed.");
}

InvalidParameterException::InvalidParameterException(QString message)
    : RuntimeException(std::move(message))
{
}

// The full stop is added here, so callers pass text without one.
InvalidParameterException::InvalidParameterException(
    const QString& className, const QString& methodName, const QString& text)
    : RuntimeException(className + u'.' + methodName + QStringLiteral(": ") + text + u'.')
{
}

CFObject::CFObject(QVariant ref)
    : pCFObjectRef(std::move(ref))
{
    // The protected default constructor skips this check, so a derived class using it must set
    // pCFObjectRef itself.
    AssertValidObject("Constructor", "CFObject");
}

void CFObject::AssertValidObject(const char* methodName, const char* className) const
{
    if (!pCFObjectRef.isValid())
        throw CFNilObjectException(QString::fromLatin1(methodName), QString::fromLatin1(className));
}

bool CFObject::Equals(const CFObject* other) const
{
    AssertValidObject("Equals", "CFObject");
    if (other == nullptr)
        throw NilObjectException();
    other->AssertValidObject("Equals", "CFObject");
    // QVariant compares numbers across types, so an int 1 equals a double 1.0.
    return pCFObjectRef == other->pCFObjectRef;
}

void CheckCFTypeRef(
    const QVariant& ref, const QString& className, const QString& methodName, const QString& functionName)
{
    if (!ref.isValid())
        throw CFTypeRefException(className, methodName, functionName);
}

void CheckCFRange(int start, int length, qsizetype size)
{
    // Subtracting avoids the overflow that start + length could cause, and start > size is tested
    // first so the difference is not negative. With size 5, start 5 and length 0 pass, while start
    // 3 and length 3 fail because 3 > 2.
    if (start < 0 || length < 0 || start > size || length > size - start)
        throw OutOfBoundsException();
}
