#pragma once

#include "platform/Prompts.h"

#include <QPointer>
#include <QWidget>

namespace platform {

// Message boxes owned by a window. A box is always built and shown on the
// interface thread; a call from a worker thread hands the request over and
// waits there until the user has answered.
class QtPrompts : public Prompts {
public:
    // `owner` (may be null) parents the boxes and keeps them centred on it.
    explicit QtPrompts(QWidget *owner = nullptr);

    // Shows the request modally and returns the button the user pressed.
    PromptAnswer show(const PromptRequest &request) override;

    // Changes the owner of later boxes.
    void setOwner(QWidget *owner);

private:
    PromptAnswer showHere(const PromptRequest &request);

    QPointer<QWidget> m_owner;
};

} // namespace platform
