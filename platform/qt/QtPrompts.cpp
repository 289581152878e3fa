#include "platform/qt/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace platform {

namespace {

QMessageBox::Icon boxIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::None: return QMessageBox::NoIcon;
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Exclamation: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QtPrompts::QtPrompts(QWidget *owner)
    : m_owner(owner)
{
}

void QtPrompts::setOwner(QWidget *owner)
{
    m_owner = owner;
}

PromptAnswer QtPrompts::show(const PromptRequest &request)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return ConsolePrompts().show(request);
    if (QThread::currentThread() == app->thread())
        return showHere(request);
    // Widgets live on the interface thread only; the worker waits for the answer.
    PromptAnswer answer = isQuestion(request.buttons) ? PromptAnswer::No : PromptAnswer::Ok;
    QMetaObject::invokeMethod(app, [this, &request, &answer] { answer = showHere(request); },
                              Qt::BlockingQueuedConnection);
    return answer;
}

PromptAnswer QtPrompts::showHere(const PromptRequest &request)
{
    const bool question = isQuestion(request.buttons);
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (request.buttons == PromptButtons::YesNo)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (request.buttons == PromptButtons::YesNoAll)
        buttons = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll;
    QMessageBox box(boxIcon(request.icon), request.caption, request.text, buttons, m_owner.data());
    // The texts carry file names: "<img src=...>" in one is a name, not markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::YesToAll: return PromptAnswer::YesToAll;
    case QMessageBox::NoToAll: return PromptAnswer::NoToAll;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    default: // closed without a button: the safe answer
        return question ? PromptAnswer::No : PromptAnswer::Ok;
    }
}

} // namespace platform
