#include "controls/drawn/text_fit.h"

#include "controls/drawn/label_plus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <functional>

namespace TextFit {
namespace {

// What the fitting keeps on a control: the size its owner gave its font,
// the font the fitting set last (another one means the owner has set a
// new font since), and for a button its caption as given and as shown.
const char* const kBasePixels = "textFitBasePixels";
const char* const kFittedFont = "textFitFont";
const char* const kCaption = "textFitCaption";
const char* const kShown = "textFitShown";

// The designed labels' system text sat 2 pixels inside the side it was
// aligned to. Flush with its edge, a label's text would touch whatever its
// form puts right beside it (a box's border, a neighbour's caption).
constexpr int kEdgeInset = 2;
// The inset the fitting gave a label, -1 for a label whose owner set
// margins, an indent or a frame of its own (left as its owner made it).
const char* const kInset = "textFitInset";

// Our own font and text changes come back as events: they are not fitted again.
bool g_fitting = false;

struct Busy {
    Busy() { g_fitting = true; }
    ~Busy() { g_fitting = false; }
};

// Forms place their controls themselves; a layout sizes its controls to their texts.
bool placedByForm(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    if (parent == nullptr || control->width() <= 0 || control->height() <= 0)
        return false;
    return parent->layout() == nullptr || parent->layout()->indexOf(const_cast<QWidget*>(control)) < 0;
}

int pixelsOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

int basePixels(QWidget* control)
{
    const QVariant fitted = control->property(kFittedFont);
    if (!fitted.isValid() || fitted.value<QFont>() != control->font())
        control->setProperty(kBasePixels, pixelsOf(control->font()));
    return control->property(kBasePixels).toInt();
}

bool fits(const QFont& font, const QRect& room, int flags, const QString& text)
{
    const QRect need = QFontMetrics(font).boundingRect(room, flags, text);
    return need.width() <= room.width() && need.height() <= room.height();
}

// The control's font at the largest size, from the owner's down, at which
// shown(font) fits; the smallest size when none does. show applies the text
// that goes with the font. True when it fits.
bool fitFont(QWidget* control, const std::function<bool(const QFont& font)>& fitsAt,
    const std::function<void(const QFont& font)>& show = {})
{
    const int base = basePixels(control);
    QFont font = control->font();
    bool fitted = false;
    for (int pixels = base; pixels >= kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        if (fitsAt(font)) {
            fitted = true;
            break;
        }
    }
    if (!fitted)
        font.setPixelSize(std::min(base, kSmallestPixels));
    const Busy busy;
    if (show)
        show(font);
    if (font != control->font())
        control->setFont(font);
    control->setProperty(kFittedFont, control->font());
    return fitted;
}

// The caption broken between words so that no line is wider than width
// (a single word wider than that stays whole on its line).
QString brokenToWidth(const QString& caption, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    for (const QString& paragraph : caption.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines.append(line);
                line = word;
            } else {
                line = longer;
            }
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

class Fitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::FontChange) || g_fitting)
            return false;
        if (auto* label = qobject_cast<QLabel*>(watched))
            FitLabel(label);
        else if (qobject_cast<QCheckBox*>(watched) != nullptr || qobject_cast<QRadioButton*>(watched) != nullptr)
            FitButton(static_cast<QAbstractButton*>(watched));
        return false;
    }
};

} // namespace

QFont FittingFont(QFont font, const QString& text, int width)
{
    for (int pixels = pixelsOf(font); pixels > kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(std::min(pixelsOf(font), kSmallestPixels));
    return font;
}

BrokenCaption BreakToFit(QFont font, const QString& caption, const QSize& room)
{
    const QRect within(QPoint(0, 0), room);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    for (int pixels = pixelsOf(font); pixels >= kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        const QString text = brokenToWidth(caption, QFontMetrics(font), room.width());
        if (fits(font, within, flags, text))
            return { font, text, true };
    }
    return { font, caption, false };
}

namespace {

// Keeps the label's text off the edge it is aligned to, by kEdgeInset
// pixels where the text fits that room at its owner's size, by fewer where
// only that fits; a centred text keeps its whole width.
void keepOffEdge(QLabel* label, const QString& text)
{
    const QVariant given = label->property(kInset);
    if (!given.isValid() && (!label->contentsMargins().isNull() || label->margin() != 0 || label->indent() > 0
            || label->frameWidth() != 0))
        label->setProperty(kInset, -1);
    if (label->property(kInset).toInt() < 0)
        return;
    const Qt::Alignment side = label->alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(basePixels(label));
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    int inset = side == Qt::AlignLeft || side == Qt::AlignRight ? kEdgeInset : 0;
    for (; inset > 0; --inset)
        if (fits(font, label->rect().adjusted(side == Qt::AlignLeft ? inset : 0, 0, side == Qt::AlignRight ? -inset : 0, 0),
                flags, text))
            break;
    label->setContentsMargins(side == Qt::AlignLeft ? inset : 0, 0, side == Qt::AlignRight ? inset : 0, 0);
    label->setProperty(kInset, inset);
}

} // namespace

bool FitLabel(QLabel* label)
{
    if (label == nullptr || !placedByForm(label) || qobject_cast<LabelPlus*>(label) != nullptr)
        return true;
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return true;
    keepOffEdge(label, text);
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    room.adjust(std::max(label->indent(), 0), 0, 0, 0);
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    return fitFont(label, [&](const QFont& font) { return fits(font, room, flags, text); });
}

bool FitButton(QAbstractButton* button)
{
    if (button == nullptr || !placedByForm(button))
        return true;
    // A text the owner set since the last fitting is the new caption.
    if (button->text() != button->property(kShown).toString())
        button->setProperty(kCaption, button->text());
    const QString caption = button->property(kCaption).toString();
    if (caption.isEmpty())
        return true;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = caption;
    const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
    const QRect room = button->style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    const auto shownAt = [&](const QFont& font) { return brokenToWidth(caption, QFontMetrics(font), room.width()); };
    return fitFont(
        button, [&](const QFont& font) { return fits(font, room, flags, shownAt(font)); },
        [&](const QFont& font) {
            const QString shown = shownAt(font);
            // A screen reader reads the caption on one line.
            if (shown != caption && button->accessibleName().isEmpty())
                button->setAccessibleName(caption);
            if (button->text() != shown)
                button->setText(shown);
            button->setProperty(kShown, shown);
        });
}

void FitWindow(QWidget* window)
{
    if (window == nullptr)
        return;
    for (QLabel* label : window->findChildren<QLabel*>())
        FitLabel(label);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr)
            FitButton(button);
}

void FitEveryControl()
{
    static Fitter* fitter = nullptr;
    if (fitter != nullptr || qApp == nullptr)
        return;
    fitter = new Fitter(qApp);
    qApp->installEventFilter(fitter);
}

} // namespace TextFit
