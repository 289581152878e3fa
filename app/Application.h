#pragma once

// The application: one instance per user, options loaded once, the main
// dialog run modally, options saved after a window-mode run.
class Application {
public:
    // Runs the program and returns the process exit code.
    int Run();

private:
    // False when the program must not go on (another instance runs).
    bool InitInstance();
    int ExitInstance();

    bool m_optionsLoaded = false;
    int m_exitCode = 0;
};
