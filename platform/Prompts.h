#pragma once

#include <QString>

namespace platform {

enum class PromptIcon { None, Information, Exclamation, Error, Question };
// YesNoAll: a question asked for one of many files, which may also be
// answered for all of them ("Yes to All", "No to All").
enum class PromptButtons { Ok, YesNo, YesNoAll };
// Values of the classic message-box answers, so code that compares with 1, 6
// and 7 keeps working; the answers for all files have none of their own.
enum class PromptAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7, YesToAll = 101, NoToAll = 102 };

// True for the buttons of a question (whose safe answer is No).
inline bool isQuestion(PromptButtons buttons)
{
    return buttons != PromptButtons::Ok;
}

struct PromptRequest {
    QString text;
    QString caption;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
};

// Every message box and question of the program goes through this interface.
// The window implementation shows a modal box on the interface thread (a call
// from a worker waits for the answer); the console one writes to stderr and
// takes the safe answer (OK, or No); tests record.
class Prompts {
public:
    virtual ~Prompts() = default;
    // Shows the request and returns the user's answer.
    virtual PromptAnswer show(const PromptRequest &request) = 0;
};

// The process-wide prompts. Until one is installed, the console prompts serve.
Prompts &prompts();
// Installs `p` (not owned) and returns the previous one; nullptr restores the console.
Prompts *setPrompts(Prompts *p);

// Writes to stderr and answers without waiting: OK for a message, No for a question.
class ConsolePrompts : public Prompts {
public:
    PromptAnswer show(const PromptRequest &request) override;
};

} // namespace platform
