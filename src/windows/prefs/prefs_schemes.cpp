// The colour-scheme editor of the preferences window: the scheme menu, the
// four swatches with the colour panel, the editing switch, the text/symbol
// colour options, and adding, renaming, removing, restoring, loading and
// saving schemes.

#include "controls/drawn/button_canvas.h"
#include "controls/widgets/add_remove_buttons.h"
#include "controls/widgets/form_label.h"
#include "platform/colorpanel/color_panel.h"
#include "platform/window_recolouring.h"
#include "services/asker.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "state/win_schemes.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_color_canvas.h"
#include "windows/prefs/prefs_forms.h"
#include "windows/prefs/prefs_window.h"

#include <QLabel>
#include <QSignalBlocker>

namespace {

// One swatch's wording: the caption serves as label text and accessible name, the help tag goes to
// both swatch and label, and the undo name titles the entry recorded when the colour changes.
struct SwatchRole {
    const char* caption;
    const char* helpTag;
    const char* undoName;
};
// The position in this table is the swatch number used throughout: it indexes SchemeColorCanvas,
// WinSchemes::CurrentColors and ColorObserver->ColorCanvasNumber, and colourPicked branches on it.
// Reordering the rows means changing all of those together.
const SwatchRole kRoles[4] = {
    { "Window Background Color", "Select a new window background color", "Window Background" },
    { "Marquee Color", "Select a new window marquee color", "Marquee" },
    { "Button Color", "Select a button color", "Button" },
    { "User Text/Symbol Color", "User selected text/symbol color", "Text/Symbol" },
};

// A colour notification that arrives while one is being applied is dropped.
bool g_applyingColour = false;

void setTitleSize(QGroupBox* box, int size)
{
    QFont f = box->font();
    f.setPixelSize(size);
    box->setFont(f);
}

} // namespace

// Names the undo entry of a text colour change. Option 0 and any value outside 1 and 2 fall to the
// automatic wording.
QString textColorOptionDescription(int option)
{
    switch (option) {
    case 1:
        return QStringLiteral("Monochrome text/symbol color");
    case 2:
        return QStringLiteral("User selected text/symbol color");
    default:
        return QStringLiteral("Automatic text/symbol color");
    }
}

// Creates the widgets only; connectSchemeEditor uses these pointers, so it has to run afterwards.
// Positions are written in page coordinates, and a widget placed inside a group box has the box's
// origin subtracted: the menu at (21, 125) in the box at (10, 100) ends up at (11, 25).
void PrefsWindow::buildSchemeControls(QWidget* page)
{
    // Built first because it covers most of the area used by the page's other scheme controls. Qt
    // stacks later siblings on top, so a control made before this box would lie beneath it.
    ColorSelectGroupBox = new QGroupBox(QStringLiteral("Window Color Schemes"), page);
    ColorSelectGroupBox->setObjectName(QStringLiteral("ColorSelectGroupBox"));
    ColorSelectGroupBox->setGeometry(10, 100, 390, 180);
    setTitleSize(ColorSelectGroupBox, 13);
    const QPoint group = ColorSelectGroupBox->pos();

    ColorSchemeMenu = new UndoablePopupMenu(ColorSelectGroupBox);
    ColorSchemeMenu->setObjectName(QStringLiteral("ColorSchemeMenu"));
    ColorSchemeMenu->setGeometry(QRect(QPoint(21, 125) - group, QSize(185, 20)));
    QFont menuFont = ColorSchemeMenu->font();
    menuFont.setPixelSize(13);
    ColorSchemeMenu->setFont(menuFont);
    ColorSchemeMenu->setToolTip(QStringLiteral("Select a color Scheme"));
    // Named by the group's caption, drawn right above it.
    ColorSchemeMenu->setAccessibleName(ColorSelectGroupBox->title());

    TextColorGroupbox = new UndoableGroupBox(QStringLiteral("Text/Symbol Color Select"), page);
    TextColorGroupbox->setObjectName(QStringLiteral("TextColorGroupbox"));
    TextColorGroupbox->setGeometry(220, 200, 170, 70);
    setTitleSize(TextColorGroupbox, 12);
    const QPoint textGroup = TextColorGroupbox->pos();

    const QPoint swatchPlace[4] = { { 220, 125 }, { 220, 150 }, { 220, 175 }, { 225, 245 } };
    const QRect labelPlace[4]
        = { { 255, 125, 140, 20 }, { 255, 150, 140, 20 }, { 255, 175, 140, 20 }, { 260, 245, 120, 20 } };
    // Swatch 0 belongs to the scheme box, swatch 3 to the text colour box, and 1 and 2 to the page
    // itself, whose origin is the null point. For swatch 3 the place (225, 245) less (220, 200)
    // gives (5, 45) inside its box.
    for (int i = 0; i < 4; ++i) {
        QWidget* parent = i == 0 ? static_cast<QWidget*>(ColorSelectGroupBox)
                                 : (i == 3 ? static_cast<QWidget*>(TextColorGroupbox) : page);
        const QPoint origin = i == 0 ? group : (i == 3 ? textGroup : QPoint());
        auto* swatch = new UndoableColorCanvas(parent);
        swatch->setObjectName(QStringLiteral("SchemeColorCanvas%1").arg(i));
        swatch->setGeometry(QRect(swatchPlace[i] - origin, QSize(30, 20)));
        swatch->setToolTip(QString::fromLatin1(kRoles[i].helpTag));
        swatch->setAccessibleName(QString::fromLatin1(kRoles[i].caption));
        swatch->setFocusPolicy(Qt::TabFocus);
        // Swatches start switched off. applyEditingSwitch turns them on, and the fourth also
        // depends on the text colour option.
        swatch->SetIsEnabled(false);
        SchemeColorCanvas.at(size_t(i)) = swatch;
        QLabel* label = FormKit::label(parent, labelPlace[i].translated(-origin),
            QString::fromLatin1(kRoles[i].caption), { .pixels = 10, .align = Qt::AlignLeft });
        label->setObjectName(QStringLiteral("SchemeColorCanvasLabel%1").arg(i));
        label->setToolTip(QString::fromLatin1(kRoles[i].helpTag));
        label->setBuddy(swatch);
        SchemeColorCanvasLabel.at(size_t(i)) = label;
    }

    AddRemoveSchemeButtons = new AddRemoveButtons(page);
    AddRemoveSchemeButtons->setObjectName(QStringLiteral("AddRemoveSchemeButtons"));
    AddRemoveSchemeButtons->setGeometry(20, 150, 45, 22);
    AddRemoveSchemeButtons->setToolTip(QStringLiteral("Add or remove a Scheme (can't undo)"));
    AddRemoveSchemeButtons->setAccessibleName(QStringLiteral("Add or remove a Scheme"));
    // The page has a file button "Add" as well.
    AddRemoveSchemeButtons->setHalfNames(QStringLiteral("Add a Scheme"), QStringLiteral("Remove a Scheme"));

    AllowColorSchemeEditingCheck = new UndoableCheckBox(QStringLiteral("Allow Editing"), page);
    AllowColorSchemeEditingCheck->setObjectName(QStringLiteral("AllowColorSchemeEditingCheck"));
    AllowColorSchemeEditingCheck->setGeometry(100, 150, 105, 20);
    AllowColorSchemeEditingCheck->setToolTip(QStringLiteral("Allow color Schemes to be changed"));
    QFont checkFont = AllowColorSchemeEditingCheck->font();
    checkFont.setPixelSize(12);
    AllowColorSchemeEditingCheck->setFont(checkFont);

    EditSchemeNameButton = PrefsForms::button(page, "EditSchemeNameButton", QRect(20, 180, 70, 20),
        QStringLiteral("Edit Name"), 12, QStringLiteral("Edit/change the name of the selected Scheme"));
    RestoreColorSchemesButton = PrefsForms::button(page, "RestoreColorSchemesButton", QRect(95, 180, 110, 20),
        QStringLiteral("Restore Schemes"), 12, QStringLiteral("Restore the original Schemes (can't undo)"));
    FormKit::label(page, QRect(20, 210, 185, 15), QStringLiteral("--- Color Scheme File ---"),
        { .pixels = 12, .align = Qt::AlignHCenter })
        ->setObjectName(QStringLiteral("SchemeFileLabel"));
    // The position in these three arrays is the number schemeFile receives: 0 and 1 load a file, 2
    // saves one.
    const char* fileCaptions[] = { "Load", "Add", "Save" };
    const char* fileTags[] = { "Load Schemes from a file", "Add to the current Schemes from a file",
        "Save the current Schemes to a file" };
    // Named for what each does with a file: "Add" alone is the "+" too.
    const char* fileNames[] = { "Load Schemes from File", "Add Schemes from File", "Save Schemes to File" };
    for (int i = 0; i < 3; ++i) {
        // The object name is built in a temporary byte array that lives until this statement ends,
        // so the pointer passed for it is good only during the call.
        LoadSaveSchemesButton.at(size_t(i)) = PrefsForms::button(page,
            QStringLiteral("LoadSaveSchemesButton%1").arg(i).toLatin1().constData(), QRect(20 + 65 * i, 230, 55, 20),
            QString::fromLatin1(fileCaptions[i]), 13, QString::fromLatin1(fileTags[i]));
        LoadSaveSchemesButton.at(size_t(i))->setAccessibleName(QString::fromLatin1(fileNames[i]));
    }

    const char* optionCaptions[] = { "Auto", "Mono", "User" };
    const char* optionTags[] = { "Automatically select a color that contrasts with the background",
        "Use a monochrome (black or white) color to contrast with the background",
        "You select the color by clicking the color swatch below" };
    const QPoint optionPlace[] = { { 280, 220 }, { 335, 220 }, { 225, 220 } };
    // Created from left to right as they appear, User at x 225, Auto at 280, Mono at 335, since
    // Qt's default tab order follows creation. The array index stays the option's value, whatever
    // the order here.
    for (int i : { 2, 0, 1 }) {
        auto* option = new UndoableRadioButton(QString::fromLatin1(optionCaptions[i]), TextColorGroupbox);
        option->setObjectName(QStringLiteral("TextColorOptions%1").arg(i));
        option->setGeometry(QRect(optionPlace[i] - textGroup, QSize(50, 20)));
        option->setToolTip(QString::fromLatin1(optionTags[i]));
        QFont f = option->font();
        f.setPixelSize(10);
        option->setFont(f);
        TextColorOptions.at(size_t(i)) = option;
    }
}

// Wires each control twice where undo is involved: Modified hands over the undo entry to record,
// while Change or Action carries out the effect. A colour takes a longer way, from swatchClicked
// to the panel, then through ColorObserver to colourPicked.
void PrefsWindow::connectSchemeEditor()
{
    connect(ColorSchemeMenu, &UndoablePopupMenu::Modified, this,
        [this](const UndoableActionPtr& a) { record(a, QStringLiteral("Color Scheme")); });
    connect(ColorSchemeMenu, &PopupMenuUser::Change, this, [this] { schemeChosen(); });
    for (int i = 0; i < 4; ++i) {
        UndoableColorCanvas* swatch = SchemeColorCanvas.at(size_t(i));
        // A swatch always paints the working colour of its role.
        connect(swatch, &colorSelectCanvas::Paint, this,
            [swatch, i] { swatch->myColor = WinSchemes::CurrentColors.at(size_t(i)); });
        connect(swatch, &UndoableColorCanvas::Modified, this,
            [this, i](const UndoableActionPtr& a) { record(a, QString::fromLatin1(kRoles[i].undoName)); });
        connect(swatch, &UndoableColorCanvas::Action, this, [this, i] { swatchClicked(i); });
    }
    // The notification carries a colour but no target. colourPicked finds the swatch through
    // ColorCanvasNumber, which swatchClicked set earlier.
    connect(ColorObserver, &NSColorPanelObserver::ColorChanged, this, [this](const QColor& c) { colourPicked(c); });
    connect(AllowColorSchemeEditingCheck, &UndoableCheckBox::Modified, this,
        [this](const UndoableActionPtr& a) { record(a, QStringLiteral("Allow Editing")); });
    connect(AllowColorSchemeEditingCheck, &UndoableCheckBox::Action, this, [this] { applyEditingSwitch(); });
    connect(TextColorGroupbox, &UndoableGroupBox::Modified, this, [this](const UndoableActionPtr& a) {
        // Raised before the new option's Action: it names the option before the change.
        record(a, textColorOptionDescription(m_textColorOptionValue));
    });
    for (int i = 0; i < 3; ++i) {
        UndoableRadioButton* option = TextColorOptions.at(size_t(i));
        connect(option, &UndoableRadioButton::Action, this, [this, option, i] {
            // Only an option that is checked when its Action arrives is applied, so one that is
            // off can't overwrite the stored choice.
            if (option->isChecked())
                textOptionChosen(i, option->userChecked);
        });
    }
    connect(AddRemoveSchemeButtons, &AddRemoveButtons::Add, this, [this] { addScheme(); });
    connect(AddRemoveSchemeButtons, &AddRemoveButtons::Remove, this, [this] { removeScheme(); });
    connect(EditSchemeNameButton, &ButtonCanvas::Action, this, [this] {
        if (ColorSchemeMenu->currentIndex() >= 0)
            EditSchemeName(ColorSchemeMenu->currentIndex());
    });
    connect(RestoreColorSchemesButton, &ButtonCanvas::Action, this, [this] { restoreSchemes(); });
    for (int i = 0; i < 3; ++i)
        connect(LoadSaveSchemesButton.at(size_t(i)), &ButtonCanvas::Action, this, [this, i] { schemeFile(i); });
}

// Refills the menu from the scheme table and brings WinSchemes::Current back into range. Call it
// after any change to the table's rows or names. It ends in schemeChosen, which saves pending
// colour edits into Current, so a caller that wants those edits dropped must clear ColorsChanged
// first.
void PrefsWindow::SetupWindowSchemeMenu()
{
    ErrorReporter::Guarded([this] {
        const int last = WinSchemes::Colors.rows() - 1;
        {
            // Rebuilding raises no change: the current scheme survives it.
            const QSignalBlocker quiet(ColorSchemeMenu);
            ColorSchemeMenu->clear();
            for (int r = 0; r <= last; ++r)
                ColorSchemeMenu->addItem(WinSchemes::CellText(WinSchemes::Colors(r, WinSchemes::kNameColumn)));
            // With no rows last is -1: the menu shows nothing while Current rests at 0. Current
            // alone therefore doesn't prove that a scheme exists.
            if (last < 0) {
                ColorSchemeMenu->setCurrentIndex(-1);
                WinSchemes::Current = 0;
            } else {
                // Out of range in either direction goes to the last row. With five schemes last is
                // 4, and a Current of 7 or of -1 becomes 4.
                if (WinSchemes::Current > last || WinSchemes::Current < 0)
                    WinSchemes::Current = last;
                ColorSchemeMenu->setCurrentIndex(WinSchemes::Current);
            }
            // The rows the menu remembered for its next undo entry are gone:
            // the next choice is undone to the row shown now.
            ColorSchemeMenu->initUndo(ColorSchemeMenu->currentIndex());
        }
        if (last < 0) {
            // Without a scheme there is nothing to edit, so the switch is cleared as well as
            // disabled. When rows exist it is only enabled again and keeps its checked state.
            AllowColorSchemeEditingCheck->setChecked(false);
            AllowColorSchemeEditingCheck->setEnabled(false);
        } else {
            AllowColorSchemeEditingCheck->setEnabled(true);
            // The selection made here counts as the program's choice.
            schemeChosen();
        }
        ColorSchemeMenu->update();
    });
}

// Runs for a choice in the menu and at the end of a rebuild. Both make the shown row current, but
// only a choice with userClicked set applies the scheme and repaints the swatches; a rebuild
// leaves that to its caller.
void PrefsWindow::schemeChosen()
{
    ErrorReporter::Guarded([this] {
        // Must come before Current changes, as it still names the scheme being left. Going from
        // row 1 to row 3 with unsaved edits, they are stored in row 1; one step later they would
        // overwrite row 3.
        if (WinSchemes::ColorsChanged)
            WinSchemes::SaveColorScheme(WinSchemes::Current);
        const int row = ColorSchemeMenu->currentIndex();
        if (row < 0 || row >= WinSchemes::Colors.rows())
            return;
        WinSchemes::Current = row;
        if (ColorSchemeMenu->userClicked) {
            WinSchemes::SetAndUpdate();
            for (UndoableColorCanvas* swatch : SchemeColorCanvas)
                swatch->update();
        }
        UpdateColorPanel();
    });
}

// Brings the editing controls in line with the checkbox. The scheme menu, Restore Schemes and the
// file buttons are not touched here, so schemes can still be chosen while editing is off.
void PrefsWindow::applyEditingSwitch()
{
    ErrorReporter::Guarded([this] {
        const bool on = AllowColorSchemeEditingCheck->isChecked();
        const bool user = AllowColorSchemeEditingCheck->userChecked;
        WinSchemes::AllowColorSchemeEditing = on;
        for (int i = 0; i < 3; ++i) {
            SchemeColorCanvas.at(size_t(i))->SetIsEnabled(on);
            SchemeColorCanvasLabel.at(size_t(i))->setEnabled(on);
        }
        // The fourth swatch needs two conditions, editing allowed and the User option chosen. With
        // editing on and Auto selected, the first three swatches are live and this one is not.
        const bool userColour = on && m_textColorOptionValue == 2;
        SchemeColorCanvas.at(3)->SetIsEnabled(userColour);
        SchemeColorCanvasLabel.at(3)->setEnabled(userColour);
        AddRemoveSchemeButtons->setEnabled(on);
        EditSchemeNameButton->setIsEnabled(on);
        for (UndoableRadioButton* option : TextColorOptions)
            option->setEnabled(on);
        if (!on) {
            // Turning editing off stores unsaved colours in the current scheme before Current is
            // matched to the menu's row. An empty menu leaves Current as it was.
            if (WinSchemes::ColorsChanged)
                WinSchemes::SaveColorScheme(WinSchemes::Current);
            if (ColorSchemeMenu->currentIndex() >= 0)
                WinSchemes::Current = ColorSchemeMenu->currentIndex();
            if (user) {
                // colourPicked doesn't look at the editing switch, so a panel left open could go
                // on changing colours. This happens only when the user cleared the box, not when
                // the program did.
                NSColorPanel::Close();
                for (UndoableColorCanvas* swatch : SchemeColorCanvas)
                    swatch->CancelClick();
            }
        }
        if (user)
            WinSchemes::SetAndUpdate();
        update();
    });
}

// Stores the option and derives the two WinSchemes flags from it: 0 clears both, 1 sets
// useBWtextOnly, 2 sets useUserTextColorOnly, so they are never both set here. The windows are
// updated only for a user's choice.
void PrefsWindow::textOptionChosen(int index, bool user)
{
    ErrorReporter::Guarded([this, index, user] {
        m_textColorOptionValue = index;
        WinSchemes::useBWtextOnly = index == 1;
        WinSchemes::useUserTextColorOnly = index == 2;
        if (WinSchemes::ColorsChanged)
            WinSchemes::SaveColorScheme(WinSchemes::Current);
        const bool userColour = index == 2 && WinSchemes::AllowColorSchemeEditing;
        SchemeColorCanvas.at(3)->SetIsEnabled(userColour);
        SchemeColorCanvasLabel.at(3)->setEnabled(userColour);
        // Auto and Mono leave no colour to pick for the text, so the fourth swatch's click is
        // cancelled. The panel closes whichever swatch it was serving.
        if (index != 2 && user) {
            NSColorPanel::Close();
            SchemeColorCanvas.at(3)->CancelClick();
        }
        if (user)
            WinSchemes::SetAndUpdate();
    });
}

// Makes the clicked swatch the target of the colour panel. It also runs when undo or redo raises
// the swatch's Action; then the colour is passed on at once and no panel opens.
void PrefsWindow::swatchClicked(int index)
{
    ErrorReporter::Guarded([this, index] {
        UndoableColorCanvas* swatch = SchemeColorCanvas.at(size_t(index));
        // Set before anything can report a colour, because colourPicked applies each one to the
        // swatch with this number.
        ColorObserver->ColorCanvasNumber = index;
        {
            // Showing the swatch's colour in the panel is no pick.
            m_settingPanelColour = true;
            NSColorPanel::SetSelectedColor(swatch->myColor);
            m_settingPanelColour = false;
        }
        if (uMgr()->undoing() || uMgr()->redoing()) {
            // The m_settingPanelColour flag is down again by now, so colourPicked doesn't discard
            // a notification raised by this call, and the undone colour can reach the windows.
            ColorObserver->CallColorChangedEvent(swatch->myColor);
            return;
        }
        NSColorPanel::Show(this);
    });
}

// Applies a colour to the swatch last clicked and to the working colours, then refreshes the parts
// of the windows that use it. Two flags guard the entry: one is up while the program itself loads
// the panel, the other while an earlier colour is still being applied, which stops the refresh
// from re-entering.
void PrefsWindow::colourPicked(const QColor& colour)
{
    if (m_settingPanelColour || g_applyingColour)
        return;
    g_applyingColour = true;
    const bool failed = !ErrorReporter::Guarded([this, &colour] {
        const int n = ColorObserver->ColorCanvasNumber;
        // A number outside 0 to 3 changes nothing and doesn't mark the scheme as edited. It
        // returns true so that this isn't taken for a failure, and the guard flag is released
        // below.
        if (n < 0 || n > 3)
            return true;
        SchemeColorCanvas.at(size_t(n))->SetValue(colour);
        // Stored before the refresh, since a swatch takes its colour from CurrentColors each time
        // it paints and would otherwise show the old one.
        WinSchemes::CurrentColors.at(size_t(n)) = colour;
        // Background and text colour (0 and 3) refresh all windows, the marquee and button colours
        // only their own parts. The last branch can only be 2 after the range check.
        if (n == 0 || n == 3)
            WindowRecolouring::RefreshAllWindows();
        else if (n == 1)
            WindowRecolouring::UpdateMarqueeColors();
        else
            WindowRecolouring::UpdateButtonColor();
        update();
        // Marks the working colours as differing from the table. They reach a scheme row only when
        // a later step, such as choosing another scheme or turning editing off, calls
        // SaveColorScheme.
        WinSchemes::ColorsChanged = true;
        return true;
    });
    // After a failure the flag stays set, as the error handler ends the program.
    if (!failed)
        g_applyingColour = false;
}

// Keeps an open panel on the working colour of its swatch after the scheme changes; a hidden panel
// is left alone.
void PrefsWindow::UpdateColorPanel()
{
    ErrorReporter::Guarded([this] {
        if (!NSColorPanel::Visible())
            return;
        // The clamp serves this lookup only: -1 reads colour 0, but ColorCanvasNumber itself keeps
        // its value.
        const int n = std::clamp(ColorObserver->ColorCanvasNumber, 0, 3);
        m_settingPanelColour = true;
        NSColorPanel::SetSelectedColor(WinSchemes::CurrentColors.at(size_t(n)));
        m_settingPanelColour = false;
        ColorObserver->CallColorChangedEvent(NSColorPanel::SelectedColor());
    });
}

// Call this whenever rows are inserted, removed or replaced, before the menu is rebuilt. Renaming
// doesn't need it, because the rows keep their places.
void PrefsWindow::dropSchemeUndos()
{
    // Entries of the scheme menu name rows that may have moved or gone.
    uMgr()->removeMyUndos(ColorSelectGroupBox);
}

// Stores the working colours under a name the user gives. A name already in the table reuses that
// row; a new name gets a row just below the selected one. Here m is the last row and k the last
// column.
void PrefsWindow::addScheme()
{
    ErrorReporter::Guarded([this] {
        int c = ColorSchemeMenu->currentIndex();
        const int m = WinSchemes::Colors.rows() - 1;
        // Takes at least kLastColumn, so that a table with fewer columns is widened when a row is
        // inserted.
        const int k = std::max(WinSchemes::Colors.cols() - 1, WinSchemes::kLastColumn);
        // tempSchemeName passes the name both ways: it offers the selected scheme's name to
        // askSchemeName and brings back the answer. Empty afterwards means that nothing is added.
        WinSchemes::tempSchemeName
            = c >= 0 ? WinSchemes::CellText(WinSchemes::Colors(c, WinSchemes::kNameColumn)) : QString();
        if (askSchemeName)
            askSchemeName();
        if (WinSchemes::tempSchemeName.isEmpty())
            return;
        int found = -1;
        // The comparison is exact, including case, and stops at the first match.
        for (int r = 0; r <= m && found < 0; ++r) {
            if (WinSchemes::CellText(WinSchemes::Colors(r, WinSchemes::kNameColumn)) == WinSchemes::tempSchemeName)
                found = r;
        }
        if (found >= 0) {
            c = found;
        } else if (m + 1 >= WinSchemes::kMostSchemes) {
            // The table is full; the preferences file would read no more.
            beep();
            return;
        } else {
            // With nothing selected c is -1 and the new row becomes row 0.
            c = c + 1;
            WinSchemes::Colors.redim(m + 2, k + 1);
            // Copies from the bottom up so that no row is overwritten before it has moved. With
            // rows A, B, C and A selected, c is 1 and m is 2: C goes to row 3, B to row 2, and row
            // 1 is free for the new scheme.
            for (int r = m; r >= c; --r) {
                for (int col = 0; col <= k; ++col)
                    WinSchemes::Colors(r + 1, col) = WinSchemes::Colors(r, col);
            }
        }
        WinSchemes::Colors(c, WinSchemes::kNameColumn) = WinSchemes::tempSchemeName;
        WinSchemes::SaveColorScheme(c);
        dropSchemeUndos();
        SetupWindowSchemeMenu();
        if (savePrefsNow)
            savePrefsNow();
    });
}

// Deletes the selected scheme after a confirmation. Here m is the last row that will remain, so m
// below 0 means at most one scheme exists, and that one is refused with a beep.
void PrefsWindow::removeScheme()
{
    ErrorReporter::Guarded([this] {
        const int c = ColorSchemeMenu->currentIndex();
        const int m = WinSchemes::Colors.rows() - 2;
        const int k = WinSchemes::Colors.cols() - 1;
        if (c < 0 || m < 0) {
            beep();
            return;
        }
        const QString name = WinSchemes::CellText(WinSchemes::Colors(c, WinSchemes::kNameColumn));
        const int answer = myMsg::Sheet(
            QStringLiteral("Are You SURE you want to DELETE the Scheme \"") + name + QStringLiteral("\" ?"),
            QStringLiteral("This can NOT be undone!"), QStringLiteral("Delete"), myMsg::kAskCaution, this);
        if (answer != 1)
            return;
        // Closes the gap from the top down, then the table is cut by one row. Removing row 1 of
        // four, m is 2: row 2 moves to 1 and row 3 to 2. Removing the last row skips the loop.
        for (int r = c; r <= m; ++r) {
            for (int col = 0; col <= k; ++col)
                WinSchemes::Colors(r, col) = WinSchemes::Colors(r + 1, col);
        }
        WinSchemes::Colors.redim(m + 1, k + 1);
        // Unsaved edits belonged to the deleted scheme. Left marked, they would be saved by the
        // menu rebuild into the neighbour that Current names next.
        WinSchemes::ColorsChanged = false;
        // Selects the scheme above the deleted one. After deleting row 0 it stays 0, which is now
        // the former second scheme.
        WinSchemes::Current = std::max(c - 1, 0);
        dropSchemeUndos();
        SetupWindowSchemeMenu();
        // The rebuild applies colours only for a user's click in the menu, so the new current
        // scheme has to be applied here.
        WinSchemes::SetAndUpdate();
        if (savePrefsNow)
            savePrefsNow();
    });
}

void PrefsWindow::restoreSchemes()
{
    ErrorReporter::Guarded([this] {
        const int answer
            = myMsg::Sheet(QStringLiteral("Are You SURE you want to RESTORE the ORIGINAL Schemes ?"),
                QStringLiteral("ALL OTHER Schemes will be DELETED!"), QStringLiteral("Restore"),
                myMsg::kAskCaution, this);
        if (answer != 1)
            return;
        // Cleared before the table is reset; otherwise the rebuild further down would write the
        // old edits over a restored scheme.
        WinSchemes::ColorsChanged = false;
        WinSchemes::Initialize();
        WinSchemes::SetAndUpdate();
        dropSchemeUndos();
        SetupWindowSchemeMenu();
        update();
        if (savePrefsNow)
            savePrefsNow();
    });
}

// Renames one row in place; an index outside the table or an empty answer changes nothing. The
// rebuild that follows also saves pending colour edits through schemeChosen.
void PrefsWindow::EditSchemeName(int index)
{
    ErrorReporter::Guarded([this, index] {
        if (index < 0 || index >= WinSchemes::Colors.rows())
            return;
        WinSchemes::tempSchemeName = WinSchemes::CellText(WinSchemes::Colors(index, WinSchemes::kNameColumn));
        if (askSchemeName)
            askSchemeName();
        if (WinSchemes::tempSchemeName.isEmpty())
            return;
        WinSchemes::Colors(index, WinSchemes::kNameColumn) = WinSchemes::tempSchemeName;
        SetupWindowSchemeMenu();
    });
}

void PrefsWindow::schemeFile(int index)
{
    ErrorReporter::Guarded([this, index] {
        const QString path = chooseSchemeFile ? chooseSchemeFile(index == 2) : QString();
        // A refusal or a failed write is told as a sheet on this window.
        const auto tell = [this](std::optional<Notice> notice) {
            if (!notice)
                return;
            // The notice arrives by value, so the window is set on this lambda's own copy.
            notice->window = static_cast<QWidget*>(this);
            Ask::Tell(*notice);
        };
        if (index == 2) {
            tell(WinSchemes::Save(path).notice);
            return;
        }
        if (path.isEmpty())
            return;
        const WinSchemes::FileOutcome loaded = WinSchemes::Load(path, index == 1);
        tell(loaded.notice);
        // The message and the result are handled separately: a load can bring a notice and still
        // be done. Only a finished load has new rows, which make the old undo entries and the menu
        // stale.
        if (loaded.done) {
            dropSchemeUndos();
            SetupWindowSchemeMenu();
            // The rebuild repaints the swatches only for a user's click, so they are asked for it
            // here.
            for (UndoableColorCanvas* swatch : SchemeColorCanvas)
                swatch->update();
        }
    });
}
