#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running GlimWaver per user. The first launch listens on a local socket
// in the user's runtime folder (XDG_RUNTIME_DIR, else the private folder Qt
// makes for the user), which only that user may use. A later launch hands its
// file arguments to the running one, or asks it to show itself when it has
// none, and ends. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's path in the runtime folder; empty when there is no usable folder.
    static QString SocketPath();

    // True when a running instance took the files (absolute paths), or the
    // request to show itself when there are none: this launch should end.
    // False when no instance answers.
    bool handOver(const QStringList& files, int timeoutMs = 3000);
    // Starts listening; a socket left behind by an instance that is gone is
    // replaced. False when it cannot listen, also when another instance holds
    // the socket but did not answer handOver() in time.
    bool listen();
    bool isListening() const;

Q_SIGNALS:
    // A later launch handed over files: one signal per launch, in their order.
    void OpenFiles(const QStringList& files);
    // A later launch without files: the reopen request.
    void Reopen();

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};
