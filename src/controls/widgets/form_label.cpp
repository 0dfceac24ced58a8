/*
 * Builds QLabel captions from a LabelLook; the overload with a rectangle adds only the geometry,
 * and the parent, when given, owns the label.
 */
#include "controls/widgets/form_label.h"

#include <QLabel>

namespace FormKit {

QLabel* label(QWidget* parent, const QString& text, const LabelLook& look, const char* name)
{
    auto* l = new QLabel(text, parent);
    if (name != nullptr)
        l->setObjectName(QLatin1String(name));
    if (look.plainText)
        l->setTextFormat(Qt::PlainText);
    if (look.pixels > 0 || look.bold) {
        QFont f = l->font();
        if (look.pixels > 0)
            f.setPixelSize(look.pixels);
        if (look.bold)
            f.setBold(true);
        l->setFont(f);
    }
    l->setWordWrap(look.wrap);
    // setAlignment replaces both directions, so AlignLeft alone becomes AlignLeft with
    // AlignVCenter, while AlignLeft with AlignTop passes unchanged.
    const bool vertical = (look.align & Qt::AlignVertical_Mask) != 0;
    l->setAlignment(vertical ? look.align : look.align | Qt::AlignVCenter);
    return l;
}

QLabel* label(QWidget* parent, QRect place, const QString& text, const LabelLook& look, const char* name)
{
    QLabel* l = label(parent, text, look, name);
    l->setGeometry(place);
    return l;
}

} // namespace FormKit
