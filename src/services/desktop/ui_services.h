#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Help pages and small user-interface services (module GlobalMethods).
// GlobalMethods::Wait is in services/event_wait.h. Main thread only.
namespace GlobalMethods {

// The folder of the help books: share/glimwaver/help beside the program,
// found from the executable's folder upward, so the program finds it in the
// build tree and when installed.
QString HelpFolder();
// The address of a help page: the book's folder and the page file under
// HelpFolder(), with the anchor ("#name", or empty) as the fragment. Built
// as a file URL, so every blank reads "%20" and a "#" or "%" in a name
// cannot change the target.
QUrl HelpPageUrl(const QString& book, const QString& page, const QString& anchor);
// Opens the page in the desktop's browser (OpenUrl, asked from the window
// `from`); a missing page is opened all the same and the browser says so.
// Failures go to the error handler.
void helpGotoPage(const QString& book, const QString& page, const QString& anchor, QWidget* from = nullptr);
// How addresses are opened; tests record them. An empty function puts back
// QDesktopServices::openUrl.
using UrlOpener = std::function<bool(const QUrl& url)>;
void setUrlOpener(UrlOpener opener);
// Opens an address through the opener above; false when it could not. When
// no browser opens it (now, or when the desktop's opener gives up later) a
// message says so over the window it was asked from (`from`, while it is
// there) and shows the address as it was handed over, fully encoded (every
// blank "%20").
bool OpenUrl(const QUrl& url, QWidget* from = nullptr);

// Help tags are tooltips: while off, no tooltip is shown anywhere in the program.
void SetHelpTagsDisplayed(bool on);
bool HelpTagsDisplayed();

// Theme cursor 0 is the arrow (the program's own override is removed), 1
// the copy arrow. Other numbers are left alone.
void SetCursor(int themeCursor);

// The double-click interval in ticks of 1/60 s.
int GetDoubleClickTime();
// True while Shift, Control, Alt (Option) or Meta (Command) is held.
bool ShiftKeysAreUsed();
// True while a mouse button is down over a window's menu bar (Linux menu
// bars sit in the window, not at the top of the screen).
bool mouseIsClickingMenu();

} // namespace GlobalMethods
