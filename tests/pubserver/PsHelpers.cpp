#include "PsHelpers.h"

#include "pubserver/PageRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace pstest {

pubserver::Result<> writePages(const pubserver::Recording &rec, const std::vector<int> &order, const std::string &ps)
{
    const int fd = open(ps.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return "cannot create " + ps;
    pubserver::Result<> written = pubserver::writePostScript(rec, order, fd);
    close(fd);
    return written;
}

bool makePdf(const std::string &ps, const std::string &pdf)
{
    return run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, ps}) == 0;
}

std::vector<PdfWord> pdfWords(const std::string &pdf, int page)
{
    std::string html;
    const std::string n = std::to_string(page);
    std::vector<PdfWord> words;
    if (run({"pdftotext", "-bbox", "-f", n, "-l", n, pdf, "-"}, &html) != 0)
        return words;
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

TempDir::TempDir()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pubserver-test-XXXXXX";
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

int run(const std::vector<std::string> &argv, std::string *out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

cairo_surface_t *renderPage(const std::string &ps, int page, int dpi, const std::string &workDir)
{
    const std::string png = workDir + "/page" + std::to_string(page) + ".png";
    int rc = run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r" + std::to_string(dpi),
                  "-dFirstPage=" + std::to_string(page), "-dLastPage=" + std::to_string(page),
                  "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-sOutputFile=" + png, ps});
    if (rc != 0)
        return nullptr;
    cairo_surface_t *s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

std::string extractText(const std::string &ps, const std::string &workDir)
{
    const std::string txt = workDir + "/text.txt";
    if (run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=" + txt, ps}) != 0)
        return {};
    return readFile(txt);
}

Rgb pixel(cairo_surface_t *img, int x, int y)
{
    cairo_surface_flush(img);
    const unsigned char *row = cairo_image_surface_get_data(img) + y * cairo_image_surface_get_stride(img);
    const uint32_t v = reinterpret_cast<const uint32_t *>(row)[x];
    return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
}

int countPages(const std::string &ps)
{
    std::istringstream in(readFile(ps));
    std::string line;
    int pages = 0;
    while (std::getline(in, line))
        if (line.rfind("%%Page:", 0) == 0)
            ++pages;
    return pages;
}

std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string corpusDoc(const std::string &name)
{
    const char *dir = std::getenv("TESSALINE_CORPUS_DIR");
    return std::string(dir ? dir : "../shared/corpus") + "/pub/" + name;
}

} // namespace pstest
