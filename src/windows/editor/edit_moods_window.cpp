#include "windows/editor/edit_moods_window.h"

#include "controls/drawn/background_canvas.h"
#include "controls/drawn/button_canvas.h"
#include "controls/drawn/divider_canvas.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/list_button.h"
#include "controls/widgets/text_canvas.h"
#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "model/mood_column.h"
#include "platform/toolbar/selectable_toolbar_item.h"
#include "platform/window_recolouring.h"
#include "services/desktop/window_placement.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "state/window_colours.h"
#include "state/window_settings.h"
#include "platform/window_toggles.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/controls/undoable_listbox.h"
#include "undo/widgets/undoable_button_canvas.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/editor_design.h"
#include "windows/editor/editor_form.h"
#include "windows/editor/timing_mode_button.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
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

// Pop-up list buttons read to screen readers as the combo boxes they behave
// like: a value chosen from a list.
template <class Base>
class ComboListButton : public Base {
public:
    using Base::Base;
    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
};


using EditorDesign::designKnob;
using EditorDesign::designLamp;
using EditorDesign::designSlider;
using EditorDesign::digits;
using EditorDesign::pixelFont;
using EditorDesign::setButtonNoUndo;

// The pop-ups' captions ("Chromatic Percussion", "Gaussian Random") are
// designed for a narrower system font than Linux desktops have: a condensed
// face a pixel smaller shows them whole instead of shortened.
void designListButton(ListButton* b)
{
    b->HasMenu = true;
    b->ShowIcon = true;
    b->TextLabelFontSize = 9;
    b->Bold = false;
    QFont f = b->font();
    f.setStretch(QFont::Condensed);
    b->setFont(f);
}

void designLabel(QLabel* l, const QString& text, Qt::Alignment align)
{
    l->setFont(pixelFont(10));
    l->setText(text);
    l->setAlignment(align | Qt::AlignVCenter);
}

// A page toolbar picture: drawn here, so no picture file can be missing.
QIcon pagePicture(int page)
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter g(&pix);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    if (page == 0) {
        g.setBrush(QColor(0x90, 0x90, 0x90));
        g.drawEllipse(QRectF(6, 6, 20, 20));
        g.drawLine(QPointF(16, 16), QPointF(10, 9));
    } else if (page == 1) {
        g.setBrush(QColor(0x40, 0x40, 0x40));
        g.drawEllipse(QRectF(6, 20, 8, 6));
        g.drawEllipse(QRectF(18, 17, 8, 6));
        g.drawLine(QPointF(14, 23), QPointF(14, 6));
        g.drawLine(QPointF(26, 20), QPointF(26, 4));
        g.drawLine(QPointF(14, 6), QPointF(26, 4));
    } else {
        QPainterPath wave;
        wave.moveTo(3, 16);
        for (int x = 3; x <= 29; ++x)
            wave.lineTo(x, 16 - 9 * std::sin((x - 3) / 26.0 * 6.283 * 2) * std::exp(-(x - 3) / 30.0));
        g.setBrush(Qt::NoBrush);
        g.drawPath(wave);
    }
    return QIcon(pix);
}

} // namespace

EditMoodsWindow::EditMoodsWindow(GlimWaverCore& core, QWidget* parent)
    : UndoWindow(0, parent)
    , m_core(core)
    , m_edit(core.editing())
    , m_sf(core.soundfileEditing())
{
    setWindowTitle(QStringLiteral("Edit"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF1, 0xF1, 0xF1));
    setPalette(p);
    setAutoFillBackground(true);
    WindowRecolouring::SetHasBackColor(this, true);
    WindowRecolouring::SetBackColor(this, QColor(0xF1, 0xF1, 0xF1));

    buildFrame();
    buildForm();
    openControls();
    wireInstrumentPage();
    wireSharedPage();
    wireSharedPageEditing();
    openSoundfileControls();
    wireSoundfilePage();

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
    auto restart = [this] {
        if (m_edit.editorOpen())
            Startup();
    };
    connect(&core.libraryEvents(), &LibraryEvents::moodsReplaced, this, restart);
    connect(&core.stateEvents(), &StateEvents::moodTableReplaced, this, restart);
    // Notes played into a scale on the piano keyboard show at once; a
    // scale without notes shows a blank.
    connect(&m_edit, &MoodEditing::scaleNotesChanged, this, [this](int scale) {
        if (scale >= 0 && scale < ScalesListbox->RowCount()) {
            const QString notes = m_edit.scaleNotesText(scale);
            ScalesListbox->setCell(scale, 2, notes.isEmpty() ? QStringLiteral(" ") : notes);
        }
    });

    using WindowToggles::ProgramWindow;
    keyboardAvailable = [] { return WindowToggles::hasWindowSlot(ProgramWindow::PianoKeyboard); };
    showKeyboard = [](bool show) {
        const QWidget* piano = WindowToggles::programWindow(ProgramWindow::PianoKeyboard);
        if (!show)
            WindowToggles::shutDownWindow(ProgramWindow::PianoKeyboard);
        else if (piano == nullptr || !piano->isVisible())
            WindowToggles::startUpWindow(ProgramWindow::PianoKeyboard);
    };

    m_edit.setEditorOpen(false);
    skipPrompt = false;
    lastPanel = -1;
    applySizeLimits();
    resize(EditorForm::kMaxWidth, EditorForm::kMaxHeight + barsHeight());
}

EditMoodsWindow::~EditMoodsWindow() = default;

// ---- Frame -------------------------------------------------------------------

void EditMoodsWindow::buildFrame()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setNativeMenuBar(false);
    toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("EditToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(22, 22));
    toolbar->setFont(pixelFont(10));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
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
        toolbar->addAction(item);
        connect(item, &SelectableToolbarItem::Action, this, [this, k] { ChangePanels(k); });
    }

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("EditContent"));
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
    connect(ScrollBarVert, &QScrollBar::valueChanged, this, [this](int v) {
        PagePanel1->move(PagePanel1->x(), -v);
        ES::EditScrollVert = v;
    });
    connect(ScrollBarHoriz, &QScrollBar::valueChanged, this, [this](int h) {
        PagePanel1->move(-h, PagePanel1->y());
        ES::EditScrollHoriz = h;
    });
}

int EditMoodsWindow::barsHeight() const
{
    return m_menuBar->sizeHint().height() + toolbar->sizeHint().height();
}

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
    m_content->setGeometry(0, top, width(), std::max(0, height() - top));
    const int w = m_content->width();
    const int h = m_content->height();
    ScrollBarVert->setGeometry(w - 15, 0, 15, std::max(0, h - 15));
    ScrollBarHoriz->setGeometry(0, h - 15, std::max(0, w - 11), 15);
    ScrollBarVert->raise();
    ScrollBarHoriz->raise();
}

void EditMoodsWindow::setScrollRanges()
{
    const int w = m_content->width();
    const int h = m_content->height();
    ScrollBarVert->setMaximum(std::max(0, EditorForm::kMaxHeight - h));
    ScrollBarVert->setPageStep(std::max(1, h / 2));
    ScrollBarHoriz->setMaximum(std::max(0, EditorForm::kMaxWidth - w));
    ScrollBarHoriz->setPageStep(std::max(1, w / 2));
    ES::EditWindowHeight = h;
    ES::EditWindowWidth = w;
}

void EditMoodsWindow::resizeEvent(QResizeEvent* event)
{
    UndoWindow::resizeEvent(event);
    layoutBars();
    setScrollRanges();
}

void EditMoodsWindow::moveEvent(QMoveEvent* event)
{
    UndoWindow::moveEvent(event);
    GlobalMethods::limitPosition(this);
    if (m_edit.editorOpen()) {
        ES::EditWindowTop = y();
        ES::EditWindowLeft = x();
    }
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
    if (d.isNull())
        d = event->angleDelta() * ScrollBarVert->singleStep() / 120;
    ScrollBarHoriz->setValue(ScrollBarHoriz->value() - d.x());
    ScrollBarVert->setValue(ScrollBarVert->value() - d.y());
    event->accept();
}

void EditMoodsWindow::mousePressEvent(QMouseEvent* event)
{
    ErrorReporter::Guarded([&] {
        setFocus(Qt::MouseFocusReason);
        m_dragging = MainWindowSettings::WindowDrag && event->button() == Qt::LeftButton
            && !(event->modifiers() & Qt::ControlModifier);
        m_mouseStart = event->position().toPoint();
    });
    event->accept();
}

void EditMoodsWindow::mouseMoveEvent(QMouseEvent* event)
{
    ErrorReporter::Guarded([&] {
        if (m_dragging && MainWindowSettings::WindowDrag && (event->buttons() & Qt::LeftButton))
            move(pos() + event->position().toPoint() - m_mouseStart);
    });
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
    if (m_edit.editorOpen()) {
        ES::EditWindowTop = y();
        ES::EditWindowLeft = x();
        m_edit.setEditorOpen(false);
    }
}

void EditMoodsWindow::Startup()
{
    ErrorReporter::Guarded([&] {
        applySizeLimits();
        if (!m_edit.editorOpen()) {
            m_edit.setEditorOpen(true);
            move(ES::EditWindowLeft, ES::EditWindowTop);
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
        isBPM = !m_edit.useBPM();
        const int highlighted = highlightedMood ? highlightedMood() : -1;
        EditMoodNum = m_edit.hasMood(highlighted) ? highlighted : m_edit.playingMood();
        SetupScalesListbox(-1);
        ES::ScalesHeight = ScalesPatternsDivider->adjControl(ES::ScalesHeight, 0);
        ScalesListbox->resize(ScalesListbox->width(), ES::ScalesHeight);
        layoutScaleButtons();
        UpdateKeyboard(false);
        SetupSoundfilesListbox();
        SaveSoundfileSettings();
        lastPanel = -1;
        ChangePanels(std::clamp(ES::EditPageNumber, 0, 2));
        InitMoodControls(EditMoodNum);
        show();
        raise();
        activateWindow();
        WindowRecolouring::RefreshWindow(this);
        // The page toolbar's captions in a colour that reads on the scheme's background.
        QPalette bar = toolbar->palette();
        const QColor text = WinSchemes::ColorText(palette().color(QPalette::Window));
        bar.setColor(QPalette::ButtonText, text);
        bar.setColor(QPalette::WindowText, text);
        toolbar->setPalette(bar);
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

bool EditMoodsWindow::FollowHighlight()
{
    const int mood = highlightedMood ? highlightedMood() : -1;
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

void EditMoodsWindow::ChangePanels(int page)
{
    ErrorReporter::Guarded([&] {
        page = std::clamp(page, 0, 2);
        if (lastPanel < 0) {
            for (auto& entry : m_pageFocus)
                entry = nullptr;
        } else {
            QWidget* focus = QApplication::focusWidget();
            const bool remembered = focus != nullptr && focus->window() == this
                && PagePanel1->widget(lastPanel)->isAncestorOf(focus)
                && (qobject_cast<QAbstractItemView*>(focus) != nullptr || qobject_cast<QLineEdit*>(focus) != nullptr
                    || qobject_cast<QComboBox*>(focus) != nullptr || qobject_cast<ListButton*>(focus) != nullptr);
            m_pageFocus[size_t(lastPanel)] = remembered ? focus : nullptr;
        }
        ES::EditPageNumber = page;
        if (page == lastPanel)
            return;
        EditToolbarItem[size_t(page)]->SetSelected();
        if (PagePanel1->currentIndex() != page)
            PagePanel1->setCurrentIndex(page);
        if (lastPanel >= 0)
            EditToolbarItem[size_t(lastPanel)]->SetUnselected();
        if (QWidget* remembered = m_pageFocus[size_t(page)])
            remembered->setFocus(Qt::OtherFocusReason);
        else if (page == 0)
            InstLabel[0]->setFocus(Qt::OtherFocusReason);
        lastPanel = page;
    });
}

void EditMoodsWindow::pageContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* help = menu.addAction(QStringLiteral("Help"));
    if (menu.exec(globalPos) != help)
        return;
    const int anchor = PagePanel1->currentIndex() == 0 ? 1 : PagePanel1->currentIndex() == 1 ? 3 : 5;
    if (showHelp)
        showHelp(anchor);
}

QWidget* EditMoodsWindow::control(const QString& family, int index) const
{
    const auto it = m_controls.find({ family, index });
    return it == m_controls.end() ? nullptr : it->second;
}

// ---- Menu commands --------------------------------------------------------------

namespace {
const char* const kPassedOn[]
    = { "EditClear", "MoodAddaMood", "MoodRestoreMoodOriginalValues", "MoodRestoreMoodSession" };
}

bool EditMoodsWindow::MenuAction(const QString& name, int index)
{
    if (name == QLatin1String("EditUndo"))
        return EditUndoAction();
    if (name == QLatin1String("EditRedo"))
        return EditRedoAction();
    // Copy has nothing to copy outside a text being edited.
    if (name == QLatin1String("EditCopy"))
        return true;
    if (name == QLatin1String("MoodCreateaMood")) {
        // The sheet opens over the front window: the editor, where the
        // command was chosen.
        m_core.moods().createMood();
        return true;
    }
    if (name == QLatin1String("EditClear") && Clear())
        return true;
    for (const char* passed : kPassedOn) {
        if (name == QLatin1String(passed))
            return mainWindowCommand ? mainWindowCommand(name, index) : false;
    }
    return false;
}

bool EditMoodsWindow::HasMenuHandler(const QString& name) const
{
    if (name == QLatin1String("EditUndo") || name == QLatin1String("EditRedo") || name == QLatin1String("EditCopy")
        || name == QLatin1String("MoodCreateaMood"))
        return true;
    for (const char* passed : kPassedOn) {
        if (name == QLatin1String(passed))
            return bool(mainWindowCommand);
    }
    return false;
}

void EditMoodsWindow::EnableMenuItems(MenuItemStates& items)
{
    const bool editing = MenuCommands::DisableMenuItems;
    const bool small = MainWindowSettings::WindowSmall;
    const bool highlighted = highlightedMood && highlightedMood() >= 0;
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
    for (const EditorForm::Control& c : EditorForm::controls()) {
        QWidget* page = PagePanel1->widget(c.page);
        const QString family = QString::fromLatin1(c.family);
        const size_t i = size_t(std::max(c.index, 0));
        QWidget* w = nullptr;
        using K = EditorForm::Kind;
        if (c.page == 2)
            w = buildSoundfileControl(c, page);
        else
        switch (c.kind) {
        case K::Background: {
            auto* b = new backgroundcanvas(page);
            b->AutoShade = true;
            b->ShadingAmount = 0.15;
            b->UseFillColor = false;
            if (family == QLatin1String("InstSelectBackground"))
                InstSelectBackground = b;
            else if (family == QLatin1String("ScaleBackground"))
                ScaleBackground = b;
            else
                AddRemovePatternBackground = b;
            w = b;
            break;
        }
        case K::TextCanvas: {
            auto* t = new TextCanvas(page);
            t->TextSize = 0;
            t->Bold = false;
            t->AutoShade = true;
            t->shadeAmount = 0.1;
            t->setFocusPolicy(Qt::NoFocus);
            if (c.index == 0)
                t->setText(QStringLiteral("Instrument 1"));
            InstLabel[i] = t;
            w = t;
            break;
        }
        case K::Label: {
            auto* l = new QLabel(page);
            if (family == QLatin1String("TimingModeLabel")) {
                designLabel(l, c.index == 0 ? QStringLiteral("Note") : QStringLiteral("Time"),
                    c.index == 0 ? Qt::AlignRight : Qt::AlignLeft);
                TimingModeLabel[i] = l;
            } else if (family == QLatin1String("NotePlayText")) {
                designLabel(l, QStringLiteral("10000"), Qt::AlignLeft);
                NotePlayText[i] = l;
            } else if (family == QLatin1String("NotePauseText")) {
                designLabel(l, QStringLiteral("10000"), Qt::AlignLeft);
                NotePauseText[i] = l;
            } else if (family == QLatin1String("TimingMethodLabel")) {
                designLabel(l, QStringLiteral(" Timing"), Qt::AlignLeft);
                TimingMethodLabel[i] = l;
            } else if (family == QLatin1String("SelectMethodLabel")) {
                designLabel(l, QStringLiteral(" Notes"), Qt::AlignLeft);
                SelectMethodLabel[i] = l;
            } else if (family == QLatin1String("KeysLabel")) {
                designLabel(l, QStringLiteral("C  C# D D# E   F  F# G G# A A#  B"), Qt::AlignHCenter);
                KeysLabel = l;
            } else if (family == QLatin1String("RandomKeyStepLabel")) {
                designLabel(l, QStringLiteral(" (semitones)"), Qt::AlignHCenter);
                RandomKeyStepLabel = l;
            } else if (family == QLatin1String("InstMotionTimeLabel")) {
                const char* texts[] = { "faster", "(sec)", "slower" };
                const Qt::Alignment aligns[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
                designLabel(l, QString::fromLatin1(texts[i]), aligns[i]);
                InstMotionTimeLabel[i] = l;
            } else {
                const char* texts[] = { "back-\n& forth", "ran-\ndom", "echo" };
                const Qt::Alignment aligns[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
                designLabel(l, QString::fromLatin1(texts[i]), aligns[i]);
                l->setAlignment(aligns[i] | Qt::AlignTop);
                InstMotionLabel[i] = l;
            }
            if (c.page == 1) {
                // Designed for a narrower system font: condensed, so the
                // twelve note names stand under the key slider's positions.
                QFont f = pixelFont(9);
                f.setStretch(QFont::Condensed);
                l->setFont(f);
            }
            w = l;
            break;
        }
        case K::ButtonCanvas: {
            auto* b = new ButtonCanvas(page);
            if (c.page == 1) {
                const bool plus = family.startsWith(QLatin1String("Add"));
                const bool keyboard = family == QLatin1String("KeyboardButton");
                b->btnType = 5;
                b->btnShape = 1;
                b->RectButtonRadius = 4;
                b->ButtonType = 0;
                b->addShadow = true;
                b->addBorder = false;
                b->Bold = false;
                b->TextLabel = keyboard ? QStringLiteral("Show Keyboard") : plus ? QStringLiteral("+") : QStringLiteral("-");
                b->TextLabelFontSize = keyboard ? 12 : plus ? 21 : 24;
                b->textLabelOffsetY = keyboard ? 0 : -1;
                if (keyboard)
                    KeyboardButton = b;
                else if (family == QLatin1String("AddScaleButtonCanvas"))
                    AddScaleButtonCanvas = b;
                else if (family == QLatin1String("RemoveScaleButtonCanvas"))
                    RemoveScaleButtonCanvas = b;
                else if (family == QLatin1String("AddPatternButtonCanvas"))
                    AddPatternButtonCanvas = b;
                else
                    RemovePatternButtonCanvas = b;
                w = b;
                break;
            }
            b->btnType = family.startsWith(QLatin1String("Back")) ? 3 : 2;
            b->btnShape = 0;
            b->ShadeAmount = 0.45;
            b->addShadow = true;
            b->addBorder = false;
            b->ButtonType = 0;
            if (family == QLatin1String("BackInstGroupButtonCanvas"))
                BackInstGroupButtonCanvas[i] = b;
            else if (family == QLatin1String("ForwardInstGroupButtonCanvas"))
                ForwardInstGroupButtonCanvas[i] = b;
            else if (family == QLatin1String("BackInstButtonCanvas"))
                BackInstButtonCanvas[i] = b;
            else
                ForwardInstButtonCanvas[i] = b;
            w = b;
            break;
        }
        case K::ListButton: {
            auto* b = new ComboListButton<ListButton>(page);
            designListButton(b);
            InstGroupButton[i] = b;
            w = b;
            break;
        }
        case K::UndoableListButton: {
            auto* b = new ComboListButton<UndoableListButton>(page);
            designListButton(b);
            if (family == QLatin1String("InstSelectButton"))
                InstSelectButton[i] = b;
            else if (family == QLatin1String("NotePlay"))
                NotePlay[i] = b;
            else if (family == QLatin1String("NotePause"))
                NotePause[i] = b;
            else if (family == QLatin1String("TimingSelectMethodButton"))
                TimingSelectMethodButton[i] = b;
            else if (family == QLatin1String("NoteSelectMethodButton"))
                NoteSelectMethodButton[i] = b;
            else
                notePatternSelectButton[i] = b;
            w = b;
            break;
        }
        case K::UndoableButtonCanvas: {
            if (family == QLatin1String("UseBPMbutton")) {
                auto* b = new TimingModeButton(c.index, page);
                b->ButtonType = 2;
                b->btnType = 5;
                b->btnShape = 1;
                b->RectButtonRadius = 0;
                b->TextFontSize = 10;
                b->TextLabelFontSize = 10;
                b->addBorder = true;
                b->addShadow = false;
                b->Bold = false;
                b->TextLabel = c.index == 0 ? QStringLiteral("BPM") : QStringLiteral("Sec");
                UseBPMbutton[i] = b;
                w = b;
            } else if (family == QLatin1String("InstMuteButton")) {
                auto* b = new UndoableButtonCanvas(page);
                designLamp(b);
                InstMuteButton[i] = b;
                w = b;
            } else if (family == QLatin1String("MoodsSweepButton")) {
                auto* b = new UndoableButtonCanvas(page);
                designLamp(b);
                b->Bold = true;
                MoodsSweepButton = b;
                w = b;
            } else {
                auto* b = new UndoableButtonCanvas(page);
                b->ButtonType = 2;
                b->btnType = 5;
                b->btnShape = 1;
                b->addBorder = true;
                b->borderThickness = 1;
                b->TextLabelFontSize = 10;
                b->Bold = false;
                SelectInstPatternButton[i] = b;
                w = b;
            }
            break;
        }
        case K::UndoableKnob: {
            auto* k = new UndoableRotaryKnob(page);
            if (family == QLatin1String("InstVolKnob")) {
                designKnob(k, QStringLiteral("Rel Vol"), 200, 0.5, 2, 11, true);
                k->model().units = QStringLiteral("%");
                InstVolKnob[i] = k;
            } else if (family == QLatin1String("VolVarKnob")) {
                designKnob(k, QStringLiteral("Vol Var"), 100, 1, 1, 11, true);
                k->model().units = QStringLiteral("%");
                VolVarKnob[i] = k;
            } else {
                designKnob(k, QStringLiteral("Pan"), 127, 1, 1, 3, false);
                InstPanKnob[i] = k;
            }
            w = k;
            break;
        }
        case K::UndoableSlider: {
            auto* s = new UndoableSuperSlider(page);
            const QString& f = family;
            if (f == QLatin1String("NoteTimeSuperSlider")) {
                designSlider(s, QStringLiteral("timing (sec)"), 0, 100, 1);
                digits(s, 0, 10, c.index == 0 ? 10 : 2, c.index == 0 ? 2 : 1);
                s->model().showValue = true;
                NoteTimeSuperSlider[i] = s;
            } else if (f == QLatin1String("TimeVarSuperSlider")) {
                designSlider(s, QStringLiteral("Timing Variation"), 0, 10, 5);
                digits(s, 0, 100, 20, 10);
                s->model().showValue = true;
                s->model().units = QStringLiteral("%");
                TimeVarSuperSlider[i] = s;
            } else if (f == QLatin1String("MaxNotesSuperSlider")) {
                designSlider(s, c.index == 0 ? QStringLiteral("Max Notes") : QStringLiteral("Max # of Notes"), 1, 16, 1);
                digits(s, 1, 16, 2, 1);
                s->model().showValue = true;
                MaxNotesSuperSlider[i] = s;
            } else if (f == QLatin1String("OctaveSuperSlider")) {
                designSlider(s, QStringLiteral("Base Octave"), 0, 9, 1);
                digits(s, 0, 9, 2, 1);
                s->model().showValue = true;
                OctaveSuperSlider[i] = s;
            } else if (f == QLatin1String("OctaveRangeSuperSlider")) {
                designSlider(s, QStringLiteral("Octave Range"), 1, 8, 1);
                digits(s, 1, 8, 2, 1);
                s->model().showValue = true;
                OctaveRangeSuperSlider[i] = s;
            } else if (f == QLatin1String("VolSwellAmountSuperSlider")) {
                designSlider(s, QStringLiteral("volume dim"), 0, 10, 5);
                digits(s, 0, 100, 20, 10);
                VolSwellAmountSuperSlider[i] = s;
            } else if (f == QLatin1String("VolSwellPeriodSuperSlider")) {
                designSlider(s, QStringLiteral("Period"), 0, 60, 1);
                digits(s, 0, 60, 20, 10);
                VolSwellPeriodSuperSlider[i] = s;
            } else if (f == QLatin1String("ModDepthSuperSlider")) {
                designSlider(s, QStringLiteral("Depth"), 0, 20, 5);
                digits(s, 0, 100, 20, 10);
                ModDepthSuperSlider[i] = s;
            } else if (f == QLatin1String("ModPeriodSuperSlider")) {
                designSlider(s, QStringLiteral("Period"), 0, 60, 1);
                digits(s, 0, 60, 20, 10);
                ModPeriodSuperSlider[i] = s;
            } else if (f == QLatin1String("PitchBendAmountSuperSlider")) {
                designSlider(s, QStringLiteral("Pitch"), -12, 12, 1);
                digits(s, -12, 12, 6, 3);
                s->model().showValue = true;
                PitchBendAmountSuperSlider[i] = s;
            } else if (f == QLatin1String("PitchBendPeriodSuperSlider")) {
                designSlider(s, QStringLiteral("Period"), 0, 60, 1);
                digits(s, 0, 60, 20, 10);
                s->model().showValue = true;
                PitchBendPeriodSuperSlider[i] = s;
            } else if (f == QLatin1String("KeySuperSlider")) {
                designSlider(s, QStringLiteral("Musical Key (base)"), 0, 11, 1);
                digits(s, 0, 11, 0, 1);
                KeySuperSlider = s;
            } else if (f == QLatin1String("KeyChangeAmountSuperSlider")) {
                designSlider(s, QStringLiteral("Random Key Step"), 0, 6, 1);
                digits(s, 0, 6, 1, 1);
                KeyChangeAmountSuperSlider = s;
            } else if (f == QLatin1String("MoodSweepTimeSuperSlider")) {
                designSlider(s, QStringLiteral("Sound Motion Period"), 1, 60, 1);
                digits(s, 1, 60, 20, 5);
                s->model().showValue = true;
                MoodSweepTimeSuperSlider = s;
            } else {
                designSlider(s, QStringLiteral("Motion Type"), 0, 2, 1);
                digits(s, 0, 2, 0, 1);
                MoodSweepModeSuperSlider = s;
            }
            w = s;
            break;
        }
        case K::Listbox: {
            auto* l = new UndoableListboxPlus(page);
            l->setSelectionType(Listbox::SelectionMultiple);
            l->setHasHeading(true);
            if (family == QLatin1String("ScalesListbox")) {
                l->setColumnCount(3);
                l->setColumnWidths(QStringLiteral("5%, 35%, 60%"));
                l->setHeading(0, QStringLiteral(" "));
                l->setHeading(1, QStringLiteral("Scale Names"));
                l->setHeading(2, QStringLiteral("Musical Notes"));
                ScalesListbox = l;
            } else {
                l->setColumnCount(5);
                l->setColumnWidths(QStringLiteral("6%, 6%, 6%, 30%, 52%"));
                for (int k = 0; k < 3; ++k) {
                    l->setHeading(k, QStringLiteral("#%1").arg(k + 1));
                    l->setColumnType(k, 2);
                }
                l->setHeading(3, QStringLiteral("Pattern Names"));
                l->setHeading(4, QStringLiteral("Note Selection Patterns"));
                NotePatternListbox = l;
            }
            w = l;
            break;
        }
        case K::Divider: {
            auto* d = new DividerCanvas(page);
            d->HorizDrag = false;
            ScalesPatternsDivider = d;
            w = d;
            break;
        }
        }
        w->setObjectName(c.index < 0 ? family : family + QStringLiteral("%1").arg(c.index));
        w->setGeometry(c.place);
        m_controls[{ family, c.index }] = w;
    }
    // The shaded panels lie behind every control of their area.
    InstSelectBackground->lower();
    AddRemovePatternBackground->lower();
    ScaleBackground->lower();
    // The labels under the shared page's sliders reach a pixel or two below
    // their slider: they stay siblings above it, so no caption is cut.
    KeysLabel->raise();
    for (QLabel* l : InstMotionTimeLabel)
        l->raise();
    for (QLabel* l : InstMotionLabel)
        l->raise();
    stackSoundfileControls();
}

// The settings the controls' Open handlers make: final labels, units,
// ranges, help texts and menus.
void EditMoodsWindow::openControls()
{
    const QStringList groups = MoodEditing::instrumentGroups();
    const QStringList names = MoodEditing::instrumentNames();
    for (int i = 0; i < 3; ++i) {
        const size_t k = size_t(i);
        const QString column = QStringLiteral("Instrument %1 ").arg(i + 1);

        TextCanvas* label = InstLabel[k];
        label->TextSize = 12;
        label->hasBorder = true;
        label->borderColor = Qt::black;
        label->borderThickness = 1;
        label->ovalWidth = 4;
        label->ovalHeight = 4;
        label->AutoShade = true;
        label->shadeAmount = 0.1;
        label->setToolTip(
            QStringLiteral("Each column has controls for a specific musical instrument, designated by 1, 2, or 3"));

        BackInstGroupButtonCanvas[k]->setToolTip(QStringLiteral("Go back one Group"));
        ForwardInstGroupButtonCanvas[k]->setToolTip(QStringLiteral("Go forward one Group"));
        BackInstButtonCanvas[k]->setToolTip(QStringLiteral("Go back one Instrument"));
        ForwardInstButtonCanvas[k]->setToolTip(QStringLiteral("Go forward one Instrument"));
        BackInstGroupButtonCanvas[k]->setAccessibleName(column + QStringLiteral("Go back one Group"));
        ForwardInstGroupButtonCanvas[k]->setAccessibleName(column + QStringLiteral("Go forward one Group"));
        BackInstButtonCanvas[k]->setAccessibleName(column + QStringLiteral("Go back one Instrument"));
        ForwardInstButtonCanvas[k]->setAccessibleName(column + QStringLiteral("Go forward one Instrument"));

        InstGroupButton[k]->SetUp(groups, 0);
        InstGroupButton[k]->setToolTip(QStringLiteral("Lists groups of similar instruments (click to show a list)"));
        InstGroupButton[k]->setAccessibleName(column + QStringLiteral("Group"));
        InstSelectButton[k]->SetUp(names, 0);
        InstSelectButton[k]->setToolTip(
            QStringLiteral("Lists instruments, starting with the current Group (click to show a list)"));
        InstSelectButton[k]->setAccessibleName(column + QStringLiteral("Instrument"));

        InstVolKnob[k]->model().Label = QStringLiteral("Rel Vol");
        InstVolKnob[k]->model().units = QStringLiteral("%");
        InstVolKnob[k]->setToolTip(QStringLiteral("The volume relative to the other instruments"));
        InstVolKnob[k]->setAccessibleName(column + QStringLiteral("Rel Vol"));
        VolVarKnob[k]->model().units = QStringLiteral("%");
        VolVarKnob[k]->setToolTip(QStringLiteral("The amount of random change in the volume of each note"));
        VolVarKnob[k]->setAccessibleName(column + QStringLiteral("Vol Var"));
        InstPanKnob[k]->model().knobText = QStringLiteral("L      R");
        InstPanKnob[k]->setToolTip(QStringLiteral("The instrument's position in the sound field"));
        InstPanKnob[k]->setAccessibleName(column + QStringLiteral("Pan"));
        for (UndoableRotaryKnob* knob : { InstVolKnob[k], VolVarKnob[k], InstPanKnob[k] })
            knob->Open();
        InstMuteButton[k]->ButtonType = 1;
        InstMuteButton[k]->setToolTip(QStringLiteral("Mute/un-mute this instrument"));
        InstMuteButton[k]->setAccessibleName(column + QStringLiteral("sounding (un-muted)"));

        NotePlay[k]->setToolTip(QStringLiteral("Play multiplier (click to change)"));
        NotePlay[k]->setAccessibleName(column + QStringLiteral("Note Multiplier"));
        NotePause[k]->setToolTip(QStringLiteral("Pause multiplier (click to change)"));
        NotePause[k]->setAccessibleName(column + QStringLiteral("Note Rest Multiplier"));
        NotePlayText[k]->setToolTip(QStringLiteral("Average note play time"));
        NotePauseText[k]->setToolTip(QStringLiteral("Average note pause time"));
        TimingSelectMethodButton[k]->SetUp(MoodEditing::timingMethods(), 0);
        TimingSelectMethodButton[k]->setToolTip(QStringLiteral("The note timing method (click to change)"));
        TimingSelectMethodButton[k]->setAccessibleName(column + QStringLiteral("Timing Method"));
        NoteSelectMethodButton[k]->SetUp(MoodEditing::noteSelectMethods(), 0);
        NoteSelectMethodButton[k]->setToolTip(QStringLiteral("How notes are selected from the current musical scale"));
        NoteSelectMethodButton[k]->setAccessibleName(column + QStringLiteral("Note Method"));
        notePatternSelectButton[k]->SetUp(MoodEditing::notePatternNames(), 0);
        notePatternSelectButton[k]->setAccessibleName(column + QStringLiteral("Note Pattern"));

        UndoableSuperSlider* tv = TimeVarSuperSlider[k];
        tv->model().Minimum = 0;
        tv->model().Maximum = 20;
        tv->model().units = QStringLiteral("%");
        tv->model().Label = QStringLiteral("Timing Variation %");
        digits(tv, 0, 100, 20, 10);
        tv->SetValue(1);
        tv->setToolTip(QStringLiteral("The amount of random change in the note and rest times"));

        UndoableSuperSlider* mn = MaxNotesSuperSlider[k];
        mn->model().units = QStringLiteral(" notes");
        mn->model().Label = QStringLiteral("Number of Notes (max)");
        digits(mn, 1, 16, 2, 1);
        mn->setToolTip(QStringLiteral(
            "The maximum number of notes played by this instrument (no more than 16 for all three combined)"));

        OctaveSuperSlider[k]->setToolTip(QStringLiteral("The base (lowest) octave this instrument uses"));
        OctaveRangeSuperSlider[k]->model().units.clear();
        OctaveRangeSuperSlider[k]->setToolTip(
            QStringLiteral("The range of octaves this instrument uses, starting from the base (lowest)"));

        auto depth = [](UndoableSuperSlider* s, const QString& caption, const QString& tip) {
            SliderModel& m = s->model();
            m.Minimum = 0;
            m.Maximum = 20;
            m.valueScaleFactor = 5;
            digits(s, 0, 100, 50, 10);
            m.units = QStringLiteral("%");
            m.showValue = true;
            m.Label = caption;
            s->SetValue(1);
            s->setToolTip(tip);
        };
        auto period = [](UndoableSuperSlider* s, const QString& caption, const QString& tip) {
            SliderModel& m = s->model();
            m.valueScaleFactor = 1;
            m.units = QStringLiteral(" sec");
            m.showValue = true;
            m.Label = caption;
            s->setToolTip(tip);
        };
        depth(VolSwellAmountSuperSlider[k], QStringLiteral("Diminuendo %"),
            QStringLiteral("The change in this instrument's volume (diminuendo) over the period"));
        period(VolSwellPeriodSuperSlider[k], QStringLiteral("Dim Period sec"),
            QStringLiteral("The period over which this instrument's volume changes"));
        depth(ModDepthSuperSlider[k], QStringLiteral("Modulation %"),
            QStringLiteral("The amount of modulation (or 'warble') in this instrument's volume over the period"));
        period(ModPeriodSuperSlider[k], QStringLiteral("Mod Period sec"),
            QStringLiteral("The period over which this instrument's modulation (or 'warble') in volume changes"));
        PitchBendAmountSuperSlider[k]->model().units.clear();
        PitchBendAmountSuperSlider[k]->model().showValue = true;
        PitchBendAmountSuperSlider[k]->model().Label = QStringLiteral("Pitch Bend");
        PitchBendAmountSuperSlider[k]->setToolTip(
            QStringLiteral("The semitone change in this instrument's pitch over the period"));
        period(PitchBendPeriodSuperSlider[k], QStringLiteral("Bend Period sec"),
            QStringLiteral("The period in seconds over which the pitch of this instrument changes"));

        for (UndoableSuperSlider* s : { NoteTimeSuperSlider[k], TimeVarSuperSlider[k], MaxNotesSuperSlider[k],
                 OctaveSuperSlider[k], OctaveRangeSuperSlider[k], VolSwellAmountSuperSlider[k],
                 VolSwellPeriodSuperSlider[k], ModDepthSuperSlider[k], ModPeriodSuperSlider[k],
                 PitchBendAmountSuperSlider[k], PitchBendPeriodSuperSlider[k] }) {
            s->setAccessibleName(column + s->model().Label);
            s->TrackSetup();
        }
        SelectInstPatternButton[k]->setAccessibleName(column + QStringLiteral("uses the highlighted pattern"));
    }
    for (TimingModeButton* b : UseBPMbutton) {
        b->ButtonType = 2;
        b->setToolTip(QStringLiteral("Toggles between note timing using seconds and BPM (Beats Per Minute)"));
        b->setAccessibleName(QStringLiteral("Timing Mode ") + b->TextLabel);
    }
    // The note menus are built for the unit in use.
    isBPM = !m_edit.useBPM();
    for (int i = 0; i < 3; ++i) {
        SetNoteText(NotePlay[size_t(i)]);
        SetNoteText(NotePause[size_t(i)]);
    }
}

void EditMoodsWindow::recordUndo(int instrument, const UndoableActionPtr& action, const QString& what)
{
    uMgr()->MakeUndo(instrument, action, what);
}

// ---- Instrument page handlers ---------------------------------------------------

void EditMoodsWindow::wireInstrumentPage()
{
    for (int i = 0; i < 3; ++i) {
        const size_t k = size_t(i);
        // Group and instrument.
        connect(InstGroupButton[k], &ListButton::Action, this,
            [this, i] { ErrorReporter::Guarded([&] { SetupInstSelectButton(i, InstGroupButton[size_t(i)]->MenuValue()); }); });
        connect(InstSelectButton[k], &ListButton::Action, this, [this, i] {
            ErrorReporter::Guarded([&] { UpdateInstSelectButton(i, InstSelectButton[size_t(i)]->MenuValue()); });
        });
        connect(InstSelectButton[k], &UndoableListButton::Modified, this,
            [this, i](const UndoableActionPtr& a) { recordUndo(i, a, QStringLiteral("Instrument")); });
        auto step = [](ListButton* menu, int direction) {
            const int m = menu->MenuValue();
            const int c = menu->ListCount();
            int next = m + direction;
            if (next > c - 1)
                next = 0;
            else if (next < 0)
                next = c - 1;
            menu->setMenuValue(next);
        };
        connect(ForwardInstGroupButtonCanvas[k], &ButtonCanvas::Action, this,
            [this, k, step] { step(InstGroupButton[k], +1); });
        connect(BackInstGroupButtonCanvas[k], &ButtonCanvas::Action, this,
            [this, k, step] { step(InstGroupButton[k], -1); });
        connect(ForwardInstButtonCanvas[k], &ButtonCanvas::Action, this,
            [this, k, step] { step(InstSelectButton[k], +1); });
        connect(BackInstButtonCanvas[k], &ButtonCanvas::Action, this,
            [this, k, step] { step(InstSelectButton[k], -1); });

        // Level.
        connect(InstVolKnob[k], &RotaryKnob::ValueChanged, this, [this, i, k] {
            m_edit.setValue(EditMoodNum, RelativeVolume + i, InstVolKnob[k]->Value());
            if (InstVolKnob[k]->userChanged())
                m_edit.applyInstrumentVolume(EditMoodNum, i);
        });
        connect(InstMuteButton[k], &ButtonCanvas::Action, this, [this, i] { InstMuteButton_Action(i); });
        connect(VolVarKnob[k], &RotaryKnob::ValueChanged, this, [this, i, k] {
            ErrorReporter::Guarded([&] {
                m_edit.setValue(EditMoodNum, VolumeVariation + i, VolVarKnob[k]->Value());
                if (VolVarKnob[k]->userChanged())
                    m_edit.applyVolumeVariation(EditMoodNum, i, VolVarKnob[k]->Value());
            });
        });
        connect(InstPanKnob[k], &RotaryKnob::ValueChanged, this, [this, i, k] {
            m_edit.setValue(EditMoodNum, Pan + i, InstPanKnob[k]->Value());
            if (InstPanKnob[k]->userChanged())
                m_edit.applyPans(EditMoodNum);
        });
        for (UndoableRotaryKnob* knob : { InstVolKnob[k], VolVarKnob[k], InstPanKnob[k] })
            connect(knob, &UndoableRotaryKnob::Modified, this,
                [this, i, knob](const UndoableActionPtr& a) { recordUndo(i, a, knob->model().Label); });
        connect(InstMuteButton[k], &UndoableButtonCanvas::Modified, this,
            [this, i](const UndoableActionPtr& a) { recordUndo(i, a, QStringLiteral("Mute")); });

        // Note lengths and timing.
        connect(NoteTimeSuperSlider[k], &SuperSlider::ValueChanged, this,
            [this, i] { ErrorReporter::Guarded([&] { NoteTimeSuperSlider_ValueChanged(i); }); });
        connect(NotePlay[k], &ListButton::Action, this, [this, i] { ErrorReporter::Guarded([&] { NotePlay_Action(i); }); });
        connect(NotePause[k], &ListButton::Action, this, [this, i] { NotePause_Action(i); });
        connect(NotePlay[k], &UndoableListButton::Modified, this,
            [this, i](const UndoableActionPtr& a) { recordUndo(i, a, QStringLiteral("Note Multiplier")); });
        connect(NotePause[k], &UndoableListButton::Modified, this,
            [this, i](const UndoableActionPtr& a) { recordUndo(i, a, QStringLiteral("Note Rest Multiplier")); });
        connect(TimingSelectMethodButton[k], &ListButton::Action, this, [this, i, k] {
            ErrorReporter::Guarded([&] {
                m_edit.setValue(EditMoodNum, TimingMethod + i, std::max(0, TimingSelectMethodButton[k]->MenuValue()));
            });
        });
        connect(TimingSelectMethodButton[k], &UndoableListButton::Modified, this,
            [this, i](const UndoableActionPtr& a) { recordUndo(i, a, QStringLiteral("Timing Method")); });
        connect(TimeVarSuperSlider[k], &SuperSlider::ValueChanged, this, [this, i, k] {
            ErrorReporter::Guarded([&] {
                if (!TimeVarSuperSlider[k]->userChanged())
                    return;
                m_edit.setValue(EditMoodNum, TimingVariation + i, TimeVarSuperSlider[k]->value());
                m_edit.applyPauseSustain(EditMoodNum);
            });
        });
        connect(MaxNotesSuperSlider[k], &SuperSlider::ValueChanged, this,
            [this, i] { ErrorReporter::Guarded([&] { MaxNotesSuperSlider_ValueChanged(i); }); });

        // Note choice.
        connect(NoteSelectMethodButton[k], &ListButton::Action, this,
            [this, i] { ErrorReporter::Guarded([&] { NoteSelectMethodButton_Action(i); }); });
        connect(NoteSelectMethodButton[k], &UndoableListButton::Modified, this,
            [this, i](const UndoableActionPtr& a) { recordUndo(i, a, QStringLiteral("Note Method")); });
        connect(notePatternSelectButton[k], &ListButton::Action, this, [this, i, k] {
            const int row = notePatternSelectButton[k]->MenuValue();
            if (row >= 0)
                m_edit.setValue(EditMoodNum, NotePattern + i, std::min(row, notePatternSelectButton[k]->ListCount() - 1));
        });
        connect(notePatternSelectButton[k], &UndoableListButton::Modified, this,
            [this, i](const UndoableActionPtr& a) { recordUndo(i, a, QStringLiteral("Note Pattern")); });

        // Octaves and effects: stored on the user's changes (a load sets
        // them without an event); the engine reads them at every note or tick.
        const std::pair<UndoableSuperSlider*, int> stored[] = { { OctaveSuperSlider[k], BaseOctave },
            { OctaveRangeSuperSlider[k], OctaveRange }, { VolSwellAmountSuperSlider[k], VolumeSwellAmount },
            { VolSwellPeriodSuperSlider[k], VolumeSwellPeriod }, { ModDepthSuperSlider[k], ModulationDepth },
            { ModPeriodSuperSlider[k], ModulationPeriod }, { PitchBendAmountSuperSlider[k], PitchBendAmount },
            { PitchBendPeriodSuperSlider[k], PitchBendPeriod } };
        for (const auto& [slider, base] : stored) {
            connect(slider, &SuperSlider::ValueChanged, this, [this, i, slider = slider, base = base] {
                ErrorReporter::Guarded([&] {
                    if (slider->userChanged())
                        m_edit.setValue(EditMoodNum, base + i, slider->value());
                });
            });
        }
        for (UndoableSuperSlider* s : { NoteTimeSuperSlider[k], TimeVarSuperSlider[k], MaxNotesSuperSlider[k],
                 OctaveSuperSlider[k], OctaveRangeSuperSlider[k], VolSwellAmountSuperSlider[k],
                 VolSwellPeriodSuperSlider[k], ModDepthSuperSlider[k], ModPeriodSuperSlider[k],
                 PitchBendAmountSuperSlider[k], PitchBendPeriodSuperSlider[k] })
            connect(s, &UndoableSuperSlider::Modified, this,
                [this, i, s](const UndoableActionPtr& a) { recordUndo(i, a, s->model().Label); });
        // The base octave shows its ordinal: 0th, 1st, 2nd, 3rd, 4th ... 9th.
        UndoableSuperSlider* octave = OctaveSuperSlider[k];
        connect(octave, &SuperSlider::Paint, this, [octave](QPainter*) {
            const int v = octave->value();
            octave->model().units = v == 1 ? QStringLiteral("st")
                : v == 2                   ? QStringLiteral("nd")
                : v == 3                   ? QStringLiteral("rd")
                                           : QStringLiteral("th");
        });
    }
    for (TimingModeButton* b : UseBPMbutton) {
        connect(b, &ButtonCanvas::Action, this, [this, b] { UseBPMbutton_Action(b->index()); });
        connect(b, &UndoableButtonCanvas::Modified, this, [this, b](const UndoableActionPtr&) {
            // Recorded with the unit before and after, which Undo switches back to.
            const bool before = m_edit.useBPM();
            const bool after = (b->index() == 0) == b->Value();
            auto change = std::make_shared<ChangeAction>(b, 0, QVariant(before), QVariant(after));
            change->menuText = QStringLiteral("Button");
            recordUndo(-1, change, QStringLiteral("Timing Mode ") + b->TextLabel);
        });
    }
}

void EditMoodsWindow::InstMuteButton_Action(int i)
{
    const size_t k = size_t(i);
    UndoableButtonCanvas* mute = InstMuteButton[k];
    if (!mute->userClicked)
        return;
    const double stored = m_edit.value(EditMoodNum, RelativeVolume + i);
    const double magnitude = std::isnan(stored) ? 0.0 : std::fabs(stored);
    const double v = mute->Value() ? magnitude : -magnitude;
    InstVolKnob[k]->SetValueNoUndo(GlobalMethods::truncated(v));
    InstVolKnob[k]->setEnabled(mute->Value());
    mute->setAccessibleName(QStringLiteral("Instrument %1 ").arg(i + 1)
        + (mute->Value() ? QStringLiteral("sounding (un-muted)") : QStringLiteral("muted")));
}

void EditMoodsWindow::MaxNotesSuperSlider_ValueChanged(int i)
{
    UndoableSuperSlider* s = MaxNotesSuperSlider[size_t(i)];
    const int v = s->value();
    m_edit.setValue(EditMoodNum, MaxNotes + i, v);
    if (!s->userChanged())
        return;
    const int stored = m_edit.setMaxNotes(EditMoodNum, i, v);
    if (stored != v)
        s->SetValue(stored);
    // The others may have given way (counts from a mood file only).
    for (int k = 0; k < 3; ++k)
        if (k != i)
            MaxNotesSuperSlider[size_t(k)]->SetValue(m_edit.wholeLimited(EditMoodNum, MaxNotes + k, 1, 16));
}

void EditMoodsWindow::NotePlay_Action(int i)
{
    const int e = std::clamp(NotePlay[size_t(i)]->MenuValue() - 8, -8, 9);
    m_edit.setNotePlayPwr(i, e);
    m_edit.setValue(EditMoodNum, NoteMultiplier + i, e);
    m_edit.setValue(EditMoodNum, NoteTime + i, m_edit.noteTime(e, m_edit.noteTiming(i)));
    m_edit.applyPauseSustain(EditMoodNum);
    UpdateNoteTime(EditMoodNum, i);
}

void EditMoodsWindow::NotePause_Action(int i)
{
    const int e = std::clamp(NotePause[size_t(i)]->MenuValue() - 8, -8, 9);
    m_edit.setNotePausePwr(i, e);
    m_edit.setValue(EditMoodNum, PauseTime + i, m_edit.noteTime(e, m_edit.noteTiming(i)));
    m_edit.applyPauseSustain(EditMoodNum);
    UpdateNoteTime(EditMoodNum, i);
}

void EditMoodsWindow::NoteTimeSuperSlider_ValueChanged(int i)
{
    UndoableSuperSlider* s = NoteTimeSuperSlider[size_t(i)];
    const int base = s->value();
    m_edit.setNoteTiming(i, base);
    if (!s->userChanged())
        return;
    m_edit.setValue(EditMoodNum, PauseTime + i, m_edit.noteTime(m_edit.notePausePwr(i), base));
    m_edit.setValue(EditMoodNum, NoteTime + i, m_edit.noteTime(m_edit.notePlayPwr(i), base));
    UpdateNoteTime(EditMoodNum, i);
    m_edit.applyPauseSustain(EditMoodNum);
}

void EditMoodsWindow::UseBPMbutton_Action(int k)
{
    UseBPMbutton[size_t(1 - k)]->setValue(!UseBPMbutton[size_t(k)]->Value());
    m_edit.setNoteTimeBPM(EditMoodNum, UseBPMbutton[0]->Value());
    SetNoteTimeSlider();
    UseBPMbutton[0]->setValue(m_edit.useBPM());
    UseBPMbutton[1]->setValue(!m_edit.useBPM());
}

void EditMoodsWindow::NoteSelectMethodButton_Action(int i)
{
    UndoableListButton* b = NoteSelectMethodButton[size_t(i)];
    const int row = std::clamp(b->MenuValue(), 0, std::max(0, b->ListCount() - 1));
    m_edit.setValue(EditMoodNum, NoteMethod + i, MoodEditing::noteSelectConvert(row));
    b->setCaption(b->List(row));
    m_edit.restartNoteSelection(EditMoodNum);
    notePatternSelectButton[size_t(i)]->setEnabled(m_edit.usesPattern(EditMoodNum, i));
}

// ---- Instrument choice and note lengths ------------------------------------------

void EditMoodsWindow::SetupInstSelectButton(int i, int group)
{
    const int p = m_edit.program(EditMoodNum, i);
    const int c = (p - 1) / 8;
    const int g = group < 0 ? c : group;
    InstSelectButton[size_t(i)]->setMenuValue(g == c ? p - 1 : 8 * g);
}

void EditMoodsWindow::UpdateInstSelectButton(int i, int menuValue)
{
    const int p = std::clamp(menuValue + 1, 1, 128);
    const int g = (p - 1) / 8;
    m_edit.setProgram(EditMoodNum, i, p);
    const QString t = QStringLiteral("#%1: ").arg(i + 1) + MoodEditing::instrumentNames().value(p - 1);
    InstLabel[size_t(i)]->setText(t);
    InstLabel[size_t(i)]->setAccessibleName(t);
    SelectInstPatternButton[size_t(i)]->TextLabel = t;
    InstGroupButton[size_t(i)]->SetValue(g);
}

void EditMoodsWindow::SetNoteText(UndoableListButton* button)
{
    if (isBPM == m_edit.useBPM())
        return;
    const auto play = std::find(NotePlay.begin(), NotePlay.end(), button);
    const bool isPlay = play != NotePlay.end();
    const int i = isPlay ? int(play - NotePlay.begin())
                         : int(std::find(NotePause.begin(), NotePause.end(), button) - NotePause.begin());
    if (i < 0 || i > 2)
        return;
    button->DeleteAllRows();
    button->AddRow(isPlay ? QStringLiteral("max") : QStringLiteral("x0"));
    for (int e = -7; e <= 9; ++e)
        button->AddRow(e < 0 ? QStringLiteral("x1/%1").arg(1 << -e) : QStringLiteral("x%1").arg(1 << e));
    button->SetValue((isPlay ? m_edit.notePlayPwr(i) : m_edit.notePausePwr(i)) + 8);
}

void EditMoodsWindow::UpdateNoteTime(int mood, int i)
{
    ErrorReporter::Guarded([&] {
        const int note = m_edit.notePlayPwr(i) == -8 ? 0 : m_edit.whole(mood, NoteTime + i);
        const int rest = m_edit.notePausePwr(i) == -8 ? 0 : m_edit.whole(mood, PauseTime + i);
        NotePlayText[size_t(i)]->setText(
            QStringLiteral("= ") + GlobalMethods::format2(note / 1000.0) + QStringLiteral(" sec/note"));
        NotePauseText[size_t(i)]->setText(
            QStringLiteral("= ") + GlobalMethods::format2(rest / 1000.0) + QStringLiteral(" sec/rest"));
    });
}

void EditMoodsWindow::SetNoteTimeSlider()
{
    ErrorReporter::Guarded([&] {
        const bool bpm = m_edit.useBPM();
        const bool rebuild = isBPM != bpm;
        for (int i = 0; i < 3; ++i) {
            UndoableSuperSlider* s = NoteTimeSuperSlider[size_t(i)];
            if (rebuild) {
                SliderModel& m = s->model();
                m.Minimum = bpm ? 1 : 0;
                m.Maximum = bpm ? 120 : 100;
                digits(s, bpm ? 1 : 0, bpm ? 120 : 10, bpm ? 30 : 2, bpm ? 10 : 1);
                m.displayScaleFactor = bpm ? 1.0 : 0.1;
                s->TrackSetup();
                s->SetValueNoUndo(m_edit.noteTiming(i));
                const QString w1 = bpm ? QStringLiteral("Tempo") : QStringLiteral("Time");
                const QString w2 = bpm ? QStringLiteral("BPM") : QStringLiteral("sec");
                s->setToolTip(w1 + QStringLiteral(" in ") + w2 + QStringLiteral(" for a single whole note"));
                m.Label = w1 + QStringLiteral(" (") + w2 + QStringLiteral(" / whole note)");
                m.units = QStringLiteral(" ") + w2;
                s->setAccessibleName(QStringLiteral("Instrument %1 ").arg(i + 1) + m.Label);
                s->update();
                SetNoteText(NotePlay[size_t(i)]);
                SetNoteText(NotePause[size_t(i)]);
            } else {
                s->SetValue(m_edit.noteTiming(i));
                s->update();
            }
            m_edit.setValue(EditMoodNum, PauseTime + i, m_edit.noteTime(m_edit.notePausePwr(i), m_edit.noteTiming(i)));
            m_edit.setValue(
                EditMoodNum, NoteTime + i, m_edit.noteTime(m_edit.notePlayPwr(i), m_edit.noteTiming(i)));
            UpdateNoteTime(EditMoodNum, i);
        }
        isBPM = bpm;
    });
}

// ---- Loading a mood -----------------------------------------------------------

void EditMoodsWindow::InitMoodControls(int m)
{
    EditMoodNum = m;
    if (m == currentMood)
        return;
    ErrorReporter::Guarded([&] {
        if (!m_edit.hasMood(m))
            return;
        currentMood = m;
        QPointer<QWidget> focus = QApplication::focusWidget();
        PagePanel1->setUpdatesEnabled(false);

        // The pattern list highlights the lowest pattern a pattern-based
        // instrument of the mood uses, else the first.
        SetupNotePatternListbox();
        const int patternRow = std::max(NotePatternListbox->ListIndex(), 0);

        for (int i = 0; i < 3; ++i) {
            const size_t k = size_t(i);
            const int p = m_edit.program(m, i);
            InstGroupButton[k]->SetValue((p - 1) / 8);
            InstSelectButton[k]->SetValueNoUndo(p - 1);
            OctaveSuperSlider[k]->SetStartValue(m_edit.whole(m, BaseOctave + i));
            OctaveRangeSuperSlider[k]->SetStartValue(m_edit.wholeLimited(m, OctaveRange + i, 1, 8));
            InstPanKnob[k]->SetValueNoUndo(m_edit.whole(m, Pan + i));
            const double volume = m_edit.value(m, RelativeVolume + i);
            const bool sounding = !(volume < 0);
            setButtonNoUndo(InstMuteButton[k], sounding);
            InstMuteButton[k]->setAccessibleName(QStringLiteral("Instrument %1 ").arg(i + 1)
                + (sounding ? QStringLiteral("sounding (un-muted)") : QStringLiteral("muted")));
            InstVolKnob[k]->SetValueNoUndo(m_edit.whole(m, RelativeVolume + i));
            InstVolKnob[k]->setEnabled(sounding);
            m_edit.loadNoteTiming(m, i);
            NotePlay[k]->SetValueNoUndo(m_edit.notePlayPwr(i) + 8);
            NotePause[k]->SetValueNoUndo(m_edit.notePausePwr(i) + 8);
            setButtonNoUndo(SelectInstPatternButton[k], m_edit.usesPatternThisPattern(m, i, patternRow));
            const int lastMethod = std::max(0, NoteSelectMethodButton[k]->ListCount() - 1);
            NoteSelectMethodButton[k]->SetValueNoUndo(
                std::clamp(MoodEditing::noteSelectConvert(m_edit.wholeLimited(m, NoteMethod + i, 0, lastMethod)), 0,
                    lastMethod));
            const int lastTiming = std::max(0, TimingSelectMethodButton[k]->ListCount() - 1);
            TimingSelectMethodButton[k]->SetValueNoUndo(m_edit.wholeLimited(m, TimingMethod + i, 0, lastTiming));
            ModDepthSuperSlider[k]->SetStartValue(m_edit.whole(m, ModulationDepth + i));
            ModPeriodSuperSlider[k]->SetStartValue(m_edit.whole(m, ModulationPeriod + i));
            PitchBendAmountSuperSlider[k]->SetStartValue(m_edit.whole(m, PitchBendAmount + i));
            PitchBendPeriodSuperSlider[k]->SetStartValue(m_edit.whole(m, PitchBendPeriod + i));
            VolSwellAmountSuperSlider[k]->SetStartValue(m_edit.whole(m, VolumeSwellAmount + i));
            VolSwellPeriodSuperSlider[k]->SetStartValue(m_edit.whole(m, VolumeSwellPeriod + i));
            TimeVarSuperSlider[k]->SetStartValue(m_edit.whole(m, TimingVariation + i));
            VolVarKnob[k]->SetValueNoUndo(m_edit.whole(m, VolumeVariation + i));
            MaxNotesSuperSlider[k]->SetStartValue(GlobalMethods::rounded(m_edit.value(m, MaxNotes + i)));
            const int lastPattern = std::max(0, notePatternSelectButton[k]->ListCount() - 1);
            notePatternSelectButton[k]->SetValueNoUndo(m_edit.wholeLimited(m, NotePattern + i, 0, lastPattern));
        }
        setButtonNoUndo(UseBPMbutton[0], m_edit.useBPM());
        KeySuperSlider->SetStartValue(m_edit.whole(m, MoodColumn::MusicalKey));
        KeyChangeAmountSuperSlider->SetStartValue(m_edit.whole(m, MoodColumn::KeyChangeAmount));
        SetupScalesListbox(-1);
        // Only 1 switches the motion on; loading stores 1 or 0.
        const bool motion = m_edit.value(m, MoodColumn::InstrumentMotionEnable) == 1;
        setButtonNoUndo(MoodsSweepButton, motion);
        MoodSweepModeSuperSlider->SetStartValue(m_edit.whole(m, MoodColumn::InstrumentMotionType));
        MoodSweepTimeSuperSlider->SetStartValue(m_edit.whole(m, MoodColumn::InstrumentMotionPeriod));
        loadSoundfilePage(m);
        MoodNameDisplay();
        PagePanel1->setUpdatesEnabled(true);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    });
}

// ---- Shared page ------------------------------------------------------------------

void EditMoodsWindow::wireSharedPage()
{
    KeySuperSlider->setToolTip(QStringLiteral(
        "The base musical key of the Mood, which changes from time to time by the random key step"));
    KeyChangeAmountSuperSlider->setToolTip(QStringLiteral("The average random musical key change amount"));
    MoodsSweepButton->setToolTip(QStringLiteral("Turn on/off instrument sound motion"));
    MoodsSweepButton->setAccessibleName(QStringLiteral("Instrument sound motion"));
    MoodSweepTimeSuperSlider->model().units = QStringLiteral(" sec");
    MoodSweepTimeSuperSlider->setToolTip(QStringLiteral("The period of the Instruments sound motion"));
    MoodSweepModeSuperSlider->setToolTip(QStringLiteral("How the sound moves"));
    for (UndoableSuperSlider* s :
        { KeySuperSlider, KeyChangeAmountSuperSlider, MoodSweepTimeSuperSlider, MoodSweepModeSuperSlider }) {
        s->setAccessibleName(s->model().Label);
        s->TrackSetup();
    }
    KeyboardButton->setToolTip(QStringLiteral("Show/hide the piano keyboard"));
    AddScaleButtonCanvas->setToolTip(QStringLiteral("Add a Scale"));
    RemoveScaleButtonCanvas->setToolTip(QStringLiteral("Delete Scale(s)"));
    AddPatternButtonCanvas->setToolTip(QStringLiteral("Add a Pattern"));
    RemovePatternButtonCanvas->setToolTip(QStringLiteral("Delete Pattern(s)"));
    ScalesListbox->setToolTip(
        QStringLiteral("Double-click a row to change to that Scale for the Mood being edited"));
    ScalesListbox->setAccessibleName(QStringLiteral("Scales"));
    NotePatternListbox->setAccessibleName(QStringLiteral("Note patterns"));

    connect(KeySuperSlider, &SuperSlider::ValueChanged, this, [this] {
        ErrorReporter::Guarded([&] {
            m_edit.setValue(EditMoodNum, MoodColumn::MusicalKey, KeySuperSlider->value());
            if (KeySuperSlider->userChanged())
                m_edit.applyKey(EditMoodNum);
        });
    });
    connect(KeyChangeAmountSuperSlider, &SuperSlider::ValueChanged, this, [this] {
        ErrorReporter::Guarded([&] {
            const int v = KeyChangeAmountSuperSlider->value();
            m_edit.setValue(EditMoodNum, MoodColumn::KeyChangeAmount, v);
            if (KeyChangeAmountSuperSlider->userChanged())
                m_edit.applyKeyStep(EditMoodNum, v);
        });
    });
    connect(MoodsSweepButton, &ButtonCanvas::Action, this, [this] {
        ErrorReporter::Guarded([&] {
            const bool on = MoodsSweepButton->Value();
            m_edit.setValue(EditMoodNum, MoodColumn::InstrumentMotionEnable, on ? 1 : 0);
            MoodSweepModeSuperSlider->setEnabled(on);
            MoodSweepTimeSuperSlider->setEnabled(on);
            for (QLabel* l : InstMotionTimeLabel)
                l->setEnabled(on);
            for (QLabel* l : InstMotionLabel)
                l->setEnabled(on);
            m_edit.applyPans(EditMoodNum);
        });
    });
    connect(MoodSweepModeSuperSlider, &SuperSlider::ValueChanged, this, [this] {
        m_edit.setValue(EditMoodNum, MoodColumn::InstrumentMotionType, MoodSweepModeSuperSlider->value());
    });
    connect(MoodSweepTimeSuperSlider, &SuperSlider::ValueChanged, this, [this] {
        m_edit.setValue(EditMoodNum, MoodColumn::InstrumentMotionPeriod, MoodSweepTimeSuperSlider->value());
    });
    const std::pair<UndoProvider*, QString> records[] = {
        { KeySuperSlider, QStringLiteral("Musical Key (base)") },
        { KeyChangeAmountSuperSlider, QStringLiteral("Key Change Amount") },
        { MoodSweepModeSuperSlider, QStringLiteral("Instrument Motion Type") },
        { MoodSweepTimeSuperSlider, QStringLiteral("Instrument Motion Period") },
    };
    for (const auto& [provider, what] : records) {
        auto* slider = static_cast<UndoableSuperSlider*>(provider);
        connect(slider, &UndoableSuperSlider::Modified, this,
            [this, what = what](const UndoableActionPtr& a) { recordUndo(-1, a, what); });
    }
    connect(MoodsSweepButton, &UndoableButtonCanvas::Modified, this,
        [this](const UndoableActionPtr& a) { recordUndo(-1, a, QStringLiteral("Instrument Motion Enable")); });

    // The scales list: a double-click, Return or Enter makes the highlighted
    // scale the edited mood's scale.
    ScalesListbox->events.DoubleClick = [this] { UpdateScalesListbox(ScalesListbox->ListIndex()); };
    ScalesListbox->events.KeyDown = [this](const QString& key) {
        if (key == QStringLiteral("\r") || key == QString(QChar(3))) {
            UpdateScalesListbox(ScalesListbox->ListIndex());
            return true;
        }
        return false;
    };

    // The divider shares the page's height between the two lists.
    ScalesPatternsDivider->control2 = ScalesListbox;
    ScalesPatternsDivider->control1 = NotePatternListbox;
    ScalesPatternsDivider->adjMin = 70;
    ScalesPatternsDivider->adjMax = EditorForm::kPanelHeight - 165;
    ScalesPatternsDivider->theMargin = 40;
    ScalesPatternsDivider->maxHeight = [] { return EditorForm::kMaxHeight; };
    connect(ScalesPatternsDivider, &DividerCanvas::Change, this, [this] {
        ES::ScalesHeight = ScalesPatternsDivider->controlLength;
        layoutScaleButtons();
    });
    connect(ScrollBarVert, &QScrollBar::valueChanged, this, [this](int v) { ScalesPatternsDivider->theMargin = v + 40; });

    connect(KeyboardButton, &ButtonCanvas::Action, this, [this] {
        KeyboardSettings::ShowKeyboard = !KeyboardSettings::ShowKeyboard;
        UpdateKeyboard(false);
    });
}

void EditMoodsWindow::layoutScaleButtons()
{
    const int top = ScalesPatternsDivider->y() + 2;
    AddScaleButtonCanvas->move(AddScaleButtonCanvas->x(), top);
    RemoveScaleButtonCanvas->move(RemoveScaleButtonCanvas->x(), top);
    KeyboardButton->move(KeyboardButton->x(), top);
}

void EditMoodsWindow::UpdateKeyboard(bool quiet)
{
    const bool available = keyboardAvailable && keyboardAvailable();
    KeyboardButton->setIsEnabled(available);
    if (!quiet && available && showKeyboard)
        showKeyboard(KeyboardSettings::ShowKeyboard);
    KeyboardButton->TextLabel
        = KeyboardSettings::ShowKeyboard ? QStringLiteral("Hide Keyboard") : QStringLiteral("Show Keyboard");
    KeyboardButton->setAccessibleName(KeyboardButton->TextLabel);
    KeyboardButton->update();
}

void EditMoodsWindow::SetupScalesListbox(int select)
{
    const int mine = m_edit.scale(EditMoodNum);
    const QString arrow = QStringLiteral(" ") + QChar(0x2794);
    ScalesListbox->DeleteAllRows();
    for (int s = 0; s < m_edit.scaleCount(); ++s) {
        const int row = ScalesListbox->AddRow(
            QStringList { s == mine ? arrow : QStringLiteral(" "), m_edit.scaleName(s), m_edit.scaleNotesText(s) });
        ScalesListbox->setCellTag(row, 0, s);
        ScalesListbox->setCellAlignment(row, 1, 1);
        ScalesListbox->setCellAlignment(row, 2, 1);
    }
    if (select < 0)
        ScalesListbox->setRowInMiddle(mine);
    else
        ScalesListbox->setListIndex(std::min(select, m_edit.scaleCount() - 1));
}

void EditMoodsWindow::UpdateScalesListbox(int row)
{
    const QString arrow = QStringLiteral(" ") + QChar(0x2794);
    const int before = m_edit.scale(EditMoodNum);
    if (row >= 0 && row < ScalesListbox->RowCount()) {
        m_edit.setScale(EditMoodNum, row);
        ScalesListbox->HiliteRow(row);
    } else {
        row = before;
        ScalesListbox->setRowInMiddle(row);
    }
    if (before >= 0 && before < ScalesListbox->RowCount())
        ScalesListbox->setCell(before, 0, QStringLiteral(" "));
    if (row >= 0 && row < ScalesListbox->RowCount())
        ScalesListbox->setCell(row, 0, arrow);
}

void EditMoodsWindow::SetupNotePatternListbox()
{
    const QStringList names = MoodEditing::notePatternNames();
    const QStringList texts = MoodEditing::notePatterns();
    NotePatternListbox->DeleteAllRows();
    for (int p = 0; p < names.size(); ++p) {
        const int row = NotePatternListbox->AddRow(
            QStringList { QString(), QString(), QString(), names.at(p), texts.value(p) });
        NotePatternListbox->setCellTag(row, 0, p);
    }
    const int last = int(names.size()) - 1;
    int lowest = -1;
    for (int i = 0; i < 3; ++i) {
        if (!m_edit.usesPattern(EditMoodNum, i) || last < 0)
            continue;
        const int p = m_edit.wholeLimited(EditMoodNum, MoodColumn::NotePattern + i, 0, last);
        NotePatternListbox->setCellCheck(p, i, true);
        lowest = lowest < 0 ? p : std::min(lowest, p);
    }
    if (last >= 0)
        NotePatternListbox->setRowInMiddle(std::max(lowest, 0));
}
