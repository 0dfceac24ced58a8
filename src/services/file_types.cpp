/*
 * Tells a file's registered type from one fixed table, by its suffix alone; the contents are never
 * read, and only folders are recognised through the file system. All builds the table on first
 * use, and the lookups hand out references or pointers into it, which stay valid because it is
 * never changed afterwards. A suffix may stand in several rows: Matches tests the one row named,
 * while TypeOf settles for the first that fits.
 */
#include "services/file_types.h"

#include <QFileInfo>

namespace FileTypes {

namespace {

// The order of rows matters. TypeOf takes the first match, so "mp3" gives audio/mpeg although
// audio/mp3 and audio/all list it too. ImageXPict to ImageXPhotoshop reach rows 1 to 8 by
// position, so a row inserted above them shifts what they return.
std::vector<FileType> makeTable()
{
    // Codes keep their case and blanks exactly ("jp2 ", "Mp3 ", ".WAV"); the
    // repeated ".mov" and ".qt" of the QuickTime row are as registered.
    return {
        { "application/glimwaver", ".glwv", "GLWV", "GLWV" },
        { "image/x-pict", ".mac;.pict;.pic;.pct", "PICT", "prvw" },
        { "image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw" },
        { "image/x-bmp", ".bmp;.dib", "BMPf", "ogle" },
        { "image/gif", ".gif", "GIFf", "prvw" },
        { "image/x-tiff", ".tif;.tiff", "TIFF", "ogle" },
        { "image/x-png", ".png", "PNGf", "ogle" },
        { "image/jpeg2000", ".jp2", "jp2 ", "ogle" },
        { "image/x-photoshop", ".psd", "8BPS", "ogle" },
        { "audio/mp4", ".mp4;.m4a", "MPG4", "TVOD" },
        { "audio/wav", ".wav;.bwf", ".WAV", "TVOD" },
        { "audio/mpeg", ".mpeg;.mpg;.mp3;.mp4;.mpg4;.m4a", "MPEG", "TVOD" },
        { "audio/mp3", ".mp3;.swa", "Mp3 ", "TVOD" },
        { "audio/all", ".mp3;.mp4;.mpg4;.m4a;.aiff;.aif;.wav;.mov;.caf", "MPEG", "TVOD" },
        { "audio/Thicketvale", "", "TKVL", "QXRB" },
        { "video/quicktime", ".moov;.mov;.qt;.mov;.qt;.mqv", "MooV", "TVOD" },
        { "special/folder", "", "fold", "MACS" },
        { "special/any", "", "????", "????" },
        { "audio/midi", ".mid;.midi;.smf;.kar", "Midi", "TVOD" },
        { "audio/synth", ".sf2;.dls", "SYTH", "????" },
        { "video/mp4", ".mp4;.mpg4", "mpg4", "TVOD" },
        { "audio/3gpp", ".3gp;.3gpp", "3gpp", "TVOD" },
        { "audio/aiff", ".aiff;.aif;.aifc;.cdda", "AIFF", "TVOD" },
        { "audio/caf", ".caf", "CAF", "TVOD" },
        { "glimwaver/colorscheme", ".schm", "SCHM", "????" },
    };
}

// The index is not checked; it must lie within the table.
const FileType& row(int index)
{
    return All()[static_cast<size_t>(index)];
}

bool listsSuffix(const FileType& type, const QString& suffix)
{
    // extensionList is in lower case, so "RAIN.MP3" matches as well. A file without a suffix
    // matches no row, and a row without extensions, such as special/any, matches no file.
    return !suffix.isEmpty() && type.extensionList().contains(suffix.toLower());
}

} // namespace

QStringList FileType::extensionList() const
{
    QStringList result;
    for (const QString& part : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Drops blanks and one leading ".", so the QuickTime row gives moov, mov, qt, mqv, each
        // once and in table order.
        const QString bare = part.trimmed().mid(part.trimmed().startsWith(QLatin1Char('.')) ? 1 : 0).toLower();
        if (!bare.isEmpty() && !result.contains(bare))
            result << bare;
    }
    return result;
}

const std::vector<FileType>& All()
{
    // Built once, on the first call; C++ makes that initialisation safe when threads arrive
    // together.
    static const std::vector<FileType> table = makeTable();
    return table;
}

const FileType* Find(const QString& name)
{
    // Names are compared exactly, including case. An unknown name gives null, which callers must
    // check.
    for (const FileType& type : All())
        if (type.Name == name)
            return &type;
    return nullptr;
}

QString TypeOf(const QFileInfo& file)
{
    // Tested before the suffix, so a folder called "Songs.mp3" is still a folder.
    if (file.isDir())
        return QStringLiteral("special/folder");
    // suffix(), not completeSuffix(): "Rain.2.mp3" is an ".mp3".
    const QString suffix = file.suffix();
    for (const FileType& type : All())
        if (listsSuffix(type, suffix))
            return type.Name;
    return {};
}

bool Matches(const QFileInfo& file, const QString& typeName)
{
    // A folder matches this one name only. A plain file never matches it, since that row lists no
    // extensions.
    if (file.isDir())
        return typeName == QLatin1String("special/folder");
    const FileType* type = Find(typeName);
    return type != nullptr && listsSuffix(*type, file.suffix());
}

bool MatchesAny(const QFileInfo& file, const QStringList& typeNames)
{
    // An empty list of names matches nothing.
    for (const QString& name : typeNames)
        if (Matches(file, name))
            return true;
    return false;
}

const QStringList& SoundfileTypeNames()
{
    static const QStringList names { "audio/aiff", "audio/mpeg", "audio/mp4", "audio/mp3", "audio/wav",
        "audio/caf", "audio/Thicketvale", "video/quicktime" };
    return names;
}

const QStringList& SoundfileDropTypeNames()
{
    // special/folder lets MatchesAny accept a dropped folder. audio/mp4 and audio/mp3 are not
    // named, but audio/all lists .mp4, .m4a and .mp3.
    static const QStringList names { "audio/all", "audio/caf", "audio/aiff", "audio/mpeg", "audio/wav",
        "audio/Thicketvale", "video/quicktime", "special/folder" };
    return names;
}

QString DialogFilter(const QString& typeName, const QString& description)
{
    const FileType* type = Find(typeName);
    QStringList patterns;
    if (type != nullptr)
        for (const QString& ext : type->extensionList())
            patterns << QStringLiteral("*.") + ext;
    // Reached for an unknown name and for a row without extensions; the description is then left
    // out. Otherwise "image/x-bmp" with "Bitmaps" gives "Bitmaps (*.bmp *.dib)".
    if (patterns.isEmpty())
        return QStringLiteral("All files (*)");
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// These numbers are positions in makeTable, counted from 0, and must change together with its
// order.
const FileType& ImageXPict() { return row(1); }
const FileType& ImageJpeg() { return row(2); }
const FileType& ImageXBmp() { return row(3); }
const FileType& ImageGif() { return row(4); }
const FileType& ImageXTiff() { return row(5); }
const FileType& ImageXPng() { return row(6); }
const FileType& ImageJpeg2000() { return row(7); }
const FileType& ImageXPhotoshop() { return row(8); }

} // namespace FileTypes
