/*
 * Checks what the wrappers have in common: refusing an empty reference, comparing by value, and
 * being created from a raw value. The exceptions are part of what is tested, since they carry the
 * class and method names, and in one case a finished message, that callers can read. The factory
 * test then goes through the value types one by one and looks at the class of the wrapper that
 * comes back.
 */
#include "platform/foundation/cf_array.h"
#include "platform/foundation/cf_bundle.h"
#include "platform/foundation/cf_data.h"
#include "platform/foundation/cf_dictionary.h"
#include "platform/foundation/cf_number.h"
#include "platform/foundation/cf_string.h"

#include <QPoint>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Runs body and returns a copy of the E it raises. E has to be named by the caller and must be
// constructible from two strings, for the value returned after a recorded failure.
template <class E, class F> E caught(F&& body)
{
    try {
        body();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was raised";
    return E(QString(), QString());
}

} // namespace

TEST(CFObjectTest, AnEmptyReferenceIsRefusedWithTheNamesOfConstructorAndClass)
{
    // The braces matter: with round brackets this would declare a function and construct nothing.
    const auto e = caught<CFNilObjectException>([] { CFObject object { QVariant() }; });
    EXPECT_EQ(e.MethodName, "Constructor");
    EXPECT_EQ(e.ClassName, "CFObject");
    EXPECT_TRUE(e.Message.isEmpty());
}

TEST(CFObjectTest, InvalidParameterMessagesJoinClassMethodAndText)
{
    EXPECT_EQ(InvalidParameterException("CFType", "Constructor", "theRef cannot be 0").Message,
        "CFType.Constructor: theRef cannot be 0.");
    try {
        CFType type { QVariant() };
        FAIL();
    } catch (const InvalidParameterException& e) {
        EXPECT_EQ(e.Message, "CFType.Constructor: theRef cannot be 0.");
    }
}

TEST(CFObjectTest, CheckCFTypeRefRaisesOnlyForAnEmptyReference)
{
    // Only emptiness is looked at: the number 1 passes although the class named is CFString.
    EXPECT_NO_THROW(CheckCFTypeRef(QVariant(1), "CFString", "Constructor", "Create"));
    try {
        CheckCFTypeRef(QVariant(), "CFString", "Constructor", "CFStringCreateWithCString");
        FAIL();
    } catch (const CFTypeRefException& e) {
        EXPECT_EQ(e.ClassName(), "CFString");
        EXPECT_EQ(e.MethodName(), "Constructor");
        EXPECT_EQ(e.FunctionName(), "CFStringCreateWithCString");
    }
}

TEST(CFObjectTest, EqualsComparesValuesAndRefusesNullAndDestroyedWrappers)
{
    const CFString a("same");
    // Joined at run time, so that the equal text does not come from the same literal as in a.
    CFString b(QStringLiteral("sam") + QStringLiteral("e"));
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(std::make_unique<CFString>("other").get()));
    EXPECT_THROW(a.Equals(nullptr), NilObjectException);
    // Destructor is an ordinary method that empties the wrapper and may be called twice. The C++
    // object b lives on, so its address can still be passed to Equals.
    b.Destructor();
    b.Destructor();
    const auto e = caught<CFNilObjectException>([&] { a.Equals(&b); });
    EXPECT_EQ(e.MethodName, "Equals");
    EXPECT_EQ(e.ClassName, "CFObject");
}

TEST(CFObjectTest, TheFactoryWrapsEachValueInItsOwnClass)
{
    using CoreFoundation::CreateObjectFromReference;
    // An empty value gives null, whereas constructing a CFObject from one throws.
    EXPECT_EQ(CreateObjectFromReference(QVariant()), nullptr);
    EXPECT_NE(dynamic_cast<CFString*>(CreateObjectFromReference(QStringLiteral("x")).get()), nullptr);
    EXPECT_NE(dynamic_cast<CFData*>(CreateObjectFromReference(QByteArray("x")).get()), nullptr);
    // A bool must become a CFBoolean and not a CFNumber, although it converts to a number.
    EXPECT_NE(dynamic_cast<CFBoolean*>(CreateObjectFromReference(true).get()), nullptr);
    EXPECT_NE(dynamic_cast<CFURL*>(CreateObjectFromReference(QUrl("file:///tmp")).get()), nullptr);
    EXPECT_NE(dynamic_cast<CFNumber*>(CreateObjectFromReference(2.5).get()), nullptr);
    EXPECT_NE(dynamic_cast<CFNumber*>(CreateObjectFromReference(qlonglong(7)).get()), nullptr);
    EXPECT_NE(dynamic_cast<CFDate*>(CreateObjectFromReference(CFDate::ReferenceDate()).get()), nullptr);
    EXPECT_NE(dynamic_cast<CFArray*>(CreateObjectFromReference(QVariantList { 1 }).get()), nullptr);
    EXPECT_NE(
        dynamic_cast<CFDictionary*>(CreateObjectFromReference(QVariantMap { { "k", 1 } }).get()), nullptr);
    // A mutable wrapper's value comes back in the immutable class.
    CFMutableString mutableText("m");
    // typeid compares the exact class; a dynamic_cast to CFString would also accept a class
    // derived from it.
    EXPECT_EQ(typeid(*CreateObjectFromReference(mutableText.GetReference())), typeid(CFString));
    // A value type with no wrapper class raises an exception instead of giving null.
    EXPECT_THROW(CreateObjectFromReference(QPoint(1, 2)), KeyNotFoundException);
}
