#pragma once

#include "platform/toolbar/hi_toolbar_item.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <memory>
#include <vector>

#include "platform/toolbar/toolbar_customize_dialog.h"
#include <QMainWindow>

// A window's customisable toolbar. The name is the old platform's toolbar
// API's; here it is a QToolBar added to the window's QMainWindow, customised
// in ToolbarCustomizeDialog (a QDialog) and saved by ToolbarArrangement in a
// file of the user's configuration folder. The owner registers the identifiers it
// offers; the toolbar asks it through the virtual events below for the
// default set and for the item of an identifier, restores the arrangement
// saved under its identifier when it is created, and saves it again when
// the user changes it and when it is destroyed. The window-bound subclass
// answers the events. Main thread only.
class HIToolbar {
public:
    // Attribute bits of the toolbar.
    static constexpr int kAutoSavesConfig = 1;
    static constexpr int kIsConfigurable = 2;
    // Failure statuses raised through Error.
    static constexpr int kParamErr = -50;
    static constexpr int kNoToolbarErr = -5600;

    HIToolbar() = default;
    HIToolbar(const HIToolbar&) = delete;
    HIToolbar& operator=(const HIToolbar&) = delete;
    virtual ~HIToolbar();

    // Makes the toolbar, puts it into the registry of live toolbars, attaches
    // it to window, restores the saved arrangement and shows it. A null
    // window raises NilObjectException after the toolbar is registered.
    bool Create(QMainWindow* window, const QString& identifier, const QString& applicationIdentifier);
    QToolBar* Handle() const { return m_handle; }
    QString Identifier() const;
    QMainWindow* Parent() const { return m_window; }

    // Registered identifiers: what the customisation dialog offers, in order.
    void RegisterToolbarItem(const QString& identifier);
    int IndexOf(const QString& identifier) const;
    int Count() const { return int(m_identifiers.size()); }
    // Raises OutOfBoundsException outside 0..Count - 1.
    QString Item(int index) const;
    // The owner's default set, registered identifiers only (repeats kept).
    QStringList GetDefaultIdentifiers();

    QStringList GetDefaultItems();
    bool CreateItem(HIToolbarItem& item);
    void ClickItem(const QString& identifier);
    // 5 ItemAdded, 6 ItemRemoved, 7 DisplayModeChanged, 8 DisplaySizeChanged,
    // 9 LayoutChanged; any other value nothing.
    void TriggerEvent(int kind);
    void HandleError(int status);

    // An identifier the owner declines adds nothing.
    void AppendItem(const QString& identifier);
    void InsertItem(int index, const QString& identifier);
    void RemoveItem(int index);
    // Removes the toolbar item carrying identifier (the first one).
    void RemoveItem(const QString& identifier);
    std::vector<HIToolbarItem> Items() const;
    // The first item carrying identifier; null when none.
    std::unique_ptr<HIToolbarItem> Item(const QString& identifier) const;
    // Fills an empty toolbar with the default set; a toolbar with items
    // (restored or added already) is left exactly as it is.
    void InitializeToolbar();
    // Removes every item; stops when a pass removes nothing.
    void deleteAll();

    // Before Create these raise NilObjectException: there is no window.
    bool Visible() const;
    void SetVisible(bool visible);
    bool IsCustomizable() const;
    void SetIsCustomizable(bool customizable);
    // 0 default (icon and label), 1 icon and label, 2 icon only, 3 label only.
    int DisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int mode);
    // 0 default, 1 normal, 2 small.
    int DisplaySize() const { return m_displaySize; }
    void SetDisplaySize(int size);

    // Opens the customisation dialog on the window (window-modal, not
    // blocking); "Done" applies and saves the arrangement. Nothing while the
    // toolbar is not customisable.
    void ShowCustomizationSheet();
    ToolbarCustomizeDialog* CustomizationSheet() const { return m_sheet; }
    // Replaces the items by the arrangement, as a customisation does, and saves it.
    void ApplyArrangement(const QStringList& identifiers);
    // The identifiers of the items now in the toolbar, in order.
    QStringList Arrangement() const;
    // The item the toolbar shows for identifier: the owner's, else the
    // standard item of a standard identifier; null when neither.
    std::unique_ptr<HIToolbarItem> MakeItem(const QString& identifier);

    // Saves the arrangement and leaves the registry; the toolbar stays on its
    // window, and its clicks reach no one from then on.
    void Destroy();

protected:
    virtual void DefaultItems(QStringList& identifiers);
    virtual bool ItemCreated(HIToolbarItem& item);
    virtual void Error(int status);
    virtual void ItemClicked(const QString& identifier);
    virtual void DisplayModeChanged() { }
    virtual void DisplaySizeChanged() { }
    virtual void LayoutChanged() { }
    virtual void ItemAdded() { }
    virtual void ItemRemoved() { }

private:
    QWidget* requireWindow() const;
    void addItem(HIToolbarItem& item, int index);
    bool SynchronizePreferences();
    int toolbarItemCount() const;
    void applyDisplay();

    QPointer<QToolBar> m_handle;
    QPointer<QMainWindow> m_window;
    QStringList m_identifiers;
    QString m_applicationIdentifier;
    int m_attributes = 0;
    int m_displayMode = 0;
    int m_displaySize = 0;
    QPointer<ToolbarCustomizeDialog> m_sheet;
};
