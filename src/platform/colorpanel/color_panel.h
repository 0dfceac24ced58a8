#pragma once

#include <QColor>
#include <QMetaObject>
#include <QObject>

class QColorDialog;
class QWidget;

// The program's one colour panel, shared by every window that edits a
// colour: a non-modal colour dialog with no buttons, which applies each
// change as it is made. The name is the old platform's colour panel's; here
// it is a QColorDialog, whose currentColorChanged is the change. Colours are opaque RGB. Main thread only.
namespace NSColorPanel {

// Made on first use.
QColorDialog* PanelRef();
// Shows the panel for the window it serves: a child of that window, which it
// stays above; opened (not already shown) it is centred over that window.
// It takes the keyboard, shown or already there.
void Show(QWidget* over = nullptr);
void Close();
bool Visible();
QColor SelectedColor();
// Sets the panel's colour, opaque whatever the alpha given; the panel then
// tells its observers of the change as for a change by the user.
void SetSelectedColor(const QColor& color);

} // namespace NSColorPanel

// Hears the panel's colour changes from its construction until Unregister
// (or its end) and raises ColorChanged with the panel's colour for each.
class NSColorPanelObserver : public QObject {
    Q_OBJECT

public:
    explicit NSColorPanelObserver(QObject* parent = nullptr);
    ~NSColorPanelObserver() override;

    void Register();
    void Unregister();
    // Raises ColorChanged(color) directly, registered or not.
    void CallColorChangedEvent(const QColor& color);

    // The owner's own number (which swatch is being edited); unused here.
    int ColorCanvasNumber = 0;

Q_SIGNALS:
    void ColorChanged(const QColor& color);

private:
    QMetaObject::Connection m_connection;
};
