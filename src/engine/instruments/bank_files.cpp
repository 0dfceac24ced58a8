/*
 * Tells whether a file is an instrument bank and copies banks into a folder. Check() goes by the
 * file's first twelve bytes and its length, while HasBankExtension() looks at the name alone;
 * neither calls the other, and CopyInto() calls neither of them.
 */
#include "engine/instruments/bank_files.h"

#include "services/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace BankFiles {

Content Check(const QString& path)
{
    const SafeFiles::CheckedFile checked = SafeFiles::OpenChecked(path, { .limit = SafeFiles::kNoSizeLimit });
    QFile file;
    // The QFile only borrows the descriptor and does not close it; checked is declared first and
    // so outlives it.
    if (!checked.ok() || !file.open(checked.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return Content::Unreadable;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF"))
        return Content::NotABank;
    const QByteArray form = head.mid(8, 4);
    if (form != "sfbk" && form != "DLS ")
        return Content::NotABank;
    const auto* b = reinterpret_cast<const unsigned char*>(head.constData() + 4);
    // The size is stored low byte first: bytes 10 27 00 00 in hex give 10000, so the file must
    // hold at least 10008 bytes. A longer file still passes. The 64-bit type keeps the added 8
    // from overflowing.
    const quint64 riffSize = quint64(b[0]) | quint64(b[1]) << 8 | quint64(b[2]) << 16 | quint64(b[3]) << 24;
    // The RIFF size counts everything after its own eight bytes.
    if (quint64(file.size()) < riffSize + 8)
        return Content::Truncated;
    return Content::Bank;
}

bool HasBankExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Without a dot the whole name is taken as the extension, so a file called just "sf2" counts;
    // "a.b.sf3" gives SF3.
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toUpper();
    return extension == QLatin1String("SF2") || extension == QLatin1String("SF3")
        || extension == QLatin1String("DLS");
}

// Returns an empty string on success, otherwise the reason as text.
QString CopyInto(const QString& file, const QString& folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder \"%1\" cannot be made.").arg(QDir::toNativeSeparators(folder));
    const QString target = QDir(folder).filePath(QFileInfo(file).fileName());
    // Through a temporary file: a failed copy leaves no half bank.
    const SafeFiles::CopyOutcome copied
        = SafeFiles::CopyFile(file, target, { .limit = SafeFiles::kNoSizeLimit });
    if (copied.status == SafeFiles::CopyOutcome::Status::Kept)
        return QStringLiteral("A file of that name is already in the folder.");
    return copied.status == SafeFiles::CopyOutcome::Status::Copied ? QString() : copied.reason;
}

} // namespace BankFiles
