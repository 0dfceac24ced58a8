/*
 * Builds the preferences window and keeps its shown page, size, toolbar selection and remembered
 * place in step. The constructor makes the toolbar and five stacked pages; Startup then places the
 * window, loads the controls and shows it. A toolbar click sets the stack's index, and the stack's
 * currentChanged signal stores the page number and calls ChangePanels for the rest. PrefsTabNum is
 * the page Startup goes back to, while lastPanel names the toolbar item to unselect. m_opened, set
 * by Startup and cleared by onClose, decides whether the place is stored.
 */
#include "windows/prefs/prefs_window.h"

#include "controls/drawn/button_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/add_remove_buttons.h"
#include "core/glimwaver_core.h"
#include "platform/background_drag.h"
#include "platform/colorpanel/color_panel.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "services/desktop/focus_helpers.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "state/prefs_file.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_color_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/prefs/prefs_forms.h"
#include "windows/prefs/scheme_name_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

// Starts at 0 so that the first ChangePanels has a valid item to unselect. Being static, it may
// name a page that a new window has not selected yet.
int PrefsWindow::lastPanel = 0;

namespace {

// Also the y at which the pages begin. The 32-pixel icons leave 26 pixels for the caption beneath
// them.
constexpr int kToolbarHeight = 58;

// The toolbar pictures of the Misc, Synths and Sleep/Wake pages, drawn here
// (the General and Windows items take the style's standard icons).
QIcon drawnIcon(int page)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 50);
    p.setPen(QPen(ink, 2));
    if (page == 1) {
        // A window with its title bar.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4, 6, 24, 20), 2, 2);
        p.setBrush(QColor(90, 130, 200));
        p.drawRect(QRectF(4, 6, 24, 5));
    } else if (page == 2) {
        // Sliders on a tray: the picture of general settings.
        for (int i = 0; i < 3; ++i) {
            // The knobs step right as the lines step down: centres at (9, 8), (16, 16) and (23,
            // 24).
            const double y = 8 + i * 8;
            p.drawLine(QPointF(5, y), QPointF(27, y));
            p.setBrush(QColor(90, 130, 200));
            p.drawEllipse(QPointF(9 + i * 7, y), 3, 3);
        }
    } else if (page == 3) {
        // Piano keys.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 6, 24, 20));
        // Dividers at x = 10, 16 and 22 cut the 24-pixel box into four white keys; the black keys,
        // 3 wide from x = 8, 14 and 20, lie across them.
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(4 + i * 6, 6), QPointF(4 + i * 6, 26));
        p.setBrush(ink);
        for (int i : { 0, 1, 2 })
            p.drawRect(QRectF(8 + i * 6, 6, 3, 11));
    } else {
        // A crescent moon.
        QPainterPath moon;
        moon.addEllipse(QRectF(5, 5, 22, 22));
        QPainterPath bite;
        bite.addEllipse(QRectF(12, 2, 20, 20));
        p.setBrush(QColor(240, 200, 60));
        // The second circle lies up and to the right of the first, so subtracting it leaves a
        // crescent open on that side.
        p.drawPath(moon.subtracted(bite));
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

// The index is the page number everywhere: toolbar items, stacked widgets, the build calls in the
// constructor and the saved PrefsTabNum follow this order, so a page moved here must move there
// too. Heights leave out the toolbar.
const std::array<PrefsWindow::Page, 5>& PrefsWindow::pages()
{
    static const std::array<Page, 5> table { {
        { "General", "General Settings", 275 },
        { "Windows", "Generic window settings", 290 },
        { "Misc", "Miscellaneous settings", 265 },
        { "Synths", "A selection of available MIDI synths", 317 },
        { "Sleep/Wake", "Sleep/Wake timer settings", 74 },
    } };
    return table;
}

PrefsWindow::PrefsWindow(GlimWaverCore& core, QWidget* parent)
    : UndoWindow(0, parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("PrefsWindow"));
    setWindowTitle(QStringLiteral("Preferences"));
    // CustomizeWindowHint drops the default title bar buttons, so just close and minimize remain;
    // a maximize button would be no use on a window of fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::CustomizeWindowHint);
    // Closing this window as the last visible one must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    WindowRecolouring::SetHasBackColor(this, true);
    BackgroundDrag::install(this);

    savePrefsNow = [] { PrefsFile::SavePrefsFile(); };
    askSchemeName = [this] { ColorSchemeNameWindow::ask(this); };
    chooseSchemeFile = [this](bool save) { return PrefsForms::chooseSchemeFile(this, save); };

    ColorObserver = new NSColorPanelObserver(this);

    buildToolbar();
    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in PagePanel1's coordinates, hence the mapping. exec returns null when
    // the menu is dismissed, which is why the action is tested before its text.
    connect(PagePanel1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Help"));
        QAction* chosen = menu.exec(PagePanel1->mapToGlobal(at));
        if (chosen != nullptr && chosen->text().toLower() == QLatin1String("help"))
            WindowToggles::callForHelp(10, PrefsForms::helpAnchor(page()), this);
    });
    for (int i = 0; i < 5; ++i) {
        auto* pageWidget = new QWidget(PagePanel1);
        pageWidget->setObjectName(QStringLiteral("Page%1").arg(i));
        PagePanel1->addWidget(pageWidget);
    }
    // The control pointers start as null in the class, so the pages are built before
    // connectSliders and connectSchemeEditor run.
    buildGeneralPage(PagePanel1->widget(0));
    buildWindowsPage(PagePanel1->widget(1));
    buildMiscPage(PagePanel1->widget(2));
    buildSynthsPage(PagePanel1->widget(3));
    buildSleepWakePage(PagePanel1->widget(4));
    connectSliders();
    connectSchemeEditor();
    connect(&m_core.soundSettings(), &SoundSettings::synthLoadFailed, this, &PrefsWindow::synthLoadFailed);
    // Connected after the pages are added: a stacked widget makes its first page current and
    // signals it, which would overwrite the remembered PrefsTabNum with 0. The setCurrentIndex(0)
    // below changes nothing and so signals nothing.
    connect(PagePanel1, &QStackedWidget::currentChanged, this, [this](int shown) {
        PrefsWindowSettings::PrefsTabNum = shown;
        ChangePanels(shown);
    });

    // It opens with the focus on the synthesizer list where the Synths page
    // shows, else on no control, so that a first Space pauses as anywhere;
    // the menu bar's keys act here.
    WindowKeyboard::setUp(this,
        { .firstFocus = [this]() -> QWidget* { return page() == 3 ? SynthListbox : nullptr; },
            .menuKeys = true });

    // The form's size until the first page switch.
    setFixedSize(kWidth, toolbarHeight() + 400);
    PagePanel1->setGeometry(0, toolbarHeight(), kWidth, 400);
    PagePanel1->setCurrentIndex(0);
    skipPrompt = true;
}

PrefsWindow::~PrefsWindow()
{
    // onClose does this too; the repeat covers a window destroyed without being closed, so
    // Unregister has to bear a second call.
    ColorObserver->Unregister();
}

void PrefsWindow::buildToolbar()
{
    toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("PrefsToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    GlobalMethods::TabIntoToolbar(toolbar, QStringLiteral("More Pages"));
    toolbar->setIconSize(QSize(32, 32));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setGeometry(0, 0, kWidth, kToolbarHeight);
    const auto spacer = [this] {
        auto* space = new QWidget(toolbar);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        toolbar->addWidget(space);
    };
    // Two expanding spacers, one on each side of the items, share the spare width and so centre
    // them.
    spacer();
    for (int i = 0; i < 5; ++i) {
        const Page& p = pages().at(size_t(i));
        auto* item = new SelectableToolbarItem(QString::fromLatin1(p.caption), this);
        item->setObjectName(QStringLiteral("PrefsToolbarItem%1").arg(i));
        item->setToolTip(QString::fromLatin1(p.helpTag));
        if (i == 0)
            item->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
        else
            item->setIcon(drawnIcon(i));
        // Choosing the page already shown changes no index, so no currentChanged follows and
        // ChangePanels does not run.
        connect(item, &SelectableToolbarItem::Action, this, [this, i] { PagePanel1->setCurrentIndex(i); });
        item->addTo(toolbar);
        PrefsToolbarItem.at(size_t(i)) = item;
    }
    spacer();
}

int PrefsWindow::toolbarHeight() const
{
    return kToolbarHeight;
}

int PrefsWindow::page() const
{
    return PagePanel1->currentIndex();
}

int PrefsWindow::contentHeight() const
{
    return height() - toolbarHeight();
}

void PrefsWindow::Startup()
{
    ErrorReporter::Guarded([this] {
        // Keeps moveEvent from adjusting or storing the place while the window is being
        // positioned. The visibility test there is not enough, because Startup can also run on a
        // window that is already shown.
        m_startingUp = true;
        GlobalMethods::placeFrameAt(
            this, QPoint(PrefsWindowSettings::PrefWindowLeft, PrefsWindowSettings::PrefWindowTop));
        m_opened = true;
        SetupWindowSchemeMenu();
        SetControls();
        // A stored number outside the table is brought into range and written back: 7 becomes 4,
        // -1 becomes 0.
        const int shown = std::clamp(PrefsWindowSettings::PrefsTabNum, 0, PagePanel1->count() - 1);
        PrefsWindowSettings::PrefsTabNum = shown;
        // Called here as well as by the page panel, which raises nothing when
        // the page is the one it already shows.
        PagePanel1->setCurrentIndex(shown);
        ChangePanels(shown);
        GlobalMethods::SetToolbarAppearance(this);
        WindowRecolouring::RefreshWindow(this);
        m_startingUp = false;
        show();
        raise();
        KeyboardRequests::askFor(this);
        update();
    });
}

void PrefsWindow::ChangePanels(int newPage)
{
    ErrorReporter::Guarded([this, newPage] {
        const int p = std::clamp(newPage, 0, 4);
        // Unselecting comes first: when the old and new page are the same, the reverse order would
        // leave the shown page's item unselected.
        PrefsToolbarItem.at(size_t(std::clamp(lastPanel, 0, 4)))->SetUnselected();
        PrefsToolbarItem.at(size_t(p))->SetSelected();
        const int height = pages().at(size_t(p)).height;
        // The list is refilled at each arrival on this page, so it shows the synthesizers as they
        // are now.
        if (p == 3) {
            SetupSynthListbox();
            SynthListbox->setFocus();
        }
        lastPanel = p;
        // The window's height follows the page: General gives 58 + 275 = 333, Sleep/Wake 58 + 74 =
        // 132. This method does not switch the stack itself, so a direct caller must set its index
        // as well.
        setFixedSize(kWidth, toolbarHeight() + height);
        PagePanel1->setGeometry(0, toolbarHeight(), kWidth, height);
        setWindowTitle(QStringLiteral("Preferences: ") + QString::fromLatin1(pages().at(size_t(p)).caption));
    });
}

void PrefsWindow::onOpen()
{
    skipPrompt = true;
}

void PrefsWindow::onClose()
{
    // A window that was made but never started up has no place worth keeping, and it leaves the
    // shared colour panel alone. Clearing m_opened also stops later moves from storing a place.
    if (m_opened) {
        storePlace();
        if (WinSchemes::ColorsChanged)
            WinSchemes::SaveColorScheme(WinSchemes::Current);
        m_opened = false;
        NSColorPanel::Close();
    }
    ColorObserver->Unregister();
}

void PrefsWindow::keyPressEvent(QKeyEvent* event)
{
    const bool handled = ErrorReporter::Guarded([this, event] {
        if (event->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        return false;
    });
    // Escape ends here; other keys go on to the base class, which would otherwise never see them.
    if (!handled)
        UndoWindow::keyPressEvent(event);
}

void PrefsWindow::moveEvent(QMoveEvent* event)
{
    UndoWindow::moveEvent(event);
    if (m_startingUp || !isVisible())
        return;
    // Runs before storePlace, so the place kept is the one the window has after any correction.
    GlobalMethods::limitPosition(this);
    if (m_opened)
        storePlace();
}

void PrefsWindow::storePlace()
{
    // Top is passed before left here, whereas the QPoint in Startup takes left first.
    GlobalMethods::keepFramePlace(
        this, PrefsWindowSettings::PrefWindowTop, PrefsWindowSettings::PrefWindowLeft);
}

void PrefsWindow::record(const UndoableActionPtr& action, const QString& what)
{
    uMgr()->MakeUndo2(action, what, UndoStack::kSavePrefs);
}

void PrefsWindow::beep()
{
    // The sound leaves no trace in the program, so the signal is what lets a listener notice it.
    QApplication::beep();
    Q_EMIT beeped();
}
