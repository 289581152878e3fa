// Cancelling a batch whose document hangs in a server call: the real engine
// against the scripted server. The call is abandoned, the server ends, the
// window closes and the document stays to be converted again.
#include "tests/automation/ServerFixture.h"
#include "tests/ui-main/QtPrinters.h"
#include "ui/main/MainWindow.h"

#include "app/CommandLineArgs.h"
#include "options/ConversionOptions.h"
#include "tests/common/RecordingPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace {

class ScriptedBatch : public ServerFixture {
protected:
    bool Called(const std::string &prefix) const
    {
        for (const std::string &call : Calls())
            if (call.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
};

TEST_F(ScriptedBatch, CancelDuringAHangingServerCallEndsTheServer)
{
    Script({"pages=2", "hang=PrintRange"});
    commandLineMode = false;
    Options().ResetToDefaults();
    Options().nFolder = 0;
    Options().bExplorer = 0;

    MainWindow dialog;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scoped(prompts);
    dialog.initialise();
    for (const char *name : {"hangs.pub", "next.pub"}) {
        QFile f(path(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        dialog.AddFile(f.fileName());
    }

    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!window || window->objectName() != QStringLiteral("progressWindow") || !Called("PrintRange"))
            return;
        poll.stop();
        window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        clicked = true;
    });
    poll.start(5);
    dialog.OnConvert();

    ASSERT_TRUE(clicked);
    std::vector<EntryStatus> statuses;
    for (const auto &entry : dialog.fileList())
        statuses.push_back(entry->status);
    EXPECT_EQ(statuses, (std::vector<EntryStatus>{EntryStatus::Ready, EntryStatus::Ready}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("hangs.pdf"))));
    EXPECT_FALSE(Called("OpenDoc(BSTR:" + path(QStringLiteral("next.pub")).toStdString()));
    EXPECT_TRUE(NoServerLeft());
    for (const auto &request : prompts.requests())
        EXPECT_NE(request.text, QStringLiteral("Convert operation completed."));
}

} // namespace
