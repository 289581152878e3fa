// Not a test by itself: the program that test_options_persist kills. It
// starts as the window does (options loaded), opens the options, turns
// "View the converted PDF." over and closes the dialog with the button named
// by its argument ("ok", "cancel", or "reset": Set Default, then Cancel),
// says "closed" on stdout and waits to be killed.
#include "options/ConversionOptions.h"
#include "options/OptionsStore.h"
#include "platform/Prompts.h"
#include "ui/main/MainWindow.h"

#include "app/CommandLineArgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {
// Answers Yes to the Set Default question.
class YesPrompts : public platform::Prompts {
public:
    platform::PromptAnswer show(const platform::PromptRequest &request) override
    {
        return platform::isQuestion(request.buttons) ? platform::PromptAnswer::Yes : platform::PromptAnswer::Ok;
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString button = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("ok");
    commandLineMode = false;
    LoadOptions();
    MainWindow window;
    window.initialise();
    YesPrompts yes;
    platform::setPrompts(&yes);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        auto *ok = dialog ? dialog->findChild<QPushButton *>(QStringLiteral("ok")) : nullptr;
        if (!ok)
            return;
        poll.stop();
        auto *explorer = dialog->findChild<QCheckBox *>(QStringLiteral("bExplorer"));
        explorer->setChecked(!explorer->isChecked());
        if (button == QLatin1String("reset")) {
            dialog->findChild<QPushButton *>(QStringLiteral("setDefault"))->click();
            dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
        } else {
            dialog->findChild<QPushButton *>(button)->click();
        }
    });
    poll.start(10);
    window.ShowOptions();
    std::fputs("closed\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
