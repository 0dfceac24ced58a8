#include "platform/colorpanel/color_panel.h"
#include "services/desktop/keyboard_requests.h"

#include <QColorDialog>
#include <QPointer>

namespace NSColorPanel {

QColorDialog* PanelRef()
{
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog;
        // The desktop's own dialog reports no live changes; ours does.
        panel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        panel->setWindowTitle(QStringLiteral("Colors"));
        panel->setModal(false);
    }
    return panel;
}

void Show(QWidget* over)
{
    QColorDialog* panel = PanelRef();
    QWidget* window = over != nullptr ? over->window() : nullptr;
    if (panel->parentWidget() != window) {
        // Another window's panel (or none's) goes over this one: a new
        // parent hides it, and it opens again below.
        panel->setParent(window, panel->windowFlags());
    }
    if (!panel->isVisible()) {
        // Placed as it opens, over its window, not where it last stood.
        panel->setAttribute(Qt::WA_Moved, false);
    }
    panel->show();
    panel->raise();
    // It takes the keyboard as it opens, as the window it serves asked for
    // it: a window manager may leave a new window of a program without it,
    // and without one nothing else gives it (Qt asks for it once the window
    // is on the screen). Escape then closes the panel alone.
    KeyboardRequests::askFor(panel);
}

void Close()
{
    PanelRef()->close();
}

bool Visible()
{
    return PanelRef()->isVisible();
}

QColor SelectedColor()
{
    const QColor color = PanelRef()->currentColor();
    if (!color.isValid())
        return QColor(0, 0, 0);
    return QColor(color.red(), color.green(), color.blue());
}

void SetSelectedColor(const QColor& color)
{
    PanelRef()->setCurrentColor(QColor(color.red(), color.green(), color.blue()));
}

} // namespace NSColorPanel

NSColorPanelObserver::NSColorPanelObserver(QObject* parent)
    : QObject(parent)
{
    Register();
}

NSColorPanelObserver::~NSColorPanelObserver()
{
    Unregister();
}

void NSColorPanelObserver::Register()
{
    if (m_connection)
        return;
    m_connection = connect(NSColorPanel::PanelRef(), &QColorDialog::currentColorChanged, this,
        [this] { CallColorChangedEvent(NSColorPanel::SelectedColor()); });
}

void NSColorPanelObserver::Unregister()
{
    disconnect(m_connection);
    m_connection = {};
}

void NSColorPanelObserver::CallColorChangedEvent(const QColor& color)
{
    Q_EMIT ColorChanged(color);
}
