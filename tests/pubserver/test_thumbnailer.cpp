// tessal-thumbnailer as a file manager runs it: a PNG of the asked size for
// a document, nothing and exit 1 for a damaged one.
#include <cairo.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Runs the thumbnailer; its error output goes to `errorFile` when one is named.
int runThumbnailer(const std::vector<std::string> &args, const std::string &errorFile = {})
{
    std::string program = env("TESSALINE_BIN_DIR") + "/tessal-thumbnailer";
    std::vector<char *> argv {program.data()};
    std::vector<std::string> copies = args;
    for (std::string &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        ::posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Folder {
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "thumbs.XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder() { fs::remove_all(path); }
    std::string path;
};

struct SizeCase {
    const char *document;
    int size;
};

class Thumbnail : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Thumbnail, FirstPageAtTheAskedSize)
{
    Folder folder;
    const std::string input = env("TESSALINE_CORPUS_DIR") + "/pub/" + GetParam().document;
    const std::string output = folder.path + "/thumb.png";
    ASSERT_EQ(runThumbnailer({"-s", std::to_string(GetParam().size), input, output}), 0);

    cairo_surface_t *png = cairo_image_surface_create_from_png(output.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    EXPECT_EQ(std::max(w, h), GetParam().size);
    EXPECT_GT(std::min(w, h), GetParam().size / 2);
    // Something is drawn on the white page.
    cairo_surface_flush(png);
    const unsigned char *data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    int inked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            inked += (reinterpret_cast<const uint32_t *>(data + y * stride)[x] & 0xffffff) != 0xffffff;
    EXPECT_GT(inked, w * h / 1000);
    cairo_surface_destroy(png);
    // Only the thumbnail is left: no part file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Thumbnail,
                         ::testing::Values(SizeCase {"pub2007_poi_Simple.pub", 128},
                                           SizeCase {"pub2007_poi_Sample.pub", 256},
                                           SizeCase {"pub2007_poi_Simple.pub", 1024}));

TEST(ThumbnailRefusal, DamagedOrForeignFileGivesNothingAndExitOne)
{
    Folder folder;
    const std::string corpus = env("TESSALINE_CORPUS_DIR") + "/pub/pub2007_poi_Simple.pub";
    // The first 3000 bytes: the header survives, the streams are cut off.
    std::ifstream whole(corpus, std::ios::binary);
    std::string head(3000, '\0');
    whole.read(head.data(), head.size());
    const std::string damaged = folder.path + "/damaged.pub";
    std::ofstream(damaged, std::ios::binary) << head;
    const std::string text = folder.path + "/notes.pub";
    std::ofstream(text) << "not a publication\n";

    for (const std::string &input : {damaged, text, folder.path + "/missing.pub"}) {
        const std::string output = folder.path + "/thumb.png";
        EXPECT_EQ(runThumbnailer({"-s", "128", input, output}), 1) << input;
        EXPECT_FALSE(fs::exists(output)) << input;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 2);
}

// A Publisher 1.0 document is read fine but not supported: the file manager's
// log says so rather than calling it damaged.
TEST(ThumbnailRefusal, PublisherOneIsToldAsAnUnsupportedVersion)
{
    Folder folder;
    const std::string input = env("TESSALINE_CORPUS_DIR") + "/pub/pub1_libmspubtest_CALEND1.pub";
    ASSERT_TRUE(fs::exists(input)) << input;
    const std::string output = folder.path + "/thumb.png";
    const std::string errors = folder.path + "/errors.txt";
    EXPECT_EQ(runThumbnailer({"-s", "128", input, output}, errors), 1);
    EXPECT_FALSE(fs::exists(output));
    std::ifstream said(errors);
    const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("unsupported Publisher version"), std::string::npos) << text;
    EXPECT_EQ(text.find("damaged"), std::string::npos) << text;
}

TEST(ThumbnailRefusal, SizeOutsideItsRangeIsAUsageError)
{
    Folder folder;
    const std::string input = env("TESSALINE_CORPUS_DIR") + "/pub/pub2007_poi_Simple.pub";
    for (const char *size : {"0", "-5", "100000", "12x"})
        EXPECT_EQ(runThumbnailer({"-s", size, input, folder.path + "/t.png"}), 2) << size;
    EXPECT_EQ(runThumbnailer({input, folder.path + "/t.png"}), 2);
}

} // namespace
