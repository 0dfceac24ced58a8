#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The saved arrangement of the program's toolbars: one plain text file per
// application identifier in the program's configuration folder, one line per
// toolbar, "<toolbar identifier>=<item identifier> <item identifier> ...".
// Main thread only.
namespace ToolbarArrangement {

QString FilePath(const QString& applicationIdentifier);

// The saved item identifiers of toolbar, in order; none when nothing is
// saved, or when the file or the toolbar's line is unreadable or damaged.
std::optional<QStringList> Load(const QString& applicationIdentifier, const QString& toolbar);

// Replaces the toolbar's line, keeping the others; through a temporary file
// and a rename, so a failed save keeps the old file. Answers whether it saved.
bool Save(const QString& applicationIdentifier, const QString& toolbar, const QStringList& identifiers);

} // namespace ToolbarArrangement
