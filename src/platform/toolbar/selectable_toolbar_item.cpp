#include "platform/toolbar/selectable_toolbar_item.h"

#include "controls/drawn/text_fit.h"
#include "services/system_info.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QSize>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

const char* const kPageBarFitName = "PageBarFit";
// Set on a page button whose caption is shown broken (see PageBarFit::breakCaption).
const char* const kBrokenCaption = "pageBarBrokenCaption";

// Lives with a page bar and shares its width out among its page buttons
// before the bar lays them out: each its caption where all fit, else the
// selected page's caption in the room the others' pictures leave, broken
// between words (in place of its picture) where one line does not fit.
class PageBarFit : public QObject {
public:
    static void fit(QToolBar* bar)
    {
        auto* fit = bar->findChild<QObject*>(QLatin1String(kPageBarFitName), Qt::FindDirectChildrenOnly);
        static_cast<PageBarFit*>(fit != nullptr ? fit : new PageBarFit(bar))->share();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Seen before the bar's layout takes the new size.
        if (event->type() == QEvent::Resize)
            share();
        return QObject::eventFilter(watched, event);
    }

private:
    explicit PageBarFit(QToolBar* bar)
        : QObject(bar)
        , m_bar(bar)
    {
        setObjectName(QLatin1String(kPageBarFitName));
        bar->installEventFilter(this);
    }

    void share()
    {
        std::vector<QToolButton*> others;
        QToolButton* selected = nullptr;
        SelectableToolbarItem* selectedPage = nullptr;
        int fixed = 0;
        int shown = 0;
        for (QAction* action : m_bar->actions()) {
            QWidget* widget = action->isVisible() ? m_bar->widgetForAction(action) : nullptr;
            if (widget == nullptr)
                continue;
            ++shown;
            auto* page = qobject_cast<SelectableToolbarItem*>(action);
            auto* button = qobject_cast<QToolButton*>(widget);
            if (page == nullptr || button == nullptr) {
                // A flexible space takes only what is left.
                if (!(widget->sizePolicy().expandingDirections() & Qt::Horizontal))
                    fixed += widget->sizeHint().width();
                continue;
            }
            showWhole(page, button);
            button->setToolButtonStyle(m_bar->toolButtonStyle());
            button->setMaximumWidth(QWIDGETSIZE_MAX);
            button->setMinimumHeight(0);
            if (page->IsSelected() && selected == nullptr) {
                selected = button;
                selectedPage = page;
            } else {
                others.push_back(button);
            }
        }
        const QLayout* layout = m_bar->layout();
        const QMargins margins = layout->contentsMargins();
        const int room = m_bar->width() - margins.left() - margins.right() - fixed
            - layout->spacing() * std::max(0, shown - 1);
        int captions = selected != nullptr ? selected->sizeHint().width() : 0;
        for (QToolButton* button : others)
            captions += button->sizeHint().width();
        if (captions <= room)
            return;
        // The bar keeps its height: the window below it stays where it was.
        int pictures = 0;
        for (QToolButton* button : others) {
            button->setMinimumHeight(button->sizeHint().height());
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            pictures += button->sizeHint().width();
        }
        if (selected == nullptr)
            return;
        // The selected caption on one line under its picture where that fits
        // the room left, else broken between words in the picture's place;
        // shortened only where neither fits, and where not even its picture
        // fits, the bar lists what it cannot show.
        const int left = room - pictures;
        if (selected->sizeHint().width() <= left)
            return;
        const int height = selected->sizeHint().height();
        selected->setToolButtonStyle(Qt::ToolButtonIconOnly);
        const int picture = selected->sizeHint().width();
        selected->setToolButtonStyle(m_bar->toolButtonStyle());
        if (breakCaption(selectedPage, selected, QSize(left, height)))
            return;
        if (left >= picture)
            selected->setMaximumWidth(left);
    }

    // The page's caption broken between words, without its picture, in the
    // bar's font or the largest smaller one (never below 7 pixels) at which
    // the button fits `room`; false, the button as it was, where none does.
    // The page keeps its name (its menu entry, what a screen reader says):
    // only the button's text, the action's icon text, is broken.
    bool breakCaption(SelectableToolbarItem* page, QToolButton* button, const QSize& room)
    {
        const QString caption = page->iconText();
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        const QSize margins
            = button->sizeHint() - QFontMetrics(button->font()).size(Qt::TextShowMnemonic, caption);
        const TextFit::BrokenCaption broken = TextFit::BreakToFit(button->font(), caption, room - margins);
        if (!broken.fits) {
            button->setToolButtonStyle(m_bar->toolButtonStyle());
            return false;
        }
        button->setProperty(kBrokenCaption, true);
        button->setFont(broken.font);
        page->setIconText(broken.text);
        button->setMinimumHeight(room.height());
        return true;
    }

    // A caption broken for an earlier width shown whole again, in the bar's font.
    static void showWhole(SelectableToolbarItem* page, QToolButton* button)
    {
        if (!button->property(kBrokenCaption).toBool())
            return;
        button->setProperty(kBrokenCaption, false);
        button->setFont(QFont());
        page->setIconText(QString());
    }

    QToolBar* m_bar;
};

} // namespace

SelectableToolbarItem::SelectableToolbarItem(const QString& caption, QObject* parent)
    : QAction(caption, parent)
    , m_caption(caption)
{
    ControlAccessibility::install();
    setCheckable(true);
    // Listed under "More Pages", the page on show is ticked; a picture would
    // take the tick's place.
    setIconVisibleInMenu(false);
    connect(this, &QAction::triggered, this, &SelectableToolbarItem::Event_Action);
}

void SelectableToolbarItem::addTo(QToolBar* toolbar)
{
    toolbar->addAction(this);
    m_toolbar = toolbar;
    if (QWidget* button = toolbar->widgetForAction(this))
        button->installEventFilter(this);
    PageBarFit::fit(toolbar);
}

bool SelectableToolbarItem::eventFilter(QObject* watched, QEvent* event)
{
    // A click flips the action's check before Event_Action hears of it; the
    // button is kept from showing that flip (its check, told to screen
    // readers at each change, follows the selection alone), and Event_Action
    // puts the check back before it selects.
    if (event->type() == QEvent::ActionChanged && GlobalMethods::IsOSok && isChecked() != m_isSelected)
        return true;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (enter && button != nullptr && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key shows the page once, and its repeats go no further.
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
    }
    return QAction::eventFilter(watched, event);
}

// The selection is set before the check that shows it: the button tells
// screen readers of its check as it takes it, reading the selection then.
void SelectableToolbarItem::SetSelected()
{
    const bool wasSelected = m_isSelected;
    m_isSelected = true;
    if (GlobalMethods::IsOSok) {
        setChecked(true);
    } else {
        // The caption as shown while unselected, which the owner may have
        // changed since; it comes back as it is when unselected.
        if (!wasSelected)
            m_caption = text();
        setText(m_caption.toUpper());
    }
    if (m_toolbar != nullptr)
        PageBarFit::fit(m_toolbar);
}

void SelectableToolbarItem::SetUnselected()
{
    const bool wasSelected = m_isSelected;
    m_isSelected = false;
    if (GlobalMethods::IsOSok)
        setChecked(false);
    else if (wasSelected)
        setText(m_caption);
    if (m_toolbar != nullptr)
        PageBarFit::fit(m_toolbar);
}

void SelectableToolbarItem::Event_Action()
{
    // The click has already flipped the checked state, which the button did
    // not show: it is put back, and the selection decides. A click on the
    // page on show so changes nothing on its button, and tells nothing.
    if (GlobalMethods::IsOSok)
        setChecked(m_isSelected);
    if (Toggle && m_isSelected)
        SetUnselected();
    else
        SetSelected();
    if (!GlobalMethods::IsOSok)
        setChecked(false);
    Q_EMIT Action();
}
