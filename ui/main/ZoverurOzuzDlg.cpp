#include "ui/main/ZoverurOzuzDlg.h"

#include "app/CommandLineArgs.h"
#include "platform/Prompts.h"
#include "platform/SystemPaths.h"
#include "platform/qt/QtPrompts.h"
#include "ui/options/OptionDlg.h"

CZoverurOzuzDlg::CZoverurOzuzDlg(QWidget *parent) : CTBListGuiBaseDlg(parent), engine(DefaultEngine())
{
    m_logFile = &m_log;
    // The engine's message boxes, from whichever thread, are owned by this window.
    m_prompts = std::make_unique<platform::QtPrompts>(this);
    m_previousPrompts = platform::setPrompts(m_prompts.get());
}

CZoverurOzuzDlg::~CZoverurOzuzDlg()
{
    platform::setPrompts(m_previousPrompts);
}

CZoverurOzuzDlg::BatchEngine CZoverurOzuzDlg::DefaultEngine()
{
    BatchEngine e;
    e.checkPrerequisites = [](ConversionOwner &owner) { return CheckPrerequisites(owner); };
    e.prepareOutputPath = [](QString &output, const QString &source, ConversionOwner &owner) {
        return PrepareOutputPath(output, source, owner);
    };
    e.convertDocument = [](const QString &source, const QString &output, ConversionOwner &owner) {
        return ConvertDocument(source, output, owner);
    };
    e.quitServer = [](ConversionOwner &owner) { QuitServer(owner); };
    // The desktop opens the folder by itself; the batch does not wait for it.
    e.openFolder = [](const QString &folder) { platform::openWithDesktop(folder, false); };
    return e;
}

bool CZoverurOzuzDlg::OnInitDialog()
{
    if (m_initialised)
        return true;
    CTBListGuiBaseDlg::OnInitDialog();
    if (commandLineMode)
        RunCommandLineMode();
    return true;
}

void CZoverurOzuzDlg::ShowOptions()
{
    COptionDlg dialog(this);
    dialog.exec();
}

void CZoverurOzuzDlg::OnStopRequested()
{
    m_stopRequested = true;
}
