#include "windows/prefs/prefs_forms.h"

#include "services/file_chooser.h"
#include "services/file_types.h"
#include "state/window_helpers.h"

namespace PrefsForms {

QString saveDelayCaption(int seconds)
{
    return QStringLiteral("Save Changes Delay (%1 sec)").arg(seconds);
}

QString fadeDownCaption(int seconds)
{
    return QStringLiteral("Volume Fade Down (%1 sec)").arg(seconds);
}

QString fadeUpCaption(int seconds)
{
    return QStringLiteral("Volume Fade Up (%1 sec)").arg(seconds);
}

QString opacityCaption(int percent)
{
    return QStringLiteral("Window Opacity (%1%)").arg(percent);
}

QString soundfileSizeCaption(int bytes)
{
    return QStringLiteral("Maximum Soundfile Size (") + WindowHelpers::FormattedSizeString(bytes)
        + QLatin1Char(')');
}

int helpAnchor(int page)
{
    // Anchors of the preferences page: General, Windows, Chimes, Pictures,
    // Soundfiles, Synths, SleepWake.
    static const int anchors[] = { 0, 1, 2, 5, 6 };
    return page >= 0 && page < 5 ? anchors[page] : 0;
}

QString chooseSchemeFile(QWidget* window, bool save)
{
    FileRequest request;
    request.kind = save ? FileRequest::Kind::Save : FileRequest::Kind::Open;
    request.title = save ? QStringLiteral("Save Color Schemes") : QStringLiteral("Open Color Scheme File");
    request.prompt = save ? QStringLiteral("Enter a file name for this Scheme")
                          : QStringLiteral("Select a Color Scheme file");
    request.nameFilters = { FileTypes::DialogFilter(QStringLiteral("glimwaver/colorscheme"),
                                QStringLiteral("Color Scheme files")),
        QStringLiteral("All files (*)") };
    if (save)
        request.defaultSuffix = QStringLiteral("schm");
    request.window = window;
    const QStringList chosen = Choose::files(request);
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace PrefsForms
