// The catalogs: complete for the sources as they are now, faithful to what
// each text must keep (its placeholders, its keyboard mnemonic, its line
// ends), and loaded for the user's locale.
#include "translations/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

// The text of the element the reader stands on, with lupdate's
// <byte value="xd"/> for characters XML cannot hold.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNext() != QXmlStreamReader::EndElement || xml.name() == QLatin1String("byte")) {
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == QLatin1String("byte")) {
            const QString value = xml.attributes().value(QLatin1String("value")).toString();
            text += QChar(value.startsWith(u'x') ? value.mid(1).toInt(nullptr, 16) : value.toInt());
        }
        if (xml.atEnd())
            break;
    }
    return text;
}

QList<Message> readCatalog(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            message = Message{context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            message.source = readText(xml);
        else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = readText(xml);
            messages << message;
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// The catalog as lupdate makes it from today's sources: texts added since
// it was last brought up to date come in unfinished.
QList<Message> updatedCatalog(const QString &catalog, QTemporaryDir &dir)
{
    const QString copy = dir.filePath(QFileInfo(catalog).fileName());
    EXPECT_TRUE(QFile::copy(catalog, copy));
    QStringList arguments = {QStringLiteral("-I"), QStringLiteral(TESSALINE_SOURCE_ROOT), QStringLiteral("-locations"),
                             QStringLiteral("none"), QStringLiteral("-no-obsolete"), QStringLiteral("-extensions"),
                             QStringLiteral("cpp,h")};
    for (const QString &folder : QStringLiteral(TESSALINE_I18N_FOLDERS).split(u','))
        arguments << QStringLiteral(TESSALINE_SOURCE_ROOT "/") + folder;
    arguments << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    lupdate.start(QStringLiteral(TESSALINE_LUPDATE), arguments);
    EXPECT_TRUE(lupdate.waitForFinished(120000)) << "lupdate did not finish";
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    return readCatalog(copy);
}

QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%(\\d+|n)"));
    QSet<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

// The keyboard mnemonics of a text: its single "&"s ("&&" is a plain "&").
int mnemonics(QString text)
{
    text.remove(QStringLiteral("&&"));
    return int(text.count(u'&'));
}

TEST(Catalogs, EveryTextOfTheSourcesIsTranslatedFaithfully)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &catalog : QStringLiteral(TESSALINE_CATALOGS).split(u',')) {
        SCOPED_TRACE(catalog.toStdString());
        const QList<Message> messages = updatedCatalog(catalog, dir);
        // The window, its dialogs and the command line all have texts.
        EXPECT_GT(messages.size(), 150);
        QStringList problems;
        for (const Message &m : messages) {
            const QString where = m.context + QStringLiteral(": \"") + m.source.left(60) + u'"';
            if (m.type == QLatin1String("vanished") || m.type == QLatin1String("obsolete"))
                continue;
            if (m.type == QLatin1String("unfinished") || m.translation.isEmpty()) {
                problems << where + QStringLiteral(" has no translation");
                continue;
            }
            if (placeholders(m.source) != placeholders(m.translation))
                problems << where + QStringLiteral(" loses or adds a placeholder: ") + m.translation;
            if (mnemonics(m.source) != mnemonics(m.translation))
                problems << where + QStringLiteral(" loses or adds its keyboard mnemonic: ") + m.translation;
            if (m.source.endsWith(u'\n') != m.translation.endsWith(u'\n'))
                problems << where + QStringLiteral(" changes its line end: ") + m.translation;
            if (m.source.startsWith(QStringLiteral("tessal: ")) != m.translation.startsWith(QStringLiteral("tessal: ")))
                problems << where + QStringLiteral(" loses the program's name at its start: ") + m.translation;
        }
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
}

// The catalogs are in the program: the user's locale picks one, and Qt's own
// texts (its buttons) follow; English and a language without a catalog get none.
TEST(Catalogs, TheLocaleChoosesTheCatalog)
{
    EXPECT_TRUE(InstallTranslations(QLocale(QLocale::English, QLocale::UnitedStates)).isEmpty());
    EXPECT_TRUE(InstallTranslations(QLocale(QLocale::French, QLocale::France)).isEmpty());
    EXPECT_EQ(QCoreApplication::translate("MainWindowBase", "Convert"), QStringLiteral("Convert"));

    const QStringList german = InstallTranslations(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.contains(QStringLiteral("tessaline_de"))) << german.join(u' ').toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("qtbase_de"))) << german.join(u' ').toStdString();
    // A text of the window and one of the command line, and a button of Qt's.
    EXPECT_NE(QCoreApplication::translate("MainWindowBase", "Convert"), QStringLiteral("Convert"));
    EXPECT_NE(QCoreApplication::translate("CommandLine", "%1 does not exist."), QStringLiteral("%1 does not exist."));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
