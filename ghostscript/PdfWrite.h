#pragma once

#include <QString>

#include <cstdint>

class CAPI;

// Runs pdfwrite once over `psPath` into `pdfPath` with the arguments built
// from the current options. True when a non-empty PDF was written.
bool RunPdfWrite(const QString &psPath, CAPI &binding, const QString &pdfPath);

// Fills the binding's switch list with the whole argument vector of such a
// run, without running it. False when nothing may be run: an empty path, or
// options that ask for encryption that cannot be produced (the user was told).
bool BuildPdfWriteArguments(const QString &psPath, CAPI &binding, const QString &pdfPath);

// The option blocks of the argument vector.
void AddColorImageSwitches(CAPI &binding);
void AddGrayImageSwitches(CAPI &binding);
void AddMonoImageSwitches(CAPI &binding);
// False when the options ask for encryption that cannot be produced (the user
// was told); the run must then not happen.
bool AddSecuritySwitches(CAPI &binding);
int32_t PermissionValue();
