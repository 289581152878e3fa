#include "pubserver/HyphenCache.h"

#include "pubserver/WholeIo.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pubserver {

namespace {

// The layout of libhyphen's structures is ours to keep in step with: the
// version goes up when this format changes, and the sizes of the fields
// are part of the stamp.
constexpr char kMagic[8] = {'T', 'S', 'L', 'H', 'Y', 'P', 'H', '1'};
constexpr uint32_t kLayout = (sizeof(HyphenState) << 16) | (sizeof(HyphenTrans) << 8) | MAX_NAME;
// No real dictionary comes near these; they bound what a damaged copy can ask for.
constexpr uint32_t kMaxStates = 1u << 24;
constexpr uint32_t kMaxTransitions = 256;
constexpr int kMaxLevels = 4;

void put32(std::string &out, uint32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

void put64(std::string &out, uint64_t v)
{
    char b[8];
    std::memcpy(b, &v, 8);
    out.append(b, 8);
}

// A string that may be absent: its length plus one (0 for none), then its bytes.
void putString(std::string &out, const char *s, size_t length)
{
    put32(out, s ? static_cast<uint32_t>(length + 1) : 0);
    if (s)
        out.append(s, length);
}

void putLevel(std::string &out, const HyphenDict &dict)
{
    out += dict.lhmin;
    out += dict.rhmin;
    out += dict.clhmin;
    out += dict.crhmin;
    // The characters that never take a hyphen: nohyphenl + 1 strings (it
    // counts the commas between them), each ended by a NUL.
    size_t nohyphen = 0;
    for (int i = 0; dict.nohyphen && i <= dict.nohyphenl; ++i)
        nohyphen += std::strlen(dict.nohyphen + nohyphen) + 1;
    put32(out, static_cast<uint32_t>(dict.nohyphenl));
    putString(out, dict.nohyphen, nohyphen);
    out.append(dict.cset, MAX_NAME);
    put32(out, static_cast<uint32_t>(dict.utf8));
    put32(out, static_cast<uint32_t>(dict.num_states));
    for (int i = 0; i < dict.num_states; ++i) {
        const HyphenState &s = dict.states[i];
        putString(out, s.match, s.match ? std::strlen(s.match) : 0);
        putString(out, s.repl, s.repl ? std::strlen(s.repl) : 0);
        // libhyphen leaves these unset where nothing is replaced.
        out += s.repl ? static_cast<char>(s.replindex) : '\0';
        out += s.repl ? static_cast<char>(s.replcut) : '\0';
        put32(out, static_cast<uint32_t>(s.fallback_state));
        put32(out, static_cast<uint32_t>(s.num_trans));
        for (int t = 0; t < s.num_trans; ++t) {
            out += s.trans[t].ch;
            put32(out, static_cast<uint32_t>(s.trans[t].new_state));
        }
    }
    out += dict.nextlevel ? '\1' : '\0';
    if (dict.nextlevel)
        putLevel(out, *dict.nextlevel);
}

// Reads what putLevel wrote, checking every count against what is left.
class Reader {
public:
    Reader(const char *data, size_t size) : p_(data), end_(data + size) {}

    bool bytes(void *to, size_t n)
    {
        if (static_cast<size_t>(end_ - p_) < n)
            return false;
        std::memcpy(to, p_, n);
        p_ += n;
        return true;
    }
    bool u32(uint32_t &v) { return bytes(&v, 4); }
    bool u64(uint64_t &v) { return bytes(&v, 8); }
    bool byte(char &c) { return bytes(&c, 1); }
    bool atEnd() const { return p_ == end_; }

    // A string that may be absent, copied NUL-ended onto the end of `pool`;
    // `at` is where it starts there, or -1 when it is absent.
    bool string(std::string &pool, long &at, uint32_t maxLength = UINT32_MAX, size_t *read = nullptr)
    {
        uint32_t n = 0;
        at = -1;
        if (!u32(n))
            return false;
        if (n == 0)
            return true;
        const size_t length = n - 1;
        if (length > maxLength || static_cast<size_t>(end_ - p_) < length)
            return false;
        at = static_cast<long>(pool.size());
        pool.append(p_, length);
        pool += '\0';
        p_ += length;
        if (read)
            *read = length;
        return true;
    }

private:
    const char *p_;
    const char *end_;
};

// A level as libhyphen walks it, with all its states' transitions in one
// block and all its strings in another. One allocation per state, as
// libhyphen makes them, took the German machine (290,000 states) to 21 MiB
// of heap; packed it takes 14. `dict` comes first, so that the level's
// address is the dictionary's.
struct PackedLevel {
    HyphenDict dict;
    HyphenTrans *trans;
    char *strings;
};
static_assert(std::is_standard_layout_v<PackedLevel>);

PackedLevel *newLevel()
{
    return static_cast<PackedLevel *>(std::calloc(1, sizeof(PackedLevel)));
}

void freeLevels(HyphenDict *dict)
{
    while (dict) {
        auto *level = reinterpret_cast<PackedLevel *>(dict);
        HyphenDict *next = dict->nextlevel;
        std::free(level->trans);
        std::free(level->strings);
        std::free(dict->states);
        std::free(level);
        dict = next;
    }
}

bool readLevel(Reader &in, PackedLevel &level, int depth)
{
    HyphenDict &dict = level.dict;
    std::string strings;
    uint32_t nohyphenl = 0, utf8 = 0, states = 0;
    size_t nohyphen = 0;
    long nohyphenAt = -1;
    if (!in.byte(dict.lhmin) || !in.byte(dict.rhmin) || !in.byte(dict.clhmin) || !in.byte(dict.crhmin)
        || !in.u32(nohyphenl) || nohyphenl > 1024 || !in.string(strings, nohyphenAt, 1 << 16, &nohyphen))
        return false;
    dict.nohyphenl = static_cast<int>(nohyphenl);
    // libhyphen walks nohyphenl + 1 NUL-ended strings: they must all be there.
    for (size_t i = 0, at = 0; nohyphenAt >= 0 && i <= nohyphenl; ++i, ++at) {
        if (at >= nohyphen)
            return false;
        at += std::strlen(strings.c_str() + nohyphenAt + at);
    }
    if (!in.bytes(dict.cset, MAX_NAME) || dict.cset[MAX_NAME - 1] != '\0' || !in.u32(utf8) || utf8 > 1
        || !in.u32(states) || states == 0 || states > kMaxStates)
        return false;
    dict.utf8 = static_cast<int>(utf8);
    dict.states = static_cast<HyphenState *>(std::calloc(states, sizeof(HyphenState)));
    if (!dict.states)
        return false;
    dict.num_states = static_cast<int>(states);
    const auto inRange = [&](uint32_t v) {
        const int state = static_cast<int>(v);
        return state >= -1 && state < dict.num_states;
    };
    // Until the blocks have their final place, each state's pointers hold
    // where its pieces start in them, plus one (null stays null).
    std::vector<HyphenTrans> trans;
    const auto offset = [](long at) { return reinterpret_cast<char *>(static_cast<uintptr_t>(at + 1)); };
    for (uint32_t i = 0; i < states; ++i) {
        HyphenState &s = dict.states[i];
        char index = 0, cut = 0;
        long matchAt = -1, replAt = -1;
        uint32_t fallback = 0, transitions = 0;
        if (!in.string(strings, matchAt, 1024) || !in.string(strings, replAt, 1024) || !in.byte(index)
            || !in.byte(cut) || !in.u32(fallback) || !inRange(fallback) || !in.u32(transitions)
            || transitions > kMaxTransitions)
            return false;
        s.match = matchAt < 0 ? nullptr : offset(matchAt);
        s.repl = replAt < 0 ? nullptr : offset(replAt);
        s.replindex = static_cast<signed char>(index);
        s.replcut = static_cast<signed char>(cut);
        s.fallback_state = static_cast<int>(fallback);
        s.num_trans = static_cast<int>(transitions);
        s.trans = reinterpret_cast<HyphenTrans *>(offset(static_cast<long>(trans.size())));
        for (uint32_t t = 0; t < transitions; ++t) {
            HyphenTrans step {};
            uint32_t next = 0;
            if (!in.byte(step.ch) || !in.u32(next) || !inRange(next) || static_cast<int>(next) < 0)
                return false;
            step.new_state = static_cast<int>(next);
            trans.push_back(step);
        }
    }
    if (!trans.empty()) {
        level.trans = static_cast<HyphenTrans *>(std::malloc(trans.size() * sizeof(HyphenTrans)));
        if (!level.trans)
            return false;
        std::memcpy(level.trans, trans.data(), trans.size() * sizeof(HyphenTrans));
    }
    if (!strings.empty()) {
        level.strings = static_cast<char *>(std::malloc(strings.size()));
        if (!level.strings)
            return false;
        std::memcpy(level.strings, strings.data(), strings.size());
    }
    const auto placed = [](auto *base, const void *at) {
        return at ? base + (reinterpret_cast<uintptr_t>(at) - 1) : nullptr;
    };
    dict.nohyphen = placed(level.strings, nohyphenAt < 0 ? nullptr : offset(nohyphenAt));
    for (uint32_t i = 0; i < states; ++i) {
        HyphenState &s = dict.states[i];
        s.match = placed(level.strings, s.match);
        s.repl = placed(level.strings, s.repl);
        s.trans = s.num_trans ? placed(level.trans, s.trans) : nullptr;
    }
    char more = 0;
    if (!in.byte(more) || more > 1)
        return false;
    if (!more)
        return true;
    PackedLevel *next = depth + 1 < kMaxLevels ? newLevel() : nullptr;
    if (!next)
        return false;
    dict.nextlevel = &next->dict;
    return readLevel(in, *next, depth + 1);
}

// FNV-1a: a copy damaged on disk must not hyphenate wrongly without a word.
uint64_t checksum(const char *p, size_t n)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
    return h;
}

void stamp(std::string &out, const struct stat &source)
{
    out.append(kMagic, sizeof kMagic);
    put32(out, kLayout);
    put64(out, static_cast<uint64_t>(source.st_size));
    put64(out, static_cast<uint64_t>(source.st_mtim.tv_sec));
    put64(out, static_cast<uint64_t>(source.st_mtim.tv_nsec));
    put64(out, static_cast<uint64_t>(source.st_ino));
}

// The cache folder as a descriptor, in a confined child that may not reach
// it by name (a child of root runs as another user); -1 for by name.
int g_folderFd = -1;

int openCopy(const std::string &file)
{
    if (g_folderFd < 0)
        return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const size_t slash = file.rfind('/');
    return ::openat(g_folderFd, file.c_str() + (slash == std::string::npos ? 0 : slash + 1),
                    O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

// A copy read into memory of its own rather than onto the heap: the German
// one is 7 MiB, which the heap would keep as room the child may never use
// again. (Mapping the file would save the copy, but a file cut short while
// mapped kills the reader.)
class CopyInMemory {
public:
    explicit CopyInMemory(const std::string &file)
    {
        const int fd = openCopy(file);
        if (fd < 0)
            return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (1ll << 30)) {
            const size_t size = static_cast<size_t>(st.st_size);
            void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED && readAll(fd, p, size)) {
                data_ = static_cast<char *>(p);
                size_ = size;
            } else if (p != MAP_FAILED) {
                ::munmap(p, size);
            }
        }
        ::close(fd);
    }
    ~CopyInMemory()
    {
        if (data_)
            ::munmap(data_, size_);
    }
    CopyInMemory(const CopyInMemory &) = delete;
    CopyInMemory &operator=(const CopyInMemory &) = delete;
    const char *data() const { return data_; }
    size_t size() const { return size_; }

private:
    char *data_ = nullptr;
    size_t size_ = 0;
};

bool makeFolders(const std::string &folder)
{
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Others may look up a copy by its name, not list them: a child of root
    // runs as another user and reads its copies through this folder.
    if ((st.st_mode & 07777) != 0711)
        ::chmod(folder.c_str(), 0711);
    return true;
}

} // namespace

bool writeHyphenCache(const HyphenDict &dict, const std::string &file, const struct stat &source)
{
    std::string data;
    stamp(data, source);
    putLevel(data, dict);
    put64(data, checksum(data.data(), data.size()));
    std::string part = file + ".XXXXXX";
    const int fd = ::mkstemp(part.data());
    if (fd < 0)
        return false;
    // Public data, built from a public dictionary: readable by the other
    // user a child of root runs as.
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, data.data(), data.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(part.c_str(), file.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

namespace {

// The dictionary packed from what putLevel wrote after the stamp; null
// when any of it is missing or out of range.
HyphenDict *readPacked(const char *data, size_t size)
{
    Reader in(data, size);
    PackedLevel *level = newLevel();
    if (!level)
        return nullptr;
    if (!readLevel(in, *level, 0) || !in.atEnd()) {
        freeLevels(&level->dict);
        return nullptr;
    }
    return &level->dict;
}

} // namespace

HyphenDict *readHyphenCache(const std::string &file, const struct stat &source)
{
    const CopyInMemory copy(file);
    std::string expected;
    stamp(expected, source);
    if (!copy.data() || copy.size() < expected.size() + 8 || std::memcmp(copy.data(), expected.data(), expected.size()) != 0)
        return nullptr;
    const size_t size = copy.size() - 8;
    uint64_t sum = 0;
    std::memcpy(&sum, copy.data() + size, 8);
    if (sum != checksum(copy.data(), size))
        return nullptr;
    return readPacked(copy.data() + expected.size(), size - expected.size());
}

namespace {

std::string cacheFile(const std::string &path, const std::string &cacheFolder)
{
    const size_t slash = path.rfind('/');
    return cacheFolder + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".built";
}

HyphenDict *load(const std::string &path, const std::string &cacheFolder, bool mayWrite)
{
    struct stat source {};
    if (::stat(path.c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        return nullptr;
    std::string cached;
    if (!cacheFolder.empty()) {
        cached = cacheFile(path, cacheFolder);
        if (HyphenDict *dict = readHyphenCache(cached, source))
            return dict;
    }
    HyphenDict *built = hnj_hyphen_load(path.c_str());
    if (!built)
        return nullptr;
    if (mayWrite && !cached.empty() && makeFolders(cacheFolder))
        writeHyphenCache(*built, cached, source);
    // Packed like a copy read back, whether or not one could be kept.
    std::string data;
    putLevel(data, *built);
    hnj_hyphen_free(built);
    return readPacked(data.data(), data.size());
}

} // namespace

HyphenDict *loadHyphenDictionary(const std::string &path, const std::string &cacheFolder)
{
    return load(path, cacheFolder, true);
}

HyphenDict *loadHyphenDictionaryReadOnly(const std::string &path, const std::string &cacheFolder)
{
    return load(path, cacheFolder, false);
}

bool ensureHyphenCache(const std::string &path, const std::string &cacheFolder)
{
    struct stat source {};
    if (cacheFolder.empty() || ::stat(path.c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        return false;
    // A copy stamped with this very file is taken as it is; one found
    // damaged later costs its reader the build, as any other.
    std::string expected;
    stamp(expected, source);
    const int fd = ::open(cacheFile(path, cacheFolder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        std::string head(expected.size(), '\0');
        const bool current = readAll(fd, head.data(), head.size()) && head == expected;
        // A copy made before the children read them as another user.
        struct stat copy {};
        if (current && ::fstat(fd, &copy) == 0 && (copy.st_mode & 0644) != 0644)
            ::fchmod(fd, 0644);
        ::close(fd);
        if (current)
            return makeFolders(cacheFolder);
    }
    HyphenDict *built = hnj_hyphen_load(path.c_str());
    if (!built)
        return false;
    const bool written = makeFolders(cacheFolder) && writeHyphenCache(*built, cacheFile(path, cacheFolder), source);
    hnj_hyphen_free(built);
    return written;
}

int openHyphenCacheFolder(const std::string &cacheFolder)
{
    return cacheFolder.empty() ? -1 : ::open(cacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void readHyphenCacheThrough(int folderFd)
{
    g_folderFd = folderFd;
}

void freeHyphenDictionary(HyphenDict *dict)
{
    freeLevels(dict);
}

std::string defaultHyphenCacheFolder()
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/')
        return std::string(cache) + "/tessaline/hyphen";
    const char *home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.cache/tessaline/hyphen";
    return {};
}

} // namespace pubserver
