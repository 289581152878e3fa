#pragma once

#include <array>
#include <cstdint>
#include <span>

// The fixed lists that the index options select from, position 0 first.
// Labels are what the option pages show; the values are what the Ghostscript
// argument builders make of a position. Code that reads a position checks it
// against the list's size: a stored index outside its list is kept as is.
namespace lists {

// The PDF version (nCompatiblity): its label and its level.
inline constexpr std::array<const char *, 3> compatibilityLabels = {
    "Adobe Acrobat 3.0 (PDF 1.2)", "Adobe Acrobat 4.0 (PDF 1.3)", "Adobe Acrobat 5.0 (PDF 1.4)"};
inline constexpr std::array<const char *, 3> compatibilityLevels = {"1.2", "1.3", "1.4"};

// Page rotation (nAutoRotatePage).
inline constexpr std::array<const char *, 3> autoRotateLabels = {"None", "All", "Single Page"};

// Resolution of the output in dots per inch (nSolution).
inline constexpr std::array<int32_t, 6> resolutions = {72, 150, 300, 600, 1200, 1800};

// Overprint handling (nPreserveOverprintSettings).
inline constexpr std::array<const char *, 2> overprintLabels = {"Non-Zero Overprint", "Full Overprint"};

// Colour model of the output (nColorModel).
inline constexpr std::array<const char *, 3> colorModelLabels = {
    "Use Color Model Device RGB", "Use Color Model Device CMYK", "Use Color Model Device Grayscale"};

// Compression of colour and grayscale images (nColorImageCompressType,
// nGreyImageCompressType).
inline constexpr std::array<const char *, 7> imageCompressLabels = {
    "Automatic", "JPEG-Maximum", "JPEG-High", "JPEG-Medium", "JPEG-Low", "JPEG-Minimum", "ZIP"};
inline constexpr int32_t imageCompressZip = 6;

// Downsampling method of images (n...ImageResample).
inline constexpr std::array<const char *, 2> resampleLabels = {"Downsample", "Average Downsample"};

// Resolution that images are downsampled to, in dots per inch
// (n...ImageResution); not the same list as `resolutions`.
inline constexpr std::array<int32_t, 6> imageResolutions = {150, 300, 600, 1200, 1800, 2400};

// Compression of monochrome images (nMonoImageCompressType).
inline constexpr std::array<const char *, 3> monoCompressLabels = {
    "CCITT Fax Compression", "ZIP", "Run-Length-Encoding"};

// The entry at position `index`, or nullptr / fallback when outside the list.
template <typename T, std::size_t N>
constexpr const T *at(const std::array<T, N> &list, int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? &list[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace lists
