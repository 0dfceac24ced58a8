/*
 * Runs the mood editor's window: a menu bar and toolbar above a fixed-size stack of three pages
 * that slides under two scroll bars. The constructor builds the frame, then the page objects, then
 * their controls from one table, and wires them last. Startup opens the window or refreshes an
 * open one, picks the mood to edit and restores page and scroll offsets. Highlight changes go
 * through FollowHighlight and InitMoodControls to reloadControls, which fills all three pages.
 * Page, highlighted scale, edited mood and open state are reported to the shared editing object,
 * while place, size and offsets live in the window settings.
 */
#include "windows/editor/edit_moods_window.h"

#include "controls/drawn/background_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/list_button.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "platform/background_drag.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "services/desktop/focus_helpers.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_placement.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "state/window_settings.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/player/history_numbers.h"
#include "undo/undo_stack.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/editor_design.h"
#include "windows/editor/editor_form.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/mood_cell_undo.h"
#include "windows/editor/shared_page.h"
#include "windows/editor/soundfile_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

namespace ES = EditorWindowSettings;
using EditorDesign::pixelFont;

// A page toolbar picture: drawn here, so no picture file can be missing.
// Its dark lines lie on a light rim, so that it reads on a dark scheme's bar
// as on a light one: on a narrow bar the pages not shown are known by their
// pictures alone.
QIcon pagePicture(int page)
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter g(&pix);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor rim(0xE8, 0xE8, 0xE8);
    const QColor ink(0x40, 0x40, 0x40);
    // The shape is drawn twice: first four pixels wide in the rim colour, then two pixels wide in
    // ink, which leaves one pixel of rim on either side of each line.
    for (const bool under : { true, false }) {
        g.setPen(QPen(under ? rim : ink, under ? 4 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (page == 0) {
            g.setBrush(under ? rim : QColor(0x90, 0x90, 0x90));
            g.drawEllipse(QRectF(6, 6, 20, 20));
            g.drawLine(QPointF(16, 16), QPointF(10, 9));
        } else if (page == 1) {
            g.setBrush(under ? rim : ink);
            g.drawEllipse(QRectF(6, 20, 8, 6));
            g.drawEllipse(QRectF(18, 17, 8, 6));
            g.drawLine(QPointF(14, 23), QPointF(14, 6));
            g.drawLine(QPointF(26, 20), QPointF(26, 4));
            g.drawLine(QPointF(14, 6), QPointF(26, 4));
        } else {
            QPainterPath wave;
            wave.moveTo(3, 16);
            // Two full sine cycles over 26 pixels, fading to the right: the height factor starts
            // at 9 and has fallen to about 3.8 at x = 29, since exp(-26/30) is about 0.42.
            for (int x = 3; x <= 29; ++x)
                wave.lineTo(x, 16 - 9 * std::sin((x - 3) / 26.0 * 6.283 * 2) * std::exp(-(x - 3) / 30.0));
            g.setBrush(Qt::NoBrush);
            g.drawPath(wave);
        }
    }
    return QIcon(pix);
}

} // namespace

EditMoodsWindow::EditMoodsWindow(GlimWaverCore& core, QWidget* parent)
    : UndoWindow(0, parent)
    , m_core(core)
    , m_edit(core.editing())
{
    setWindowTitle(QStringLiteral("Edit"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    // Closing the editor must not count towards Qt's quitting when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF1, 0xF1, 0xF1));
    setPalette(p);
    setAutoFillBackground(true);
    WindowRecolouring::SetHasBackColor(this, true);
    WindowRecolouring::SetBackColor(this, QColor(0xF1, 0xF1, 0xF1));
    BackgroundDrag::install(this);

    // buildFrame comes first because the page objects below take the stack's pages as their
    // parents; buildForm in turn needs all three page objects, and the later lambdas reach into
    // the controls it makes.
    buildFrame();
    m_cellUndo = new MoodCellUndo(
        m_edit, core.soundfileEditing(), uMgr(),
        [this](int instrument, const UndoableActionPtr& action, const QString& what) {
            uMgr()->MakeUndo(instrument, action, what);
        },
        [this](UndoProvider* control) { showPageOf(control); },
        [this](int mood) {
            // Only a change to the edited mood needs its controls filled again; a negative number
            // reloads them whichever mood is edited. This goes straight to reloadControls, because
            // InitMoodControls would skip a mood that is already loaded.
            if (mood == EditMoodNum || mood < 0)
                reloadControls();
        },
        this);
    instrumentPage = new InstrumentPage(*this, core, PagePanel1->widget(0));
    sharedPage = new SharedPage(*this, core, PagePanel1->widget(1));
    soundfilePage = new SoundfilePage(*this, core, PagePanel1->widget(2));
    buildForm();
    instrumentPage->open();
    instrumentPage->wire();
    sharedPage->wire();
    soundfilePage->open();
    soundfilePage->wire();

    // It opens with the focus where the page shown had it, else on the
    // page's first control (see pageFocus); the menu bar's keys act here.
    WindowKeyboard::setUp(
        this, { .firstFocus = [this] { return pageFocus(PagePanel1->currentIndex()); }, .menuKeys = true });

    connect(&core.moods(), &MoodStore::highlightedRowChanged, this, [this] { FollowHighlight(); });
    // The windows that follow the editor (the piano keyboard) read its page
    // and highlighted scale from the core.
    connect(PagePanel1, &QStackedWidget::currentChanged, this, [this](int page) { m_edit.setEditorPage(page); });
    if (QItemSelectionModel* scales = sharedPage->ScalesListbox->selectionModel())
        connect(scales, &QItemSelectionModel::selectionChanged, this, [this] { reportScale(); });
    // The title follows the playing mood; code that changed the moods
    // behind the editor's back sets an open editor up again.
    connect(&core.moods(), &MoodStore::currentMoodChanged, this, [this](int) {
        if (m_edit.editorOpen())
            MoodNameDisplay();
    });
    // A renamed edited or playing mood shows its new name at once.
    connect(&core.moods(), &MoodStore::moodChanged, this, [this](int mood) {
        if (m_edit.editorOpen() && (mood == EditMoodNum || mood == m_edit.playingMood()))
            MoodNameDisplay();
    });
    // Startup on an open editor refills it but leaves its place and size alone. A closed editor
    // needs nothing, as its next Startup fills it anyway.
    auto restart = [this] {
        if (m_edit.editorOpen())
            Startup();
    };
    connect(&core.moods(), &MoodStore::moodsReplaced, this, restart);
    connect(&core.stateEvents(), &StateEvents::moodTableReplaced, this, restart);
    // The history's entries name moods, scales and note patterns by their
    // numbers (its soundfile rows are its own).
    HistoryNumbers::follow(*uMgr(), core.moods(),
        { MoodStore::Numbered::Moods, MoodStore::Numbered::Scales, MoodStore::Numbered::NotePatterns });
    m_edit.setEditorOpen(false);
    skipPrompt = false;
    // -1 means no page has been chosen yet, so the next ChangePanels goes through its full switch
    // even to the page the stack already shows.
    lastPanel = -1;
    // The limits must be set before the resize, which they bound. The first size is the largest
    // allowed, where nothing needs scrolling.
    applySizeLimits();
    resize(EditorForm::kMaxWidth, EditorForm::kMaxHeight + barsHeight());
}

EditMoodsWindow::~EditMoodsWindow() = default;

// ---- Frame -------------------------------------------------------------------

void EditMoodsWindow::buildFrame()
{
    m_menuBar = new QMenuBar(this);
    // The menu bar stays inside the window on every platform, since layoutBars places it there and
    // barsHeight counts its height.
    m_menuBar->setNativeMenuBar(false);
    toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("EditToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(22, 22));
    toolbar->setFont(pixelFont(10));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    GlobalMethods::TabIntoToolbar(toolbar, QStringLiteral("More Pages"));
    const char* captions[] = { "Individual Instrument Settings", "Shared Instrument Settings", "Soundfile Settings" };
    const char* tips[] = { "Select instruments and adjust their individual properties",
        "Change all instrument's shared properties like key, scale, and note selection pattern",
        "Select and manage soundfiles" };
    for (int k = 0; k < 3; ++k) {
        auto* item = new SelectableToolbarItem(QString::fromLatin1(captions[k]), toolbar);
        item->setToolTip(QString::fromLatin1(tips[k]));
        item->setIcon(pagePicture(k));
        item->setObjectName(QStringLiteral("EditToolbarItem%1").arg(k));
        EditToolbarItem[size_t(k)] = item;
        if (k == 2) {
            // The flexible space: the soundfile item stands at the right edge.
            auto* space = new QWidget(toolbar);
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            toolbar->addWidget(space);
        }
        item->addTo(toolbar);
        connect(item, &SelectableToolbarItem::Action, this, [this, k] { ChangePanels(k); });
    }

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("EditContent"));
    // The stack keeps its full size whatever the window's size. As a child of m_content it is
    // clipped to it, and scrolling only moves it.
    PagePanel1 = new QStackedWidget(m_content);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setGeometry(0, 0, EditorForm::kPanelWidth, EditorForm::kPanelHeight);
    for (int k = 0; k < 3; ++k) {
        auto* page = new QWidget(PagePanel1);
        page->setObjectName(QStringLiteral("EditPage%1").arg(k));
        PagePanel1->addWidget(page);
    }
    PagePanel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PagePanel1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { pageContextMenu(PagePanel1->mapToGlobal(at)); });
    connect(PagePanel1, &QStackedWidget::currentChanged, this, [this](int page) {
        ErrorReporter::Guarded([&] {
            // Catches page changes made on the stack directly. ChangePanels stores the page number
            // before it switches the stack, so its own switch arrives here with equal numbers and
            // does not start a second one.
            if (page != ES::EditPageNumber)
                ChangePanels(page);
        });
    });

    ScrollBarVert = new QScrollBar(Qt::Vertical, m_content);
    ScrollBarVert->setObjectName(QStringLiteral("ScrollBarVert"));
    ScrollBarVert->setAccessibleName(QStringLiteral("Scroll the page up and down"));
    ScrollBarVert->setRange(0, 0);
    ScrollBarVert->setSingleStep(20);
    ScrollBarVert->setPageStep(1);
    ScrollBarVert->setTracking(true);
    ScrollBarHoriz = new QScrollBar(Qt::Horizontal, m_content);
    ScrollBarHoriz->setObjectName(QStringLiteral("ScrollBarHoriz"));
    ScrollBarHoriz->setAccessibleName(QStringLiteral("Scroll the page left and right"));
    ScrollBarHoriz->setRange(0, 0);
    ScrollBarHoriz->setSingleStep(1);
    ScrollBarHoriz->setPageStep(20);
    ScrollBarHoriz->setTracking(true);
    ScrollBarVert->setCursor(Qt::ArrowCursor);
    ScrollBarHoriz->setCursor(Qt::ArrowCursor);
    // The square between the bars' ends, plain as a scroll area's corner:
    // the page scrolls under it.
    m_scrollCorner = new QWidget(m_content);
    m_scrollCorner->setObjectName(QStringLiteral("ScrollCorner"));
    m_scrollCorner->setAutoFillBackground(true);
    connect(ScrollBarVert, &QScrollBar::valueChanged, this, [this](int v) {
        // The page moves against the bar: a value of 40 puts its top at -40. Each bar changes one
        // coordinate and keeps the other, and stores its offset for the next Startup.
        PagePanel1->move(PagePanel1->x(), -v);
        ES::EditScrollVert = v;
    });
    connect(ScrollBarHoriz, &QScrollBar::valueChanged, this, [this](int h) {
        PagePanel1->move(-h, PagePanel1->y());
        ES::EditScrollHoriz = h;
    });
}

// Uses the size hints rather than the actual heights, so the result is already usable before
// layoutBars has placed the bars.
int EditMoodsWindow::barsHeight() const
{
    return m_menuBar->sizeHint().height() + toolbar->sizeHint().height();
}

// The limits for the page area are fixed, but the bars' height depends on font and style, so
// Startup works them out again.
void EditMoodsWindow::applySizeLimits()
{
    const int bars = barsHeight();
    setMinimumSize(EditorForm::kMinWidth, EditorForm::kMinHeight + bars);
    setMaximumSize(EditorForm::kMaxWidth, EditorForm::kMaxHeight + bars);
}

void EditMoodsWindow::layoutBars()
{
    const int menuHeight = m_menuBar->sizeHint().height();
    const int toolHeight = toolbar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), menuHeight);
    toolbar->setGeometry(0, menuHeight, width(), toolHeight);
    const int top = menuHeight + toolHeight;
    // Never negative, even if the window is for a moment lower than its bars.
    m_content->setGeometry(0, top, width(), std::max(0, height() - top));
    const int w = m_content->width();
    const int h = m_content->height();
    ScrollBarVert->setGeometry(w - 15, 0, 15, std::max(0, h - 15));
    ScrollBarHoriz->setGeometry(0, h - 15, std::max(0, w - 11), 15);
    m_scrollCorner->setGeometry(w - 15, h - 15, 15, 15);
    // The order of raising matters. The horizontal bar runs four pixels into the corner square (at
    // a width of 400 the square starts at 385 and the bar ends at 389), and being raised last it
    // is drawn over it. All three must lie above the page.
    m_scrollCorner->raise();
    ScrollBarVert->raise();
    ScrollBarHoriz->raise();
}

void EditMoodsWindow::setScrollRanges()
{
    const int w = m_content->width();
    const int h = m_content->height();
    // The range is the part of the page that does not fit: 100 pixels short gives 0 to 100, full
    // size gives 0 to 0. When the window grows, setMaximum also pulls a value beyond the new end
    // back, and valueChanged moves the page along with it.
    ScrollBarVert->setMaximum(std::max(0, EditorForm::kMaxHeight - h));
    ScrollBarVert->setPageStep(std::max(1, h / 2));
    ScrollBarHoriz->setMaximum(std::max(0, EditorForm::kMaxWidth - w));
    ScrollBarHoriz->setPageStep(std::max(1, w / 2));
    // The stored size is that of the content without the bars; Startup adds barsHeight again when
    // it resizes the window.
    ES::EditWindowHeight = h;
    ES::EditWindowWidth = w;
}

void EditMoodsWindow::resizeEvent(QResizeEvent* event)
{
    UndoWindow::resizeEvent(event);
    // The layout goes first, because the scroll ranges are computed from the content's new size.
    layoutBars();
    setScrollRanges();
}

void EditMoodsWindow::moveEvent(QMoveEvent* event)
{
    UndoWindow::moveEvent(event);
    GlobalMethods::limitPosition(this);
    // Moves before the editor is opened, such as those while it is being set up, must not
    // overwrite the saved place.
    if (m_edit.editorOpen())
        storePlace();
}

void EditMoodsWindow::storePlace()
{
    GlobalMethods::keepFramePlace(this, ES::EditWindowTop, ES::EditWindowLeft);
}

bool EditMoodsWindow::focusNextPrevChild(bool next)
{
    // The base class moves the focus first; what follows only scrolls the newly focused control
    // into view. A focus outside the pages, in the toolbar for instance, needs no scrolling.
    if (!QWidget::focusNextPrevChild(next))
        return false;
    QWidget* now = focusWidget();
    if (now == nullptr || !PagePanel1->isAncestorOf(now))
        return true;
    // The page shows above and left of the scroll bars.
    const QRect control(now->mapTo(m_content, QPoint(0, 0)), now->size());
    const int shownWidth = m_content->width() - ScrollBarVert->width();
    const int shownHeight = m_content->height() - ScrollBarHoriz->height();
    // Gives the smallest scroll that shows the control along one axis. With 300 pixels shown, a
    // control at 280 that is 40 long yields 20, and one at -15 yields -15. One too long to fit, at
    // 50 and 400 long, yields 50 rather than 150, so its start stays visible.
    const auto into = [](int start, int length, int shown) {
        if (start < 0)
            return start;
        return start + length > shown ? std::min(start, start + length - shown) : 0;
    };
    ScrollBarVert->setValue(ScrollBarVert->value() + into(control.y(), control.height(), shownHeight));
    ScrollBarHoriz->setValue(ScrollBarHoriz->value() + into(control.x(), control.width(), shownWidth));
    return true;
}

void EditMoodsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    UndoWindow::keyPressEvent(event);
}

void EditMoodsWindow::wheelEvent(QWheelEvent* event)
{
    // A pixel delta moves the page by as many pixels; a wheel notch by a line.
    QPoint d = event->pixelDelta();
    // One notch is 120 units, so with a step of 20 it scrolls 20 pixels. The vertical bar's step
    // serves both directions, as the horizontal bar's own step is a single pixel.
    if (d.isNull())
        d = event->angleDelta() * ScrollBarVert->singleStep() / 120;
    ScrollBarHoriz->setValue(ScrollBarHoriz->value() - d.x());
    ScrollBarVert->setValue(ScrollBarVert->value() - d.y());
    event->accept();
}

void EditMoodsWindow::mousePressEvent(QMouseEvent* event)
{
    // A press outside every control takes the keyboard from the controls,
    // whatever button, and may begin a drag of the window (BackgroundDrag).
    ErrorReporter::Guarded([&] { setFocus(Qt::MouseFocusReason); });
    event->accept();
}

void EditMoodsWindow::changeEvent(QEvent* event)
{
    UndoWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        if (isMinimized())
            MainWindowSettings::WindowMinimized[4] = true;
        else if (!QCoreApplication::closingDown())
            MainWindowSettings::WindowMinimized[4] = false;
    }
}

bool EditMoodsWindow::CancelClose(bool appQuitting)
{
    // Closed by hand the editor stays closed at the next start; open at a
    // quit it opens again.
    if (m_edit.editorOpen())
        ES::ShowEditMoodsWindow = appQuitting;
    return false;
}

void EditMoodsWindow::onClose()
{
    // The place is taken while the editor still counts as open; once the flag is cleared,
    // moveEvent no longer touches it. A close of an editor that was never opened stores nothing.
    if (m_edit.editorOpen()) {
        storePlace();
        m_edit.setEditorOpen(false);
    }
}

// Opens the editor, or refills it in place when it is open already. Place, size and scroll ranges
// are restored only on opening; the mood, the lists, the page and the offsets are set up on every
// call.
void EditMoodsWindow::Startup()
{
    ErrorReporter::Guarded([&] {
        applySizeLimits();
        if (!m_edit.editorOpen()) {
            // Set before the window is placed, so that moveEvent stores where the window really
            // ends up if limitPosition has to shift it.
            m_edit.setEditorOpen(true);
            GlobalMethods::placeFrameAt(this, QPoint(ES::EditWindowLeft, ES::EditWindowTop));
            // The saved size may lie outside the limits, so it is brought into range before the
            // window takes it.
            ES::EditWindowHeight = std::clamp(ES::EditWindowHeight, EditorForm::kMinHeight, EditorForm::kMaxHeight);
            ES::EditWindowWidth = std::clamp(ES::EditWindowWidth, EditorForm::kMinWidth, EditorForm::kMaxWidth);
            const int w = ES::EditWindowWidth;
            const int h = ES::EditWindowHeight;
            resize(w, h + barsHeight());
            // The ranges before the stored offsets come back (step 12).
            layoutBars();
            setScrollRanges();
        }
        ResetControls();
        instrumentPage->isBPM = !m_edit.useBPM();
        const int highlighted = highlightedMood();
        // Without a usable highlighted mood the playing one is edited, so the pages have a mood to
        // show.
        EditMoodNum = m_edit.hasMood(highlighted) ? highlighted : m_edit.playingMood();
        sharedPage->startup();
        soundfilePage->SetupSoundfilesListbox();
        soundfilePage->SaveSoundfileSettings();
        // Makes ChangePanels forget the focus remembered for each page and select the toolbar item
        // and first control anew, even when the page stays the same.
        lastPanel = -1;
        ChangePanels(std::clamp(ES::EditPageNumber, 0, 2));
        InitMoodControls(EditMoodNum);
        // The lists were filled again: whatever they show now.
        m_edit.setEditorPage(PagePanel1->currentIndex());
        reportScale();
        show();
        raise();
        KeyboardRequests::askFor(this);
        WindowRecolouring::RefreshWindow(this);
        // Moving a bar writes its value back into these settings through valueChanged, so both
        // offsets are read before either bar moves. A stored 250 with a maximum of 200 ends as 200
        // in the bar and in the setting.
        const int h = ES::EditScrollHoriz;
        const int v = ES::EditScrollVert;
        ScrollBarHoriz->setValue(h);
        ScrollBarVert->setValue(v);
        // A stored offset beyond the range was limited by the bar.
        ES::EditScrollHoriz = ScrollBarHoriz->value();
        ES::EditScrollVert = ScrollBarVert->value();
        EnableMenuItems();
    });
}

int EditMoodsWindow::highlightedMood() const
{
    const MoodStore& store = m_core.moods();
    const int row = store.highlightedRow();
    // The row counts within the current theme's list and is not a mood number: row 2 of a theme
    // holding moods 4, 9 and 12 means mood 12. A row outside the list, as when nothing is
    // highlighted or the theme is empty, gives -1.
    const QList<int> moods = store.themeMoods(store.currentTheme());
    return row >= 0 && row < moods.size() ? moods.at(row) : -1;
}

// Returns true when the editor has taken over the highlighted mood. If it is closed or the
// highlight names no existing mood, the mood edited so far stays.
bool EditMoodsWindow::FollowHighlight()
{
    const int mood = highlightedMood();
    if (!m_edit.editorOpen() || !m_edit.hasMood(mood))
        return false;
    InitMoodControls(mood);
    return EditMoodNum == mood;
}

void EditMoodsWindow::MoodNameDisplay()
{
    const int e = EditMoodNum;
    const int p = m_edit.playingMood();
    if (e == p)
        setWindowTitle(QStringLiteral("Edit / Play: ") + m_core.moods().name(e));
    else
        setWindowTitle(QStringLiteral("Edit: ") + m_core.moods().name(e) + QStringLiteral(" / Play: ")
            + m_core.moods().name(p));
}

// Switches to a page, limited to 0 to 2, and keeps the toolbar, the stack, the stored page number
// and the focus in step. The toolbar items, the stack's own page changes and Startup all come
// through here.
void EditMoodsWindow::ChangePanels(int page)
{
    ErrorReporter::Guarded([&] {
        page = std::clamp(page, 0, 2);
        if (lastPanel < 0) {
            for (auto& entry : m_pageFocus)
                entry = nullptr;
        } else {
            QWidget* focus = QApplication::focusWidget();
            // Only a list, text field, combo box or list button on the page being left is
            // remembered. Any other focus clears the memory, so that pageFocus falls back to the
            // page's first control on return.
            const bool remembered = focus != nullptr && focus->window() == this
                && PagePanel1->widget(lastPanel)->isAncestorOf(focus)
                && (qobject_cast<QAbstractItemView*>(focus) != nullptr || qobject_cast<QLineEdit*>(focus) != nullptr
                    || qobject_cast<QComboBox*>(focus) != nullptr || qobject_cast<ListButton*>(focus) != nullptr);
            m_pageFocus[size_t(lastPanel)] = remembered ? focus : nullptr;
        }
        // Must precede setCurrentIndex, whose signal handler compares the new page with this
        // number to tell this switch from one made elsewhere.
        ES::EditPageNumber = page;
        if (page == lastPanel)
            return;
        EditToolbarItem[size_t(page)]->SetSelected();
        if (PagePanel1->currentIndex() != page)
            PagePanel1->setCurrentIndex(page);
        if (lastPanel >= 0)
            EditToolbarItem[size_t(lastPanel)]->SetUnselected();
        // After the stack has switched, because a control on a hidden page cannot take the focus
        // at once. lastPanel still names the old page until the switch is complete.
        pageFocus(page)->setFocus(Qt::OtherFocusReason);
        lastPanel = page;
    });
}

QWidget* EditMoodsWindow::pageFocus(int page) const
{
    if (QWidget* remembered = m_pageFocus.at(size_t(std::clamp(page, 0, 2))))
        return remembered;
    if (page == 1)
        return sharedPage->ScalesListbox;
    if (page == 2)
        return soundfilePage->SoundFileListbox;
    // The first instrument's volume knob: a control Tab comes back to (the
    // column's heading is text, which Tab never reaches and a screen reader
    // does not read as a control), where Space pauses, as it does on the
    // other pages' lists. The instrument pop-up beside it would open its
    // list of 128 over the window.
    return instrumentPage->InstVolKnob[0];
}

void EditMoodsWindow::pageContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* help = menu.addAction(QStringLiteral("Help"));
    // exec waits until the menu closes and returns null when it is dismissed, which also ends
    // here.
    if (menu.exec(globalPos) != help)
        return;
    const int anchor = PagePanel1->currentIndex() == 0 ? 1 : PagePanel1->currentIndex() == 1 ? 3 : 5;
    WindowToggles::callForHelp(5, anchor, this);
}

QWidget* EditMoodsWindow::control(const QString& family, int index) const
{
    // Keys are the family and index from the form table, as buildForm stored them; a control
    // without a number is found under its negative table index. An unknown pair gives null, which
    // callers must expect.
    const auto it = m_controls.find({ family, index });
    return it == m_controls.end() ? nullptr : it->second;
}

// ---- Menu commands --------------------------------------------------------------

namespace {
// MenuAction and HasMenuHandler both go by this list, so a command added here is passed on by the
// one and announced by the other.
const char* const kPassedOn[]
    = { "EditClear", "MoodAddaMood", "MoodRestoreMoodOriginalValues", "MoodRestoreMoodSession" };
}

bool EditMoodsWindow::MenuAction(const QString& name, int index)
{
    // Copy has nothing to copy outside a text being edited.
    if (name == QLatin1String("EditCopy"))
        return true;
    if (name == QLatin1String("MoodCreateaMood")) {
        // The sheet opens over the front window: the editor, where the
        // command was chosen.
        m_core.moods().createMood();
        return true;
    }
    // The shared page is asked first and the soundfile page only if it declines. When neither
    // clears anything, the command falls through to the list below and goes to the pass-on target.
    if (name == QLatin1String("EditClear") && (sharedPage->clear() || soundfilePage->clear()))
        return true;
    for (const char* passed : kPassedOn) {
        if (name == QLatin1String(passed))
            return m_passOnTarget != nullptr && m_passOnTarget->MenuAction(name, index);
    }
    return false;
}

bool EditMoodsWindow::HasMenuHandler(const QString& name) const
{
    if (name == QLatin1String("EditCopy") || name == QLatin1String("MoodCreateaMood"))
        return true;
    for (const char* passed : kPassedOn) {
        if (name == QLatin1String(passed))
            return m_passOnTarget != nullptr;
    }
    return false;
}

void EditMoodsWindow::EnableMenuItems(MenuItemStates& items)
{
    // Clear is enabled while this flag is off and Copy while it is on, so the two are never
    // available together.
    const bool editing = MenuCommands::DisableMenuItems;
    const bool small = MainWindowSettings::WindowSmall;
    // Creating a mood needs no highlighted one, unlike adding and restoring, which act on it.
    const bool highlighted = highlightedMood() >= 0;
    items.setEnabled(QStringLiteral("FileSaveSelectedMoods"), true);
    items.setEnabled(QStringLiteral("EditClear"), !editing, 0);
    items.setEnabled(QStringLiteral("EditClear"), !editing, 1);
    items.setEnabled(QStringLiteral("EditCopy"), editing);
    items.setVisible(QStringLiteral("EditCopy"), true);
    items.setEnabled(QStringLiteral("EditCopyCustom"), false);
    items.setVisible(QStringLiteral("EditCopyCustom"), false);
    items.setEnabled(QStringLiteral("MoodAddaMood"), !small && highlighted);
    items.setEnabled(QStringLiteral("MoodCreateaMood"), !small);
    items.setEnabled(QStringLiteral("MoodRestoreMoodOriginalValues"), highlighted && !small);
    items.setEnabled(QStringLiteral("MoodRestoreMoodSession"), highlighted && !small);
    EnableMenuItems();
}

// ---- Form --------------------------------------------------------------------

void EditMoodsWindow::buildForm()
{
    // In the order of the stack's pages, because the table's page number indexes this array.
    EditorPage* const pages[] = { instrumentPage, sharedPage, soundfilePage };
    for (const EditorForm::Control& c : EditorForm::controls()) {
        QWidget* w = pages[c.page]->build(c);
        const QString family = QString::fromLatin1(c.family);
        // A numbered control gets its index appended, so index 3 of a family ends in "3"; a
        // negative index leaves the family name bare.
        w->setObjectName(c.index < 0 ? family : family + QStringLiteral("%1").arg(c.index));
        w->setGeometry(c.place);
        m_controls[{ family, c.index }] = w;
    }
    // The shaded panel lies behind every control of its area.
    instrumentPage->InstSelectBackground->lower();
    // Stacking order follows creation, so the pages can arrange theirs only after the loop has
    // built every control.
    sharedPage->stack();
    soundfilePage->stack();
}

// ---- Loading a mood -----------------------------------------------------------

void EditMoodsWindow::reportScale()
{
    // Called for each selection change and once more by Startup after the lists are refilled, so
    // that followers such as the piano keyboard do not keep an outdated scale.
    m_edit.setHighlightedScale(sharedPage->ScalesListbox->ListIndex());
}

// EditMoodNum is the mood being edited, currentMood the one whose values the controls show.
// Choosing the same mood again therefore reports it but does not refill the pages.
void EditMoodsWindow::InitMoodControls(int m)
{
    EditMoodNum = m;
    m_edit.setEditedMood(m);
    if (m != currentMood)
        reloadControls();
}

void EditMoodsWindow::reloadControls()
{
    const int m = EditMoodNum;
    ErrorReporter::Guarded([&] {
        // For a mood that no longer exists the controls and currentMood stay as they were.
        if (!m_edit.hasMood(m))
            return;
        currentMood = m;
        // Loading can move the focus or destroy the control that has it. The guarded pointer turns
        // null in the second case, and the focus is then not restored.
        QPointer<QWidget> focus = QApplication::focusWidget();
        // Painting is held back so that the page is redrawn once with the new mood instead of
        // control by control.
        PagePanel1->setUpdatesEnabled(false);
        // The patterns are loaded before the pages, since the shared page needs the resulting row
        // for its own loading.
        const int patternRow = sharedPage->loadPatterns();
        instrumentPage->load(m);
        sharedPage->load(m, patternRow);
        soundfilePage->load(m);
        MoodNameDisplay();
        PagePanel1->setUpdatesEnabled(true);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    });
}
