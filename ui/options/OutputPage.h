#pragma once

#include "ui/options/FolderChooser.h"
#include "ui/options/OptionsPage.h"

// The output page: where converted PDF files go and whether the batch opens
// the output folder afterwards. Its folder field and Browse are enabled only
// while "Others" is chosen.
class OutputPage : public OptionsPage {
    Q_OBJECT
public:

    explicit OutputPage(QWidget *parent = nullptr);

    void LoadOptions(const ConversionOptions &options) override;
    void StoreOptions(ConversionOptions &options) const override;
    bool exchangeControls(bool saveAndValidate) override;

    // Enables the folder field and Browse for output choice 1, disables them
    // for 0, and leaves them alone for any other value.
    void UpdateFolderControls();

    // Replaces the folder picker and the writability test used by Browse.
    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }

private:
    void OnSameFolderClicked();
    void OnOthersClicked();
    void OnBrowse();
    void enableFolderControls(bool on);
    // With "Others": makes the chosen folder when it is missing; false,
    // after telling the user why, when there is none or it cannot be made.
    bool CheckOutputFolder();

    // Page values: nFolder (-1 for neither button), strFolder, bExplorer, bFeedBack.
    int32_t m_nFolder = -1;
    QString m_strFolder;
    int32_t m_bExplorer = 0;
    int32_t m_bFeedBack = 0;

    QRadioButton *m_sameFolder;
    QRadioButton *m_others;
    QLineEdit *m_folder;
    QPushButton *m_browse;
    QCheckBox *m_explorer;
    QCheckBox *m_feedBack;
    FolderChooser m_chooser;
};
