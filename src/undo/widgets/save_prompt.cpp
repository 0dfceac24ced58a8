#include "undo/widgets/save_prompt.h"

#include "services/desktop/window_keyboard.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/quitting.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// The program's logo, drawn: a moon over a pool, scaled into the canvas.
class LogoCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(width() / 64.0, height() / 64.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x2a, 0x55));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        p.setBrush(QColor(0xf4, 0xe9, 0xb0));
        p.drawEllipse(QPointF(32, 24), 12, 12);
        p.setBrush(QColor(0x20, 0x2a, 0x55));
        p.drawEllipse(QPointF(38, 20), 10, 10);
        QPainterPath pool;
        pool.addEllipse(QRectF(8, 42, 48, 14));
        p.setBrush(QColor(0x3f, 0x8f, 0xc4));
        p.drawPath(pool);
        p.setPen(QPen(QColor(0xf4, 0xe9, 0xb0), 1.5));
        p.drawLine(QPointF(22, 48), QPointF(34, 48));
        p.drawLine(QPointF(26, 52), QPointF(40, 52));
    }
};

} // namespace

SavePrompt::SavePrompt(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString());
    setFixedSize(450, 130);
    setModal(true);

    // The form: one record per control, in tab order.
    m_appIcon = new LogoCanvas(this);
    m_appIcon->setGeometry(20, 14, 64, 64);
    m_appIcon->setFocusPolicy(Qt::NoFocus);
    m_appIcon->setAccessibleName(QStringLiteral("GlimWaver"));

    m_prompt = new QLabel(QStringLiteral("Do you want to save changes to this window before closing?"), this);
    m_prompt->setGeometry(100, 14, 330, 32);
    m_prompt->setWordWrap(true);
    QFont promptFont = m_prompt->font();
    promptFont.setPixelSize(13);
    promptFont.setBold(true);
    m_prompt->setFont(promptFont);

    m_warning = new QLabel(QStringLiteral("If you don't save, your changes will be lost."), this);
    m_warning->setGeometry(100, 56, 330, 16);
    m_warning->setWordWrap(true);
    QFont warningFont = m_warning->font();
    warningFont.setPixelSize(11);
    m_warning->setFont(warningFont);

    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_prompt->setPalette(black);
    m_warning->setPalette(black);

    m_discard = new QPushButton(QStringLiteral("Don't Save"), this);
    m_discard->setGeometry(100, 90, 110, 20);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(250, 90, 80, 20);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setGeometry(350, 90, 80, 20);

    // Return always means Save, wherever the focus is; Escape means Cancel
    // (QDialog's reject).
    m_discard->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    m_save->setDefault(true);

    connect(m_save, &QPushButton::clicked, this, [this] { answerWith(kSave); });
    connect(m_discard, &QPushButton::clicked, this, [this] { answerWith(kDontSave); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { answerWith(kCancel); });
    // A dialog box: it opens with the focus on Save, its default, and keeps
    // its own keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return m_save; } });
}

void SavePrompt::adaptButtons()
{
    if (Quitting::GWwindowClosed) {
        m_cancel->setEnabled(false);
        m_cancel->setVisible(false);
        m_discard->move(220, m_discard->y());
    }
}

int SavePrompt::PromptToSave()
{
    try {
        adaptButtons();
        exec();
        return m_result;
    } catch (const std::exception& e) {
        ErrorReporter::HandleError(e);
    } catch (...) {
        ErrorReporter::HandleUnknownError();
    }
    return kCancel;
}

void SavePrompt::answerWith(int result)
{
    m_result = result;
    done(result == kSave ? QDialog::Accepted : QDialog::Rejected);
}

void SavePrompt::reject()
{
    // Escape and the window's close box answer Cancel, but only while Cancel
    // is offered: once the main window has closed the quit cannot be called off.
    if (!m_cancel->isEnabled())
        return;
    answerWith(kCancel);
}

void SavePrompt::keyPressEvent(QKeyEvent* event)
{
    // Ctrl plus the first letter of a caption pushes that button: Ctrl+C
    // Cancel, Ctrl+D Don't Save, Ctrl+S Save. The comparison is on exact
    // character codes against the lower-cased captions, so a Shift-ed letter
    // matches nothing.
    if ((event->modifiers() & Qt::ControlModifier) != 0 && event->key() >= Qt::Key_A
        && event->key() <= Qt::Key_Z) {
        QChar typed(static_cast<char16_t>(event->key()));
        if ((event->modifiers() & Qt::ShiftModifier) == 0)
            typed = typed.toLower();
        for (QPushButton* button : { m_cancel, m_discard, m_save }) {
            if (typed == button->text().toLower().at(0)) {
                // A hidden, disabled Cancel is not pushed: once the main
                // window has closed no answer may cancel the quit.
                if (button->isEnabled())
                    button->click();
                return;
            }
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
