#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the interpreter library is.
struct GhostscriptLocation {
    // Full path (or loader name) of the interpreter library.
    QString libraryPath;
    // The interpreter's resource search path; may be empty.
    QString resourcePath;
    // Named by quillset.ini or the registry rather than found by the
    // system's loader: loaded only from a place others cannot change.
    bool fromSettings = false;
};

// Tries quillset.ini in the system folder, then the Ghostscript registry
// families, then the library the system installed; nullopt when none has it.
std::optional<GhostscriptLocation> LocateGhostscript();

// The steps of LocateGhostscript, each usable on its own.
namespace gslocate {

// quillset.ini in the system folder, section "QUILLSETDriver": found when its
// "DLL" names an existing file; the resource path is its "LIB".
std::optional<GhostscriptLocation> FromSettingsFile();

// The newest version (5.50 or later) under the Ghostscript registry families,
// with its "GS_DLL" and "GS_LIB" values.
std::optional<GhostscriptLocation> FromRegistry();

// The first of `names` that the dynamic loader finds, without a resource
// path: such a library knows its own resources.
std::optional<GhostscriptLocation> FromSystemLoader(const QStringList &names);

// The version number of a registry subkey name ("9.05" gives 905), or -1
// when the name is not a version.
int VersionNumber(const QString &name);

// The loader names tried last, newest first. Tests may replace them; the
// previous list is returned.
QStringList SystemLibraryNames();
QStringList SetSystemLibraryNames(const QStringList &names);

} // namespace gslocate
