#pragma once

#include <QAction>

// An item of a page toolbar that shows which page is on show. Selected, it
// shows checked (its caption unchanged); where the selected look is not
// available (GlobalMethods::IsOSok off) its caption shows in capitals
// instead, and unselected again exactly as it was. Main thread only.
class SelectableToolbarItem : public QAction {
    Q_OBJECT

public:
    explicit SelectableToolbarItem(const QString& caption, QObject* parent = nullptr);

    // True: a click flips the selection; false (the default): a click always selects.
    bool Toggle = false;

    void SetSelected();
    void SetUnselected();
    bool IsSelected() const { return m_isSelected; }

Q_SIGNALS:
    // After every click, once the selection is updated. Owners connect to
    // this, not to triggered.
    void Action();

private:
    void Event_Action();

    bool m_isSelected = false;
    QString m_caption;
};
