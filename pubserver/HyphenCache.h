#pragma once

// Hyphenation dictionaries kept ready-built between processes. libhyphen
// builds its pattern machine from the text dictionary on every load, which
// for the large ones takes seconds (German: about 3 s, 78,000 patterns),
// and every document is read in a fresh child. The built machine is written
// once to the user's cache folder and read back in milliseconds after.

#include <hyphen.h>

#include <string>
#include <sys/stat.h>

namespace pubserver {

/// The dictionary at `path`: from its copy in `cacheFolder` when the copy
/// was made from this very file (same size and change time), else loaded by
/// libhyphen and then copied there for the next process. An empty folder,
/// one that cannot be written, or a damaged copy only cost the copy's time.
/// Null when the dictionary itself cannot be loaded. The dictionary is
/// packed (see readHyphenCache): free it with freeHyphenDictionary.
HyphenDict *loadHyphenDictionary(const std::string &path, const std::string &cacheFolder);

/// The same, reading the copy but never writing one (a confined child may
/// write no file): a missing copy costs the build each time.
HyphenDict *loadHyphenDictionaryReadOnly(const std::string &path, const std::string &cacheFolder);

/// Makes sure `cacheFolder` holds a copy built from the dictionary at
/// `path`: builds and writes one when there is none from this very file.
/// False when there is none afterwards.
bool ensureHyphenCache(const std::string &path, const std::string &cacheFolder);

/// `cacheFolder` open as a folder, for readHyphenCacheThrough; -1 when it
/// cannot be opened.
int openHyphenCacheFolder(const std::string &cacheFolder);

/// From now on copies are read through `folderFd` (a folder opened by
/// openHyphenCacheFolder), by their names alone: a confined child of root
/// runs as another user, who may look up a copy in the folder but cannot
/// reach the folder by its path.
void readHyphenCacheThrough(int folderFd);

/// Frees a dictionary from loadHyphenDictionary or readHyphenCache.
void freeHyphenDictionary(HyphenDict *dict);

/// "tessaline/hyphen" in $XDG_CACHE_HOME, else in ~/.cache; empty when
/// neither is known.
std::string defaultHyphenCacheFolder();

/// The built machine of `dict` in `file`, stamped with `source`'s size and
/// change time; replaces an earlier copy whole or not at all.
bool writeHyphenCache(const HyphenDict &dict, const std::string &file, const struct stat &source);

/// The machine in `file` if it was built from `source` and is whole and
/// consistent (every state and transition in range); else null. libhyphen
/// walks it as its own, but its transitions and strings lie in one block
/// each: free it with freeHyphenDictionary, never hnj_hyphen_free.
HyphenDict *readHyphenCache(const std::string &file, const struct stat &source);

} // namespace pubserver
