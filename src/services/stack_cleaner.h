#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

// The readable call stack of a failure report: one method signature per line,
// such as "Sub UndoStack.Record( UndoableAction )".
//
// The cleaner works on frame names of the form "name%result%params": the
// qualified name with "." between its parts, then the type codes of the
// result and of the parameters ("b" boolean, "s" string, "c" color, "i1".."i8"
// and "u1".."u8" whole numbers of 8 to 64 bits, "f4"/"f8" single/double,
// "o<Class>" an object, "A" + dimensions before an array's element type, "&"
// before a by-reference parameter). Marker characters in the name change the
// line: "$" extension (first parameter shown with "extends "), "=" assigns
// form ("assigns " before the last parameter), "*" parameter array
// ("paramarray " before the last), "#" event ("Event" for the kind).
//
// FrameName writes a demangled C++ signature in that form:
// - the name is the C++ qualified name with "::" turned into ".", template
//   arguments and ABI tags left out, anonymous namespaces skipped and
//   lambdas called "lambda"; operators whose symbol holds a marker character
//   are spelled in words ("operator assign", "operator equals", ...);
// - the result is known only for function templates, whose demangled name
//   carries it; other functions read as "Sub" whatever they return;
// - the object a member function runs on is not a parameter, so it is never
//   listed (a method of a class reads like a module method);
// - parameter types: bool "b"; QString, std::string, string views and C
//   strings "s"; QColor "c"; the whole-number types by size and sign; float
//   "f4", double "f8"; QStringList "A1s"; QList, std::vector, std::array and
//   std::span "A1" and their element; Array2D "A2" and its element;
//   std::optional its element; a class, a pointer or smart pointer to one
//   "o<Class>"; a non-const reference "&" before its type. Other types
//   (void pointers, function pointers, long double) have no code and do not
//   show, as the cleaner drops codes outside its table;
// - a function that is not C++ (no signature) keeps its plain name, which
//   the cleaner drops, and "main" becomes the fixed start-up frame "% main".
// Main thread or any thread: the functions keep no state.
namespace StackCleaner {

// The readable lines of the exception's stack, outermost call first and the
// function that raised it last. An exception that carries no frames (one of
// the standard library's) gives an empty list.
QStringList CleanStack(const std::exception& error);
// The readable lines of a stack of frame names listed innermost first: each
// cleaned, the empty results dropped, the rest in reverse order.
QStringList CleanStack(const QStringList& stack);
// The readable line of one frame name; empty for a frame without a signature
// (fewer than two "%") and for the start-up frames "_NewAppInstance",
// "_Main", "% main" and those of the application object and its run loop.
// Decorations with nothing to work on (an array or by-reference mark without
// a type after it, an extension, assigns or parameter-array marker without
// parameters, a result without a type text) are left out; the frame still
// reads with what could be decoded.
QString CleanMangledFunction(const QString& frame);
// The type texts of a code string, in order: "o<UndoStack>A1i4&s" gives
// "UndoStack", "int32()", "byref string".
QStringList ParseParams(const QString& codes);

// The frame name of a demangled C++ signature (see above): for example
// "UndoStack::Record(std::shared_ptr<UndoableAction> const&)" gives
// "UndoStack.Record%%o<UndoableAction>".
QString FrameName(const QString& demangledSignature);
// The frame names of return addresses captured with backtrace(), innermost
// first. Only the program's own code is named: frames in shared libraries
// (the C library, the C++ run time, Qt's event dispatch), the standard
// library's and Qt's template helpers and the constructors of the exception
// being raised are left out, as are functions without an exported name.
QStringList FrameNames(const std::vector<void*>& frames);

} // namespace StackCleaner
