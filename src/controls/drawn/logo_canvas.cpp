/*
 * Draws the logo stretched over a widget and gives assistive tools a name for it. Each canvas's
 * constructor makes sure the accessibility factory is installed, which Qt then asks for the
 * widget's interface.
 */
#include "controls/drawn/logo_canvas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

class LogoAccessible : public QAccessibleWidget {
public:
    explicit LogoAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins; the built-in one fills in only when that is empty.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QStringLiteral("GlimWaver logo");
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* infoWindowsFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LogoCanvas") && object != nullptr && object->isWidgetType())
        return new LogoAccessible(static_cast<QWidget*>(object));
    // Null tells Qt that this factory does not serve the class, so it looks further.
    return nullptr;
}

} // namespace

LogoCanvas::LogoCanvas(QWidget* parent)
    : QWidget(parent)
{
    InstallInfoWindowsAccessibility();
    setFocusPolicy(Qt::NoFocus);
}

void LogoCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), MoonpoolPicture());
}

void InstallInfoWindowsAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(infoWindowsFactory);
}

QFont PixelFont(const QFont& base, int pixels, bool bold, bool italic)
{
    // Works on a copy, so base keeps its own size.
    QFont font(base);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
