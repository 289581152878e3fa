#include "OptionsFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>

void OptionsFixture::SetUp()
{
    // The default output folder is the user's documents folder, which OK
    // makes when it is missing: the tests' is a folder of their own, named
    // where the desktop names it (user-dirs.dirs in the settings folder).
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    ASSERT_TRUE(QDir().mkpath(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(m_folders.filePath(QStringLiteral("Documents"))) + "\"\n");
    dirs.close();
    m_saved = Options();
    Options().ResetToDefaults();
    ASSERT_TRUE(Options().strFolder.startsWith(m_folders.path())) << Options().strFolder.toStdString();
    defaults = Options();
    m_previous = platform::setPrompts(&prompts);
}

void OptionsFixture::TearDown()
{
    platform::setPrompts(m_previous);
    Options() = m_saved;
    // Every dialog of a test is gone when the test ends.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();
}

std::unique_ptr<OptionsDialog> OptionsFixture::openDialog()
{
    auto dialog = std::make_unique<OptionsDialog>();
    dialog->show();
    return dialog;
}

QString shownValue(const QWidget *widget)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *list = qobject_cast<const QComboBox *>(widget))
        return list->currentIndex() < 0 ? QString() : list->currentText();
    if (auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->text();
    return QStringLiteral("<unknown control>");
}

void PrintTo(const ConversionOptions &options, std::ostream *out)
{
    for (const OptionField &field : OptionFields()) {
        *out << "\n  " << field.name << '=';
        if (field.number)
            *out << options.*field.number;
        else if (field.kind == OptionKind::Secret)
            *out << '(' << (options.*field.text).size() << " characters)";
        else
            *out << '"' << (options.*field.text).toStdString() << '"';
    }
}
