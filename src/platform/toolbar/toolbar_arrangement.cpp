/*
 * Reads and rewrites a small text file that maps each toolbar to its ordered items. Load and Save
 * share one path, one way of splitting lines and one identifier pattern, which lets '=' and the
 * space separate the parts without escaping. Save reads the file back first, so that the other
 * toolbars' lines go into the new text.
 */
#include "platform/toolbar/toolbar_arrangement.h"

#include "services/safe_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ToolbarArrangement {
namespace {

// A few toolbars of a few dozen identifiers each; anything larger is not ours.
constexpr qint64 kLargestFile = 64 * 1024;

// Reverse-domain identifiers only: letters, digits, dots, dashes, underscores.
bool isIdentifier(const QString& text)
{
    // A slash cannot match, so an application identifier stays a single file name under the
    // folder; the empty string fails too.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,200}$"));
    return pattern.match(text).hasMatch();
}

QStringList fileLines(const QString& path)
{
    const SafeFiles::ReadOutcome read = SafeFiles::ReadWholeFile(path, kLargestFile);
    if (!read.ok())
        return {};
    return QString::fromUtf8(read.contents).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QString FilePath(const QString& applicationIdentifier)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/GlimWaver/") + applicationIdentifier + QStringLiteral(".toolbars");
}

std::optional<QStringList> Load(const QString& applicationIdentifier, const QString& toolbar)
{
    if (!isIdentifier(applicationIdentifier))
        return std::nullopt;
    for (const QString& line : fileLines(FilePath(applicationIdentifier))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals) != toolbar)
            continue;
        // For "main=a b" equals is 4 and the rest gives a and b. Nothing after the '=' gives an
        // empty list: a saved empty toolbar, which is not the same as nullopt.
        const QStringList items = line.mid(equals + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& item : items) {
            if (!isIdentifier(item))
                return std::nullopt;
        }
        return items;
    }
    return std::nullopt;
}

bool Save(const QString& applicationIdentifier, const QString& toolbar, const QStringList& identifiers)
{
    if (!isIdentifier(applicationIdentifier) || !isIdentifier(toolbar))
        return false;
    for (const QString& item : identifiers) {
        if (!isIdentifier(item))
            return false;
    }
    const QString path = FilePath(applicationIdentifier);
    QStringList lines;
    for (const QString& line : fileLines(path)) {
        // With the '=' in the prefix, replacing "main" leaves a line "main2=..." alone.
        if (!line.startsWith(toolbar + QLatin1Char('=')))
            lines.append(line);
    }
    lines.append(toolbar + QLatin1Char('=') + identifiers.join(QLatin1Char(' ')));
    QDir().mkpath(QFileInfo(path).absolutePath());
    return SafeFiles::WriteWholeFile(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8())
        .written;
}

} // namespace ToolbarArrangement
