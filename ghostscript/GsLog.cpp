#include "ghostscript/GsLog.h"

Q_LOGGING_CATEGORY(lcGs, "tessaline.gs", QtWarningMsg)
