/*
 * Keeps the list of live toolbars, through which a click on an action finds the HIToolbar that
 * owns its QToolBar. The list holds plain pointers, so a toolbar has to be taken out before it is
 * destroyed, as HIToolbar::Destroy does. Helpers for standard identifiers and for encoding
 * pictures as PNG sit beside it.
 */
#include "platform/toolbar/hi_toolbar_module.h"

#include "platform/toolbar/hi_toolbar.h"
#include "services/exceptions.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <vector>

namespace HIToolbarModule {
namespace {

std::vector<HIToolbar*>& toolbars()
{
    // Built on first use and shared by the functions below.
    static std::vector<HIToolbar*> list;
    return list;
}

} // namespace

bool IsStandardIdentifier(const QString& identifier)
{
    return identifier == kSeparatorIdentifier || identifier == kSpaceIdentifier
        || identifier == kFlexibleSpaceIdentifier || identifier == kCustomizeIdentifier;
}

int IndexOf(const HIToolbar* toolbar)
{
    if (toolbar == nullptr)
        return -1;
    const auto& list = toolbars();
    for (size_t i = 0; i < list.size(); ++i) {
        // Toolbars are matched by their QToolBar, not by address.
        if (list[i]->Handle() == toolbar->Handle())
            return int(i);
    }
    return -1;
}

void Append(HIToolbar* toolbar)
{
    if (toolbar != nullptr && IndexOf(toolbar) < 0)
        toolbars().push_back(toolbar);
}

void Remove(const HIToolbar* toolbar)
{
    const int index = IndexOf(toolbar);
    if (index >= 0)
        toolbars().erase(toolbars().begin() + index);
}

HIToolbar* FindToolbar(const QToolBar* reference)
{
    if (reference == nullptr)
        return nullptr;
    const auto& list = toolbars();
    const auto it = std::find_if(
        list.begin(), list.end(), [reference](const HIToolbar* t) { return t->Handle() == reference; });
    return it == list.end() ? nullptr : *it;
}

QString reverseIntel(const QString& text)
{
    QString reversed = text;
    // "tdel" becomes "ledt".
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

QByteArray AsMemoryBlockPNG(const QImage* picture)
{
    if (picture == nullptr)
        throw NilObjectException();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An image without pixels writes nothing, so the result is empty; only a null pointer throws.
    picture->save(&buffer, "PNG");
    return bytes;
}

QByteArray AsString(const QImage* picture)
{
    return AsMemoryBlockPNG(picture);
}

void SetHasToolbarButton(QWidget* window, bool /*has*/)
{
    if (window == nullptr)
        throw NilObjectException();
}

} // namespace HIToolbarModule
