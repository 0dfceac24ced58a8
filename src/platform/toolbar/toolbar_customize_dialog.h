#pragma once

#include <QDialog>
#include <QStringList>

class HIToolbar;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The customisation dialog of a toolbar: the registered items on the left,
// in registration order, the toolbar's arrangement on the right. "Done"
// accepts; the toolbar then applies arrangement(). Main thread only.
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
    void removeChosen();
    void moveChosen(int step);
    void useDefaultSet();

private:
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
