#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "tessaline.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAutomation, "tessaline.automation", QtWarningMsg)
