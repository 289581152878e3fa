#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class SideBanner;
class HyperLink;
class QLabel;

// The modal About box: the product name and version in a banner across the
// top, a one-line description, the versions of the parts it runs on, a link
// to the home page and a link that opens the help pages.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // Control ids of the box's template, also carried by the links' clicks.
    static constexpr int kTitleId = 1001;
    static constexpr int kHomePageLinkId = 1004;
    static constexpr int kHelpLinkId = 1005;

    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

    // Replaces what "Open Help File" calls (ShowHelp by default).
    void SetHelpOpener(std::function<void()> opener);
    // Shows the versions of the parts the program runs on ("Ghostscript
    // 10.00.0"), one a line; the Qt the program runs with follows them.
    void SetVersions(const QStringList &parts);

    SideBanner *Banner() const { return m_banner; }
    QLabel *TitleLine() const { return m_titleLine; }
    QLabel *Versions() const { return m_versions; }
    HyperLink *HomePageLink() const { return m_homePageLink; }
    HyperLink *HelpLink() const { return m_helpLink; }

protected:
    bool event(QEvent *event) override;

private:
    void BuildTemplate();
    void InitDialog();

    SideBanner *m_banner = nullptr;
    QLabel *m_titleLine = nullptr;
    QLabel *m_versions = nullptr;
    HyperLink *m_homePageLink = nullptr;
    HyperLink *m_helpLink = nullptr;
    std::function<void()> m_helpOpener;
};
