// libFuzzer target for the colour-scheme file reader. Every input is loaded,
// alternately replacing and adding, over the built-in schemes. A refused file
// must leave the table, the current scheme and the working colours as they
// were; a taken one must save and load back to the same table and the same
// bytes. Any failure that reaches the error handler is a finding too.

#include "model/mood.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "state/win_schemes.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

QStringList tableText()
{
    QStringList cells;
    for (int r = 0; r < WinSchemes::Colors.rows(); ++r)
        for (int c = 0; c < WinSchemes::Colors.cols(); ++c)
            cells << WinSchemes::CellText(WinSchemes::Colors(r, c));
    return cells;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ErrorReporter::setPresenter([](const QString& where, const QString& message) {
        std::fprintf(stderr, "error handler: %s in %s\n", qPrintable(message), qPrintable(where));
        std::abort();
    });
    ErrorReporter::setQuitHandler([](int) { std::abort(); });
    myMsg::setPresenter([](const myMsg::Request&) { return 0; });
    folder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/gw-scheme-fuzz-XXXXXX"));
    if (!folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WinSchemes::resetModuleState();
    WinSchemes::Initialize();
    WinSchemes::Set(3);
    const QStringList before = tableText();
    const auto working = WinSchemes::CurrentColors;

    const QString input = folder->filePath(QStringLiteral("input.schm"));
    {
        QFile file(input);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "input file");
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const bool add = size > 0 && (data[size - 1] & 1) != 0;
    if (!WinSchemes::Load(input, add).done) {
        check(tableText() == before, "a refused file changed the table");
        check(WinSchemes::Current == 3 && WinSchemes::CurrentColors == working,
            "a refused file changed the scheme");
        return 0;
    }
    check(
        WinSchemes::Colors.rows() >= 1 && WinSchemes::Colors.cols() == WinSchemes::kLastColumn + 1, "table");
    check(WinSchemes::Current >= 0 && WinSchemes::Current < WinSchemes::Colors.rows(), "current scheme");

    const QString saved = folder->filePath(QStringLiteral("saved.schm"));
    check(WinSchemes::Save(saved).done, "save");
    const QStringList taken = tableText();
    const int current = WinSchemes::Current;
    WinSchemes::resetModuleState();
    check(WinSchemes::Load(saved, false).done, "a saved file is refused");
    check(tableText() == taken && WinSchemes::Current == current, "save and load changed the table");
    const QByteArray first = contentsOf(saved);
    check(WinSchemes::Save(saved).done && contentsOf(saved) == first, "save, load, save changed the file");
    return 0;
}
