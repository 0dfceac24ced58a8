#pragma once

// What a browser finds in a page of the help book: the element ids that an
// address's "#" can lead to, and the links and pictures the page names.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace HelpBook {

inline QString text(const QString& page)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Every value of one attribute (id, href, src) in the page, as written.
inline QStringList attributes(const QString& page, const QString& name)
{
    QStringList values;
    const QRegularExpression attribute(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    QRegularExpressionMatchIterator it = attribute.globalMatch(text(page));
    while (it.hasNext())
        values << it.next().captured(1);
    return values;
}

inline QStringList elementIds(const QString& page)
{
    return attributes(page, QStringLiteral("id"));
}

} // namespace HelpBook
