#pragma once

#include <QLoggingCategory>

// Diagnostics of the window, the batch and the command-line runner
// ("tessaline.ui"), off below warnings unless QT_LOGGING_RULES turns them on.
// Paths may appear; passwords never.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
