// A stand-in program for the helper tests: writes its arguments, one a line,
// to the file named by TESSAL_ARGDUMP_OUT and exits with TESSAL_ARGDUMP_EXIT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *out = std::getenv("TESSAL_ARGDUMP_OUT");
    const char *code = std::getenv("TESSAL_ARGDUMP_EXIT");
    if (out) {
        // Written under another name first, so a reader never sees half of it.
        char temp[4096];
        std::snprintf(temp, sizeof temp, "%s.part", out);
        if (std::FILE *f = std::fopen(temp, "w")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            std::fclose(f);
            std::rename(temp, out);
        }
    }
    return code ? std::atoi(code) : 0;
}
