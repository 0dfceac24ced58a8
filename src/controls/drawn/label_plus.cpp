/*
 * Provides a label that shortens its text to fit, and check and radio buttons that tell a user's
 * click from a change made by code. The label keeps the whole text apart from the shown one, so it
 * can be fitted again after a resize. The buttons raise a flag on a mouse press and drop it after
 * Action or when focus leaves.
 */
#include "controls/drawn/label_plus.h"

#include "controls/drawn/drawn_look.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>

namespace {

int pixelSizeOf(const QFont& font)
{
    // QFont gives -1 as the pixel size of a font set in points.
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// The finger over an enabled control when the user wants it.
void pointAt(QWidget* control, const DrawnLook& look)
{
    if (look.useTheFinger() && control->isEnabled()) {
        control->unsetCursor();
        control->setCursor(Qt::PointingHandCursor);
    }
}

} // namespace

// ---- LabelPlus --------------------------------------------------------------------

LabelPlus::LabelPlus(QWidget* parent, const DrawnLook* look)
    : QLabel(parent)
    , m_look(look)
{
    setTextFormat(Qt::PlainText);
}

void LabelPlus::setFullText(const QString& text)
{
    mText = text;
    // A screen reader reads the whole text, not its shortened form.
    setAccessibleName(mText);
    setText(updateMultiline(mText));
}

void LabelPlus::DoUpdate()
{
    setText(updateMultiline(mText));
}

// Shows the text as it is and leaves mText alone, so the next DoUpdate replaces it with the fitted
// full text.
void LabelPlus::setText(const QString& text)
{
    QLabel::setText(text);
}

QString LabelPlus::updateMultiline(const QString& text)
{
    // The estimate uses the list font size, while the fitting below measures with the label's own
    // font. At width 100, an estimate of 108 wraps and 107 does not.
    const bool multiLine = width() + 7 < lookOf(m_look).estimatedTextWidth(text);
    setWordWrap(multiLine);
    const int size = pixelSizeOf(font());
    int lines = 1;
    // A height of 40 with a 12 pixel font counts as 3 lines, so at width 100 the text may take 300
    // pixels before its middle is cut out.
    if (multiLine)
        lines = size > 0 ? height() / size : 0;
    const int room = lines * width();
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    return metrics.elidedText(text, Qt::ElideMiddle, std::max(room, 0));
}

// ---- The user-aware buttons ------------------------------------------------------

template <class Button>
UserAwareButton<Button>::UserAwareButton(QWidget* parent, const DrawnLook* look)
    : Button(parent)
    , m_look(look)
{
}

template <class Button> void UserAwareButton<Button>::mousePressEvent(QMouseEvent* e)
{
    userChecked = true;
    const QPoint at = e->position().toPoint();
    // A handler that returns true takes the press over: the button never sees it and does not
    // toggle.
    if (mouseDownHandler && mouseDownHandler(at.x(), at.y())) {
        e->accept();
        return;
    }
    Button::mousePressEvent(e);
}

template <class Button> void UserAwareButton<Button>::focusOutEvent(QFocusEvent* e)
{
    userChecked = false;
    Button::focusOutEvent(e);
    lostFocus();
}

template <class Button> void UserAwareButton<Button>::enterEvent(QEnterEvent* e)
{
    Button::enterEvent(e);
    pointAt(this, lookOf(m_look));
    mouseEntered();
}

template <class Button> void UserAwareButton<Button>::leaveEvent(QEvent* e)
{
    Button::leaveEvent(e);
    this->setCursor(Qt::ArrowCursor);
    mouseExited();
}

// The member templates are defined in this source file, so each button type in use must be
// instantiated here or it will not link.
template class UserAwareButton<QCheckBox>;
template class UserAwareButton<QRadioButton>;

CheckBoxUser::CheckBoxUser(QWidget* parent, const DrawnLook* look)
    : UserAwareButton(parent, look)
{
    // toggled also comes from setChecked in code, so a handler of Action must read userChecked
    // during the signal; it is cleared straight after.
    connect(this, &QCheckBox::toggled, this, [this] {
        Q_EMIT Action();
        userChecked = false;
    });
}

RadioButtonUser::RadioButtonUser(QWidget* parent, const DrawnLook* look)
    : UserAwareButton(parent, look)
{
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        // Choosing one radio button switches another off; ignoring that one gives a single Action
        // for each choice.
        if (!on)
            return;
        Q_EMIT Action();
        userChecked = false;
    });
}
