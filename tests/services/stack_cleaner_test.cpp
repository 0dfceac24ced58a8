/*
 * Checks how call stack frames become readable lines. FrameName writes a demangled C++ signature
 * as a compact frame name, CleanMangledFunction turns such a name into a Sub, Function or Event
 * line, and ParseParams reads the type codes used in those names. CleanStack does this for a list
 * of frames or for a caught exception. The last test throws through the real functions in
 * GwStackProbe, so their names, parameter types and call order are part of what it expects.
 */
#include "services/stack_cleaner.h"

#include "services/exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

// Outside any anonymous namespace and never inlined, so the frames they leave
// on the stack have exported names to be read back.
namespace GwStackProbe {
struct Owner {
    [[gnu::noinline]] static void Throw(const QString& text, int index, bool& seen);
};
// The parameter types are what the last test reads back: const QString& shows as string, int as
// int32 and bool& as byref boolean. Changing a type here changes the expected line there.
[[gnu::noinline]] void Owner::Throw(const QString& text, int index, bool& seen)
{
    seen = true;
    throw OutOfBoundsException(text + QString::number(index));
}
// The vector is taken by value, which shows as double() without byref. Called with two values, it
// passes index 2 on to Throw.
[[gnu::noinline]] void Outer(std::vector<double> values)
{
    bool seen = false;
    Owner::Throw(QStringLiteral("x"), static_cast<int>(values.size()), seen);
    asm volatile(""); // keeps the call from becoming a jump, so this frame stays
}
} // namespace GwStackProbe

namespace {

using StackCleaner::CleanMangledFunction;
using StackCleaner::FrameName;
using StackCleaner::ParseParams;

// A frame is name%return%parameters. An empty return code gives a Sub, a filled one a Function,
// and # gives an Event. In GlobalMethods.$shortTime12US%s%o<Date>, the $ marks the first parameter
// as extends and the s becomes "as string". Likewise = marks the last parameter as assigns and *
// marks it as paramarray. A first parameter of the method's own class is dropped, as in
// UndoStack.Record, but stays when the class name is dotted.
TEST(StackCleanerTest, ReadsEveryFrameOfTheTable)
{
    struct Case {
        const char* frame;
        // An empty line means the frame has nothing to show, as with start-up frames and names
        // without both percent signs.
        const char* line;
    };
    const Case cases[] = {
        { "UndoStack.Record%%o<UndoStack>o<UndoableAction>", "Sub UndoStack.Record( UndoableAction )" },
        { "App.Event_Open%%o<App>", "Sub App.Event_Open()" },
        { "ErrorReporter.DispErrorMsg%%ss", "Sub ErrorReporter.DispErrorMsg( string, string )" },
        { "Mood.*Add%%A1i4", "Sub Mood.Add( paramarray int32() )" },
        { "GlobalMethods.$shortTime12US%s%o<Date>", "Function GlobalMethods.shortTime12US( extends Date ) as string" },
        { "StackCleaner.$CleanStack%A1s%o<RuntimeException>",
            "Function StackCleaner.CleanStack( extends RuntimeException ) as string()" },
        { "AddRemoveButtons.=AddEnabled%%o<AddRemoveButtons>b", "Sub AddRemoveButtons.AddEnabled( assigns boolean )" },
        { "MemoryBlock.=Int16Value%%o<MemoryBlock>i4i2", "Sub MemoryBlock.Int16Value( int32, assigns int16 )" },
        { "Window._EnableMenuItems%%o<Window>A1o<MenuItem>", "Sub Window._EnableMenuItems( MenuItem() )" },
        { "errorMsgWindow.errorMsgWindow.SendEmail%%o<errorMsgWindow.errorMsgWindow>",
            "Sub errorMsgWindow.errorMsgWindow.SendEmail( errorMsgWindow.errorMsgWindow )" },
        { "GlimWaver.GlimWaver.HIToolbar1_DefaultItems%%o<GlimWaver.GlimWaver>o<HIToolbar>&A1s",
            "Sub GlimWaver.GlimWaver.HIToolbar1_DefaultItems( GlimWaver.GlimWaver, HIToolbar, byref string() )" },
        { "_Main", "" },
        // Beyond the table: the other start-up frames, events, extensions that
        // keep their first parameter, frames without a signature.
        { "_NewAppInstance", "" },
        { "% main", "" },
        { "QCoreApplication.exec%%", "" },
        { "Window.#Open%b%o<Window>", "Event Window.Open() as boolean" },
        { "Mood.$Twice%%o<Mood>", "Sub Mood.Twice( extends Mood )" },
        { "Mood.Pick%%", "Sub Mood.Pick()" },
        { "Mood.Pick%", "" },
        { "NoSignature", "" },
        { "Mood.Pick%%s%junk", "Sub Mood.Pick( string )" },
        // Decorations with nothing to work on never throw.
        { "Mood.=$*#Odd%A1%&A2", "Event Mood.Odd()" },
        { "Mood.Variant%x%", "Sub Mood.Variant()" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanMangledFunction(QString::fromLatin1(c.frame)), QString::fromLatin1(c.line)) << c.frame;
}

// The digit after A is the number of dimensions, so A3b gives two commas, while A0 and Ax read
// like A1. Unknown codes and a lone & add nothing, and an unclosed o< ends without a type.
TEST(StackCleanerTest, ParsesTypeCodes)
{
    struct Case {
        const char* codes;
        QStringList texts;
    };
    // In the last row the bracket after i4 adds nothing, b gives boolean, and the next o takes the
    // text up to the closing bracket, "ol", as a type name.
    const Case cases[] = {
        { "A2f8", { "double(,)" } },
        { "A3b", { "boolean(,,)" } },
        { "A0s", { "string()" } },
        { "Axs", { "string()" } },
        { "&A1s", { "byref string()" } },
        { "i1i2i4i8u1u8ix", { "int8", "int16", "int32", "int64", "uint8", "uint64", "int0" } },
        { "f4f8f9c", { "single", "double", "color" } },
        { "o<Foo<Bar>>s", { "FooBar", "string" } },
        { "o<Unclosed", {} },
        { "zv?&", {} },
        // An annotation in brackets is read like any code string.
        { "i4<bool>", { "int32", "boolean", "ol" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseParams(QString::fromLatin1(c.codes)), c.texts) << c.codes;
}

// The input runs from the innermost frame outwards and the result the other way round. Four of the
// six frames give an empty line and are left out, so two remain.
TEST(StackCleanerTest, CleanStackReversesAndDropsStartUpFrames)
{
    const QStringList stack { "Inner.Fail%%", "_Main", "no signature", "Middle.Call%%s", "% main", "_NewAppInstance" };
    EXPECT_EQ(StackCleaner::CleanStack(stack), (QStringList { "Sub Middle.Call( string )", "Sub Inner.Fail()" }));
    EXPECT_TRUE(StackCleaner::CleanStack(QStringList { "_Main", "plain", "% main" }).isEmpty());
}

// A const reference is written as a plain value and any other reference gets &. Smart pointers,
// optionals and pointers to classes are reduced to the type they hold. Types without a code
// vanish: of the seven parameters of Foo::bar, void* and long double leave no trace. A return code
// appears where the demangled text names a return type, as it does for templates. Operators are
// spelled as words, since = already has a meaning in a frame name.
TEST(StackCleanerTest, WritesCppSignaturesAsFrameNames)
{
    struct Case {
        const char* demangled;
        const char* frame;
    };
    const Case cases[] = {
        { "UndoStack::Record(std::shared_ptr<UndoableAction> const&)", "UndoStack.Record%%o<UndoableAction>" },
        { "ErrorReporter::DispErrorMsg(QString const&, QString const&)", "ErrorReporter.DispErrorMsg%%ss" },
        { "Mood::Set(int, int, double, bool&) const", "Mood.Set%%i4i4f8&b" },
        { "Mood::Names(QList<QString>, std::vector<int, std::allocator<int> > const&, Array2D<double>&)",
            "Mood.Names%%A1sA1i4&A2f8" },
        { "Foo::bar(unsigned char, unsigned long long, float, QColor, char const*, void*, long double)",
            "Foo.bar%%u1u8f4cs" },
        { "int ErrorReporter::Guarded<Foo::run()::{lambda()#1}>(Foo::run()::{lambda()#1}&&)",
            "ErrorReporter.Guarded%i4%" },
        { "Foo::run()::{lambda()#1}::operator()() const", "Foo.run.lambda.operator()%%" },
        { "(anonymous namespace)::Helper::go(GlobalMethods::WindowListEntry*)",
            "Helper.go%%o<GlobalMethods.WindowListEntry>" },
        { "Point::operator=(Point const&)", "Point.operator assign%%o<Point>" },
        { "Point::operator==(Point const&) const", "Point.operator equals%%o<Point>" },
        { "QString Names::title[abi:cxx11]<int>(std::optional<int>)", "Names.title%s%i4" },
        { "gwFree()", "gwFree%%" },
        { "Foo::go(void (*)(int), ...) [clone .cold]", "Foo.go%%" },
        { "main", "% main" },
        { "_start", "_start" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameName(QString::fromLatin1(c.demangled)), QString::fromLatin1(c.frame)) << c.demangled;
}

TEST(StackCleanerTest, ReadsTheFramesOfAThrow)
{
    try {
        GwStackProbe::Outer({ 1.0, 2.0 });
        FAIL() << "nothing thrown";
    } catch (const OutOfBoundsException& e) {
        const QStringList lines = StackCleaner::CleanStack(e);
        // Must be fatal: with fewer than two lines, the index size() - 2 below would be out of
        // range.
        ASSERT_GE(lines.size(), 2) << lines.join(u'\n').toStdString();
        // The throwing function comes last because CleanStack puts the outermost caller first.
        EXPECT_EQ(lines.last(), QStringLiteral("Sub GwStackProbe.Owner.Throw( string, int32, byref boolean )"));
        EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("Sub GwStackProbe.Outer( double() )"));
        EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("RuntimeException"))) << "the capture frames are left out";
    }
    // A standard exception carries no recorded frames, so the result is empty rather than an
    // error.
    EXPECT_TRUE(StackCleaner::CleanStack(std::out_of_range("no frames")).isEmpty());
}

} // namespace
