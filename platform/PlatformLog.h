#pragma once

#include <QLoggingCategory>

// Diagnostics of the platform services ("tessaline.platform") and of the
// automation client ("tessaline.automation": server start, time-out, crash,
// kill, and the server's own error output). Off below warnings unless
// QT_LOGGING_RULES turns them on. Never a password.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcAutomation)
