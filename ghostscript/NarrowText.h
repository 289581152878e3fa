#pragma once

#include <QString>

#include <string>

// `text` in the narrow encoding of the current C locale (LC_CTYPE). A
// character the encoding cannot represent becomes '?', and `lost` (when
// given) is set to true.
std::string ToLocaleNarrow(const QString &text, bool *lost = nullptr);
