/*
 * Checks how the array and dictionary wrappers treat indexes, empty values and copies. Elements go
 * in either as wrappers passed by pointer or as raw QVariant values, and come back as wrappers of
 * the class that fits the value or as the raw values themselves. The tests cover both ways in,
 * since each refuses an empty value with its own exception. Copies are changed and their sources
 * read again, to show that the two share no changes.
 */
#include "platform/foundation/cf_array.h"
#include "platform/foundation/cf_dictionary.h"
#include "platform/foundation/cf_number.h"
#include "platform/foundation/cf_string.h"

#include <gtest/gtest.h>

namespace {

// Reads the whole array as text, so that a result can be compared with a plain list in one step.
QStringList texts(const CFArray& array)
{
    QStringList out;
    for (const QVariant& v : array.RawValues(0, array.Count()))
        out.append(v.toString());
    return out;
}

CFMutableArray abc()
{
    return CFMutableArray(QVariantList { "a", "b", "c" });
}

} // namespace

TEST(CFArrayTest, ChangesClampTheirIndexes)
{
    const CFString e("e");
    struct Case {
        const char* name;
        std::function<void(CFMutableArray&)> change;
        QStringList after;
    };
    // Insert and SetValue move an index outside the array to the nearest end, while Remove ignores
    // one. With three elements, Count() + 10 is 13: Insert puts "e" after "c", and SetValue
    // overwrites "c".
    const Case cases[] = {
        { "insert below 0 puts first", [&](CFMutableArray& a) { a.Insert(-1, &e); }, { "e", "a", "b", "c" } },
        { "insert beyond puts last", [&](CFMutableArray& a) { a.Insert(a.Count() + 10, &e); },
            { "a", "b", "c", "e" } },
        { "set beyond replaces the last", [&](CFMutableArray& a) { a.SetValue(a.Count() + 10, &e); },
            { "a", "b", "e" } },
        { "set below 0 replaces the first", [&](CFMutableArray& a) { a.SetValue(-1, &e); },
            { "e", "b", "c" } },
        { "remove at Count does nothing", [](CFMutableArray& a) { a.Remove(a.Count()); }, { "a", "b", "c" } },
        { "remove below 0 does nothing", [](CFMutableArray& a) { a.Remove(-1); }, { "a", "b", "c" } },
        { "remove inside", [](CFMutableArray& a) { a.Remove(1); }, { "a", "c" } },
        { "exchange", [](CFMutableArray& a) { a.Exchange(0, 2); }, { "c", "b", "a" } },
        { "append", [&](CFMutableArray& a) { a.Append(&e); }, { "a", "b", "c", "e" } },
        { "remove all", [](CFMutableArray& a) { a.RemoveAll(); }, {} },
    };
    for (const Case& c : cases) {
        // Each row starts from a new a, b, c, so no change carries over to the next row.
        CFMutableArray array = abc();
        c.change(array);
        EXPECT_EQ(texts(array), c.after) << c.name;
    }
}

TEST(CFArrayTest, RangesAreLimitedToTheArray)
{
    const CFArray array(QVariantList { "a", "b", "c" });
    // The start is raised to 0 before the count is applied: -3 with a count of 2 gives "a" and
    // "b", not an empty list.
    EXPECT_EQ(array.RawValues(-3, 2), (QVariantList { "a", "b" }));
    EXPECT_EQ(array.RawValues(0, array.Count() + 5).size(), 3);
    EXPECT_EQ(array.RawValues(2, 3), QVariantList { "c" });
    EXPECT_TRUE(array.RawValues(0, -1).isEmpty());
    // Reading a single element does not clamp; 3 is one past the last index and throws.
    EXPECT_THROW(array.RawValue(3), OutOfBoundsException);
}

TEST(CFArrayTest, ElementsComeBackAsWrappersOfTheirClassAndEmptySlotsAsNull)
{
    const CFString text("t");
    const CFNumber number(2.5, 6);
    CFArray array(std::vector<const CFObject*> { &text, &number });
    // The returned smart pointer lives until the end of the statement, which is long enough for
    // the cast pointer to be used.
    EXPECT_EQ(dynamic_cast<CFString*>(array.Value(0).get())->Value(), "t");
    EXPECT_DOUBLE_EQ(dynamic_cast<CFNumber*>(array.Value(1).get())->Value(), 2.5);

    const CFArray withGap(QVariantList { "a", QVariant(), "c" });
    EXPECT_EQ(withGap.Value(1), nullptr);
    // Values leaves the empty slot out, so three slots give two wrappers, and a position in this
    // list need not match an index in the array.
    EXPECT_EQ(withGap.Values(0, withGap.Count()).size(), 2u);

    // A null pointer is refused at construction, although an empty QVariant in a list is accepted
    // as a gap.
    EXPECT_THROW(CFArray(std::vector<const CFObject*> { &text, nullptr }), NilObjectException);
}

TEST(CFArrayTest, NothingEmptyGoesInAndACopyChangesAlone)
{
    CFMutableArray array = abc();
    try {
        array.RawAppend(QVariant());
        FAIL();
    } catch (const CFNilObjectException& e) {
        // The method name is compared exactly, with the suffix after the colon.
        EXPECT_EQ(e.MethodName, "RawAppend:Integer");
        EXPECT_EQ(e.ClassName, "CFMutableArray");
    }
    EXPECT_THROW(array.Append(nullptr), CFNilObjectException);
    // Both refusals came before any change to the array.
    EXPECT_EQ(array.Count(), 3);

    const CFArray empty;
    auto copy = empty.GetMutableCopy();
    ASSERT_NE(copy, nullptr);
    copy->RawAppend("x");
    EXPECT_EQ(copy->Count(), 1);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(CFDictionaryTest, AssigningNullRemovesTheKeyAndAValueReplaces)
{
    const CFString one("one");
    const CFString two("two");
    const CFNumber first(1, 3);
    const CFNumber second(2, 3);
    // Keys and values are paired by position: "one" with 1, "two" with 2.
    CFMutableDictionary dict({ &one, &two }, { &first, &second });
    EXPECT_EQ(dict.Count(), 2);

    dict.SetValue(&one, &second);
    EXPECT_EQ(dict.Count(), 2);
    EXPECT_DOUBLE_EQ(dynamic_cast<CFNumber*>(dict.Value(&one).get())->Value(), 2);

    // Null as a value means removal, and a key that is absent then reads as null instead of
    // raising an exception.
    dict.SetValue(&one, nullptr);
    EXPECT_EQ(dict.Count(), 1);
    EXPECT_FALSE(dict.HasKey(&one));
    EXPECT_EQ(dict.Value(&one), nullptr);
    // The cast picks the overload that takes a wrapper; the next line asks the same of the raw
    // one.
    EXPECT_FALSE(dict.HasKey(static_cast<const CFObject*>(nullptr)));
    EXPECT_FALSE(dict.HasKey(QVariant()));

    try {
        dict.SetRawValue(QVariant(), 1);
        FAIL();
    } catch (const CFNilObjectException& e) {
        EXPECT_EQ(e.MethodName, "RawValue");
        EXPECT_EQ(e.ClassName, "CFMutableDictionary");
    }
    // A key that is present but not text is refused with a different exception from an empty key.
    EXPECT_THROW(dict.SetRawValue(3, 1), InvalidParameterException);
}

TEST(CFDictionaryTest, ListsAndTheApplierSeeEveryPairTogether)
{
    const CFDictionary dict(QVariantMap { { "a", 1 }, { "b", "x" }, { "c", true } });
    std::vector<std::unique_ptr<CFObject>> keys, values;
    dict.GetKeysAndValues(keys, values);
    ASSERT_EQ(keys.size(), 3u);
    ASSERT_EQ(values.size(), 3u);
    // Index i must mean the same pair in both lists. The raw values are compared, because the
    // wrappers are separate objects.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(dict.RawValue(keys[i]->GetReference()), values[i]->GetReference());
    EXPECT_EQ(dict.GetKeys().size(), 3u);
    EXPECT_EQ(dict.GetValues().size(), 3u);

    // The context number has to reach each call unchanged, and neither side of a pair may be null.
    struct Counter : iCFDictionaryApplier {
        int calls = 0;
        void Apply(const CFObject* key, const CFObject* value, int context) override
        {
            ++calls;
            EXPECT_NE(key, nullptr);
            EXPECT_NE(value, nullptr);
            EXPECT_EQ(context, 42);
        }
    } counter;
    dict.ApplyFunction(&counter, 42);
    EXPECT_EQ(counter.calls, 3);
    try {
        dict.ApplyFunction(nullptr, 0);
        FAIL();
    } catch (const CFNilObjectException& e) {
        EXPECT_EQ(e.MethodName, "ApplyFunction");
        EXPECT_EQ(e.ClassName, "CFDictionary");
    }

    auto copy = dict.GetMutableCopy();
    copy->RemoveAll();
    EXPECT_EQ(dict.Count(), 3);
    EXPECT_TRUE(CFDictionary().GetKeys().empty());
    const CFString k("k");
    // Unlike SetValue, the constructor does not take a null value as a removal.
    EXPECT_THROW(CFDictionary({ &k }, { nullptr }), NilObjectException);
}
