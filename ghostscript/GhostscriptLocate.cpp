#include "ghostscript/GhostscriptLocate.h"

#include "ghostscript/GhostscriptLog.h"
#include "platform/Registry.h"
#include "platform/SharedLibrary.h"
#include "support/ShellHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <optional>
#include <utility>

namespace gslocate {

namespace {

const char *const families[] = {"AFPL Ghostscript", "Aladdin Ghostscript", "GPL Ghostscript"};

QMutex namesMutex;
QStringList libraryNames = {QStringLiteral("libgs.so.10"), QStringLiteral("libgs.so.9")};

// Reads one key the way the private-profile reader of the driver package's
// platform does: section and key names ignore letter case, the first match
// wins, blanks around the value and one pair of enclosing quotes are dropped.
QString ReadProfileString(const QString &file, const QString &section, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inSection = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// The text value `name` under "Software\<family>\<version>", per-user root
// before the machine's, families in their fixed order.
std::optional<QString> ReadVersionValue(const QString &version, const QString &name)
{
    platform::RegistryStore &store = platform::registry();
    for (const char *family : families) {
        const QString key = QStringLiteral("Software\\%1\\%2").arg(QLatin1String(family), version);
        for (platform::RegRoot root : {platform::RegRoot::CurrentUser, platform::RegRoot::LocalMachine}) {
            std::optional<platform::RegValue> v = store.read(root, key, name);
            if (v && v->type == platform::RegType::Text)
                return v->text;
        }
    }
    return std::nullopt;
}

} // namespace

int VersionNumber(const QString &name)
{
    // Major digits, then up to two digits after the point as tens and units:
    // "9.05" is 905, "8.5" is 850, "10.01" is 1001, "9" is 900. A name that
    // is not made of digits is not a version (it would otherwise outrank
    // every real one).
    const qsizetype dot = name.indexOf(u'.');
    const QString major = dot < 0 ? name : name.left(dot);
    const QString minor = dot < 0 ? QString() : name.mid(dot + 1);
    if (major.isEmpty() || major.size() > 6)
        return -1;
    int value = 0;
    for (QChar c : major) {
        if (!c.isDigit() || c.unicode() > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    value *= 100;
    for (qsizetype i = 0; i < minor.size(); ++i) {
        const QChar c = minor.at(i);
        if (!c.isDigit() || c.unicode() > u'9')
            return -1;
        if (i == 0)
            value += 10 * (c.unicode() - u'0');
        else if (i == 1)
            value += c.unicode() - u'0';
    }
    return value;
}

std::optional<GhostscriptLocation> FromSettingsFile()
{
    const QString ini = WithTrailingSeparator(SystemFolder()) + QStringLiteral("quillset.ini");
    const QString section = QStringLiteral("QUILLSETDriver");
    const QString dll = ReadProfileString(ini, section, QStringLiteral("DLL"));
    if (dll.isEmpty() || !QFileInfo(dll).isFile())
        return std::nullopt;
    return GhostscriptLocation{dll, ReadProfileString(ini, section, QStringLiteral("LIB")), true};
}

std::optional<GhostscriptLocation> FromRegistry()
{
    platform::RegistryStore &store = platform::registry();
    int best = -1;
    bool anySubkey = false;
    for (const char *family : families) {
        const QString key = QStringLiteral("Software\\%1").arg(QLatin1String(family));
        for (const QString &sub : store.subkeys(platform::RegRoot::LocalMachine, key)) {
            anySubkey = true;
            best = std::max(best, VersionNumber(sub));
        }
    }
    if (!anySubkey || best < 550)
        return std::nullopt;
    const QString version = QString::asprintf("%d.%02d", best / 100, best % 100);
    const std::optional<QString> dll = ReadVersionValue(version, QStringLiteral("GS_DLL"));
    if (!dll)
        return std::nullopt;
    const std::optional<QString> lib = ReadVersionValue(version, QStringLiteral("GS_LIB"));
    if (!lib)
        return std::nullopt;
    return GhostscriptLocation{*dll, *lib, true};
}

std::optional<GhostscriptLocation> FromSystemLoader(const QStringList &names)
{
    for (const QString &name : names) {
        if (std::optional<QString> found = platform::FindSystemLibrary(name))
            return GhostscriptLocation{*found, QString()};
    }
    return std::nullopt;
}

QStringList SystemLibraryNames()
{
    QMutexLocker lock(&namesMutex);
    return libraryNames;
}

QStringList SetSystemLibraryNames(const QStringList &names)
{
    QMutexLocker lock(&namesMutex);
    return std::exchange(libraryNames, names);
}

} // namespace gslocate

std::optional<GhostscriptLocation> LocateGhostscript()
{
    std::optional<GhostscriptLocation> found = gslocate::FromSettingsFile();
    if (!found)
        found = gslocate::FromRegistry();
    if (!found)
        found = gslocate::FromSystemLoader(gslocate::SystemLibraryNames());
    if (found)
        qCDebug(lcGs) << "Ghostscript at" << found->libraryPath << "resources" << found->resourcePath;
    else
        qCDebug(lcGs) << "no Ghostscript found";
    return found;
}
