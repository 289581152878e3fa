#pragma once

#include <QLoggingCategory>

// Diagnostics of the options' storage ("tessaline.options"), off below
// warnings unless QT_LOGGING_RULES turns them on. Never a password.
Q_DECLARE_LOGGING_CATEGORY(lcOptions)
