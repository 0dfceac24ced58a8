/*
 * Turns the return addresses held by an exception into readable method lines, in two halves that
 * meet in a compact text form. FrameNames looks up and demangles the symbols, and FrameName splits
 * a signature and has typeCode encode its types. CleanMangledFunction decodes that text through
 * ParseParams and words the line, and CleanStack reverses the order. A code written by one half
 * has to be understood by the other, so a new type code needs a change on both sides. The statics
 * are constant tables and one image address, filled on first use and not changed afterwards.
 */
#include "services/stack_cleaner.h"

#include "services/exceptions.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace StackCleaner {

namespace {

// ---- The cleaner ------------------------------------------------------------

// The start-up machinery: Qt's call that makes the application object and its
// run loop (as FrameName writes them), and the old framework's own names.
const QStringList& fixedFrames()
{
    // Frames are compared whole, type codes included, so an entry has to match FrameName's output
    // exactly. In the QApplication constructor int& gives "&i4", char** gives nothing and the last
    // int gives "i4", hence "&i4i4".
    static const QStringList names {
        QStringLiteral("QApplication.QApplication%%&i4i4"),
        QStringLiteral("QCoreApplication.exec%%"),
        QStringLiteral("_NewAppInstance"),
        QStringLiteral("_Main"),
        QStringLiteral("% main"),
    };
    return names;
}

// A character that is not a decimal digit counts as 0 instead of failing, so ParseParams reads
// "ix" as "int0" and carries on.
int digitValue(QChar c)
{
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

// ---- Demangled C++ signatures -------------------------------------------------

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Curly and square brackets count too, because demangled names hold parts such as "{lambda(int,
// int)#1}" and "[abi:cxx11]", whose commas, colons and spaces must not split the text. The set in
// closes has to mirror this one, or the depth counts drift.
bool opens(QChar c)
{
    return c == u'<' || c == u'(' || c == u'{' || c == u'[';
}

bool closes(QChar c)
{
    return c == u'>' || c == u')' || c == u'}' || c == u']';
}

// Splits at `separator` outside any brackets.
QStringList splitTopLevel(const QString& text, QChar separator)
{
    // The depth keeps nested commas together: "std::map<int, QString>, int" gives "std::map<int,
    // QString>" and "int". An unmatched closing bracket leaves the depth at 0, since a negative
    // depth would block later splits. Empty text gives one empty part, so the list has at least
    // one entry.
    QStringList parts;
    QString current;
    int depth = 0;
    for (const QChar c : text) {
        if (opens(c))
            ++depth;
        else if (closes(c) && depth > 0)
            --depth;
        if (c == separator && depth == 0) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current.trimmed();
    return parts;
}

// Removes every "<...>" group: "Foo<int>::Bar<x>" gives "Foo::Bar".
QString withoutTemplateArguments(const QString& text)
{
    // Nesting is counted, so "A<B<int>>::C" gives "A::C". A ">" without an open group is kept, and
    // objectCode refuses a name that still holds one.
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'<') {
            ++depth;
            continue;
        }
        if (c == u'>' && depth > 0) {
            --depth;
            continue;
        }
        if (depth == 0)
            out += c;
    }
    return out;
}

// Accepts both "const char" and the demangler's "char const". A const further in, as in "char
// const*", stays until the caller has taken off the "*". typeCode compares the result with what it
// passed in to tell a const reference from a writable one.
QString withoutConst(QString type)
{
    type = type.trimmed();
    if (type.startsWith(QLatin1String("const ")))
        type.remove(0, 6);
    if (type.endsWith(QLatin1String(" const")))
        type.chop(6);
    return type.trimmed();
}

// The first template argument of "Name<Arg, ...>".
QString firstTemplateArgument(const QString& type)
{
    // The group runs from the first "<" to the last ">", and deeper commas do not split it:
    // "std::vector<std::pair<int, int>, X>" gives "std::pair<int, int>". Text without a complete
    // group gives an empty string, for which typeCode has no code.
    const qsizetype open = type.indexOf(u'<');
    const qsizetype close = type.lastIndexOf(u'>');
    if (open < 0 || close <= open)
        return {};
    return splitTopLevel(type.mid(open + 1, close - open - 1), u',').value(0);
}

// Two kinds of answer must be kept apart: "?" means the type is not built in and the caller goes
// on looking, while an empty string means it is built in but has no code. Treating them alike
// would turn void into "o<void>". The entries for long and wchar_t fit a platform where these are
// 8 and 4 bytes wide.
QString builtinCode(const QString& type)
{
    struct Entry {
        const char* type;
        const char* code;
    };
    static const Entry table[] = {
        { "bool", "b" },
        { "char", "i1" },
        { "signed char", "i1" },
        { "unsigned char", "u1" },
        { "short", "i2" },
        { "unsigned short", "u2" },
        { "char16_t", "u2" },
        { "int", "i4" },
        { "wchar_t", "i4" },
        { "unsigned int", "u4" },
        { "char32_t", "u4" },
        { "long", "i8" },
        { "long long", "i8" },
        { "unsigned long", "u8" },
        { "unsigned long long", "u8" },
        { "float", "f4" },
        { "double", "f8" },
        // No code of their own: they do not show.
        { "long double", "" },
        { "void", "" },
        { "std::nullptr_t", "" },
        { "decltype(nullptr)", "" },
    };
    for (const Entry& e : table)
        if (type == QLatin1String(e.type))
            return QString::fromLatin1(e.code);
    return QStringLiteral("?");
}

// The second lookup ignores template arguments, so the demangler's long form
// "std::__cxx11::basic_string<char, ...>" is found as well. typeCode has to ask this before it
// falls back to objectCode, which would show such a string as a class.
bool isStringType(const QString& type)
{
    static const QStringList names {
        QStringLiteral("QString"),
        QStringLiteral("QStringView"),
        QStringLiteral("QLatin1String"),
        QStringLiteral("QLatin1StringView"),
        QStringLiteral("QAnyStringView"),
        QStringLiteral("std::string"),
        QStringLiteral("std::string_view"),
        QStringLiteral("std::__cxx11::basic_string"),
        QStringLiteral("std::basic_string"),
        QStringLiteral("std::basic_string_view"),
    };
    return names.contains(type) || names.contains(withoutTemplateArguments(type));
}

QString typeCode(const QString& type);

// "o<Class>" for a class type; nothing for what cannot be named that way.
QString objectCode(const QString& type)
{
    // Consts and stars are peeled off in turn, so "Foo const* const" becomes "Foo". A built-in
    // type left at the end returns its plain code, which makes std::unique_ptr<int> read as "i4".
    QString name = withoutConst(type);
    while (name.endsWith(u'*'))
        name = withoutConst(name.chopped(1));
    const QString builtin = builtinCode(name);
    if (builtin != u'?')
        return builtin;
    name = withoutTemplateArguments(name);
    name.remove(QStringLiteral("(anonymous namespace)::"));
    name.replace(QStringLiteral("std::__cxx11::"), QStringLiteral("std::"));
    name.replace(QStringLiteral("::"), QStringLiteral("."));
    // ParseParams ends a class name at the first ">", so a name that still holds one could not be
    // read back.
    if (name.isEmpty() || name.contains(u'(') || name.contains(u'<') || name.contains(u'>')
        || name.contains(u' '))
        return {};
    return QStringLiteral("o<") + name + u'>';
}

// Peels a type from the outside in and calls itself on what is left: reference, const, pointer,
// then the built-in, string and template cases, with a class name as the last resort.
// "std::vector<int> const&" loses its reference and const, matches the arrays and gives "A1i4".
// The test for "(" looks at the whole text, so std::function<void (int)> has no code either.
QString typeCode(const QString& rawType)
{
    QString type = rawType.trimmed();
    if (type.isEmpty() || type == u"..." || type.contains(u'('))
        return {}; // varargs, function types and function pointers have no code
    // This has to come before the test for a single "&", which would otherwise mark an rvalue
    // reference as by-reference.
    if (type.endsWith(QLatin1String("&&")))
        return typeCode(type.chopped(2));
    if (type.endsWith(u'&')) {
        const QString base = type.chopped(1).trimmed();
        const QString plain = withoutConst(base);
        // A const reference is passed for its value; only a writable one is byref.
        if (plain != base)
            return typeCode(plain);
        return u'&' + typeCode(base);
    }
    type = withoutConst(type);
    if (type.endsWith(u'*')) {
        // For "char const*" the base is "char", hence a string. A pointer to a class takes the
        // code of the class, so "Foo*" and "Foo" both give "o<Foo>".
        const QString base = withoutConst(type.chopped(1));
        if (base == u"char")
            return QStringLiteral("s");
        if (base.endsWith(u'*') || builtinCode(base) != u'?')
            return {}; // a pointer to a number or to a pointer
        return typeCode(base);
    }

    const QString builtin = builtinCode(type);
    if (builtin != u'?')
        return builtin;
    if (isStringType(type))
        return QStringLiteral("s");
    if (type == u"QColor")
        return QStringLiteral("c");
    if (type == u"QStringList")
        return QStringLiteral("A1s");

    // The outer name alone picks the branch. Arrays recurse, so a vector of vectors of int gives
    // "A1A1i4". A template in none of the lists, such as std::map, falls through to objectCode and
    // is shown by its name without arguments.
    const QString templ = type.left(type.indexOf(u'<'));
    if (type.contains(u'<')) {
        const QString argument = firstTemplateArgument(type);
        static const QStringList arrays { QStringLiteral("QList"), QStringLiteral("QVector"),
            QStringLiteral("std::vector"), QStringLiteral("std::array"), QStringLiteral("std::span"),
            QStringLiteral("std::deque") };
        static const QStringList owners { QStringLiteral("std::shared_ptr"), QStringLiteral("std::unique_ptr"),
            QStringLiteral("std::weak_ptr"), QStringLiteral("QPointer"), QStringLiteral("QSharedPointer"),
            QStringLiteral("QScopedPointer") };
        if (arrays.contains(templ))
            return QStringLiteral("A1") + typeCode(argument);
        if (templ == u"Array2D")
            return QStringLiteral("A2") + typeCode(argument);
        if (templ == u"std::optional" || templ == u"std::reference_wrapper")
            return typeCode(argument);
        if (owners.contains(templ))
            return objectCode(argument);
    }
    return objectCode(type);
}

// Operators whose symbol holds a marker character, in words.
QString operatorName(const QString& component)
{
    struct Entry {
        const char* symbol;
        const char* word;
    };
    static const Entry table[] = {
        { "=", "assign" },
        { "==", "equals" },
        { "!=", "notEquals" },
        { "<=", "lessOrEqual" },
        { ">=", "greaterOrEqual" },
        { "<=>", "compare" },
        { "+=", "addAssign" },
        { "-=", "subtractAssign" },
        { "*=", "multiplyAssign" },
        { "/=", "divideAssign" },
        { "%=", "remainderAssign" },
        { "&=", "andAssign" },
        { "|=", "orAssign" },
        { "^=", "xorAssign" },
        { "<<=", "shiftLeftAssign" },
        { ">>=", "shiftRightAssign" },
        { "*", "multiply" },
        { "%", "remainder" },
        { "->*", "memberPointer" },
    };
    // The word "operator" has 8 letters, so the symbol starts at index 8. It is compared whole,
    // which makes the table's order unimportant. "operator()" and "operator bool" are not found
    // and pass unchanged.
    const QString symbol = component.mid(8).trimmed();
    for (const Entry& e : table)
        if (symbol == QLatin1String(e.symbol))
            return QStringLiteral("operator ") + QLatin1String(e.word);
    return component;
}

// An empty result tells FrameName to leave the part out. The operator test has to precede the
// cutting of brackets, because "operator<" or "operator()" would otherwise lose its symbol.
QString cleanComponent(const QString& component)
{
    if (component == u"(anonymous namespace)")
        return {};
    if (component.startsWith(QLatin1String("{lambda")))
        return QStringLiteral("lambda");
    if (component.startsWith(u'{'))
        return QStringLiteral("unnamed");
    if (component.startsWith(QLatin1String("operator")))
        return operatorName(component);
    // Template arguments, ABI tags and the parameters of an enclosing
    // function ("run()::{lambda()#1}") are left out.
    QString name = component;
    // A bracket at position 0 does not cut, as that would empty the name. "run(int)" gives "run"
    // and "foo[abi:cxx11]" gives "foo".
    for (const QChar stop : { u'<', u'[', u'(' }) {
        const qsizetype cut = name.indexOf(stop);
        if (cut > 0)
            name.truncate(cut);
    }
    return name;
}

// The return type (template functions only) and the qualified name's parts.
void splitHead(const QString& head, QString& result, QStringList& components)
{
    // A space outside brackets shows that the text so far was the return type. In
    // "std::vector<int> make<int>" the parts "std" and "vector<int>" are joined again into the
    // result, and the components start afresh with "make<int>". A type of several words grows word
    // by word, "unsigned" and then "unsigned int".
    QString current;
    int depth = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        const QChar c = head.at(i);
        // The check of the next character keeps a name such as "operatorTable" an ordinary part.
        // Taking the rest whole protects "operator bool" from the space rule below and "operator<"
        // from the bracket count.
        if (depth == 0 && current.isEmpty() && head.mid(i).startsWith(QLatin1String("operator"))
            && (i + 8 >= head.size() || !isIdentifierChar(head.at(i + 8)))) {
            current = head.mid(i); // an operator is always the last part
            break;
        }
        if (opens(c))
            ++depth;
        else if (closes(c) && depth > 0)
            --depth;
        if (depth == 0 && c == u':' && i + 1 < head.size() && head.at(i + 1) == u':') {
            components << current;
            current.clear();
            ++i;
            continue;
        }
        if (depth == 0 && c == u' ') {
            // What came before is the return type (or a word of it).
            components << current;
            const QString part = components.join(QStringLiteral("::"));
            result = result.isEmpty() ? part : result + u' ' + part;
            components.clear();
            current.clear();
            continue;
        }
        current += c;
    }
    components << current;
}

// The name of the exported symbol that holds address; empty when none does.
const char* exportedName(const void* address, const void** imageBase)
{
    Dl_info info {};
    // dladdr can succeed for an address inside a loaded image and still find no symbol, which
    // leaves dli_sname null. The image base is written only on success, so callers set theirs to
    // null first.
    if (dladdr(address, &info) == 0 || info.dli_sname == nullptr)
        return nullptr;
    *imageBase = info.dli_fbase;
    return info.dli_sname;
}

QString demangled(const char* symbol)
{
    // __cxa_demangle allocates its result with malloc, so it must be released with free. A symbol
    // that is not a mangled C++ name, such as "main", gives a non-zero status and is returned as
    // it stands, which FrameName's test for "main" needs.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : symbol);
}

// The constructors of the exception being raised come first, since the base's
// constructor records the stack: the base's own, those that subclasses
// inherit from it, and a subclass's own ("NilObjectException::NilObjectException").
bool isCaptureFrame(const QString& frameName)
{
    // "NilObjectException.NilObjectException%%s" is cut at the first "%" and split at the dots.
    // Two equal last parts mark a constructor, and the ending then keeps constructors of ordinary
    // classes in the stack.
    const QStringList parts = frameName.left(frameName.indexOf(u'%')).split(u'.');
    if (parts.size() < 2)
        return false;
    const QString& member = parts.last();
    if (member == u"RuntimeException")
        return true;
    return member == parts.at(parts.size() - 2)
        && (member.endsWith(QLatin1String("Exception")) || member.endsWith(QLatin1String("Error")));
}

// The prefixes are in the dotted form that FrameName writes, and their final dot keeps a namespace
// that merely begins with "std" from matching.
bool isLibraryHelper(const QString& frameName)
{
    return frameName.startsWith(QLatin1String("std.")) || frameName.startsWith(QLatin1String("__gnu_cxx."))
        || frameName.startsWith(QLatin1String("QtPrivate."));
}

// Finds the program's image through the address of one of its own functions and keeps the answer.
// That function needs an exported name: without one the base stays null and FrameNames matches no
// frame.
const void* ownImage()
{
    static const void* base = [] {
        const void* image = nullptr;
        exportedName(reinterpret_cast<const void*>(&StackCleaner::CleanMangledFunction), &image);
        return image;
    }();
    return base;
}

} // namespace

// Reads one character at a time and adds a text when a type is complete, while "&" and "A" note
// the index the next text will get. "&A1i4" notes index 0 twice, adds "int32" and ends as "byref
// int32()". An unknown character between codes is skipped, and a class name without its closing
// ">" adds nothing.
QStringList ParseParams(const QString& codes)
{
    enum class State { Code, ClassName, AfterI, AfterU, AfterF, AfterA };
    struct Mark {
        qsizetype position;
        int dimensions;
    };
    QStringList texts;
    std::vector<Mark> arrays;
    std::vector<qsizetype> byRefs;
    State state = State::Code;
    QString className;

    for (const QChar c : codes) {
        switch (state) {
        case State::Code:
            if (c == u'i')
                state = State::AfterI;
            else if (c == u'u')
                state = State::AfterU;
            else if (c == u'o') {
                state = State::ClassName;
                className.clear();
            } else if (c == u'f')
                state = State::AfterF;
            else if (c == u'A')
                state = State::AfterA;
            else if (c == u'b')
                texts << QStringLiteral("boolean");
            else if (c == u's')
                texts << QStringLiteral("string");
            else if (c == u'c')
                texts << QStringLiteral("color");
            else if (c == u'&')
                byRefs.push_back(texts.size());
            break;
        case State::ClassName:
            if (c == u'>') {
                texts << className;
                state = State::Code;
            } else if (c != u'<') {
                className += c;
            }
            break;
        case State::AfterI:
        case State::AfterU:
            // The digit is a size in bytes and the text shows bits: "u2" gives 8 * 2, so "uint16".
            texts << (state == State::AfterI ? QStringLiteral("int") : QStringLiteral("uint"))
                    + QString::number(8 * digitValue(c));
            state = State::Code;
            break;
        case State::AfterF:
            if (c == u'4')
                texts << QStringLiteral("single");
            else if (c == u'8')
                texts << QStringLiteral("double");
            state = State::Code;
            break;
        case State::AfterA:
            // The text to decorate does not exist yet, so the position is kept until the loop is
            // over. The brackets get one comma fewer than the dimensions: 1 gives "()" and 2 gives
            // "(,)".
            arrays.push_back({ texts.size(), digitValue(c) });
            state = State::Code;
            break;
        }
    }

    // A mark with no type text after it has nothing to decorate.
    for (const Mark& m : arrays)
        if (m.position < texts.size())
            texts[m.position] += u'(' + QString(std::max(m.dimensions - 1, 0), u',') + u')';
    for (const qsizetype position : byRefs)
        if (position < texts.size())
            texts[position].prepend(QStringLiteral("byref "));
    return texts;
}

QString CleanMangledFunction(const QString& frame)
{
    if (fixedFrames().contains(frame))
        return {};
    // Empty pieces are kept by the split, and the field count depends on that:
    // "UndoStack.Record%%o<UndoableAction>" gives three pieces with an empty middle one. Pieces
    // after the third are ignored.
    const QStringList pieces = frame.split(u'%');
    if (pieces.size() < 3)
        return {};

    QString name = pieces.at(0);
    QString result;
    if (!pieces.at(1).isEmpty()) {
        const QStringList resultTexts = ParseParams(pieces.at(1));
        if (!resultTexts.isEmpty())
            result = resultTexts.last();
    }
    QStringList params = ParseParams(pieces.at(2));

    // The markers are acted on one after the other and then removed from the name. An extension
    // skips the owner test below, so its first parameter stays even when its type is the owner's.
    if (name.contains(u'$')) {
        if (!params.isEmpty())
            params[0].prepend(QStringLiteral("extends "));
        name.remove(u'$');
    } else if (!params.isEmpty()) {
        // The object a class's method runs on is not shown.
        QString owner = name;
        // Markers are stripped from a copy because the tests further down still look for them in
        // the name. "UndoStack.Record%%o<UndoStack>i4" has the owner "UndoStack", so the line
        // lists just "int32".
        owner.remove(u'=').remove(u'*').remove(u'#');
        owner = owner.left(owner.indexOf(u'.'));
        if (params.first() == owner)
            params.removeFirst();
    }
    // This follows the removal of the owner, so that the decoration lands on a parameter that is
    // shown. With both "=" and "*" in the name the last one reads "paramarray assigns ...".
    if (name.contains(u'=')) {
        if (!params.isEmpty())
            params.last().prepend(QStringLiteral("assigns "));
        name.remove(u'=');
    }
    if (name.contains(u'*')) {
        if (!params.isEmpty())
            params.last().prepend(QStringLiteral("paramarray "));
        name.remove(u'*');
    }
    QString kind;
    // The event marker outranks the result when the kind is chosen, but a result is still added at
    // the end of the line.
    if (name.contains(u'#')) {
        kind = QStringLiteral("Event");
        name.remove(u'#');
    } else {
        kind = result.isEmpty() ? QStringLiteral("Sub") : QStringLiteral("Function");
    }

    QString line = kind + u' ' + name;
    line += params.isEmpty() ? QStringLiteral("()") : QStringLiteral("( ") + params.join(QStringLiteral(", ")) + QStringLiteral(" )");
    if (!result.isEmpty())
        line += QStringLiteral(" as ") + result;
    return line;
}

QStringList CleanStack(const QStringList& stack)
{
    QStringList lines;
    for (const QString& frame : stack) {
        const QString line = CleanMangledFunction(frame);
        if (!line.isEmpty())
            lines.prepend(line);
    }
    return lines;
}

QStringList CleanStack(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null for another exception type, where the reference
    // form would throw.
    const auto* runtime = dynamic_cast<const RuntimeException*>(&error);
    if (runtime == nullptr)
        return {};
    return CleanStack(FrameNames(runtime->frames()));
}

QString FrameName(const QString& demangledSignature)
{
    QString s = demangledSignature.trimmed();
    if (s == u"main")
        return QStringLiteral("% main");
    // Copies the compiler split off ("foo() [clone .cold]") are the function itself.
    for (qsizetype clone = s.lastIndexOf(QLatin1String(" [clone ")); clone > 0 && s.endsWith(u']');
         clone = s.lastIndexOf(QLatin1String(" [clone "))) {
        // One suffix goes per pass, so "foo() [clone .part.0] [clone .cold]" is stripped
        // completely. This has to precede the qualifiers, because a " const" stands in front of
        // these suffixes.
        s.truncate(clone);
    }
    static const QLatin1String qualifiers[] = { QLatin1String(" const"), QLatin1String(" volatile"),
        QLatin1String(" &&"), QLatin1String(" &"), QLatin1String(" noexcept") };
    // Passes repeat until one removes nothing, since the qualifiers may stand in another order
    // than the table's. In "f() const &" the first pass takes " &" and the second " const". A
    // qualifier left behind would hide the closing bracket tested below.
    for (bool chopped = true; chopped;) {
        chopped = false;
        for (const QLatin1String& q : qualifiers) {
            if (s.endsWith(q)) {
                s.chop(q.size());
                chopped = true;
            }
        }
    }
    s.remove(u'%');
    if (!s.endsWith(u')'))
        return s; // not a C++ function: no signature

    // Searching backwards for the partner of the last ")" finds the parameter list even when the
    // name or a parameter has brackets of its own, as in "Foo::operator()(void (*)(int))".
    qsizetype open = -1;
    int depth = 0;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s.at(i) == u')') {
            ++depth;
        } else if (s.at(i) == u'(' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open <= 0)
        return s;

    QString result;
    QStringList components;
    splitHead(s.left(open), result, components);
    QStringList parts;
    for (const QString& component : components) {
        const QString part = cleanComponent(component);
        if (!part.isEmpty())
            parts << part;
    }
    QString name = parts.join(u'.');
    // What is left of a marker character in a name would change the line.
    name.remove(u'$').remove(u'=').remove(u'*').remove(u'#');
    if (name.isEmpty())
        return {};

    QString params;
    // The range leaves out both outer brackets. For "f()" it is empty, which splits into one empty
    // part and adds no code.
    for (const QString& param : splitTopLevel(s.mid(open + 1, s.size() - open - 2), u',')) {
        if (param != u"void")
            params += typeCode(param);
    }
    // A void result has no code, so "void store<int>(int)" gives "store%%i4" and later reads as a
    // Sub.
    return name + u'%' + (result.isEmpty() ? QString() : typeCode(result)) + u'%' + params;
}

QStringList FrameNames(const std::vector<void*>& frames)
{
    QStringList names;
    // Covers just the run of exception constructors at the inner end. The first other named frame
    // of the program ends it, so a similar constructor further out is kept.
    bool inCapture = true;
    for (void* address : frames) {
        // A return address points after the call, possibly past the end of a
        // function that ends in a call that does not return.
        const void* image = nullptr;
        const char* symbol = exportedName(static_cast<const char*>(address) - 1, &image);
        // Frames skipped here leave inCapture as it is, so a foreign frame between two exception
        // constructors does not end the run.
        if (symbol == nullptr || image != ownImage())
            continue;
        const QString name = FrameName(demangled(symbol));
        if (inCapture && isCaptureFrame(name))
            continue;
        inCapture = false;
        if (isLibraryHelper(name))
            continue;
        names << name;
    }
    return names;
}

} // namespace StackCleaner
