#include "translations/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Loads `name` for `locale` from `folder` and installs it; the catalog's
// file name ("tessaline_de") when it did.
QString install(const QLocale &locale, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, name, QStringLiteral("_"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return {};
    }
    return QFileInfo(translator->filePath()).completeBaseName();
}

} // namespace

QStringList InstallTranslations(const QLocale &locale)
{
    QStringList installed;
    if (!QCoreApplication::instance() || locale.language() == QLocale::English || locale.language() == QLocale::C)
        return installed;
    // Our texts first; Qt's own only where ours exist, so that a window is
    // never half in a language we do not speak.
    const QString ours = install(locale, QStringLiteral("tessaline"), QStringLiteral(":/i18n"));
    if (ours.isEmpty())
        return installed;
    installed << ours;
    const QString qt = install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!qt.isEmpty())
        installed << qt;
    return installed;
}
