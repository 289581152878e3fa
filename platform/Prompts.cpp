#include "platform/Prompts.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
ConsolePrompts consolePrompts;
std::atomic<Prompts *> current{nullptr};
} // namespace

Prompts &prompts()
{
    Prompts *p = current.load();
    return p ? *p : consolePrompts;
}

Prompts *setPrompts(Prompts *p)
{
    return current.exchange(p);
}

PromptAnswer ConsolePrompts::show(const PromptRequest &request)
{
    QByteArray text = request.text.toUtf8();
    if (!request.caption.isEmpty())
        std::fprintf(stderr, "%s: %s\n", request.caption.toUtf8().constData(), text.constData());
    else
        std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    return isQuestion(request.buttons) ? PromptAnswer::No : PromptAnswer::Ok;
}

} // namespace platform
