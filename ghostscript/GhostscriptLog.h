#pragma once

#include <QLoggingCategory>

// Ghostscript binding and argument builders; off by default, never passwords.
Q_DECLARE_LOGGING_CATEGORY(lcGs)
