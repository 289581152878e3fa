#include "ui/options/OutputPage.h"

#include "base/ProductNames.h"
#include "options/ConversionOptions.h"
#include "platform/Prompts.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

OutputPage::OutputPage(QWidget *parent)
    : OptionsPage(QStringLiteral("outputPage"), QStringLiteral("Output Folder"), parent), m_chooser(DefaultFolderChooser())
{
    m_sameFolder = addRadio(QStringLiteral("nFolder0"), QStringLiteral("Same folder as the original."), 8, 17, 128, 10);
    m_others = addRadio(QStringLiteral("nFolder1"), QStringLiteral("Others"), 9, 35, 40, 10);
    m_folder = addEdit(QStringLiteral("strFolder"), 49, 34, 130, 14);
    m_browse = addButton(QStringLiteral("browse"), QStringLiteral("Browse"), 186, 32, 43, 14);
    m_explorer = addCheck(QStringLiteral("bExplorer"), QStringLiteral("View the converted PDF."), 9, 60, 160, 10);
    // Carries bFeedBack through the dialog unchanged; the user never sees it.
    m_feedBack = addCheck(QStringLiteral("bFeedBack"), QStringLiteral("Send feedback"), 9, 76, 218, 10);
    m_feedBack->setVisible(false);
    addIcon(QStringLiteral(":/options/output.png"), 187, 9);

    connect(m_sameFolder, &QRadioButton::clicked, this, &OutputPage::OnSameFolderClicked);
    connect(m_others, &QRadioButton::clicked, this, &OutputPage::OnOthersClicked);
    connect(m_browse, &QPushButton::clicked, this, &OutputPage::OnBrowse);
}

void OutputPage::LoadOptions(const ConversionOptions &options)
{
    m_nFolder = options.nFolder;
    m_strFolder = options.strFolder;
    m_bExplorer = options.bExplorer;
    m_bFeedBack = options.bFeedBack;
}

void OutputPage::StoreOptions(ConversionOptions &options) const
{
    options.nFolder = m_nFolder;
    options.strFolder = m_strFolder;
    options.bExplorer = m_bExplorer;
    options.bFeedBack = m_bFeedBack;
}

bool OutputPage::exchangeControls(bool saveAndValidate)
{
    ddx::radio(saveAndValidate, {m_sameFolder, m_others}, m_nFolder);
    ddx::text(saveAndValidate, m_folder, m_strFolder);
    ddx::check(saveAndValidate, m_explorer, m_bExplorer);
    ddx::check(saveAndValidate, m_feedBack, m_bFeedBack);
    return true;
}

void OutputPage::UpdateFolderControls()
{
    if (m_nFolder == 1)
        enableFolderControls(true);
    else if (m_nFolder == 0)
        enableFolderControls(false);
}

void OutputPage::OnSameFolderClicked()
{
    enableFolderControls(!m_sameFolder->isChecked());
}

void OutputPage::OnOthersClicked()
{
    enableFolderControls(m_others->isChecked());
}

void OutputPage::OnBrowse()
{
    if (!m_chooser.choose)
        return;
    const std::optional<QString> chosen = m_chooser.choose(this);
    if (!chosen || chosen->isEmpty())
        return;
    if (!m_chooser.isWritable || !m_chooser.isWritable(*chosen)) {
        platform::prompts().show({QStringLiteral("The output directory is unwritable."), QString::fromLatin1(names::kProgramFile),
                                  platform::PromptIcon::Information, platform::PromptButtons::Ok});
    }
    // The folder is entered even when unwritable; the user may still fix it.
    m_folder->setText(*chosen);
}

void OutputPage::enableFolderControls(bool on)
{
    m_folder->setEnabled(on);
    m_browse->setEnabled(on);
}
