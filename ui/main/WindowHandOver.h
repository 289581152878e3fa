#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

// One window per user: later starts of the program hand their files to the
// window that runs, over a local socket in the user's runtime folder.

// The socket of this user's window.
QString WindowSocketPath();

// Listens on `socketPath` for later starts. The caller holds the instance
// guard, so a socket file left there by a crashed window is replaced.
class WindowHandOverServer : public QObject {
    Q_OBJECT
public:
    explicit WindowHandOverServer(const QString &socketPath, QObject *parent = nullptr);
    ~WindowHandOverServer() override;

    bool listening() const;
    // Called on the interface thread with the absolute paths one start
    // handed over (empty when it only asked for the window).
    std::function<void(const QStringList &files)> onFiles;

private:
    void accept();
    void read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
};

// Hands `files` (made absolute against this process's folder) to the window
// listening on `socketPath`, and waits until it has taken them. False when
// no window answered within `timeoutMs`.
bool HandFilesToRunningWindow(const QString &socketPath, const QStringList &files, int timeoutMs = 5000);
