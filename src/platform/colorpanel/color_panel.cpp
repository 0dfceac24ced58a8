#include "platform/colorpanel/color_panel.h"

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

void Show()
{
    QColorDialog* panel = PanelRef();
    panel->show();
    panel->raise();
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
