#pragma once

// A PulseAudio server of our own, with a null sink as its default: it
// consumes audio in real time and needs no sound card. The server's files
// live in a temporary folder; PULSE_SERVER points this process's clients at
// it while it runs. Needs the "pulseaudio" program.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

class PrivateSoundServer {
public:
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty(); }

    PrivateSoundServer() = default;
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    ~PrivateSoundServer()
    {
        stop();
        if (m_hadPrevious)
            qputenv("PULSE_SERVER", m_previous);
        else
            qunsetenv("PULSE_SERVER");
    }

    // Starts the server and waits for its socket; false when it does not
    // come. The waits are long because a loaded machine can take seconds to
    // start a process; they end as soon as the socket is there. After stop(), starts it again on the same socket, as a desktop's
    // server comes back.
    bool start()
    {
        const QString socket = m_dir.path() + QStringLiteral("/native");
        QFile::remove(socket); // a killed server leaves its socket behind
        m_process.setProgram(QStringLiteral("pulseaudio"));
        m_process.setArguments({ QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--log-level=error"), QStringLiteral("--load=module-null-sink sink_name=glimwaver_null"),
            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.path() + QStringLiteral("/state"));
        // No session bus: with a display, D-Bus starts one bus for the whole
        // display, and a second server on it gives up because the first holds
        // the server's bus name. Tests running side by side each have theirs.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_dir.path() + QStringLiteral("/no-bus"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(20000))
            return false;
        for (int i = 0; i < 800 && !QFileInfo::exists(socket) && m_process.state() == QProcess::Running; ++i)
            QThread::msleep(25);
        if (!m_started) {
            m_started = true;
            m_hadPrevious = qEnvironmentVariableIsSet("PULSE_SERVER");
            m_previous = qgetenv("PULSE_SERVER");
        }
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        return QFileInfo::exists(socket);
    }

    // Ends the server at once, as a crash would.
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Stops the server as SIGSTOP does, so that it is there but never
    // answers; thaw() lets it go on.
    void freeze() { ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP); }
    void thaw() { ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT); }

    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_previous;
    bool m_hadPrevious = false;
    bool m_started = false;
};
