#pragma once

#include <QLoggingCategory>

// Diagnostics of the log file and the shell helpers ("tessaline.support"),
// off below warnings unless QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcSupport)
