#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

// A desktop's accessibility bus with a screen reader's part of it, as a
// program under test meets it: a session bus of the test's own, the
// accessibility bus launcher and the registry (at-spi2-core) on it, and a
// client that hears each key event the registry is handed (a keystroke
// listener, as a screen reader echoes keys). Once the client also listens
// for the programs' events (as every screen reader does), Qt's bridge in a
// program on this session bus passes each key on to the registry before the
// program acts on it. Every wait has a bound; the processes started here end
// with it.

// A keystroke listener's key: any key (an empty set of these is every key).
struct ListenedKey {
    qint32 keycode = 0;
    qint32 keysym = 0;
    QString text;
    qint32 unused = 0;
};
// How a keystroke listener is told: synchronously, not consuming the keys,
// for keys sent to programs (not grabbed from the whole desktop).
struct ListenerMode {
    bool synchronous = true;
    bool preemptive = false;
    bool global = false;
};
Q_DECLARE_METATYPE(ListenedKey)
Q_DECLARE_METATYPE(ListenerMode)

inline QDBusArgument& operator<<(QDBusArgument& out, const ListenedKey& key)
{
    out.beginStructure();
    out << key.keycode << key.keysym << key.text << key.unused;
    out.endStructure();
    return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, ListenedKey& key)
{
    in.beginStructure();
    in >> key.keycode >> key.keysym >> key.text >> key.unused;
    in.endStructure();
    return in;
}
inline QDBusArgument& operator<<(QDBusArgument& out, const ListenerMode& mode)
{
    out.beginStructure();
    out << mode.synchronous << mode.preemptive << mode.global;
    out.endStructure();
    return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, ListenerMode& mode)
{
    in.beginStructure();
    in >> mode.synchronous >> mode.preemptive >> mode.global;
    in.endStructure();
    return in;
}

// The keys the registry hands the listener, each as it names it ("space",
// "Control_L"), pressed or released.
class HeardKeys : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("NotifyEvent") || message.arguments().isEmpty())
            return false;
        // (type, keysym, keycode, modifiers, time, name, is text); type 0 is
        // a press.
        const QDBusArgument event = message.arguments().at(0).value<QDBusArgument>();
        uint type = 0;
        int keysym = 0;
        uint keycode = 0;
        uint modifiers = 0;
        int time = 0;
        QString name;
        bool isText = false;
        event.beginStructure();
        event >> type >> keysym >> keycode >> modifiers >> time >> name >> isText;
        event.endStructure();
        {
            QMutexLocker lock(&m_lock);
            m_heard.emplace_back(type == 0, name);
        }
        // Not consumed: the program goes on with the key.
        connection.send(message.createReply(QVariant(false)));
        return true;
    }
    int count(const QString& name, bool pressed) const
    {
        QMutexLocker lock(&m_lock);
        int n = 0;
        for (const auto& [press, heard] : m_heard)
            n += press == pressed && heard == name ? 1 : 0;
        return n;
    }

private:
    mutable QMutex m_lock;
    std::vector<std::pair<bool, QString>> m_heard;
};

// An element of a program's accessibility tree as AT-SPI names it: the
// program on the bus and the element's path there.
struct AtspiElement {
    QString sender;
    QString path;
    bool operator==(const AtspiElement&) const = default;
};

// What a program told the screen reader's client of an element: a change of
// its state (event "StateChanged": the state, "focused" or "checked", and
// whether it is now set), of its text ("TextChanged": "insert" or "delete")
// or of its caret ("TextCaretMoved").
struct ToldState {
    QString state;
    bool set = false;
    AtspiElement element;
    QString event = QStringLiteral("StateChanged");
};

// The state changes and the changes of text and caret the programs tell, as
// they come (on the thread that answers the bus).
class HeardStates : public QObject {
    Q_OBJECT
public:
    std::vector<ToldState> all() const
    {
        QMutexLocker lock(&m_lock);
        return m_told;
    }

public Q_SLOTS:
    // (state, set, detail, data, application)
    void stateChanged(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() < 2)
            return;
        QMutexLocker lock(&m_lock);
        m_told.push_back({ arguments.at(0).toString(), arguments.at(1).toInt() != 0,
            { message.service(), message.path() } });
    }
    // (kind, offset, length, text, application); (empty, offset, ...)
    void textChanged(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.isEmpty())
            return;
        QMutexLocker lock(&m_lock);
        m_told.push_back({ arguments.at(0).toString(), false, { message.service(), message.path() },
            message.member() });
    }

private:
    mutable QMutex m_lock;
    std::vector<ToldState> m_told;
};

class AccessibilityBus {
public:
    // AT-SPI's roles and states a screen reader reads here
    // (atspi-constants.h).
    static constexpr uint kRoleAlert = 2;
    static constexpr uint kRoleCheckBox = 7;
    static constexpr uint kRoleDialog = 16;
    static constexpr uint kRoleFrame = 23;
    static constexpr uint kRoleWindow = 69;
    static constexpr uint kRoleApplication = 75;
    static constexpr int kStateActive = 1;
    static constexpr int kStateChecked = 4;

    // Everything in `home` (a folder of the test's), for the X server on
    // `display`.
    AccessibilityBus(const QString& home, const QString& display)
    {
        qDBusRegisterMetaType<ListenedKey>();
        qDBusRegisterMetaType<QList<ListenedKey>>();
        qDBusRegisterMetaType<ListenerMode>();
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("DISPLAY"), display);
        // The bus says its address once it listens.
        if (!start(m_bus, QStringLiteral("dbus-daemon"),
                { QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1"),
                    QStringLiteral("--address=unix:path=") + home + QStringLiteral("/session-bus") },
                env, true))
            return;
        waitFor([this] {
            m_bus.waitForReadyRead(100);
            return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning;
        });
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        m_session
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, name("session")));
        if (!m_session->isConnected()) {
            m_failure = "no connection to the session bus at \"" + m_address.toStdString() + "\"";
            return;
        }
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        // As a screen reader's start switches it on.
        if (!start(m_launcher, QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                { QStringLiteral("--launch-immediately"), QStringLiteral("--screen-reader=1") }, env))
            return;
        QString address;
        waitFor([this, &address] {
            if (!m_session->interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")))
                return false;
            const QDBusReply<QString> reply = m_session->call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
            address = reply.isValid() ? reply.value() : QString();
            return !address.isEmpty();
        });
        if (address.isEmpty()) {
            m_failure = "the accessibility bus launcher gave no address";
            return;
        }
        m_accessibilityAddress = address;
        m_accessibility
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, name("a11y")));
        if (!m_accessibility->isConnected()) {
            m_failure = "no connection to the accessibility bus at " + address.toStdString();
            return;
        }
        m_heard = std::make_unique<HeardKeys>();
        m_heard->moveToThread(&m_answering);
        m_states = std::make_unique<HeardStates>();
        m_states->moveToThread(&m_answering);
        m_answering.start();
        if (!m_accessibility->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                QStringLiteral("StateChanged"), m_states.get(), SLOT(stateChanged(QDBusMessage)))) {
            m_failure = "the client could not listen for the programs' state changes";
            return;
        }
        for (const QString& text : { QStringLiteral("TextChanged"), QStringLiteral("TextCaretMoved") }) {
            if (!m_accessibility->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                    text, m_states.get(), SLOT(textChanged(QDBusMessage)))) {
                m_failure = "the client could not listen for the programs' text changes";
                return;
            }
        }
        if (!m_accessibility->registerVirtualObject(QLatin1String(kListenerPath), m_heard.get())) {
            m_failure = "the keystroke listener could not be put on the accessibility bus";
            return;
        }
        // The registry starts on the first call (the bus starts it on
        // demand).
        QDBusMessage listen = QDBusMessage::createMethodCall(QLatin1String(kRegistry),
            QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
            QStringLiteral("org.a11y.atspi.DeviceEventController"),
            QStringLiteral("RegisterKeystrokeListener"));
        listen.setArguments({ QVariant::fromValue(QDBusObjectPath(QLatin1String(kListenerPath))),
            QVariant::fromValue(QList<ListenedKey>()), QVariant::fromValue(0U), QVariant::fromValue(3U),
            QVariant::fromValue(ListenerMode()) });
        const QDBusMessage reply = m_accessibility->call(listen, QDBus::Block, 30000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_failure = "the registry took no keystroke listener: " + reply.errorMessage().toStdString();
            return;
        }
        m_ready = true;
    }
    ~AccessibilityBus()
    {
        if (m_accessibility) {
            m_accessibility->unregisterObject(QLatin1String(kListenerPath));
            QDBusConnection::disconnectFromBus(name("a11y"));
        }
        if (m_session)
            QDBusConnection::disconnectFromBus(name("session"));
        m_answering.quit();
        m_answering.wait(5000);
        for (QProcess* process : { &m_launcher, &m_bus })
            stop(*process);
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    ::testing::AssertionResult ready() const
    {
        if (m_ready)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << m_failure;
    }
    // The session bus, for the program's DBUS_SESSION_BUS_ADDRESS.
    const QString& address() const { return m_address; }

    // The client listens for the programs' events (changes of state, of
    // text and of the caret, and the windows' activation, as a screen reader
    // does), or no longer does.
    // Qt 6.4's bridge asks the registry for its listeners as the program
    // starts and whenever one goes (it does not take the registry's word of
    // a new one, whose signature has grown since): listen before the program
    // starts.
    ::testing::AssertionResult listenForEvents(bool listen)
    {
        for (const QString& event :
            { QStringLiteral("object:state-changed:focused"), QStringLiteral("object:text-changed"),
                QStringLiteral("object:text-caret-moved"), QStringLiteral("window:activate") }) {
            QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kRegistry),
                QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
                listen ? QStringLiteral("RegisterEvent") : QStringLiteral("DeregisterEvent"));
            if (listen)
                call.setArguments({ event, QStringList(), QString() });
            else
                call.setArguments({ event });
            const QDBusMessage reply = m_accessibility->call(call, QDBus::Block, 30000);
            if (reply.type() != QDBusMessage::ReplyMessage)
                return ::testing::AssertionFailure()
                    << "the registry did not take the event listener's " << (listen ? "start" : "end")
                    << " for " << event.toStdString() << ": " << reply.errorMessage().toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    // Another client (a second screen reader, a magnifier) starts listening
    // for an event and stops again: Qt's bridge in each program asks the
    // registry for its listeners anew and puts its watch of the program's
    // events ahead of the program's own again.
    ::testing::AssertionResult anotherClientListensAWhile()
    {
        const QString connection = name("another-client");
        ::testing::AssertionResult done = ::testing::AssertionSuccess();
        {
            QDBusConnection other = QDBusConnection::connectToBus(m_accessibilityAddress, connection);
            const QString event = QStringLiteral("object:state-changed:selected");
            for (const bool listen : { true, false }) {
                QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kRegistry),
                    QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
                    listen ? QStringLiteral("RegisterEvent") : QStringLiteral("DeregisterEvent"));
                call.setArguments(
                    listen ? QList<QVariant> { event, QStringList(), QString() } : QList<QVariant> { event });
                const QDBusMessage reply = other.call(call, QDBus::Block, 30000);
                if (reply.type() != QDBusMessage::ReplyMessage && done)
                    done = ::testing::AssertionFailure()
                        << "the registry did not take another client's " << (listen ? "start" : "end")
                        << " of listening: " << reply.errorMessage().toStdString();
            }
        }
        QDBusConnection::disconnectFromBus(connection);
        return done;
    }
    // How many times the registry handed the listener the key (as Qt's
    // bridge names it: "space", "Control_L"), pressed or released.
    int heard(const QString& key, bool pressed) const { return m_heard ? m_heard->count(key, pressed) : 0; }

    // Every change of state, text and caret told since the client listened,
    // in order.
    std::vector<ToldState> toldStates() const
    {
        return m_states ? m_states->all() : std::vector<ToldState> {};
    }

    // What a screen reader asks of an element: its role, name, states (one
    // bit per AT-SPI state) and parent; 0, nothing or none where the program
    // does not answer.
    uint role(const AtspiElement& element) const
    {
        const QDBusMessage reply
            = ask(element, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
        return reply.arguments().isEmpty() ? 0 : reply.arguments().at(0).toUInt();
    }
    quint64 states(const AtspiElement& element) const
    {
        const QDBusMessage reply
            = ask(element, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
        if (reply.arguments().isEmpty())
            return 0;
        QList<uint> words;
        reply.arguments().at(0).value<QDBusArgument>() >> words;
        quint64 bits = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(words.size(), 2); ++i)
            bits |= quint64(words.at(i)) << (32 * i);
        return bits;
    }
    QString name(const AtspiElement& element) const
    {
        return property(element, QStringLiteral("Name")).toString();
    }
    AtspiElement parent(const AtspiElement& element) const
    {
        const QVariant value = property(element, QStringLiteral("Parent"));
        if (!value.canConvert<QDBusArgument>())
            return {};
        AtspiElement parent;
        QDBusObjectPath path;
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument.beginStructure();
        argument >> parent.sender >> path;
        argument.endStructure();
        parent.path = path.path();
        return parent;
    }
    // The window a screen reader finds an element in, as Orca looks for it:
    // the nearest element at or above it with a window's role (a frame, a
    // dialog, a window or an alert), else the application's element that
    // holds it.
    AtspiElement windowOf(AtspiElement element) const
    {
        for (int depth = 0; depth < 64 && !element.path.isEmpty(); ++depth) {
            const uint r = role(element);
            const AtspiElement above = parent(element);
            if (r == kRoleFrame || r == kRoleDialog || r == kRoleWindow || r == kRoleAlert
                || above.path.isEmpty() || role(above) == kRoleApplication)
                return element;
            element = above;
        }
        return {};
    }
    // An element as a screen reader reads it, for a failure message.
    std::string describe(const AtspiElement& element) const
    {
        return QStringLiteral("role %1 \"%2\" states %3")
            .arg(role(element))
            .arg(name(element))
            .arg(states(element), 0, 16)
            .toStdString();
    }

private:
    static constexpr const char* kListenerPath = "/org/glimwaver/test/keys";
    static constexpr const char* kRegistry = "org.a11y.atspi.Registry";

    QDBusMessage ask(const AtspiElement& element, const QString& interface, const QString& method,
        const QList<QVariant>& arguments = {}) const
    {
        if (!m_accessibility || element.path.isEmpty())
            return {};
        QDBusMessage call = QDBusMessage::createMethodCall(element.sender, element.path, interface, method);
        call.setArguments(arguments);
        return m_accessibility->call(call, QDBus::Block, 5000);
    }
    QVariant property(const AtspiElement& element, const QString& name) const
    {
        const QDBusMessage reply = ask(element, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"), { QStringLiteral("org.a11y.atspi.Accessible"), name });
        return reply.arguments().isEmpty() ? QVariant()
                                           : reply.arguments().at(0).value<QDBusVariant>().variant();
    }

    QString name(const char* what) const
    {
        return QStringLiteral("glimwaver-test-%1-%2").arg(QLatin1String(what)).arg(quintptr(this));
    }

    // Started in a process group of its own, which stop() ends whole: the
    // launcher's accessibility bus and the registry it starts with it.
    bool start(QProcess& process, const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env, bool readOutput = false)
    {
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(env);
        if (!readOutput)
            process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start();
        if (!process.waitForStarted(10000)) {
            m_failure = program.toStdString() + " did not start";
            return false;
        }
        return true;
    }
    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        const auto group = -static_cast<pid_t>(process.processId());
        ::kill(group, SIGTERM);
        if (!process.waitForFinished(5000)) {
            ::kill(group, SIGKILL);
            process.waitForFinished(5000);
        }
        // What the group's first process leaves (the registry the bus
        // started) goes with it.
        ::kill(group, SIGKILL);
    }
    template <typename Done> static bool waitFor(Done done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 20000)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QString m_address;
    QString m_accessibilityAddress;
    QProcess m_bus;
    QProcess m_launcher;
    std::unique_ptr<QDBusConnection> m_session;
    std::unique_ptr<QDBusConnection> m_accessibility;
    std::unique_ptr<HeardKeys> m_heard;
    std::unique_ptr<HeardStates> m_states;
    QThread m_answering;
    bool m_ready = false;
    std::string m_failure;
};
