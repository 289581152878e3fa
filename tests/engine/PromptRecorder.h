#pragma once

#include "platform/Prompts.h"

#include <deque>
#include <vector>

// Records every message box and answers questions from a queue (No when
// the queue is empty). Installs itself for its lifetime.
class PromptRecorder : public platform::Prompts {
public:
    PromptRecorder() { m_previous = platform::setPrompts(this); }
    ~PromptRecorder() override { platform::setPrompts(m_previous); }

    platform::PromptAnswer show(const platform::PromptRequest &request) override
    {
        shown.push_back(request);
        if (request.buttons == platform::PromptButtons::Ok) return platform::PromptAnswer::Ok;
        if (answers.empty()) return platform::PromptAnswer::No;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }

    std::vector<platform::PromptRequest> shown;
    std::deque<platform::PromptAnswer> answers;

private:
    platform::Prompts *m_previous = nullptr;
};
