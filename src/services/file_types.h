#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QFileInfo;

// The program's registered file types, one table in registration order. The
// rest of the program names a type by its MIME-like name ("application/glimwaver",
// "audio/all", "special/folder"): dialog filters, accepted drops, the soundfile
// check. The Mac type and creator codes are kept as data; Linux has no
// equivalent, so matching is by extension alone. Any thread (read-only data).
namespace FileTypes {

struct FileType {
    QString Name;
    QString Extensions; // each with its dot, ";" between; empty for none
    QString MacType;
    QString MacCreator;

    // The extensions without their dots, lower case, without repeats.
    QStringList extensionList() const;
};

// All 25 rows in registration order.
const std::vector<FileType>& All();
// The row registered under that name, or nullptr.
const FileType* Find(const QString& name);

// The name of the registered type a file is: "special/folder" for a folder,
// else the first row (in table order) listing its extension, compared without
// regard to case; the empty text when no row lists it.
QString TypeOf(const QFileInfo& file);
// Whether a file is of the named type: folders only of "special/folder",
// other files when the named row lists their extension. This is how a drop
// target that accepts "audio/all" takes a ".mp3" that TypeOf calls "audio/mpeg".
bool Matches(const QFileInfo& file, const QString& typeName);
// Whether a file is of any of the named types.
bool MatchesAny(const QFileInfo& file, const QStringList& typeNames);

// The types the soundfile check accepts by type.
const QStringList& SoundfileTypeNames();
// The types the soundfile drop targets accept (the moods list adds the mood file type).
const QStringList& SoundfileDropTypeNames();
// A name-filter for a file dialog offering the named type, for example
// "GlimWaver mood files (*.glwv)"; "All files (*)" for a type without extensions.
QString DialogFilter(const QString& typeName, const QString& description);

// The eight picture types, in table order.
const FileType& ImageXPict();
const FileType& ImageJpeg();
const FileType& ImageXBmp();
const FileType& ImageGif();
const FileType& ImageXTiff();
const FileType& ImageXPng();
const FileType& ImageJpeg2000();
const FileType& ImageXPhotoshop();

} // namespace FileTypes
