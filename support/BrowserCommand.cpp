#include "support/BrowserCommand.h"

QString BrowserProgramFromCommand(const QString &command)
{
    if (command.isEmpty())
        return {};
    // The path's last separator tells where its file name starts, so a
    // folder name with a space in it does not end the path.
    int from = std::max(command.lastIndexOf(QLatin1Char('/')), command.lastIndexOf(QLatin1Char('\\')));
    if (from < 0)
        from = 0;
    int end = from;
    while (end < command.size() && command[end] != QLatin1Char(' ') && command[end] != QLatin1Char('"'))
        ++end;
    int start = 0;
    if (command.startsWith(QLatin1Char('"')) || command.startsWith(QLatin1Char(' ')))
        start = 1;
    if (end <= start)
        return {};
    // Kept whole: a path cut short would start another program.
    return command.mid(start, end - start).trimmed();
}
