#pragma once

#include "platform/Prompts.h"

#include <deque>
#include <mutex>
#include <vector>

namespace platform::testing {

// Prompts for tests: keeps every request. A message answers OK; a question
// takes the next scripted answer, or `defaultQuestionAnswer` when none is left.
class RecordingPrompts : public Prompts {
public:
    PromptAnswer show(const PromptRequest &request) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (!isQuestion(request.buttons))
            return PromptAnswer::Ok;
        if (m_script.empty())
            return defaultQuestionAnswer;
        const PromptAnswer answer = m_script.front();
        m_script.pop_front();
        return answer;
    }

    // The answers of the next questions, in order.
    void script(std::initializer_list<PromptAnswer> answers)
    {
        std::lock_guard lock(m_mutex);
        m_script.insert(m_script.end(), answers);
    }

    // Forgets the requests seen so far.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

    std::vector<PromptRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    PromptAnswer defaultQuestionAnswer = PromptAnswer::No;

private:
    mutable std::mutex m_mutex;
    std::vector<PromptRequest> m_requests;
    std::deque<PromptAnswer> m_script;
};

// Installs the recorder for one scope and restores the previous prompts.
class ScopedPrompts {
public:
    explicit ScopedPrompts(Prompts &p) : m_previous(setPrompts(&p)) {}
    ~ScopedPrompts() { setPrompts(m_previous); }
    ScopedPrompts(const ScopedPrompts &) = delete;
    ScopedPrompts &operator=(const ScopedPrompts &) = delete;

private:
    Prompts *m_previous;
};

} // namespace platform::testing
