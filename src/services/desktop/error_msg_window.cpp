/*
 * Shows the fatal-error report, mails or copies it, and closes the program's windows afterwards.
 * SendEmail builds the message and starts the mailer; the mailer's events and the time-out timer
 * then lead to Done, which closes the window at once or first leaves the failure readable for a
 * while. sendErrorMsg carries the outcome between them: empty means sent. Each way of closing the
 * dialog ends in done, which stops the timer and the mailer. The ErrorReporter functions at the
 * end plug the window and the closing of windows into the common error reporter.
 */
#include "services/desktop/error_msg_window.h"

#include "services/desktop/message_boxes.h"

#include "services/desktop/window_keyboard.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/quitting.h"
#include "services/state_report.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

// The size that the places in CreateControls are measured in. It is also the form's minimum size,
// so a resize only ever adds room.
constexpr int kFormWidth = 600;
constexpr int kFormHeight = 450;
constexpr int kMaxSize = 32000;
// The interval the timer rests at between sends; during a send StartTimer replaces it with the one
// from m_timings.
constexpr int kIdleTimeOutMs = 5000;

// Bit flags, combined with |. Two opposite edges make a control stretch, one edge makes it keep
// its distance from that edge.
enum Anchor : unsigned { Left = 1, Top = 2, Right = 4, Bottom = 8 };

// A control's place in the 600 × 450 form and the edges whose distance it
// keeps when the window is resized.
struct Place {
    QWidget* control;
    QRect rect;
    unsigned anchors;
};

// The content area: lays its controls out from their places on every resize.
class AnchoredForm : public QWidget {
public:
    explicit AnchoredForm(QWidget* parent)
        : QWidget(parent)
    {
        // This also forces the new form up to 600 × 450 at once, so place() puts controls at their
        // drawn size and fitToBox can measure a label before the window is shown.
        setMinimumSize(kFormWidth, kFormHeight);
    }
    QSize sizeHint() const override { return { kFormWidth, kFormHeight }; }

    void place(QWidget* control, int left, int top, int width, int height, unsigned anchors)
    {
        m_places.push_back({ control, QRect(left, top, width, height), anchors });
        // Arranged right away as well, not only at the next resize, so the control's size can be
        // read straight after place().
        arrange(control, m_places.back());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (const Place& p : m_places)
            arrange(p.control, p);
    }

private:
    // Works from the drawn rectangle each time, not from the control's present one, so repeated
    // resizes add up no error. At 700 × 500, dx is 100 and dy is 50: the comments field (all four
    // edges) grows from 580 × 135 to 680 × 185, and the Quit button (Right and Bottom) moves from
    // 525, 410 to 625, 460.
    void arrange(QWidget* control, const Place& p) const
    {
        const int dx = width() - kFormWidth;
        const int dy = height() - kFormHeight;
        QRect r = p.rect;
        // Left alone, or no horizontal edge, needs no case: the control stays at its drawn
        // distance from the left. Top works the same way below.
        if ((p.anchors & Left) && (p.anchors & Right))
            r.setWidth(r.width() + dx);
        else if (p.anchors & Right)
            r.translate(dx, 0);
        if ((p.anchors & Top) && (p.anchors & Bottom))
            r.setHeight(r.height() + dy);
        else if (p.anchors & Bottom)
            r.translate(0, dy);
        control->setGeometry(r);
    }

    std::vector<Place> m_places;
};

// A size of 0 keeps the size the font came with, for labels that only turn bold.
QFont sized(QFont font, int points, bool bold = false)
{
    if (points > 0)
        font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// The label's text in its fixed box: wrapped, and in a smaller font (down to
// 7 points) while it would still be cut off at the box's edge. Some texts
// (no report account, a server's refusal) are longer than the box was drawn for.
void fitToBox(QLabel* label, const QFont& base)
{
    label->setWordWrap(true);
    QFont font = base;
    const auto fits = [&] {
        // The height given is far more than a text needs, so only the label's width limits the
        // wrapping. The width is still checked, since a single long word can't be wrapped and
        // sticks out.
        const QRect needed = QFontMetrics(font).boundingRect(
            QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text());
        return needed.height() <= label->height() && needed.width() <= label->width();
    };
    // Half a point at a time: from 12 points that is at most ten steps. At 7 the loop ends even if
    // the text still doesn't fit.
    while (!fits() && font.pointSizeF() > 7.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

// Sets both colours together, so the text stays readable under a dark desktop theme.
void blackOnWhite(QPlainTextEdit* area)
{
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    area->setPalette(palette);
}

// Holds the hook in a function's static, built at first use, so setting it doesn't depend on the
// order in which globals are initialised.
ErrorReporter::PrepareClose& prepareClose()
{
    static ErrorReporter::PrepareClose prepare;
    return prepare;
}

} // namespace

errorMsgWindow::errorMsgWindow(QWidget* parent)
    : errorMsgWindow(ErrorReporter::LoadReportAccount(), Timings {}, parent)
{
}

// m_canSend is settled here, before CreateControls, which picks the button's caption, its tool tip
// and the label's text by it. The choice between sending and copying then stays the same for the
// window's life.
errorMsgWindow::errorMsgWindow(const ErrorReporter::ReportAccount& account, Timings timings, QWidget* parent)
    : QDialog(parent)
    , m_account(account)
    , m_timings(timings)
    , m_canSend(account.isComplete())
{
    // Layout puts the form into the window, so the form has to exist first.
    CreateControls();
    Layout();

    // Event_Open.
    setWindowTitle(QStringLiteral("GlimWaver Error Reporter"));
    DisplaySendStatus(m_canSend ? QStringLiteral("Ready")
                                : QStringLiteral("No report account is set up: the report can't be e-mailed"));
    // It opens with the focus in the comments field and keeps its own keys.
    WindowKeyboard::setUp(this, { .firstFocus = [this] { return CommentsField; } });
    // Gives Copy a text area to work on before either one has reported a focus change.
    m_lastTextArea = CommentsField;
}

errorMsgWindow::~errorMsgWindow()
{
    // Joins the worker before the window (its events' context) goes.
    SMTPSocket1.reset();
}

// Creates the form's controls at their drawn places, the timer and the mailer with its events. The
// callbacks use the controls, the timer and the mailer through `this`, so they count on this
// having run to its end.
void errorMsgWindow::CreateControls()
{
    auto* form = new AnchoredForm(this);
    m_form = form;

    SendStatus = new QLabel(form);
    SendStatus->setObjectName(QStringLiteral("SendStatus"));
    SendStatus->setWordWrap(true);
    SendStatus->setFont(sized(font(), 12));
    form->place(SendStatus, 10, 405, 180, 35, Left | Bottom);

    StatusGroupBox = new QGroupBox(form);
    StatusGroupBox->setObjectName(QStringLiteral("StatusGroupBox"));
    StatusGroupBox->setFont(sized(font(), 10));
    form->place(StatusGroupBox, 7, 402, 186, 41, Left | Bottom);
    StatusGroupBox->lower(); // a frame around the status line, never over it

    ErrorField = new QPlainTextEdit(form);
    ErrorField->setObjectName(QStringLiteral("ErrorField"));
    ErrorField->setReadOnly(true);
    ErrorField->setFrameShape(QFrame::NoFrame);
    ErrorField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ErrorField->setFont(sized(font(), 12));
    ErrorField->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ErrorField->setToolTip(QStringLiteral("The error message"));
    blackOnWhite(ErrorField);
    form->place(ErrorField, 10, 30, 580, 145, Left | Top | Right);

    QuitOnly = new QPushButton(QStringLiteral("Quit"), form);
    QuitOnly->setObjectName(QStringLiteral("QuitOnly"));
    QuitOnly->setAutoDefault(false);
    QuitOnly->setFont(sized(font(), 13));
    QuitOnly->setToolTip(
        QStringLiteral("Click to just close this window and exit GlimWaver without sending anything"));
    form->place(QuitOnly, 525, 410, 55, 20, Right | Bottom);

    CommentsField = new QPlainTextEdit(form);
    CommentsField->setObjectName(QStringLiteral("CommentsField"));
    CommentsField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CommentsField->setFont(sized(font(), 12));
    // Tab moves on to the next control instead of typing a tab into the comments.
    CommentsField->setTabChangesFocus(true);
    CommentsField->setToolTip(
        QStringLiteral("Please describe what happened just before the crash - controls you clicked, etc."));
    blackOnWhite(CommentsField);
    form->place(CommentsField, 10, 235, 580, 135, Left | Top | Right | Bottom);

    ErrorMessageLabel
        = new QLabel(QStringLiteral("Error Message (this is what happened when GlimWaver crashed):"), form);
    ErrorMessageLabel->setObjectName(QStringLiteral("ErrorMessageLabel"));
    ErrorMessageLabel->setFont(sized(font(), 0, true));
    form->place(ErrorMessageLabel, 10, 5, 580, 20, Left | Top | Right);

    CommentsLabel = new QLabel(
        QStringLiteral("Please enter any comments (what you were doing just before the crash, your name and "
                       "email address if you'd like to be contacted, etc.), then ..."),
        form);
    CommentsLabel->setObjectName(QStringLiteral("CommentsLabel"));
    CommentsLabel->setWordWrap(true);
    CommentsLabel->setFont(sized(font(), 0, true));
    form->place(CommentsLabel, 10, 190, 580, 40, Left | Top | Right);

    SendProgressBar = new QProgressBar(form);
    SendProgressBar->setObjectName(QStringLiteral("SendProgressBar"));
    // An empty range makes the bar a busy indicator, for the time when no amount is known yet.
    SendProgressBar->setRange(0, 0);
    SendProgressBar->setTextVisible(false);
    SendProgressBar->hide();
    form->place(SendProgressBar, 200, 410, 150, 20, Left | Bottom);

    // Without an account the report can only be kept by the user.
    SendAndQuit = new QPushButton(
        m_canSend ? QStringLiteral("Send Report && Quit") : QStringLiteral("Copy Report && Quit"), form);
    SendAndQuit->setObjectName(QStringLiteral("SendAndQuit"));
    SendAndQuit->setDefault(true);
    SendAndQuit->setToolTip(m_canSend ? QStringLiteral("Click to automatically send us an email with this "
                                                       "information, close this window and exit GlimWaver")
                                      : QStringLiteral("Click to copy the report with your comments, close "
                                                       "this window and exit GlimWaver"));
    form->place(SendAndQuit, 360, 410, 150, 20, Right | Bottom);

    PleaseSendLabel = new QLabel(m_canSend
            ? QStringLiteral("... please click the \"Send Report & Quit\" button. Thank you, and sorry about that!")
            : QStringLiteral("... please click the \"Copy Report & Quit\" button and keep the report. Thank "
                             "you, and sorry about that!"),
        form);
    PleaseSendLabel->setObjectName(QStringLiteral("PleaseSendLabel"));
    form->place(PleaseSendLabel, 10, 375, 580, 20, Left | Right | Bottom);
    // Comes after place(), since the fitting reads the label's width and height.
    fitToBox(PleaseSendLabel, sized(font(), 0, true));

    TimeOutTimer = new QTimer(this);
    TimeOutTimer->setObjectName(QStringLiteral("TimeOutTimer"));
    TimeOutTimer->setSingleShot(true);
    TimeOutTimer->setInterval(kIdleTimeOutMs);

    // The filter notes which text area had the focus last, for the Copy menu item.
    ErrorField->installEventFilter(this);
    CommentsField->installEventFilter(this);

    connect(QuitOnly, &QPushButton::clicked, this, &QWidget::close);
    connect(SendAndQuit, &QPushButton::clicked, this, [this] {
        if (m_canSend)
            SendEmail();
        else
            copyReport();
    });
    connect(TimeOutTimer, &QTimer::timeout, this, [this] {
        // The text is set before Done is called, because Done takes an empty sendErrorMsg as
        // success. The error events below keep the same order.
        sendErrorMsg = QStringLiteral("Time Out Error");
        Done();
    });

    ErrorReporter::ReportMailer::Events events;
    events.connected = [this] {
        DisplaySendStatus(QStringLiteral("Connected"));
        // The size of the message matters from now on, so the busy indicator becomes a percentage.
        SendProgressBar->setRange(0, 100);
        SendProgressBar->setValue(0);
        sendingMail = true;
        DisplaySendStatus(QStringLiteral("Sending..."));
    };
    events.progress = [this](qint64 sent, qint64 left) {
        // For 3000 bytes sent and 1000 left the total is 4000 and the bar shows 75.
        const qint64 total = sent + left;
        // A report of nothing to send leaves the bar at 0.
        SendProgressBar->setValue(total > 0 ? static_cast<int>(static_cast<double>(sent) * 100.0 / total) : 0);
        // start() without a time reuses the interval StartTimer set, so each progress event grants
        // the full no-progress time again.
        TimeOutTimer->start(); // only progress restarts the countdown
    };
    events.sent = [this] {
        DisplaySendStatus(QStringLiteral("Done"));
        Done();
    };
    events.sendError = [this](const QString& reason) {
        sendErrorMsg = QStringLiteral("Send Error");
        // The status line only has room for the short text; the reason itself is put in its tool
        // tip.
        SendStatus->setToolTip(reason);
        Done();
    };
    events.serverError = [this](int code, const QString& message) {
        // A refusal without a text must not look like a report that was sent.
        sendErrorMsg = message.isEmpty() ? QStringLiteral("Server Error %1").arg(code) : message;
        sendErrorAddress = m_account.to;
        Done();
    };
    SMTPSocket1 = std::make_unique<ErrorReporter::ReportMailer>(this, std::move(events));
}

// Builds the menu bar and sets the window's frame and size.
void errorMsgWindow::Layout()
{
    ErrorMenu = new QMenuBar(this);
    ErrorMenu->setObjectName(QStringLiteral("ErrorMenu"));
    QMenu* fileMenu = ErrorMenu->addMenu(QStringLiteral("&File"));
    FileQuit = fileMenu->addAction(QStringLiteral("&Quit"));
    FileQuit->setShortcut(QKeySequence::Quit);
    connect(FileQuit, &QAction::triggered, this, &QWidget::close);

    QMenu* editMenu = ErrorMenu->addMenu(QStringLiteral("&Edit"));
    EditCut = editMenu->addAction(QStringLiteral("Cu&t"));
    EditCut->setShortcut(QKeySequence::Cut);
    EditCopy = editMenu->addAction(QStringLiteral("&Copy"));
    EditCopy->setShortcut(QKeySequence::Copy);
    connect(EditCopy, &QAction::triggered, this, [this] { copySelection(); });
    EditPaste = editMenu->addAction(QStringLiteral("&Paste"));
    EditPaste->setShortcut(QKeySequence::Paste);
    EditClear = editMenu->addAction(QStringLiteral("&Delete"));
    editMenu->addSeparator();
    EditSelectAll = editMenu->addAction(QStringLiteral("Select &All"));
    EditSelectAll->setShortcut(QKeySequence::SelectAll);
    // The window handles Copy only; the text areas keep their own keys for the rest.
    for (QAction* action : { EditCut, EditPaste, EditClear, EditSelectAll })
        action->setEnabled(false);
    connect(editMenu, &QMenu::aboutToShow, this, [this] { EditCopy->setEnabled(true); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(ErrorMenu);
    layout->addWidget(m_form);

    // With CustomizeWindowHint only the hints named here apply, so a title is asked for but no
    // close button; the Quit button and the menu item close the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setSizeGripEnabled(false);
    setMaximumSize(kMaxSize, kMaxSize);
    // The hint covers the menu bar as well as the form, so the form opens at its drawn height.
    resize(layout->sizeHint());
}

// Starts a send and returns; the result arrives later through the mailer's events or the timer.
// The guarded body gives true only after send() has returned, so a failure on the way there is
// reported through Done like any other.
void errorMsgWindow::SendEmail()
{
    const bool started = ErrorReporter::Guarded([this] {
        SendProgressBar->setRange(0, 0);
        SendProgressBar->show();
        // Painted at once, because the work that follows runs before the event loop gets to paint
        // again.
        SendProgressBar->repaint();
        StopTimer();
        const QString body = reportBody();
        // A text left from before would make Done treat a sent report as failed.
        sendErrorMsg.clear();
        sendingMail = false;
        // An address that is already set is kept; the account's own only fills an empty one.
        if (ErrorReporter::theFromAddress.isEmpty())
            ErrorReporter::theFromAddress = m_account.from;
        const QByteArray message = ErrorReporter::ReportMessage(
            ErrorReporter::theFromAddress, m_account.to, body, QDateTime::currentDateTime());
        DisplaySendStatus(QStringLiteral("Connecting..."));
        // Runs before the mailer starts, so a connection that never comes about is also ended by
        // the time-out.
        StartTimer(m_timings.noProgressMs / 1000.0);
        SMTPSocket1->send(m_account, ErrorReporter::theFromAddress, message);
        return true;
    });
    // While the report window is up the error handler is already busy and
    // shows nothing; the user still learns that the send did not start.
    if (!started) {
        sendErrorMsg = QStringLiteral("Send Error");
        Done();
    }
}

// Fits from 12 points each time, so a short status after a long one gets its full size back. The
// repaint shows it even when the caller goes on working.
void errorMsgWindow::DisplaySendStatus(const QString& text)
{
    SendStatus->setText(text);
    fitToBox(SendStatus, sized(font(), 12));
    SendStatus->repaint();
}

// Ends a send, whether it worked or not. The timer and the mailer are stopped first, so neither
// goes on while a failure is on show.
void errorMsgWindow::Done()
{
    ErrorReporter::Guarded([this] {
        // A second event during the hold, say a time-out after an error, would otherwise start
        // another countdown and replace the text.
        if (m_doneUnderWay)
            return;
        m_doneUnderWay = true;
        StopTimer();
        SMTPSocket1->close();
        sendingMail = false;
        if (!sendErrorMsg.isEmpty()) {
            DisplaySendStatus(QStringLiteral("Can't send message, error = ") + sendErrorMsg);
            // The failure stays readable; the window keeps painting meanwhile.
            SendAndQuit->setEnabled(false);
            // Waits through the event loop, not by blocking. With `this` as context the callback
            // is dropped if the window is destroyed first, for instance after the user quits
            // during the hold.
            QTimer::singleShot(m_timings.failureHoldMs, this, [this] {
                m_doneUnderWay = false;
                close();
            });
            return;
        }
        m_doneUnderWay = false;
        close();
    });
}

// Takes seconds and sets the timer in milliseconds: 2.5 gives 2500, with any fraction of a
// millisecond cut off. The value stays the timer's interval until StopTimer.
void errorMsgWindow::StartTimer(double seconds)
{
    TimeOutTimer->setSingleShot(true);
    TimeOutTimer->start(static_cast<int>(seconds * 1000));
}

void errorMsgWindow::StopTimer()
{
    TimeOutTimer->stop();
    // Set after stop(), since a new interval on a running timer would restart its countdown.
    TimeOutTimer->setInterval(kIdleTimeOutMs);
}

// Reads both text fields and the program's state at the moment of the call, so comments typed up
// to the click are included.
QString errorMsgWindow::reportBody() const
{
    return ErrorReporter::ReportBody(
        CommentsField->toPlainText(), ErrorField->toPlainText(), ErrorReporter::GetGWstate());
}

void errorMsgWindow::copyReport()
{
    ErrorReporter::Guarded([this] { QGuiApplication::clipboard()->setText(reportBody()); });
    // Outside the guarded part, so the window closes whether or not the copying worked.
    close();
}

void errorMsgWindow::copySelection()
{
    // The cast gives null when a button or nothing has the focus; the text area used last then
    // supplies the selection.
    auto* area = qobject_cast<QPlainTextEdit*>(focusWidget());
    if (area == nullptr)
        area = m_lastTextArea;
    if (area != nullptr)
        area->copy();
}

bool errorMsgWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ErrorField || watched == CommentsField)
            m_lastTextArea = static_cast<QPlainTextEdit*>(watched);
    }
    // Only watches: the event goes on to the base class, so the text area still gets its focus.
    return QDialog::eventFilter(watched, event);
}

// QDialog brings accept, reject and the Escape key here too, so an unfinished send is stopped
// however the user leaves.
void errorMsgWindow::done(int result)
{
    StopTimer();
    SMTPSocket1->close();
    QDialog::done(result);
}

namespace ErrorReporter {

void ShowErrorReportWindow(const QString& crashText)
{
    // Without a display, or after a stop request, nobody would close the
    // window: the report goes to standard error and the fatal path ends the
    // program.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || myMsg::NoDisplay()
        || Quitting::StopRequested) {
        std::fputs((crashText + u'\n').toLocal8Bit().constData(), stderr);
        return;
    }
    errorMsgWindow window;
    // Looked up after the report window exists; being hidden it never counts.
    if (QWidget* front = GlobalMethods::FrontWindow()) {
        // Opens with its corner at the front window's, on the screen where the user was working;
        // without such a window it is centred on the primary screen.
        window.move(front->pos());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.ErrorField->setPlainText(crashText);
    // Blocks in its own event loop until the window is closed, which is what keeps the local
    // window alive during a send. The fatal path goes on after that.
    window.exec();
}

void setPrepareClose(PrepareClose prepare)
{
    prepareClose() = std::move(prepare);
}

void CloseAllWindowsAfterFailure()
{
    // The windows are gathered before the first is closed, since closing changes the list of
    // top-level widgets. The QPointers turn null for those that get deleted meanwhile.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Menus, tool tips and the desktop widget are left out; they aren't windows a user closes.
        if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop)
            windows.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : windows) {
        if (w.isNull())
            continue; // closing another window deleted it
        // The hook is optional and runs for each window just ahead of its close.
        if (prepareClose())
            prepareClose()(w.data());
        w->close();
    }
}

// Hands both functions to the common error reporter, which has no need to know of widgets.
void installDesktopErrorReporting()
{
    setReportWindow(ShowErrorReportWindow);
    setWindowCloser(CloseAllWindowsAfterFailure);
}

} // namespace ErrorReporter
