// tessal-thumbnailer: "-s SIZE INPUT OUTPUT", as a file manager runs it from
// tessaline.thumbnailer. Draws the first page of a Publisher document into a
// PNG; ends with 1 and writes nothing when the document cannot be drawn.

#include "pubserver/Thumbnail.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0) {
        std::fprintf(stderr, "usage: %s -s SIZE INPUT.pub OUTPUT.png\n", argv[0]);
        return 2;
    }
    char *end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || size < pubserver::kThumbnailMinSize || size > pubserver::kThumbnailMaxSize) {
        std::fprintf(stderr, "%s: the size must be from %d to %d pixels\n", argv[0], pubserver::kThumbnailMinSize,
                     pubserver::kThumbnailMaxSize);
        return 2;
    }
    // A file manager makes many thumbnails and waits for none of them long:
    // tighter limits than a conversion gets.
    pubserver::Limits limits;
    limits.memoryBytes = 1ull << 30;
    limits.seconds = 20;
    const pubserver::Result<> written = pubserver::writeThumbnail(argv[3], argv[4], static_cast<int>(size), limits);
    if (!written) {
        std::fprintf(stderr, "%s: %s\n", argv[0], written.error().c_str());
        return 1;
    }
    return 0;
}
