#pragma once

#include <QLoggingCategory>

// Diagnostics of the engine ("tessaline.engine"), off unless QT_LOGGING_RULES
// turns them on. Paths may appear; passwords never.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
