#pragma once

#include <QDialog>
#include <QStringList>

class HIToolbar;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The customisation dialog of a toolbar: the registered items on the left,
// in registration order, the toolbar's arrangement on the right. "Done"
// accepts; the toolbar then applies arrangement(). The buttons act on the
// row chosen in each list, drawn highlighted, by the mouse or the keys
// (the arrows, Space); the row that only holds the focus frame, as when
// Tab enters a list, is not chosen, and a button with no chosen row to act
// on is off. Main thread only.
class ToolbarCustomizeDialog : public QDialog {
    Q_OBJECT

public:
    ToolbarCustomizeDialog(HIToolbar& toolbar, QWidget* parent);

    // Fills both lists afresh from the toolbar.
    void reset();
    QStringList arrangement() const;

    QListWidget* availableList() const { return m_available; }
    QListWidget* toolbarList() const { return m_arranged; }

    // Adds the chosen available item after the chosen toolbar item (at the
    // end when none is chosen). An item that may not repeat and is there
    // already is not added twice.
    void addChosen();
    // Takes out the chosen toolbar item; the one that takes its place (the
    // last, at the end) is chosen next.
    void removeChosen();
    void moveChosen(int step);
    void useDefaultSet();

private:
    // The list's chosen (highlighted) row; -1 for none.
    static int chosenRow(const QListWidget* list);
    QListWidgetItem* makeRow(const QString& identifier) const;
    void updateButtons();

    HIToolbar& m_toolbar;
    QListWidget* m_available;
    QListWidget* m_arranged;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
};
