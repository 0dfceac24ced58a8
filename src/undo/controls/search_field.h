#pragma once

#include "controls/widgets/widget_accessibility.h"
#include "undo/controls/notifying_edit_field.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QAction;

// A drawn search field: a rounded field 22 pixels high whose left cap pops
// up the recent searches, whose middle holds a notifying edit field (its
// child, typed into with undo as any undoable field) and whose right end
// shows a clear button while there is search text. Empty and unfocused it
// shows the grey prompt "Search Moods". The owner does the searching; the
// field collects the text and keeps SearchAgain, SearchIndex and
// LastFoundText for it.
//
// The focus ring lies outside the field proper, so the widget is the field
// grown by kRingMargin on every side and paints the ring itself there:
// fieldRect() is the 22-pixel field, and setFieldGeometry places it.
// Main thread only.
class SearchFieldCanvas : public QWidget,
                          public EditFieldEventReceiver,
                          public AccessibleWidgetInfo,
                          public AccessiblePromptField {
    Q_OBJECT
public:
    static constexpr int kRingMargin = 4;
    static constexpr int kFieldHeight = 22;
    static inline const QString kPrompt = QStringLiteral("Search Moods");
    static inline const QColor kRingColour { 0x6D, 0xA0, 0xE2 };
    static inline const QColor kPromptColour { 127, 127, 127 };

    explicit SearchFieldCanvas(QWidget* parent = nullptr);
    ~SearchFieldCanvas() override;

    // The field's own rectangle in the parent's coordinates; the widget
    // takes it grown by the ring margin. The height is always 22.
    void setFieldGeometry(const QRect& field);
    QRect fieldRect() const;

    bool hasFocus = false;
    bool SearchAgain = false;
    int SearchIndex = 0;
    QString LastFoundText;
    bool UseFocusRing = true;

    // The owner's ClearClicked: true leaves the field as it is.
    std::function<bool()> clearClickedHandler;

    NotifyingEditField* UserText();
    QString SearchText();
    void setSearchText(const QString& text);
    void SetPromptText();
    void SetFocus();
    bool showsPrompt() const { return !pHasSearchText; }

    // The recent-search menu, counted from 0; out-of-range indices are
    // ignored by the setters and read as false or "".
    void AppendListItem(const QString& text);
    void InsertListItem(int index, const QString& text);
    void RemoveListItem(int index);
    void ClearList();
    int ListCount() const;
    QString ListText(int index) const;
    int ListIndex() const { return selectedMenuItem; }
    // Makes the entry the search text and gives the entry field the focus.
    void setListIndex(int index);
    bool ListItemEnabled(int index) const;
    void setListItemEnabled(int index, bool on);
    bool ListItemChecked(int index) const;
    void setListItemChecked(int index, bool on);
    // Groups of four leading spaces.
    int ListItemIndent(int index) const;
    void setListItemIndent(int index, int groups);
    // Moves LastFoundText to the top of the menu: newest first, no text
    // twice, at most 11 entries.
    void ListUpdate(bool select);
    void ListItemCheckChange(int index);

    // The texts every search field shares: at the last accepted Return and
    // after the last printable key.
    static QString LastSelectedText;
    static QString SavedText;
    static void resetSharedTexts();

    // The recent-search pop-up: the chosen action, or none. Tests replace it.
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& at)>;
    static void setMenuRunner(MenuRunner runner);

    // The artwork, drawn once: 0 left cap, 1 middle, 2 right cap, 3 clear,
    // 4 pressed clear. A mask pixel counts where the picture is opaque.
    static const QImage& picture(int which);

    bool clearButtonPressed() const { return ClearButtonPressed; }
    bool IsLeftCapClick(int x, int y);
    bool IsClearButtonClick(int x, int y) const;

    // EditFieldEventReceiver
    void HandleTextChange() override;
    void HandleGotFocus() override;
    void HandleLostFocus() override;
    void HandleKeyDown(const QString& key) override;

    // Heard as a group: the entry field inside it with the recent searches
    // and the clear button as its actions. The entry field says the prompt,
    // so the group has a name of its own.
    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleText() const override { return QStringLiteral("Mood search"); }
    QString accessibleValue() const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;
    // The whole prompt, where the entry field shows it cut to its room.
    QString accessiblePrompt(const QLineEdit* field) const override;

Q_SIGNALS:
    void MenuItemSelected();
    void TextChanged();
    void TextAccepted();
    void GotFocus();
    void LostFocus();

protected:
    // Raises GotFocus; the mood search field notes its state first.
    virtual void gotFocus() { Q_EMIT GotFocus(); }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Space while the canvas itself has the focus (a click on its cap gives
    // it) pops the menu up, as that click does.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void open();
    void ResizeTextField();
    int SelectMenuItem();
    void HandleClearButtonAction();
    // A click on the magnifier (the recent searches' menu) and on the clear
    // button, from the mouse or the accessibility layer.
    void leftCapClicked();
    void clearClicked();
    QAction* entry(int index) const;
    // x, y in field coordinates.
    QPoint toField(const QPoint& widgetPoint) const;
    void setEntryColour(const QColor& colour);

    QPointer<NotifyingEditField> pTextField;
    QMenu* theList = nullptr;
    int selectedMenuItem = -1;
    bool pHasSearchText = false;
    bool ClearButtonPressed = false;
    int MouseDragX = 0;
    int MouseDragY = 0;
    QSize oldSize;
    bool mOpened = false;
};

// The main window's mood search field: notes the moods list's highlighted
// row and that the focus has just arrived, before GotFocus is raised.
class MoodEditField : public SearchFieldCanvas {
    Q_OBJECT
public:
    explicit MoodEditField(QWidget* parent = nullptr);

    int LastHiliteRow = -1;
    bool JustGotHere = false;
    // The moods list's highlighted row (-1 for none); set by the window.
    std::function<int()> highlightedRow;

protected:
    void gotFocus() override;
};
