#include "ui/options/OutputPage.h"

#include "base/ProductNames.h"
#include "options/ConversionOptions.h"
#include "platform/Prompts.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

OutputPage::OutputPage(QWidget *parent)
    : OptionsPage(QStringLiteral("outputPage"), tr("Output Folder"), parent), m_chooser(DefaultFolderChooser())
{
    m_sameFolder = makeRadio(QStringLiteral("nFolder0"), tr("Same folder as the original."));
    m_others = makeRadio(QStringLiteral("nFolder1"), tr("Others"));
    m_folder = makeEdit(QStringLiteral("strFolder"), 130);
    // "Others" is the only text beside the folder box.
    m_folder->setAccessibleName(tr("Other output folder"));
    m_browse = makeButton(QStringLiteral("browse"), tr("Browse"), 43);
    m_explorer = makeCheck(QStringLiteral("bExplorer"), tr("View the converted PDF."));
    // Carries bFeedBack through the dialog unchanged; the user never sees it.
    m_feedBack = makeCheck(QStringLiteral("bFeedBack"), tr("Send feedback"));
    m_feedBack->setVisible(false);

    // The choice of folder on two rows, the picture above Browse, then the
    // switch below after a gap.
    QGridLayout *grid = makeGrid(this);
    grid->addWidget(m_sameFolder, 0, 0, 1, 2);
    grid->addWidget(makeIcon(QStringLiteral(":/options/output.png")), 0, 2, Qt::AlignCenter);
    grid->addWidget(m_others, 1, 0);
    grid->addWidget(m_folder, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->setRowMinimumHeight(2, units().y(6));
    grid->addWidget(m_explorer, 3, 0, 1, 3);
    grid->addWidget(m_feedBack, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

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
    setRefusedField(nullptr);
    ddx::radio(saveAndValidate, {m_sameFolder, m_others}, m_nFolder);
    ddx::text(saveAndValidate, m_folder, m_strFolder);
    ddx::check(saveAndValidate, m_explorer, m_bExplorer);
    ddx::check(saveAndValidate, m_feedBack, m_bFeedBack);
    if (saveAndValidate && m_nFolder == 1)
        return CheckOutputFolder();
    return true;
}

bool OutputPage::CheckOutputFolder()
{
    // Every document of a batch would fail on a folder that is not there:
    // it is made now, or the user hears why it cannot be.
    const QString folder = m_strFolder.trimmed();
    QString problem;
    if (folder.isEmpty()) {
        problem = tr("Choose the folder that takes the PDF files, or choose \"Same folder as the original\".");
    } else if (!QDir::isAbsolutePath(QDir::fromNativeSeparators(folder))) {
        problem = tr("The output folder must be a full path, such as %1.").arg(QDir::homePath() + QStringLiteral("/PDF"));
    } else if (const QFileInfo info(folder); info.exists() && !info.isDir()) {
        problem = tr("%1 is a file, not a folder. Choose a folder for the PDF files.").arg(folder);
    } else if (!info.exists() && !QDir().mkpath(folder)) {
        problem = tr("The output folder %1 does not exist and cannot be created. Choose another folder.").arg(folder);
    }
    if (problem.isEmpty())
        return true;
    platform::prompts().show({problem, QString::fromLatin1(names::kProduct), platform::PromptIcon::Exclamation,
                              platform::PromptButtons::Ok});
    setRefusedField(m_folder);
    return false;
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
        platform::prompts().show({tr("The output folder cannot be written to."), QString::fromLatin1(names::kProgramFile),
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
