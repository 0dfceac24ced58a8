#pragma once

#include "controls/widgets/widget_accessibility.h"

#include <QAction>
#include <QPointer>

class QToolBar;

// An item of a page toolbar that shows which page is on show. Selected, it
// shows checked (its caption unchanged); where the selected look is not
// available (GlobalMethods::IsOSok off) its caption shows in capitals
// instead, and unselected again exactly as it was. Screen readers hear its
// button as a page tab, selected while its page shows, named by the caption
// as given.
//
// The page on show stays on the bar whatever its width: on a bar too narrow
// for every page's caption the other pages' buttons show their pictures only
// and the selected one its caption in the room left (shortened where it must
// be). A bar too narrow even for that lists the pages it cannot show under
// "More Pages", the page on show ticked. Main thread only.
class SelectableToolbarItem : public QAction, public AccessiblePageAction {
    Q_OBJECT

public:
    explicit SelectableToolbarItem(const QString& caption, QObject* parent = nullptr);

    // Adds the item to the toolbar. Its button, focused, shows its page with
    // Return or Enter as it does with Space, as a page tab does.
    void addTo(QToolBar* toolbar);

    // True: a click flips the selection; false (the default): a click always selects.
    bool Toggle = false;

    void SetSelected();
    void SetUnselected();
    bool IsSelected() const { return m_isSelected; }

    QString pageName() const override { return m_caption; }
    bool pageShown() const override { return m_isSelected; }

Q_SIGNALS:
    // After every click, once the selection is updated. Owners connect to
    // this, not to triggered.
    void Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Event_Action();

    QString m_caption;
    bool m_isSelected = false;
    QPointer<QToolBar> m_toolbar;
};
