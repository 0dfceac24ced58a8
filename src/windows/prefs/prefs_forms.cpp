/*
 * Makes the preferences window's drawn buttons, words slider values for their captions, finds a
 * page's help anchor and asks for a color scheme file. The functions keep no state of their own,
 * so the window can call them in any order.
 */
#include "windows/prefs/prefs_forms.h"

#include "controls/drawn/button_canvas.h"
#include "services/file_chooser.h"
#include "services/file_types.h"
#include "state/window_helpers.h"

#include <QLabel>

namespace PrefsForms {

ButtonCanvas* button(QWidget* parent, const char* name, QRect place, const QString& caption, int size,
    const QString& helpTag)
{
    auto* b = new ButtonCanvas(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->btnType = 105;
    b->btnShape = 1;
    b->RectButtonRadius = 4;
    b->ButtonColor = Qt::white;
    b->TextColor = Qt::black;
    b->ButtonType = 0;
    b->addBorder = true;
    b->borderThickness = 1;
    b->addShadow = false;
    b->Bold = false;
    b->ShadeAmount = 0.45;
    b->TextLabel = caption;
    b->TextLabelFontSize = size;
    b->TextFontSize = 9;
    b->setToolTip(helpTag);
    b->setAccessibleName(caption);
    // The fields are filled in before SetUp; a caller that changes them afterwards calls SetUp
    // again, as the update button on the Misc page does.
    b->SetUp();
    return b;
}

QString secondsValue(int seconds)
{
    return QStringLiteral("%1 sec").arg(seconds);
}

QString percentValue(int percent)
{
    return QStringLiteral("%1%").arg(percent);
}

QString sizeValue(int bytes)
{
    return WindowHelpers::FormattedSizeString(bytes);
}

int helpAnchor(int page)
{
    // Anchors of the preferences page: General, Windows, Chimes, Pictures,
    // Soundfiles, Synths, SleepWake.
    static const int anchors[] = { 0, 1, 2, 5, 6 };
    // Anchors 3 and 4 (Pictures and Soundfiles) have no page here, so page 3 gives 5 and page 4
    // gives 6. Any page outside 0 to 4 gives 0, the General anchor.
    return page >= 0 && page < 5 ? anchors[page] : 0;
}

QString chooseSchemeFile(QWidget* window, bool save)
{
    FileRequest request;
    request.kind = save ? FileRequest::Kind::Save : FileRequest::Kind::Open;
    request.files = FileKind::ColorSchemes;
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
    // An empty list has no first entry, so it is answered with an empty string.
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace PrefsForms
