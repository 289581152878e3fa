#include "ui/main/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "tessaline.ui", QtWarningMsg)
