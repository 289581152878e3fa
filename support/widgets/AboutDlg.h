#pragma once

#include <QDialog>

#include <functional>

class CSideBannerWnd;
class CXHyperLink;
class QLabel;

// The modal About box: the product name and version in a banner across the
// top, a one-line description, a link to the home page and a link that
// opens the help pages.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // Control ids of the box's template, also carried by the links' clicks.
    static constexpr int kTitleId = 1001;
    static constexpr int kHomePageLinkId = 1004;
    static constexpr int kHelpLinkId = 1005;

    explicit CAboutDlg(QWidget *parent = nullptr);
    ~CAboutDlg() override;

    // Runs the box modally; the result carries no meaning.
    int DoModal();
    // Replaces what "Open Help File" calls (ShowHelp by default).
    void SetHelpOpener(std::function<void()> opener);

    CSideBannerWnd *Banner() const { return m_banner; }
    QLabel *TitleLine() const { return m_titleLine; }
    CXHyperLink *HomePageLink() const { return m_homePageLink; }
    CXHyperLink *HelpLink() const { return m_helpLink; }

protected:
    bool event(QEvent *event) override;

private:
    void BuildTemplate();
    void InitDialog();

    CSideBannerWnd *m_banner = nullptr;
    QLabel *m_titleLine = nullptr;
    CXHyperLink *m_homePageLink = nullptr;
    CXHyperLink *m_helpLink = nullptr;
    std::function<void()> m_helpOpener;
};
