#pragma once

#include <utility>

#include <QStringList>

// Tells on stderr that the window cannot be shown without a display.
void SayWindowNeedsDisplay();

// The application: one window per user (a later start hands its files to
// it), options loaded once, the main dialog run modally, options saved
// after a window-mode run.
class Application {
public:
    // `windowFiles`: the documents a window start lists at once.
    explicit Application(QStringList windowFiles = {}) : m_windowFiles(std::move(windowFiles)) {}

    // Runs the program and returns the process exit code.
    int Run();

private:
    // False when the program must not go on (another instance runs).
    bool InitInstance();
    int ExitInstance();

    QStringList m_windowFiles;
    bool m_optionsLoaded = false;
    int m_exitCode = 0;
};
