#include "engine/instruments/bank_names.h"

#include "services/safe_files.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace BankNames {
namespace {

// Reads of a RIFF file that never go past its last byte.
class BoundedFile {
public:
    explicit BoundedFile(const QString& path)
        : m_checked(SafeFiles::OpenChecked(path, { .limit = SafeFiles::kNoSizeLimit }))
    {
        if (m_checked.ok()
            && m_file.open(m_checked.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            m_size = m_file.size();
    }
    bool isOpen() const { return m_file.isOpen(); }
    qint64 size() const { return m_size; }
    qint64 left(qint64 pos) const { return pos < m_size ? m_size - pos : 0; }

    // Exactly n bytes at pos, or nothing when the file has fewer.
    std::optional<QByteArray> bytes(qint64 pos, qint64 n)
    {
        if (pos < 0 || n < 0 || n > left(pos) || !m_file.seek(pos))
            return std::nullopt;
        QByteArray data = m_file.read(n);
        if (data.size() != n)
            return std::nullopt;
        return data;
    }

    // A little-endian unsigned 32-bit value at pos.
    std::optional<quint32> u32(qint64 pos)
    {
        const auto b = bytes(pos, 4);
        if (!b)
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(b->constData());
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }

    // A four-character chunk identifier at pos, upper-cased: identifiers
    // are compared without regard to case.
    std::optional<QByteArray> id(qint64 pos)
    {
        auto b = bytes(pos, 4);
        if (b)
            *b = b->toUpper();
        return b;
    }

private:
    SafeFiles::CheckedFile m_checked; // the descriptor m_file reads
    QFile m_file;
    qint64 m_size = 0;
};

qint64 padded(qint64 size)
{
    return size + (size & 1);
}

QString nameText(const QByteArray& raw)
{
    return QString::fromUtf8(raw);
}

// The "INAM" text of an "INFO" list whose sub-chunks run from pos to end.
// Nothing when a sub-chunk is cut short or claims more than the list holds.
std::optional<std::optional<QByteArray>> infoName(BoundedFile& file, qint64 pos, qint64 end)
{
    std::optional<QByteArray> name;
    while (pos < end) {
        if (end - pos < 8)
            return std::nullopt;
        const auto id = file.id(pos);
        const auto size = file.u32(pos + 4);
        if (!id || !size || *size > end - (pos + 8))
            return std::nullopt;
        if (*id == "INAM") {
            name = file.bytes(pos + 8, std::min<qint64>(*size, kMaxNameBytes));
            if (!name)
                return std::nullopt;
        }
        pos += 8 + padded(*size);
    }
    return name;
}

} // namespace

QString GetSF2SynthName(const QString& path)
{
    BoundedFile file(path);
    if (!file.isOpen())
        return {};
    const auto head = file.bytes(0, std::min<qint64>(256, file.size()));
    if (!head)
        return {};
    const qsizetype k = head->toUpper().indexOf("INAM");
    if (k < 0)
        return {};
    const auto length = file.u32(k + 4);
    if (!length || *length < 1 || *length > 254)
        return {};
    auto raw = file.bytes(k + 8, *length);
    if (!raw)
        return {};
    const qsizetype nul = raw->indexOf('\0');
    if (nul >= 0)
        raw->truncate(nul);
    const QString name = nameText(*raw);
    if (name.compare(QLatin1String("user bank"), Qt::CaseInsensitive) == 0)
        return QFileInfo(path).fileName();
    return name;
}

QString GetDLSSynthName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    BoundedFile file(path);
    if (!file.isOpen())
        return {};
    const auto riff = file.id(0);
    const auto form = file.id(8);
    if (!riff || *riff != "RIFF" || !form || *form != "DLS ")
        return {};

    QByteArray name;
    qint64 pos = 12;
    while (pos < file.size()) {
        const auto id = file.id(pos);
        if (!id)
            return {};
        if (*id == "COLH") {
            // Size and instrument count, whatever the size says.
            if (file.left(pos + 4) < 8)
                return {};
            pos += 12;
            continue;
        }
        const auto size = file.u32(pos + 4);
        const qint64 start = pos + 8;
        if (!size || *size > file.left(start))
            return {};
        if (*id == "LIST" && *size >= 4) {
            const auto type = file.id(start);
            if (type && *type == "INFO") {
                const auto found = infoName(file, start + 4, start + *size);
                if (!found)
                    return {};
                if (*found)
                    name = **found;
            }
        }
        pos = start + padded(*size);
    }
    return nameText(name);
}

QString ReadBankName(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toUpper();
    // An SF3 font is an SF2 font with compressed samples: the same header.
    if (extension == QLatin1String("SF2") || extension == QLatin1String("SF3"))
        return GetSF2SynthName(path);
    if (extension == QLatin1String("DLS"))
        return GetDLSSynthName(path);
    return {};
}

} // namespace BankNames
