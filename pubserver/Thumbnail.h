#pragma once

// A thumbnail of a document for file managers: its first page as a PNG.

#include "pubserver/Result.h"
#include "pubserver/Sandbox.h"

#include <string>

namespace pubserver {

/// The largest and smallest edge a thumbnail may be asked for.
constexpr int kThumbnailMaxSize = 2048;
constexpr int kThumbnailMinSize = 8;

/// Draws the first page of `input` onto a white PNG whose longer edge is
/// `size` pixels and writes it to `output`. Reading and drawing run in a
/// child under `limits`; `output` appears only when the thumbnail is whole.
Result<> writeThumbnail(const std::string &input, const std::string &output, int size, const Limits &limits);

} // namespace pubserver
