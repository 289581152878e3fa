#pragma once

#include "base/EscapeControls.h"

#include <QString>

// `text` from outside with its control characters written out ("\n",
// "\x1b", ...), ready for the log, stderr or a message box.
inline QString EscapeControls(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return QString::fromStdString(EscapeControls(std::string_view(utf8.constData(), utf8.size())));
}
