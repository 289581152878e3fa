#include "options/OptionsLog.h"

Q_LOGGING_CATEGORY(lcOptions, "tessaline.options", QtWarningMsg)
