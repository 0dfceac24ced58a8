#include "app/update/update_version.h"

#include <QStringList>

namespace UpdateVersion {

std::vector<unsigned long long> VersionParts(const QString& text, int parts)
{
    QString numbers = text;
    const qsizetype blank = numbers.indexOf(u' ');
    if (blank >= 0)
        numbers.truncate(blank);
    const QStringList pieces = numbers.split(u'.');
    std::vector<unsigned long long> result;
    for (int i = 0; i < parts; ++i) {
        if (i >= pieces.size()) {
            result.push_back(0);
            continue;
        }
        // Each piece counts by its leading digits, as a version reader would
        // take "9rc1"; a piece with none counts 0, but the first must have some.
        const QString& piece = pieces.at(i);
        qsizetype digits = 0;
        while (digits < piece.size() && digits < 18 && piece.at(digits).isDigit()
            && piece.at(digits).unicode() < 128)
            ++digits;
        if (i == 0 && digits == 0)
            return {};
        result.push_back(digits == 0 ? 0 : piece.left(digits).toULongLong());
    }
    return result;
}

bool IsNewer(const QString& offered, const QString& running)
{
    const std::vector<unsigned long long> offer = VersionParts(offered);
    const std::vector<unsigned long long> own = VersionParts(running);
    if (offer.empty())
        return false;
    if (own.empty())
        return true;
    return offer > own;
}

} // namespace UpdateVersion
