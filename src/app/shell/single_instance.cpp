#include "app/shell/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// One request: "open" lines with a path each, or one "reopen" line, then
// "end". The answer is "ok". A request longer than this is not ours.
constexpr qint64 kLargestRequest = 1 << 20;
const QByteArray kOpen = QByteArrayLiteral("open ");
const QByteArray kReopen = QByteArrayLiteral("reopen");
const QByteArray kEnd = QByteArrayLiteral("end");
const QByteArray kOk = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server != nullptr)
        m_server->close();
}

QString SingleInstance::SocketPath()
{
    // Qt makes the fallback folder private (0700) and refuses one that
    // another user owns.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return QDir(folder).filePath(QStringLiteral("glimwaver-instance"));
}

bool SingleInstance::handOver(const QStringList& files, int timeoutMs)
{
    const QString path = SocketPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray request;
    for (const QString& file : files) {
        // A line per path: a path with a line break in it cannot be handed over.
        const QString absolute = QFileInfo(file).absoluteFilePath();
        if (!absolute.contains(QLatin1Char('\n')))
            request += kOpen + absolute.toUtf8() + '\n';
    }
    if (files.isEmpty())
        request += kReopen + '\n';
    request += kEnd + '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has the whole request.
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer == kOk;
}

bool SingleInstance::listen()
{
    const QString path = SocketPath();
    if (path.isEmpty())
        return false;
    // An instance that is still there but was too busy to answer keeps its
    // socket: with access options Qt makes the socket elsewhere and renames
    // it into place, which would take the path from a live instance. Only a
    // socket nobody listens on any more, left by an instance that ended
    // without removing it, is replaced.
    if (QFileInfo::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(1000))
            return false;
        QLocalServer::removeServer(path);
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return m_server->listen(path);
}

bool SingleInstance::isListening() const
{
    return m_server != nullptr && m_server->isListening();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    if (buffer.size() > kLargestRequest) {
        socket->abort();
        return;
    }
    socket->setProperty("request", buffer);
    // Complete once its last line is "end" (a path may end in those letters).
    if (buffer != kEnd + '\n' && !buffer.endsWith('\n' + kEnd + '\n'))
        return;
    socket->setProperty("request", QByteArray());
    QStringList files;
    bool reopen = false;
    for (const QByteArray& line : buffer.split('\n')) {
        if (line.startsWith(kOpen))
            files << QString::fromUtf8(line.mid(kOpen.size()));
        else if (line == kReopen)
            reopen = true;
    }
    socket->write(kOk);
    socket->flush();
    if (!files.isEmpty())
        Q_EMIT OpenFiles(files);
    else if (reopen)
        Q_EMIT Reopen();
}
