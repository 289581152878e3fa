#include "pubserver/HyphenCache.h"

#include "pubserver/WholeIo.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
        out += static_cast<char>(s.replindex);
        out += static_cast<char>(s.replcut);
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

    // A string as libhyphen keeps it: malloc'd and NUL-ended; `s` stays null when absent.
    bool string(char *&s, uint32_t maxLength = UINT32_MAX, size_t *read = nullptr)
    {
        uint32_t n = 0;
        if (!u32(n))
            return false;
        if (n == 0)
            return true;
        const size_t length = n - 1;
        if (length > maxLength || static_cast<size_t>(end_ - p_) < length)
            return false;
        s = static_cast<char *>(std::malloc(length + 1));
        if (!s)
            return false;
        std::memcpy(s, p_, length);
        s[length] = '\0';
        p_ += length;
        if (read)
            *read = length;
        return true;
    }

private:
    const char *p_;
    const char *end_;
};

// A level whose pieces are all malloc'd as libhyphen's are, so that
// hnj_hyphen_free frees it, also half-read.
HyphenDict *newLevel()
{
    return static_cast<HyphenDict *>(std::calloc(1, sizeof(HyphenDict)));
}

bool readLevel(Reader &in, HyphenDict &dict, int depth)
{
    uint32_t nohyphenl = 0, utf8 = 0, states = 0;
    size_t nohyphen = 0;
    if (!in.byte(dict.lhmin) || !in.byte(dict.rhmin) || !in.byte(dict.clhmin) || !in.byte(dict.crhmin)
        || !in.u32(nohyphenl) || nohyphenl > 1024 || !in.string(dict.nohyphen, 1 << 16, &nohyphen))
        return false;
    dict.nohyphenl = static_cast<int>(nohyphenl);
    // libhyphen walks nohyphenl + 1 NUL-ended strings: they must all be there.
    for (size_t i = 0, at = 0; dict.nohyphen && i <= nohyphenl; ++i, ++at) {
        if (at >= nohyphen)
            return false;
        at += std::strlen(dict.nohyphen + at);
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
    for (uint32_t i = 0; i < states; ++i) {
        HyphenState &s = dict.states[i];
        char index = 0, cut = 0;
        uint32_t fallback = 0, transitions = 0;
        if (!in.string(s.match, 1024) || !in.string(s.repl, 1024) || !in.byte(index) || !in.byte(cut)
            || !in.u32(fallback) || !inRange(fallback) || !in.u32(transitions) || transitions > kMaxTransitions)
            return false;
        s.replindex = static_cast<signed char>(index);
        s.replcut = static_cast<signed char>(cut);
        s.fallback_state = static_cast<int>(fallback);
        if (transitions == 0)
            continue;
        s.trans = static_cast<HyphenTrans *>(std::malloc(transitions * sizeof(HyphenTrans)));
        if (!s.trans)
            return false;
        s.num_trans = static_cast<int>(transitions);
        for (uint32_t t = 0; t < transitions; ++t) {
            uint32_t next = 0;
            if (!in.byte(s.trans[t].ch) || !in.u32(next) || !inRange(next) || static_cast<int>(next) < 0)
                return false;
            s.trans[t].new_state = static_cast<int>(next);
        }
    }
    char more = 0;
    if (!in.byte(more) || more > 1)
        return false;
    if (!more)
        return true;
    if (depth + 1 >= kMaxLevels || !(dict.nextlevel = newLevel()))
        return false;
    return readLevel(in, *dict.nextlevel, depth + 1);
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

bool readFile(const std::string &file, std::string &out)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (1ll << 30);
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        ok = readAll(fd, out.data(), out.size());
    }
    ::close(fd);
    return ok;
}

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
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    bool ok = writeAll(fd, data.data(), data.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(part.c_str(), file.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

HyphenDict *readHyphenCache(const std::string &file, const struct stat &source)
{
    std::string data;
    if (!readFile(file, data))
        return nullptr;
    std::string expected;
    stamp(expected, source);
    if (data.size() < expected.size() + 8 || data.compare(0, expected.size(), expected) != 0)
        return nullptr;
    uint64_t sum = 0;
    std::memcpy(&sum, data.data() + data.size() - 8, 8);
    data.resize(data.size() - 8);
    if (sum != checksum(data.data(), data.size()))
        return nullptr;
    Reader in(data.data() + expected.size(), data.size() - expected.size());
    HyphenDict *dict = newLevel();
    if (!dict)
        return nullptr;
    if (!readLevel(in, *dict, 0) || !in.atEnd()) {
        hnj_hyphen_free(dict);
        return nullptr;
    }
    return dict;
}

HyphenDict *loadHyphenDictionary(const std::string &path, const std::string &cacheFolder)
{
    struct stat source {};
    if (::stat(path.c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        return nullptr;
    std::string cached;
    if (!cacheFolder.empty()) {
        const size_t slash = path.rfind('/');
        cached = cacheFolder + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".built";
        if (HyphenDict *dict = readHyphenCache(cached, source))
            return dict;
    }
    HyphenDict *dict = hnj_hyphen_load(path.c_str());
    if (dict && !cached.empty() && makeFolders(cacheFolder))
        writeHyphenCache(*dict, cached, source);
    return dict;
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
