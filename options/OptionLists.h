#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <span>

// The fixed lists that the index options select from, position 0 first.
// Labels are what the option pages show (in the catalogs' context
// "OptionLists"); the values are what the Ghostscript argument builders make
// of a position. Code that reads a position checks it
// against the list's size: a stored index outside its list is kept as is.
namespace lists {

// The PDF version (nCompatiblity): its label and its level.
inline constexpr std::array<const char *, 3> compatibilityLabels = {
    QT_TRANSLATE_NOOP("OptionLists", "Adobe Acrobat 3.0 (PDF 1.2)"),
    QT_TRANSLATE_NOOP("OptionLists", "Adobe Acrobat 4.0 (PDF 1.3)"),
    QT_TRANSLATE_NOOP("OptionLists", "Adobe Acrobat 5.0 (PDF 1.4)"),
};
inline constexpr std::array<const char *, 3> compatibilityLevels = {"1.2", "1.3", "1.4"};

// Archival PDF (nPdfA): none, PDF/A-2b, PDF/A-2a.
inline constexpr std::array<const char *, 3> pdfaLabels = {
    QT_TRANSLATE_NOOP("OptionLists", "None"),
    QT_TRANSLATE_NOOP("OptionLists", "PDF/A-2b (archival)"),
    QT_TRANSLATE_NOOP("OptionLists", "PDF/A-2a (archival, tagged)"),
};

// Page rotation (nAutoRotatePage).
inline constexpr std::array<const char *, 3> autoRotateLabels = {
    QT_TRANSLATE_NOOP("OptionLists", "None"),
    QT_TRANSLATE_NOOP("OptionLists", "All"),
    QT_TRANSLATE_NOOP("OptionLists", "Single Page"),
};

// Resolution of the output in dots per inch (nSolution).
inline constexpr std::array<int32_t, 6> resolutions = {72, 150, 300, 600, 1200, 1800};

// Overprint handling (nPreserveOverprintSettings).
inline constexpr std::array<const char *, 2> overprintLabels = {
    QT_TRANSLATE_NOOP("OptionLists", "Non-Zero Overprint"),
    QT_TRANSLATE_NOOP("OptionLists", "Full Overprint"),
};

// Colour model of the output (nColorModel).
inline constexpr std::array<const char *, 3> colorModelLabels = {
    QT_TRANSLATE_NOOP("OptionLists", "Use Color Model Device RGB"),
    QT_TRANSLATE_NOOP("OptionLists", "Use Color Model Device CMYK"),
    QT_TRANSLATE_NOOP("OptionLists", "Use Color Model Device Grayscale"),
};

// Compression of colour and grayscale images (nColorImageCompressType,
// nGreyImageCompressType).
inline constexpr std::array<const char *, 7> imageCompressLabels = {
    QT_TRANSLATE_NOOP("OptionLists", "Automatic"),
    QT_TRANSLATE_NOOP("OptionLists", "JPEG-Maximum"),
    QT_TRANSLATE_NOOP("OptionLists", "JPEG-High"),
    QT_TRANSLATE_NOOP("OptionLists", "JPEG-Medium"),
    QT_TRANSLATE_NOOP("OptionLists", "JPEG-Low"),
    QT_TRANSLATE_NOOP("OptionLists", "JPEG-Minimum"),
    QT_TRANSLATE_NOOP("OptionLists", "ZIP"),
};
inline constexpr int32_t imageCompressZip = 6;

// Downsampling method of images (n...ImageResample).
inline constexpr std::array<const char *, 2> resampleLabels = {
    QT_TRANSLATE_NOOP("OptionLists", "Downsample"),
    QT_TRANSLATE_NOOP("OptionLists", "Average Downsample"),
};

// Resolution that images are downsampled to, in dots per inch
// (n...ImageResution); not the same list as `resolutions`.
inline constexpr std::array<int32_t, 6> imageResolutions = {150, 300, 600, 1200, 1800, 2400};

// Compression of monochrome images (nMonoImageCompressType).
inline constexpr std::array<const char *, 3> monoCompressLabels = {
    QT_TRANSLATE_NOOP("OptionLists", "CCITT Fax Compression"),
    QT_TRANSLATE_NOOP("OptionLists", "ZIP"),
    QT_TRANSLATE_NOOP("OptionLists", "Run-Length-Encoding"),
};

// The entry at position `index`, or nullptr / fallback when outside the list.
template <typename T, std::size_t N>
constexpr const T *at(const std::array<T, N> &list, int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? &list[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace lists
