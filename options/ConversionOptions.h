#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Every setting a user can change about how documents are converted. Each
// field carries the name of the registry value that stores it, spelled as
// stored (including nCompatiblity and the ...Resution fields), because other
// code and the stored files refer to the options by these names.
struct ConversionOptions {
    int32_t nConvertArea = 0;
    int32_t nFolder = 0;
    QString strFolder;
    int32_t bExplorer = 0;
    int32_t bFeedBack = 0;
    int32_t nCompatiblity = 0;
    int32_t nAutoRotatePage = 0;
    int32_t nSolution = 0;
    int32_t nPreserveOverprintSettings = 0;
    int32_t nColorModel = 0;
    int32_t bColorsCMYKToRGB = 0;
    int32_t bColorsPreserveHalftone = 0;
    int32_t bColorsPreserveOverprint = 0;
    int32_t bColorsPreserveTransfer = 0;
    int32_t bCompressText = 0;
    int32_t bColorImageCompress = 0;
    int32_t nColorImageCompressType = 0;
    int32_t bColorImageResample = 0;
    int32_t nColorImageResample = 0;
    int32_t nColorImageResution = 0;
    int32_t bGreyImageCompress = 0;
    int32_t nGreyImageCompressType = 0;
    int32_t bGreyImageResample = 0;
    int32_t nGreyImageResample = 0;
    int32_t nGreyImageResution = 0;
    int32_t bMonoImageCompress = 0;
    int32_t nMonoImageCompressType = 0;
    int32_t bMonoImageResample = 0;
    int32_t nMonoImageResample = 0;
    int32_t nMonoImageResution = 0;
    int32_t bEmbedAllFont = 0;
    int32_t bEmbedPercentFont = 0;
    int32_t nPercentFont = 0;
    QString strUserPassword;
    QString strOwnerPassword;
    int32_t bDisallowPrint = 0;
    int32_t bDisallowCopy = 0;
    int32_t bDisallowModifyDoc = 0;
    int32_t bDisallowModifyComment = 0;
    int32_t bAllowPrintLow = 0;
    int32_t bAllowFillForm = 0;
    int32_t bAllowScreen = 0;
    int32_t bAllowAssembly = 0;
    int32_t bUseSecurity = 0;
    int32_t nLevel = 0;
    // Tagged PDF for accessibility: a structure tree (reading order,
    // headings, lists, tables, figures with their text alternatives).
    int32_t bTaggedPdf = 0;
    // Archival PDF (list lists::pdfaLabels): 0 none, 1 PDF/A-2b, 2 PDF/A-2a
    // (2b with the structure tree of a tagged PDF).
    int32_t nPdfA = 0;

    // Sets every field to its default. strFolder becomes the user's documents
    // folder with a trailing separator (a lone separator when there is none).
    void ResetToDefaults();

    bool operator==(const ConversionOptions &) const = default;
};

// The one record of the process. Fields start at zero / empty; only
// ResetToDefaults (first run, "Set Default") applies the defaults.
ConversionOptions &Options();

// How a field is stored and shown.
enum class OptionKind {
    Flag,   // 0 off, anything else on; stored as "TRUE"/"FALSE" text
    Index,  // position in one of the fixed lists
    Number, // plain 32-bit number
    Text,   // plain text
    Secret, // text kept protected at rest (the two passwords)
};

// One row of the options table: every place that walks all options (load,
// save, reset, the tests) walks this table, in the order the saver writes.
struct OptionField {
    const char *name;
    OptionKind kind;
    int32_t ConversionOptions::*number; // set for Flag, Index, Number
    QString ConversionOptions::*text;   // set for Text, Secret
    int32_t defaultValue;               // for numeric kinds
    // Added after the first release: a store written before it lacks the
    // value, which then reads as the default instead of as 0 or empty.
    bool addedLater = false;
};

// The fields in the order in which they are saved.
const std::vector<OptionField> &OptionFields();

// The field of that name, or nullptr.
const OptionField *FindOptionField(const char *name);

// The PDF/A conformance `options` ask for (nPdfA), or 0 for none; a value
// outside the list asks for none.
int32_t PdfAChoice(const ConversionOptions &options);

// Why `options` cannot make the PDF/A they ask for, as a sentence for the
// user (translated, context "PdfA"); empty when they can or ask for none.
// PDF/A forbids encryption (ISO 19005-2, 6.1.3), and PDF/A-2a needs the
// structure tree that only a tagged PDF has.
QString PdfAConflict(const ConversionOptions &options);
