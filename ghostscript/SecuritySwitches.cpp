#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWrite.h"
#include "options/ConversionOptions.h"

#include <QCoreApplication>

namespace {

Failure Refusal(const QString &userText, const char *logText)
{
    return {userText, QString::fromLatin1(logText), QString(), platform::PromptIcon::Information};
}

} // namespace

int32_t PermissionValue(const ConversionOptions &o)
{
    // Bits are numbered from 1 as in the PDF standard; a set bit grants.
    uint32_t p = 0xC0; // bits 7 and 8 are reserved and must be 1
    if (!o.bDisallowPrint)
        p |= 0x4;
    if (!o.bDisallowModifyDoc)
        p |= 0x8;
    if (!o.bDisallowCopy)
        p |= 0x10;
    if (!o.bDisallowModifyComment)
        p |= 0x20;
    p |= 0xFFFFFF00; // bits 9 to 32; the low level cannot restrict 9 to 12
    if (o.nLevel == 1) {
        if (o.bAllowFillForm != 1)
            p &= ~0x100u;
        if (o.bAllowScreen != 1)
            p &= ~0x200u;
        if (!o.bAllowAssembly)
            p &= ~0x400u;
        if (o.bAllowPrintLow) // low-resolution printing only: no high-quality print
            p &= ~0x800u;
    }
    return static_cast<int32_t>(p);
}

Result<void> AddSecuritySwitches(GhostscriptInstance &binding, const ConversionOptions &o)
{
    if (!o.bUseSecurity)
        return {};
    // Converting without the switches would write an unencrypted PDF that the
    // user believes is protected, so the document is not converted.
    if (o.strOwnerPassword.isEmpty())
        return Refusal(QCoreApplication::translate("PdfOptions", "The owner password cannot be empty. Please set it in "
                                                                 "the PDF options (Security)."),
                       "Encryption is on without an owner password.");
    const bool pdf14 = o.nCompatiblity == 2;
    const bool key40 = o.nLevel == 0;
    // Revision 2 cannot carry a 128-bit key; the interpreter would write an
    // empty file.
    if (!key40 && !pdf14)
        return Refusal(QCoreApplication::translate("PdfOptions", "128-bit encryption needs PDF 1.4. Choose \"Adobe "
                                                                 "Acrobat 5.0 (PDF 1.4)\" or \"Low (40Bit)\" in the options."),
                       "A 128-bit key needs PDF 1.4.");
    if (!o.strUserPassword.isEmpty())
        binding.AddArgument(QStringLiteral("-sUserPassword=%1").arg(o.strUserPassword));
    binding.AddArgument(QStringLiteral("-sOwnerPassword=%1").arg(o.strOwnerPassword));
    binding.AddArgument(QStringLiteral("-dPermissions=%1").arg(PermissionValue(o)));
    binding.AddArgument(pdf14 ? QStringLiteral("-dEncryptionR=3") : QStringLiteral("-dEncryptionR=2"));
    binding.AddArgument(key40 ? QStringLiteral("-dKeyLength=40") : QStringLiteral("-dKeyLength=128"));
    return {};
}
