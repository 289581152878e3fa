#include "app/CommandLineArgs.h"

bool commandLineMode = false;

CommandLineArgs &commandLineArgs()
{
    static CommandLineArgs args;
    return args;
}

QStringList &programArguments()
{
    static QStringList arguments;
    return arguments;
}
