// cairo's PostScript surface deflates every picture and fallback image of the
// print file at zlib's default level. The print file is read once, by
// Ghostscript, moments later, and pdfwrite decodes and re-encodes each image
// anyway, so the level changes the size of a temporary file and nothing of the
// PDF. On the corpus the default level took a sixth of the server's CPU for
// print files a tenth smaller than the fastest level makes.
//
// Defined in the executable and exported, this deflateInit_ is the one cairo
// binds to; it asks zlib's own for the fastest level where the caller left
// the choice to zlib.

#include <dlfcn.h>
#include <zlib.h>

extern "C" int deflateInit_(z_streamp stream, int level, const char *version, int streamSize)
{
    using Init = int (*)(z_streamp, int, const char *, int);
    static const Init zlibInit = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "deflateInit_"));
    if (!zlibInit)
        return Z_VERSION_ERROR;
    return zlibInit(stream, level == Z_DEFAULT_COMPRESSION ? Z_BEST_SPEED : level, version, streamSize);
}
