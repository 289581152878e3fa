#include "ghostscript/GhostscriptLog.h"

Q_LOGGING_CATEGORY(lcGs, "tessaline.gs", QtWarningMsg)
