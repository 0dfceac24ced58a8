/*
 * Presents a QAction as a toolbar item and keeps its identifier, attribute bits and command code
 * as properties on the action, so a wrapper made later round the same action reads the same
 * values. An item made from an identifier owns its action until adoptInto gives it to a QToolBar,
 * while wrap makes a view that owns nothing. Once adopted, the action's parent leads to the
 * QToolBar and HIToolbarModule leads from there to the HIToolbar; a click follows that path to
 * ClickItem.
 */
#include "platform/toolbar/hi_toolbar_item.h"

#include "platform/toolbar/hi_toolbar.h"
#include "platform/toolbar/hi_toolbar_module.h"
#include "platform/toolbar/toolbar_properties.h"
#include "services/exceptions.h"
#include "services/system_info.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSizePolicy>
#include <QStyle>
#include <QToolBar>
#include <QWidgetAction>

namespace {

// Keys of dynamic properties on the QAction. Their values last as long as the action, not the item
// object that set them.
constexpr const char* kAttributesProperty = "gwToolbarAttributes";
constexpr const char* kCommandProperty = "gwToolbarCommandID";
// Width of the fixed space in pixels.
constexpr int kSpaceWidth = 16;

// Space and flexible space: an empty widget in the toolbar, fixed or growing.
class SpacerAction : public QWidgetAction {
public:
    // Made without a parent, so the HIToolbarItem holding it owns it until a toolbar adopts it.
    SpacerAction(bool flexible, QString name)
        : QWidgetAction(nullptr)
        , m_flexible(flexible)
        , m_name(std::move(name))
    {
    }

protected:
    // Qt calls this when the action is put into a container such as a QToolBar, with that
    // container as parent.
    QWidget* createWidget(QWidget* parent) override
    {
        auto* spacer = new QWidget(parent);
        // The widget shows no text, so this name is all that assistive tools have to announce.
        spacer->setAccessibleName(m_name);
        if (m_flexible) {
            // Expanding makes the toolbar's layout give this widget the spare width, which pushes
            // the items after it towards the far end.
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        } else {
            spacer->setFixedWidth(kSpaceWidth);
        }
        return spacer;
    }

private:
    bool m_flexible;
    QString m_name;
};

QAction* makeAction(const QString& identifier)
{
    QAction* action = nullptr;
    if (identifier == HIToolbarModule::kSpaceIdentifier) {
        action = new SpacerAction(false, QStringLiteral("Space"));
    } else if (identifier == HIToolbarModule::kFlexibleSpaceIdentifier) {
        action = new SpacerAction(true, QStringLiteral("Flexible Space"));
    } else {
        action = new QAction(nullptr);
        action->setSeparator(identifier == HIToolbarModule::kSeparatorIdentifier);
    }
    // This property is what makes an action a toolbar item: HIToolbar passes over actions without
    // it when it lists, counts or saves.
    action->setProperty(kToolbarIdentifierProperty, identifier);
    return action;
}

quint32 standardAttributes(const QString& identifier)
{
    const bool spacer = identifier == HIToolbarModule::kSeparatorIdentifier
        || identifier == HIToolbarModule::kSpaceIdentifier
        || identifier == HIToolbarModule::kFlexibleSpaceIdentifier;
    return spacer ? HIToolbarItem::kAllowDuplicates | HIToolbarItem::kIsSeparator : 0;
}

// The delete icon: the icon theme's, else the one Qt's own style carries.
QIcon deleteIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("edit-delete"));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_TrashIcon);
    return icon;
}

} // namespace

HIToolbarItem::HIToolbarItem(const QString& identifier)
    : HIToolbarItem(identifier, standardAttributes(identifier))
{
}

HIToolbarItem::HIToolbarItem(const QString& identifier, quint32 attributes)
    : m_handle(makeAction(identifier))
    , m_owned(true)
{
    m_handle->setProperty(kAttributesProperty, attributes);
    // Connected here and not in the wrapping constructor, so a click is reported once however many
    // wrappers are made round the action.
    InstallCarbonEventsHandler();
}

HIToolbarItem::HIToolbarItem(QAction* reference, bool owned)
    : m_handle(reference)
    , m_owned(owned)
{
}

HIToolbarItem HIToolbarItem::wrap(QAction* reference)
{
    return HIToolbarItem(reference, false);
}

// Lets items be returned by value and stored in the vector that HIToolbar::Items builds.
HIToolbarItem::HIToolbarItem(HIToolbarItem&& other) noexcept
    : m_handle(other.m_handle)
    , m_owned(other.m_owned)
    , m_shortHelpTag(std::move(other.m_shortHelpTag))
    , m_longHelpTag(std::move(other.m_longHelpTag))
{
    // Without this the moved-from item would delete the action when it ends, while the new item
    // still refers to it.
    other.m_owned = false;
}

HIToolbarItem::~HIToolbarItem()
{
    // The parent is checked as well as the flag, so an action that was given a parent by other
    // means is left to that parent.
    if (m_owned && m_handle && m_handle->parent() == nullptr)
        delete m_handle.data();
}

void HIToolbarItem::adoptInto(QToolBar* toolbar)
{
    if (!m_handle)
        return;
    // The parent does two jobs: it deletes the action together with the toolbar, and it is how
    // ToolbarHandle finds the toolbar.
    m_handle->setParent(toolbar);
    m_owned = false;
}

void HIToolbarItem::InstallCarbonEventsHandler()
{
    QAction* action = m_handle;
    // The handler captures the action because the item object is usually gone by the time of a
    // click. The toolbar is looked up at each click, so nothing happens once it has left the
    // registry. With the action as context, the connection ends with it.
    QObject::connect(action, &QAction::triggered, action, [action] {
        const HIToolbarItem item = wrap(action);
        if (HIToolbar* toolbar = item.Toolbar())
            toolbar->ClickItem(item.Identifier());
    });
}

QString HIToolbarItem::Identifier() const
{
    return m_handle ? m_handle->property(kToolbarIdentifierProperty).toString() : QString();
}

// An action's text marks its shortcut letter with "&": a caption's own "&"
// ("Vol&Tempo") is doubled so that it shows.
QString HIToolbarItem::Caption() const
{
    return m_handle ? QString(m_handle->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) : QString();
}

void HIToolbarItem::SetCaption(const QString& caption)
{
    // Each "&" is doubled and Caption halves each pair, so the text survives the round trip:
    // "A&&B" is stored as "A&&&&B" and read back as "A&&B".
    if (m_handle)
        m_handle->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void HIToolbarItem::SetHelpTag(const QString& text)
{
    m_shortHelpTag = text;
    SetHelpTags();
}

void HIToolbarItem::SetLongHelpTag(const QString& text)
{
    m_longHelpTag = text;
    SetHelpTags();
}

void HIToolbarItem::SetHelpTags()
{
    if (!m_handle)
        return;
    m_handle->setToolTip(m_shortHelpTag);
    m_handle->setStatusTip(m_longHelpTag);
}

bool HIToolbarItem::Enabled() const
{
    return m_handle && m_handle->isEnabled();
}

void HIToolbarItem::SetEnabled(bool enabled)
{
    if (m_handle)
        m_handle->setEnabled(enabled);
}

quint32 HIToolbarItem::GetAttributes() const
{
    return m_handle ? m_handle->property(kAttributesProperty).toUInt() : 0;
}

void HIToolbarItem::ChangeAttributes(quint32 set, quint32 clear)
{
    if (!m_handle)
        return;
    // Clearing comes last, so a bit named in both arguments ends up off. Starting from 9, setting
    // 128 gives 137 and clearing it gives 9 again.
    const quint32 attributes = (GetAttributes() | set) & ~clear;
    m_handle->setProperty(kAttributesProperty, attributes);
    // Only a checkable action can show as checked, so this comes before setChecked.
    m_handle->setCheckable((attributes & kSelected) != 0);
    m_handle->setChecked((attributes & kSelected) != 0);
}

void HIToolbarItem::setBit(quint32 bit, bool on)
{
    if (on)
        ChangeAttributes(bit, 0);
    else
        ChangeAttributes(0, bit);
}

void HIToolbarItem::SetSelected(bool on)
{
    if (GlobalMethods::IsOSok)
        setBit(kSelected, on);
}

QString HIToolbarItem::CommandID() const
{
    return m_handle ? m_handle->property(kCommandProperty).toString() : QString();
}

void HIToolbarItem::SetCommandID(const QString& code)
{
    if (m_handle)
        m_handle->setProperty(kCommandProperty, code.left(4));
}

QToolBar* HIToolbarItem::ToolbarHandle() const
{
    // Null until adoptInto has run, since inserting an action into a toolbar does not set its
    // parent.
    return m_handle ? qobject_cast<QToolBar*>(m_handle->parent()) : nullptr;
}

HIToolbar* HIToolbarItem::Toolbar() const
{
    const QToolBar* handle = ToolbarHandle();
    return handle == nullptr ? nullptr : HIToolbarModule::FindToolbar(handle);
}

void HIToolbarItem::SetImage(const QImage* picture)
{
    const QByteArray png = HIToolbarModule::AsString(picture);
    QImage image;
    // An image without pixels encodes to no bytes, fails to decode here and leaves the old icon in
    // place.
    if (!image.loadFromData(png, "PNG") || !m_handle)
        return;
    m_handle->setIcon(QIcon(QPixmap::fromImage(image)));
}

void HIToolbarItem::SetImage0(const QImage* picture, const QImage* mask)
{
    const QByteArray pictureBytes = HIToolbarModule::AsString(picture);
    // Decoded by content: the bytes are PNG whatever the old code claimed.
    QImage image;
    if (!image.loadFromData(pictureBytes) || !m_handle)
        return;
    // One 32-bit value per pixel is needed for the QRgb access below, and the colours are not
    // premultiplied, so the alpha can be replaced without touching them.
    image = image.convertToFormat(QImage::Format_ARGB32);
    QImage grey;
    // The mask becomes one byte per pixel and is stretched to the picture's size, so both can be
    // indexed by the same x and y. A mask that cannot be decoded is treated like a missing one.
    if (mask != nullptr && grey.loadFromData(HIToolbarModule::AsString(mask)))
        grey = grey.convertToFormat(QImage::Format_Grayscale8).scaled(image.size());
    else
        grey = QImage(); // no mask of its own: every pixel shows
    if (!grey.isNull()) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // The mask value is inverted into alpha: 0 gives 255, 64 gives 191 and 255 gives 0.
            // The picture's own alpha is replaced, not combined.
            const uchar* maskLine = grey.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - maskLine[x]);
        }
    }
    m_handle->setIcon(QIcon(QPixmap::fromImage(image)));
}

void HIToolbarItem::SetImageFromIcon(const QString& creator, const QString& type)
{
    if (!m_handle)
        return;
    if (creator == QLatin1String("macs") && type == QLatin1String("tdel"))
        m_handle->setIcon(deleteIcon());
}
