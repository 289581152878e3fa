// Message boxes shown on the interface thread, also when asked from a worker.
#include "platform/qt/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;

namespace {

struct SeenBox {
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QList<QMessageBox::StandardButton> buttons;
    bool onInterfaceThread = false;
    QWidget *parent = nullptr;
};

// Waits for the next modal box, records it and presses `button`.
void answerNextBox(SeenBox &seen, QMessageBox::StandardButton button)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        seen.text = box->text();
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << box->standardButton(b);
        seen.onInterfaceThread = box->thread() == QApplication::instance()->thread()
                                 && QThread::currentThread() == box->thread();
        seen.parent = box->parentWidget();
        box->button(button)->click();
    });
    timer->start(10);
}

TEST(QtPrompts, ShowsTheRequestOnTheInterfaceThread)
{
    QWidget owner;
    QtPrompts prompts(&owner);
    struct Row {
        PromptRequest request;
        QMessageBox::StandardButton press;
        PromptAnswer answer;
        QMessageBox::Icon icon;
    };
    const Row rows[] = {
        {{QStringLiteral("Do you want to exit?"), QStringLiteral("Tessaline"), PromptIcon::Question, PromptButtons::YesNo},
         QMessageBox::Yes, PromptAnswer::Yes, QMessageBox::Question},
        {{QStringLiteral("Replace?"), QStringLiteral("Tessaline"), PromptIcon::Exclamation, PromptButtons::YesNo},
         QMessageBox::No, PromptAnswer::No, QMessageBox::Warning},
        {{QStringLiteral("LoadModule failed."), QStringLiteral("tessal"), PromptIcon::Error, PromptButtons::Ok},
         QMessageBox::Ok, PromptAnswer::Ok, QMessageBox::Critical},
        // A file name that reads as markup is shown as the name it is.
        {{QStringLiteral("Do you want to replace the file: /tmp/<img src=\"/etc/x.png\"><b>a</b>.pdf"),
          QStringLiteral("Tessaline"), PromptIcon::None, PromptButtons::YesNo},
         QMessageBox::No, PromptAnswer::No, QMessageBox::NoIcon},
        // One of many files: the answer may hold for the rest.
        {{QStringLiteral("Replace b.pdf?"), QStringLiteral("Tessaline"), PromptIcon::None, PromptButtons::YesNoAll},
         QMessageBox::YesToAll, PromptAnswer::YesToAll, QMessageBox::NoIcon},
        {{QStringLiteral("Replace c.pdf?"), QStringLiteral("Tessaline"), PromptIcon::None, PromptButtons::YesNoAll},
         QMessageBox::NoToAll, PromptAnswer::NoToAll, QMessageBox::NoIcon},
    };
    for (const Row &row : rows) {
        SeenBox seen;
        answerNextBox(seen, row.press);
        EXPECT_EQ(prompts.show(row.request), row.answer);
        EXPECT_EQ(seen.text, row.request.text);
        EXPECT_EQ(seen.caption, row.request.caption);
        EXPECT_EQ(seen.icon, row.icon);
        EXPECT_EQ(seen.format, Qt::PlainText);
        const int buttons = row.request.buttons == PromptButtons::YesNoAll ? 4
                            : row.request.buttons == PromptButtons::YesNo  ? 2
                                                                            : 1;
        EXPECT_EQ(seen.buttons.size(), buttons);
        EXPECT_TRUE(seen.onInterfaceThread);
        EXPECT_EQ(seen.parent, &owner);
    }
}

TEST(QtPrompts, WorkerWaitsForTheAnswer)
{
    QtPrompts prompts;
    std::atomic<int> answer{0};
    std::atomic<bool> workerWasElsewhere{false};
    QThread *worker = QThread::create([&] {
        workerWasElsewhere = QThread::currentThread() != QApplication::instance()->thread();
        PromptRequest request{QStringLiteral("Overwrite a.pdf?"), QStringLiteral("Tessaline"),
                              PromptIcon::Question, PromptButtons::YesNo};
        answer = int(prompts.show(request));
    });
    SeenBox seen;
    answerNextBox(seen, QMessageBox::Yes);
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;

    EXPECT_TRUE(workerWasElsewhere);
    EXPECT_TRUE(seen.onInterfaceThread);
    EXPECT_EQ(seen.text, QStringLiteral("Overwrite a.pdf?"));
    EXPECT_EQ(answer.load(), int(PromptAnswer::Yes));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

} // namespace

