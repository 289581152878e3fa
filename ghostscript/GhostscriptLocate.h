#pragma once

#include <QString>
#include <QStringList>

// The steps of LocateGhostscript, each usable on its own.
namespace gslocate {

// quillset.ini in the system folder, section "QUILLSETDriver": true when its
// "DLL" names an existing file; then `libPath` is its "LIB".
bool FromSettingsFile(QString &dllPath, QString &libPath);

// The newest version (5.50 or later) under the Ghostscript registry families,
// with its "GS_DLL" and "GS_LIB" values.
bool FromRegistry(QString &dllPath, QString &libPath);

// The first of `names` that the dynamic loader finds; `libPath` is emptied,
// since such a library knows its own resources.
bool FromSystemLoader(const QStringList &names, QString &dllPath, QString &libPath);

// The version number of a registry subkey name ("9.05" gives 905), or -1
// when the name is not a version.
int VersionNumber(const QString &name);

// The loader names tried last, newest first. Tests may replace them; the
// previous list is returned.
QStringList SystemLibraryNames();
QStringList SetSystemLibraryNames(const QStringList &names);

} // namespace gslocate
