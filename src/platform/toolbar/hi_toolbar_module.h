#pragma once

#include <QByteArray>
#include <QString>

class HIToolbar;
class QImage;
class QToolBar;
class QWidget;

// The registry of live toolbars, through which a click on an item finds the
// toolbar object that owns it, and small helpers of the toolbar code. The
// names are the old platform's toolbar API's; the toolbars are QToolBars and
// the standard identifiers below are only names in saved arrangements.
// Main thread only.
namespace HIToolbarModule {

// The standard identifiers every toolbar understands.
inline const QString kSeparatorIdentifier = QStringLiteral("com.apple.hitoolbox.toolbar.separator");
inline const QString kSpaceIdentifier = QStringLiteral("com.apple.hitoolbox.toolbar.space");
inline const QString kFlexibleSpaceIdentifier = QStringLiteral("com.apple.hitoolbox.toolbar.flexiblespace");
inline const QString kCustomizeIdentifier = QStringLiteral("com.apple.hitoolbox.toolbar.customize");
bool IsStandardIdentifier(const QString& identifier);

// Toolbars are told apart by their QToolBar (HIToolbar::Handle); a toolbar
// is listed at most once.
int IndexOf(const HIToolbar* toolbar);
void Append(HIToolbar* toolbar);
void Remove(const HIToolbar* toolbar);
// The listed toolbar whose handle is reference; null when none.
HIToolbar* FindToolbar(const QToolBar* reference);

// The characters of text in reverse order.
QString reverseIntel(const QString& text);
// The picture as PNG bytes; a null picture raises NilObjectException.
QByteArray AsMemoryBlockPNG(const QImage* picture);
QByteArray AsString(const QImage* picture);
// Linux title bars have no toolbar button: only the null check is left.
void SetHasToolbarButton(QWidget* window, bool has);

} // namespace HIToolbarModule
