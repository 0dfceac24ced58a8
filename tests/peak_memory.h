#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <optional>

// The process's peak resident memory (VmHWM) from a mark on: Linux lets a
// process set its peak back to what it holds now (clear_refs 5), so the
// growth is measured from there however much earlier tests took. A measure
// that holds under AddressSanitizer too: the sanitizer keeps freed memory
// resident for a while, which only adds to the peak, and its shadow adds an
// eighth; a bound of a few times the file read keeps room for both.
class PeakMemory {
public:
    // None when the system does not let the peak be set back.
    static std::optional<PeakMemory> mark()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return std::nullopt;
        clear.close();
        const std::optional<long long> now = peakBytes();
        if (!now)
            return std::nullopt;
        return PeakMemory(*now);
    }

    // How far the peak rose above the mark.
    long long growth() const { return peakBytes().value_or(m_start) - m_start; }

private:
    explicit PeakMemory(long long start)
        : m_start(start)
    {
    }

    static std::optional<long long> peakBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("VmHWM:"))
                continue;
            bool ok = false;
            const long long kilobytes = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            if (ok)
                return kilobytes * 1024;
        }
        return std::nullopt;
    }

    long long m_start = 0;
};

// A file of size bytes of `line` over and over (a flood of line ends, say),
// written a megabyte at a time so the test holds none of it; its SHA-1, to
// show later that the file was left byte for byte.
inline QByteArray writeRepeatedLines(const QString& path, const QByteArray& line, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray block;
    while (block.size() < 1024 * 1024)
        block += line;
    QCryptographicHash sha(QCryptographicHash::Sha1);
    for (qint64 written = 0; written < size;) {
        const QByteArray piece
            = block.left(static_cast<qsizetype>(std::min<qint64>(block.size(), size - written)));
        if (file.write(piece) != piece.size())
            return {};
        sha.addData(piece);
        written += piece.size();
    }
    return sha.result();
}

inline QByteArray sha1OfFile(const QString& path)
{
    QFile file(path);
    QCryptographicHash sha(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !sha.addData(&file))
        return {};
    return sha.result();
}
