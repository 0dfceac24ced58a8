/*
 * Builds a fixed-size about box in two stages: the constructor creates and places the controls
 * without their words, and SetupWindow fills those in. Show runs SetupWindow on each call, then
 * shows and raises the window and asks for the keyboard. SetupWindow also composes the window's
 * accessible description by reading the filled controls back, so the texts have to be set before
 * that step. Closing the window, by Escape or its close button, destroys it.
 */
#include "app/info_windows/about_window.h"

#include "controls/drawn/logo_canvas.h"
#include "platform/background_drag.h"
#include "services/desktop/keyboard_requests.h"
#include "services/desktop/text_markup.h"
#include "services/desktop/window_keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStringList>

namespace {

// The acknowledgements, in the tags the text mark-up understands: each
// section a bold heading, its entries indented by six blanks, an empty line
// between sections, and the disclaimer last in capitals at 10 pixels.
QString creditsText()
{
    const QString indent = QStringLiteral("      ");
    QString text;
    // Appends one section to text. A heading with one entry gives three line feeds: after the
    // heading, after the entry, and for the empty line that parts it from the next section.
    const auto section = [&](const QString& heading, const QStringList& entries) {
        text += heading + u'\n';
        for (const QString& entry : entries)
            text += indent + entry + u'\n';
        text += u'\n';
    };
    section(QStringLiteral("<b>Design and programming</b>"), { QStringLiteral("Quenwood") });
    section(QStringLiteral("<b><i>Sound</i></b>"),
        { QStringLiteral("FluidSynth software synthesizer"), QStringLiteral("libsndfile and libsamplerate"),
            QStringLiteral("SDL audio output") });
    section(QStringLiteral("<b>Built with</b>"),
        { QStringLiteral("Qt application framework"), QStringLiteral("libcurl, libzip and OpenSSL") });
    section(QStringLiteral("<b>Thanks</b>"),
        { QStringLiteral("Everyone who sent moods, soundfiles and ideas") });
    text += QStringLiteral("<b>Disclaimer</b>\n<font \"10\">THIS SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF "
                           "ANY KIND, EXPRESS OR IMPLIED. IN NO EVENT SHALL THE AUTHORS BE LIABLE FOR ANY CLAIM, "
                           "DAMAGES OR OTHER LIABILITY ARISING FROM THE USE OF THIS SOFTWARE.</font>");
    return text;
}

// Setting a colour without naming a group covers the active, inactive and disabled groups, so the
// text stays black in each of those states.
void blackText(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    widget->setPalette(palette);
}

// The parent owns the label and deletes it. The text stays empty here; SetupWindow sets it.
QLabel* aboutLabel(QWidget* parent, const char* name, const QRect& place, const QFont& font, Qt::Alignment alignment)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setFont(font);
    l->setAlignment(alignment);
    blackText(l);
    return l;
}

} // namespace

KPEditField::KPEditField(QWidget* parent)
    : QTextEdit(parent)
{
    // The selection keeps its colour while another control has the focus.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
        palette.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(palette);
}

bool KPEditField::EditSelectAll()
{
    selectAll();
    return true;
}

// CustomizeWindowHint drops the default title bar buttons, so just the title, close and minimize
// hints given here are asked for.
AboutWindow::AboutWindow(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowMinimizeButtonHint)
{
    InstallInfoWindowsAccessibility();
    BackgroundDrag::install(this);
    // The window must be made with new, and a pointer kept past a close needs to notice the
    // deletion, as the QPointer in InfoWindows does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About"));
    // The controls below sit at fixed coordinates that rely on this width: the logo has 95 pixels
    // on either side (95 + 95 + 95 = 285), the labels 20 (20 + 245 + 20).
    setFixedSize(285, 475);
    setAccessibleName(QStringLiteral("About GlimWaver"));

    m_icon = new LogoCanvas(this);
    m_icon->setObjectName(QStringLiteral("AppIconCanvas"));
    m_icon->setGeometry(95, 5, 95, 95);
    m_name = aboutLabel(this, "StatAppName", { 20, 105, 245, 15 }, PixelFont(font(), 16, true), Qt::AlignHCenter | Qt::AlignVCenter);
    m_version = aboutLabel(this, "StatAppVersion", { 20, 125, 245, 15 }, PixelFont(font(), 10), Qt::AlignHCenter | Qt::AlignVCenter);

    m_credits = new KPEditField(this);
    m_credits->setObjectName(QStringLiteral("EditAppCredits"));
    m_credits->setGeometry(0, 255, 285, 140);
    m_credits->setReadOnly(true);
    // Comes after setReadOnly, which replaces the interaction flags with its own and would drop
    // selecting by keyboard.
    m_credits->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_credits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_credits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_credits->setFont(PixelFont(font(), 10));
    m_credits->setAccessibleName(QStringLiteral("Acknowledgements"));
    // Starts from the field's own palette, so the inactive selection colours set in its
    // constructor are kept.
    QPalette palette = m_credits->palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    m_credits->setPalette(palette);

    m_url = new URLText(this);
    m_url->setObjectName(QStringLiteral("StatAppURL"));
    m_url->setGeometry(35, 400, 215, 25);
    QFont linkFont = PixelFont(font(), 16, true);
    linkFont.setUnderline(true);
    m_url->setFont(linkFont);
    m_url->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette linkPalette = m_url->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(3, 10, 255));
    m_url->setPalette(linkPalette);
    m_url->setToolTip(QStringLiteral("Click to visit the GlimWaver website"));
    m_url->theURL = WebSite().toString();

    m_copyright = aboutLabel(this, "StatAppCopyright", { 20, 430, 245, 40 }, PixelFont(font(), 10), Qt::AlignHCenter | Qt::AlignTop);
    m_copyright->setWordWrap(true);
    // It opens with the focus on no control, where Space pauses; the menu
    // bar's keys act here.
    WindowKeyboard::setUp(this, { .menuKeys = true });

    // The screen's origin is added because it need not be 0, 0 on a desktop with several screens.
    // On a 1920 x 1080 screen at the origin the corner lands at 817, 302, halves dropped. Without
    // a screen the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

QUrl AboutWindow::WebSite()
{
    return QUrl(QStringLiteral("https://www.quenwood.com/glimwaver/"));
}

void AboutWindow::SetupWindow()
{
    m_name->setText(QStringLiteral("GlimWaver\u2122"));
    m_version->setText(QStringLiteral("Version 4.9.9.6"));
    m_copyright->setText(QStringLiteral("Copyright \u00a9 2005-2026\nQuenwood"));
    m_url->setText(QStringLiteral("Quenwood"));
    // The tags go in as literal characters, so the formatting call has to follow each refill.
    m_credits->setPlainText(creditsText());
    GlobalMethods::FormatHTMLText(m_credits);
    // The window opens on no control: a screen reader says it by its name
    // and its description, so that is what it shows, line by line (a
    // window's instructions are read so too).
    QStringList lines;
    // The credits are read back after formatting, not taken from creditsText.
    const QString shown
        = QStringList { m_name->text(), m_version->text(), m_credits->toPlainText(), m_copyright->text() }
              .join(u'\n');
    for (const QString& line : shown.split(u'\n')) {
        // Strips the six blanks of an entry's indent; the empty lines between sections become
        // empty strings and are skipped, which also keeps back() below from being called on one.
        const QString read = line.simplified();
        if (read.isEmpty())
            continue;
        const QChar last = read.back();
        // A full stop makes a pause between lines once they are joined by blanks: "Quenwood"
        // becomes "Quenwood.", while the disclaimer already ends in one and stays as it is.
        lines << (last == u'.' || last == u'!' || last == u'?' ? read : read + u'.');
    }
    setAccessibleDescription(lines.join(u' '));
}

void AboutWindow::Show()
{
    SetupWindow();
    show();
    raise();
    KeyboardRequests::askFor(this);
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The deletion this sets off waits for the event loop, so the event and the window can
        // still be used until the handler returns.
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
