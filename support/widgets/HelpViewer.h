#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <thread>
#include <vector>

class QTextBrowser;

// The help pages inside the program, for a desktop where no browser starts:
// a browser of the shipped HTML pages with Back, Forward and Contents.
class HelpViewer : public QDialog {
    Q_OBJECT
public:
    // Shows `pagePath` (a help page's full path).
    explicit HelpViewer(const QString &pagePath, QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};

// Opens the help: the desktop's browser when one can be started, else the
// viewer above; a box says so when the pages are not installed at all. The
// desktop's verdict takes seconds, so it is awaited on a thread of its own.
class HelpOpener : public QObject {
    Q_OBJECT
public:
    explicit HelpOpener(QObject *parent = nullptr);
    ~HelpOpener() override;

    // Opens `page` of the help folder (overview.html when empty); `owner`
    // owns the viewer or the box while it is there.
    void Open(QWidget *owner, const QString &page = QString());

    // Hands a file URL to the desktop; true when a program opened it.
    // Replaceable for tests; runs off the interface thread.
    std::function<bool(const QString &url)> openWithDesktop;

    // The viewer of the last fallback, while it is open.
    HelpViewer *viewer() const { return m_viewer; }

private:
    void ShowInViewer(QWidget *owner, const QString &path);

    std::vector<std::thread> m_waiting;
    QPointer<HelpViewer> m_viewer;
};

// The program's one help opener (made on first use, owned by the application).
HelpOpener &helpOpener();
