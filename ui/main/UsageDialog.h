#pragma once

#include <QDialog>

class QPlainTextEdit;

// The modal box that shows the usage text, or why a command line failed.
class UsageDialog : public QDialog {
    Q_OBJECT
public:
    explicit UsageDialog(QWidget *parent = nullptr);

    // Shown unchanged; its lines are already separated by CR LF.
    QString text;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *m_edit;
};

// Shows `text` to the user: always on stderr (with the platform's line ends),
// and in the usage box when someone can see it.
void ShowUsage(QWidget *parent, const QString &text);
