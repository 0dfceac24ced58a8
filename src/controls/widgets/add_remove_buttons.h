#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QPixmap>
#include <QWidget>

// A "+" and a "-" button side by side, 45 x 22 pixels, under lists: each
// half can be enabled on its own, and a release on an enabled half raises
// Add or Remove (the half under the pointer at the release decides).
// For the keyboard each enabled half is a stop of its own: Tab comes to the
// "+" first (Shift-Tab to the "-"), the focus mark rings the half that has
// the focus, and Space presses it as a click does (ControlKeys), only while
// that half is on. A half that turns off while it has the focus keeps it
// (greyed, ringed, Space does nothing), so that the next Space never does
// the other half's opposite. Screen readers hear the halves as two buttons
// inside the pair, the focused one as its focus child, and press the
// focused half too. Main thread only.
class AddRemoveButtons : public QWidget, public AccessibleWidgetInfo {
    Q_OBJECT
public:
    explicit AddRemoveButtons(QWidget* parent = nullptr);

    // 0 none, 1 add, 2 remove: which half shows pressed.
    enum class Half { None = 0, Add = 1, Remove = 2 };
    // Which half x lies in (column 0 is neither).
    Half halfAt(int x) const;

    bool AddEnabled() const { return mAddEnabled; }
    bool RemoveEnabled() const { return mRemoveEnabled; }
    void setAddEnabled(bool on);
    void setRemoveEnabled(bool on);
    Half pressedHalf() const { return mButton; }
    // The half that Space presses: the focused one while the pair has the
    // focus (None while that half is off), else the first enabled one;
    // None when neither is enabled.
    Half keyHalf() const;

    // What screen readers call the halves, saying what each adds and
    // removes where a window holds more than one kind of "Add" ("Add a
    // Scheme"); "Add" and "Remove" until set.
    void setHalfNames(const QString& add, const QString& remove);

    // Raise Add or Remove as if clicked, whatever the half's flag says.
    void PushAdd() { Q_EMIT Add(); }
    void PushRemove() { Q_EMIT Remove(); }

    // The six state pictures: half 1 add, 2 remove; look 0 normal, 1 pressed,
    // 2 disabled. Drawn once and shared.
    static const QPixmap& picture(Half half, int look);

    QSize sizeHint() const override { return { 45, 22 }; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleText() const override { return QStringLiteral("Add or remove"); }
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;
    int accessiblePartCount() const override { return 2; }
    AccessiblePart accessiblePart(int index) const override;
    int accessibleFocusedPart() const override { return mFocusHalf == Half::Remove ? 1 : 0; }
    void pressAccessiblePart(int index) override;

Q_SIGNALS:
    void Add();
    void Remove();
    void MouseEnter();
    void MouseExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Half enabledHalfAt(int x) const;
    bool halfEnabled(Half half) const
    {
        return (half == Half::Add && mAddEnabled) || (half == Half::Remove && mRemoveEnabled);
    }
    void press(Half half);
    void focusHalf(Half half);
    void halvesChanged(Half changed);
    bool rowCounts(int y) const { return y >= 1 && y < height(); }

    Half mButton = Half::None;
    Half mFocusHalf = Half::Add;
    bool mAddEnabled = true;
    bool mRemoveEnabled = true;
    QString mAddName = QStringLiteral("Add");
    QString mRemoveName = QStringLiteral("Remove");
};
