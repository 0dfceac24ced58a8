#pragma once

#include <QAction>
#include <QPointer>
#include <QString>

class HIToolbar;
class QImage;
class QToolBar;

// One item of a toolbar, by identifier: caption, help texts, enabled state,
// command code, attribute bits and image. The name is the old platform's
// toolbar item's; here the item is a QAction of the toolbar's QToolBar. Made by identifier it creates a new
// QAction, which it deletes at its end unless a toolbar has taken it; made
// round an existing action (wrap) it changes nothing at its end. A click on
// an item held by a registered toolbar raises that toolbar's ItemClicked.
// Main thread only.
class HIToolbarItem {
public:
    static constexpr quint32 kAllowDuplicates = 1;
    static constexpr quint32 kCantBeRemoved = 2;
    static constexpr quint32 kAnchoredLeft = 4;
    static constexpr quint32 kIsSeparator = 8;
    static constexpr quint32 kSelected = 128;

    // Separator, space and flexible space get allow-duplicates + separator
    // (9); every other identifier 0.
    explicit HIToolbarItem(const QString& identifier);
    HIToolbarItem(const QString& identifier, quint32 attributes);
    static HIToolbarItem wrap(QAction* reference);
    HIToolbarItem(HIToolbarItem&& other) noexcept;
    HIToolbarItem& operator=(HIToolbarItem&&) = delete;
    HIToolbarItem(const HIToolbarItem&) = delete;
    HIToolbarItem& operator=(const HIToolbarItem&) = delete;
    ~HIToolbarItem();

    QAction* Handle() const { return m_handle; }
    QString Identifier() const;

    QString Caption() const;
    void SetCaption(const QString& caption);
    // The short help text shows as the tooltip, the long one in the status bar.
    QString HelpTag() const { return m_shortHelpTag; }
    void SetHelpTag(const QString& text);
    QString LongHelpTag() const { return m_longHelpTag; }
    void SetLongHelpTag(const QString& text);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    bool AllowDuplicates() const { return (GetAttributes() & kAllowDuplicates) != 0; }
    void SetAllowDuplicates(bool on) { setBit(kAllowDuplicates, on); }
    bool CantBeRemoved() const { return (GetAttributes() & kCantBeRemoved) != 0; }
    void SetCantBeRemoved(bool on) { setBit(kCantBeRemoved, on); }
    bool AnchoredLeft() const { return (GetAttributes() & kAnchoredLeft) != 0; }
    void SetAnchoredLeft(bool on) { setBit(kAnchoredLeft, on); }
    void SetIsSeparator(bool on) { setBit(kIsSeparator, on); }
    bool Selected() const { return (GetAttributes() & kSelected) != 0; }
    // Only while GlobalMethods::IsOSok; shown as the checked state.
    void SetSelected(bool on);
    quint32 GetAttributes() const;

    // Four-character command code; "" when none.
    QString CommandID() const;
    void SetCommandID(const QString& code);

    // The toolbar holding the item; null when none, or when that toolbar is
    // not registered.
    QToolBar* ToolbarHandle() const;
    HIToolbar* Toolbar() const;

    // The picture's PNG form becomes the image; an undecodable picture keeps
    // the image as it was. A null picture raises NilObjectException.
    void SetImage(const QImage* picture);
    // The picture masked by mask (black shows, white hides), decoded by content.
    void SetImage0(const QImage* picture, const QImage* mask);
    // A system icon by creator and type; ("macs", "tdel") is the delete icon,
    // from the icon theme with a bundled fallback. An unknown pair changes nothing.
    void SetImageFromIcon(const QString& creator, const QString& type);

    // Has the action's toolbar take it over (the item then no longer deletes it).
    void adoptInto(QToolBar* toolbar);

private:
    explicit HIToolbarItem(QAction* reference, bool owned);
    void setBit(quint32 bit, bool on);
    void ChangeAttributes(quint32 set, quint32 clear);
    void SetHelpTags();
    void InstallCarbonEventsHandler();

    QPointer<QAction> m_handle;
    bool m_owned = false;
    QString m_shortHelpTag;
    QString m_longHelpTag;
};
