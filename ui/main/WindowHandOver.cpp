#include "ui/main/WindowHandOver.h"

#include "base/ProductNames.h"
#include "platform/PeerCheck.h"
#include "platform/SystemPaths.h"
#include "ui/main/UiLog.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

// A request is a 32-bit length and a QStringList in QDataStream form; the
// window answers with one byte once the files are in its list.
constexpr quint32 kMaxRequest = 4 * 1024 * 1024;
constexpr char kTaken = 'k';
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

} // namespace

QString WindowSocketPath()
{
    const Result<QString> folder = platform::runtimeFolder();
    if (!folder || folder->isEmpty())
        return {};
    return *folder + QStringLiteral("/tessaline-%1.socket").arg(QLatin1String(names::kInstanceName));
}

WindowHandOverServer::WindowHandOverServer(const QString &socketPath, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    if (socketPath.isEmpty())
        return;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) {
        qCWarning(lcUi) << "cannot listen for later starts on" << socketPath << m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &WindowHandOverServer::accept);
}

WindowHandOverServer::~WindowHandOverServer()
{
    // The socket file goes with the window, so a later start never waits
    // on a dead one.
    m_server->close();
}

bool WindowHandOverServer::listening() const
{
    return m_server->isListening();
}

void WindowHandOverServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The folder and the socket are the user's own; the check keeps out
        // a process of another user all the same (root included).
        if (!platform::peerIsThisUser(socket->socketDescriptor())) {
            qCWarning(lcUi) << "refused a hand-over from another user";
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void WindowHandOverServer::read(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    quint32 size = 0;
    {
        QDataStream head(socket->peek(sizeof(quint32)));
        head >> size;
    }
    if (size > kMaxRequest) {
        qCWarning(lcUi) << "refused a hand-over of" << size << "bytes";
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32)) + size)
        return;
    socket->skip(sizeof(quint32));
    const QByteArray body = socket->read(size);
    QDataStream stream(body);
    stream.setVersion(kStreamVersion);
    QStringList files;
    stream >> files;
    if (stream.status() != QDataStream::Ok) {
        socket->abort();
        return;
    }
    QStringList absolute;
    for (const QString &file : files) {
        if (QFileInfo(file).isAbsolute())
            absolute.append(file);
    }
    qCInfo(lcUi) << "a later start handed over" << absolute.size() << "files";
    if (onFiles)
        onFiles(absolute);
    socket->write(&kTaken, 1);
    socket->flush();
    socket->disconnectFromServer();
}

bool HandFilesToRunningWindow(const QString &socketPath, const QStringList &files, int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    QStringList absolute;
    for (const QString &file : files)
        absolute.append(QFileInfo(file).absoluteFilePath());
    QByteArray body;
    {
        QDataStream stream(&body, QIODevice::WriteOnly);
        stream.setVersion(kStreamVersion);
        stream << absolute;
    }
    QByteArray request;
    {
        QDataStream head(&request, QIODevice::WriteOnly);
        head << quint32(body.size());
    }
    request += body;

    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The window may hold the guard and not listen yet: it is starting.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))) && socket.bytesToWrite() > 0)
        return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}
