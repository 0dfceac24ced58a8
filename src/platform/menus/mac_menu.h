#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QWidget;

// One row of a menu table: the item's text and its four-character command code.
struct MacMenuItem {
    QString text;
    QString commandID;
};

// A menu offered by item index, counted from 1: the tray menu and the lists
// of the pop-up list buttons. The name is the old platform's menu manager's;
// here it is a QMenu (made and owned, or wrapped) whose QActions are its
// items, each carrying its command code. Item texts are shown literally ("&" is not a
// mnemonic); a text of exactly "-" is a separator. An index outside 1..Count
// is ignored: getters answer their default ("", 0, false, null), setters
// change nothing. Main thread only.
class MacMenu : public QObject {
    Q_OBJECT

public:
    // The ID of a menu made by the plain constructor.
    static constexpr int kNewMenuID = 37;

    // A new empty menu with ID 37, owned by this object.
    MacMenu();
    // A wrapper round an existing menu; it owns nothing and changes nothing
    // when it ends. A null menu gives a wrapper with no menu.
    explicit MacMenu(QMenu* ref);
    // A new menu holding copies of the items of menu and of their submenus,
    // with the same IDs, owned by the new object; null gives an object with
    // no menu.
    static std::unique_ptr<MacMenu> Duplicate(const MacMenu* menu);
    ~MacMenu() override;

    QMenu* Ref() const { return m_ref; }
    int MenuID() const;
    bool Equals(const MacMenu* other) const;

    int Count() const;
    void Append(const QString& text);
    // Appends the table's rows in order, each enabled and carrying its code.
    void AppendTable(const QList<MacMenuItem>& rows);
    // The new item becomes item index: 1 puts it first, Count + 1 last.
    void Insert(int index, const QString& text);
    void Remove(int index);
    QString Text(int index) const;
    void SetText(int index, const QString& text);
    // The first index whose text equals text exactly; -1 when none.
    int IndexOf(const QString& text) const;

    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    bool Bold(int index) const;
    void SetBold(int index, bool bold);
    bool Underline(int index) const;
    void SetUnderline(int index, bool underline);
    bool Enabled(int index) const;
    void SetEnabled(int index, bool enabled);
    // Four-character command code; "" when none was set.
    QString CommandID(int index) const;
    void SetCommandID(int index, const QString& code);
    // An icon named by a four-character selector, looked up in the icon theme.
    void SetIcon(int index, const QString& selector);
    int Indent(int index) const;
    void SetIndent(int index, int level);
    QString TextFont(int index) const;
    void SetTextFont(int index, const QString& family);

    // The whole menu's font family and pixel size.
    QString TextFont() const;
    void SetTextFont(const QString& family);
    int TextSize() const;
    void SetTextSize(int pixels);

    // A new wrapper of the item's submenu on every call; null when none.
    std::unique_ptr<MacMenu> Submenu(int index) const;
    // Attaches sub's menu to the item and numbers it one above the last ID
    // this object gave (1, 2, 3 ...). A null sub changes nothing. The menu
    // goes into this menu's keeping.
    void SetSubmenu(int index, MacMenu* sub);

    // Pops the menu up with its top left at (x, y) of from (screen
    // coordinates when from is null) and raises Action for a choice.
    void Show(QWidget* from, int x, int y);
    // Pops the menu up with item under the pointer at (x, y) and answers the
    // chosen item's index within the menu that holds it, 0 when dismissed.
    int PopUp(QWidget* from, int x, int y, int item);

Q_SIGNALS:
    // menu: a wrapper of the menu (this one or a submenu) holding the chosen
    // item, valid during the emission only; item: its index there.
    void Action(MacMenu* menu, int item);

private:
    QAction* at(int index) const;
    QPoint screenPoint(QWidget* from, int x, int y) const;

    QPointer<QMenu> m_ref;
    bool m_owned = false;
    int m_lastMenuIDAssigned = 0;
};
