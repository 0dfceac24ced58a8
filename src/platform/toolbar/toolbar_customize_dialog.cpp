/*
 * Lets the user edit a toolbar's arrangement as rows of a list, without touching the toolbar
 * itself. reset() fills both lists from the toolbar, the buttons then change only the right-hand
 * one, and arrangement() reads the result back from its rows. Those rows are the only copy of the
 * edited order, so a drag within the list needs no handling of its own. Each row carries its
 * identifier and whether it may repeat, and selection changes lead to updateButtons(), which
 * switches the buttons on and off.
 */
#include "platform/toolbar/toolbar_customize_dialog.h"

#include "platform/toolbar/hi_toolbar.h"
#include "services/desktop/window_keyboard.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIdentifierRole = Qt::UserRole;
constexpr int kRepeatsRole = Qt::UserRole + 1;

} // namespace

// Only builds and connects the widgets: the lists stay empty, and the buttons' states unset, until
// reset() is called. The toolbar is kept by reference and must outlive the dialog's use of it.
ToolbarCustomizeDialog::ToolbarCustomizeDialog(HIToolbar& toolbar, QWidget* parent)
    : QDialog(parent)
    , m_toolbar(toolbar)
    , m_available(new QListWidget(this))
    , m_arranged(new QListWidget(this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
    , m_remove(new QPushButton(QStringLiteral("Remove"), this))
    , m_up(new QPushButton(QStringLiteral("Move Up"), this))
    , m_down(new QPushButton(QStringLiteral("Move Down"), this))
{
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    setWindowModality(Qt::WindowModal);

    m_available->setAccessibleName(QStringLiteral("Available items"));
    m_arranged->setAccessibleName(QStringLiteral("Toolbar items"));
    m_arranged->setDragDropMode(QAbstractItemView::InternalMove);
    for (QListWidget* list : { m_available, m_arranged }) {
        list->setIconSize(QSize(24, 24));
        list->setMinimumSize(200, 260);
    }

    auto* availableLabel = new QLabel(QStringLiteral("Available items:"), this);
    availableLabel->setBuddy(m_available);
    auto* arrangedLabel = new QLabel(QStringLiteral("Toolbar:"), this);
    arrangedLabel->setBuddy(m_arranged);

    // The buttons between the lists stand in a column of their own, so
    // that Tab reads them, in reading order, between the two lists.
    auto* middleColumn = new QWidget(this);
    auto* middle = new QVBoxLayout(middleColumn);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addSpacing(12);
    middle->addWidget(m_up);
    middle->addWidget(m_down);
    middle->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(availableLabel);
    left->addWidget(m_available);
    auto* right = new QVBoxLayout;
    right->addWidget(arrangedLabel);
    right->addWidget(m_arranged);

    auto* lists = new QHBoxLayout;
    lists->addLayout(left);
    lists->addWidget(middleColumn);
    lists->addLayout(right);

    auto* buttons = new QDialogButtonBox(this);
    // The reset role neither accepts nor rejects, so the dialog stays open and the default set can
    // still be edited or cancelled.
    QPushButton* defaults
        = buttons->addButton(QStringLiteral("Use Default Set"), QDialogButtonBox::ResetRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Add, remove and order the items of the toolbar."), this));
    layout->addLayout(lists);
    layout->addWidget(buttons);

    connect(m_add, &QPushButton::clicked, this, &ToolbarCustomizeDialog::addChosen);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &ToolbarCustomizeDialog::addChosen);
    connect(m_remove, &QPushButton::clicked, this, &ToolbarCustomizeDialog::removeChosen);
    connect(m_up, &QPushButton::clicked, this, [this] { moveChosen(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveChosen(1); });
    connect(defaults, &QPushButton::clicked, this, &ToolbarCustomizeDialog::useDefaultSet);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_available, &QListWidget::itemSelectionChanged, this, &ToolbarCustomizeDialog::updateButtons);
    connect(m_arranged, &QListWidget::itemSelectionChanged, this, &ToolbarCustomizeDialog::updateButtons);
    // A sheet: it opens with the focus on the list of items to add and
    // keeps its own keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return m_available; } });
}

// Asks for the selection, not currentRow(), which would also report a row that merely holds the
// focus frame.
int ToolbarCustomizeDialog::chosenRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    return chosen.isEmpty() ? -1 : list->row(chosen.constFirst());
}

// Makes a toolbar item just to read its picture, caption and help from it. Null when the toolbar
// makes none for the identifier, and callers then leave the row out. The row belongs to no list
// yet; the caller must add it to one.
QListWidgetItem* ToolbarCustomizeDialog::makeRow(const QString& identifier) const
{
    const auto item = m_toolbar.MakeItem(identifier);
    if (!item)
        return nullptr;
    auto* row = new QListWidgetItem(item->Handle()->icon(), item->Caption());
    row->setData(kIdentifierRole, identifier);
    row->setData(kRepeatsRole, item->AllowDuplicates());
    row->setToolTip(item->HelpTag());
    return row;
}

void ToolbarCustomizeDialog::reset()
{
    m_available->clear();
    m_arranged->clear();
    for (int i = 0; i < m_toolbar.Count(); ++i) {
        if (QListWidgetItem* row = makeRow(m_toolbar.Item(i)))
            m_available->addItem(row);
    }
    for (const QString& identifier : m_toolbar.Arrangement()) {
        if (QListWidgetItem* row = makeRow(identifier))
            m_arranged->addItem(row);
    }
    m_available->setCurrentRow(0);
    m_arranged->setCurrentRow(-1);
    // Clearing a list drops its selection without a signal, so the buttons are brought up to date
    // here.
    updateButtons();
}

QStringList ToolbarCustomizeDialog::arrangement() const
{
    QStringList identifiers;
    for (int i = 0; i < m_arranged->count(); ++i)
        identifiers.append(m_arranged->item(i)->data(kIdentifierRole).toString());
    return identifiers;
}

void ToolbarCustomizeDialog::addChosen()
{
    const int from = chosenRow(m_available);
    if (from < 0)
        return;
    const QListWidgetItem* chosen = m_available->item(from);
    const QString identifier = chosen->data(kIdentifierRole).toString();
    // Checked against the edited list, not the toolbar, so an item removed in this dialog can be
    // added again.
    if (!chosen->data(kRepeatsRole).toBool() && arrangement().contains(identifier))
        return;
    // The copy brings the identifier and the repeat flag along, and the original stays available
    // on the left.
    QListWidgetItem* row = chosen->clone();
    const int after = chosenRow(m_arranged);
    // With row 1 chosen the new row goes in at 2; with none chosen, at the end.
    const int at = after < 0 ? m_arranged->count() : after + 1;
    m_arranged->insertItem(at, row);
    // The new row becomes the chosen one, so items added one after another line up in that order.
    m_arranged->setCurrentRow(at);
}

void ToolbarCustomizeDialog::removeChosen()
{
    const int row = chosenRow(m_arranged);
    if (row < 0)
        return;
    delete m_arranged->takeItem(row);
    // The row that takes its place is chosen, drawn so, for the next Remove.
    m_arranged->setCurrentRow(std::min(row, m_arranged->count() - 1));
    // Move Down depends on the number of rows, which has changed even if the chosen row number has
    // not.
    updateButtons();
}

void ToolbarCustomizeDialog::moveChosen(int step)
{
    const int row = chosenRow(m_arranged);
    const int to = row + step;
    // The row needs its own check: with none chosen, row is -1 and a step of 1 gives 0, which
    // would pass as a target.
    if (row < 0 || to < 0 || to >= m_arranged->count())
        return;
    // takeItem hands the row over undeleted, and the target counts without it: in A B C, moving B
    // down takes it out of A C and puts it in at 2, giving A C B.
    QListWidgetItem* item = m_arranged->takeItem(row);
    m_arranged->insertItem(to, item);
    m_arranged->setCurrentRow(to);
}

void ToolbarCustomizeDialog::useDefaultSet()
{
    // Only the right-hand list is replaced; the items on offer do not depend on the arrangement.
    m_arranged->clear();
    for (const QString& identifier : m_toolbar.GetDefaultIdentifiers()) {
        if (QListWidgetItem* row = makeRow(identifier))
            m_arranged->addItem(row);
    }
    m_arranged->setCurrentRow(-1);
    updateButtons();
}

void ToolbarCustomizeDialog::updateButtons()
{
    const int row = chosenRow(m_arranged);
    // Add looks only for a chosen row; addChosen() itself turns away an item that may not repeat.
    m_add->setEnabled(chosenRow(m_available) >= 0);
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    // Of three rows, row 1 can still move down (2 < 3), row 2 cannot.
    m_down->setEnabled(row >= 0 && row + 1 < m_arranged->count());
}
