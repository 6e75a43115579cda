/*
 * Finds, reads, writes and removes files, and turns plist files into value containers. Reads
 * resolve a relative name through lookUp, which walks the search paths and remembers its hits,
 * while calls that write, rename or remove take their path as given. Writes end in
 * writeAtomically, which on success drops the remembered lookups and the map kept for that path. A
 * parsed map can be kept with the identity of its file and is shared again while that identity
 * still matches. _mutex guards the paths and the lookup cache, _keptMutex the kept maps, and the
 * two are not held together. Set the resource root before the search paths, because setting it
 * clears them.
 */
#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/io/Plist.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// An empty path becomes "/". Directory strings stored by this class end in a slash, so a file name
// can be appended directly.
std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

// A path made of slashes alone comes back empty, so a caller that accepts "/" has to restore it.
std::string withoutTrailingSlashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string workingDirectory() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : withTrailingSlash(cwd.string());
}

// Relative values in the environment are ignored, since they would make the location depend on the
// working directory. The order is XDG_DATA_HOME, then HOME, then the temporary directory.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && isAbsolute(xdg)) return withTrailingSlash(xdg) + "pennivo/";
    const char* home = std::getenv("HOME");
    if (home && isAbsolute(home)) return withTrailingSlash(home) + ".local/share/pennivo/";
    return withTrailingSlash(fs::temp_directory_path().string()) + "pennivo/";
}

bool makeDirectories(const std::string& path, bool ownerOnly) {
    std::error_code ec;
    // An existing directory is accepted as it is, and its permissions stay untouched even with
    // ownerOnly.
    if (isDirectory(path)) return true;
    fs::create_directories(path, ec);
    // If another thread or process made the directory in the meantime, the goal is reached, so the
    // error counts only when the directory is still absent.
    if (ec && !isDirectory(path)) {
        log("FileUtils: can't create directory %s: %s", path.c_str(), ec.message().c_str());
        return false;
    }
    // Narrows the last directory of the path; parents created along the way keep their default
    // permissions.
    if (ownerOnly) fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

/// Reads a whole file into `out` (a std::string or a byte vector): one read of the size the
/// file has, straight into the buffer the caller keeps. A file whose size is not known ahead
/// (a pipe, a file of the kernel) is read in growing steps until its end. False when the file
/// cannot be opened or read; a file that shrank meanwhile gives what was read.
template <class Buffer>
bool readWholeFile(const std::string& path, Buffer& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // Opening a directory read-only succeeds on POSIX, so directories have to be turned away here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // Size 0 counts as unknown, because kernel files can report 0 and still have content. Such a
    // file starts with a 4096-byte buffer.
    const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
    out.resize(sized ? static_cast<size_t>(info.st_size) : 4096);
    size_t used = 0;
    bool ok = true;
    while (true) {
        // A full buffer ends a sized read, so bytes appended after fstat are left out. Otherwise
        // the buffer doubles: for 5000 bytes from a pipe it grows from 4096 to 8192, the next read
        // returns 0, and the result is cut to 5000.
        if (used == out.size()) {
            if (sized) break;
            out.resize(out.size() * 2);
        }
        const ssize_t n = ::read(fd, &out[used], out.size() - used);
        if (n < 0) {
            // A signal interrupted the read before any data arrived; nothing is lost by trying
            // again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    // Cuts the unused tail of the buffer. After a failed read the buffer is emptied, so a partial
    // content is not mistaken for the file.
    out.resize(ok ? used : 0);
    return ok;
}

// write() may take fewer bytes than offered, so the loop goes on from where it stopped. Size 0
// succeeds without touching data, which may then be null.
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Never destroyed: workers may still log or read files while the process exits.
    static FileUtils* instance = new FileUtils();
    return instance;
}

// Starting from the working directory keeps the root absolute and slash-terminated before anyone
// sets it.
FileUtils::FileUtils() : _resourceRoot(workingDirectory()) {}

// The search paths were resolved against the old root, so they are dropped along with the cached
// lookups and must be set again. The resolution folders stay.
void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string root = path;
    if (!isAbsolute(root)) {
        std::error_code ec;
        // With the working directory /app, "res/../data" becomes /app/data. An absolute path skips
        // this step and is not normalized.
        root = fs::absolute(root.empty() ? "." : root, ec).lexically_normal().string();
    }
    _resourceRoot = withTrailingSlash(root);
    _searchPaths.clear();
    _fileCache.clear();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _resourceRoot;
}

// Takes no lock: callers already hold _mutex, which is not recursive. An empty path resolves to
// the resource root itself.
std::string FileUtils::resolveSearchPath(const std::string& path) const {
    if (isAbsolute(path)) return withTrailingSlash(path);
    return withTrailingSlash(_resourceRoot + path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    _searchPaths.clear();
    for (const std::string& path : paths) {
        std::string resolved = resolveSearchPath(path);
        // Compared after resolving, so "img" and "img/" count as one path; the first occurrence
        // keeps its place.
        if (std::find(_searchPaths.begin(), _searchPaths.end(), resolved) == _searchPaths.end()) {
            _searchPaths.push_back(resolved);
        }
    }
    // A cached hit may come from a path that is gone or now ranks lower.
    _fileCache.clear();
}

// Call with _mutex held. The resource root is searched last, unless it was listed explicitly and
// so has its own rank.
std::vector<std::string> FileUtils::effectiveSearchPaths() const {
    std::vector<std::string> paths = _searchPaths;
    if (std::find(paths.begin(), paths.end(), _resourceRoot) == paths.end()) {
        paths.push_back(_resourceRoot);
    }
    return paths;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return effectiveSearchPaths();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string resolved = resolveSearchPath(path);
    auto existing = std::find(_searchPaths.begin(), _searchPaths.end(), resolved);
    // A path that is already listed moves to its new place instead of appearing twice.
    if (existing != _searchPaths.end()) _searchPaths.erase(existing);
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), resolved);
    } else {
        _searchPaths.push_back(resolved);
    }
    _fileCache.clear();
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& folders) {
    std::lock_guard<std::mutex> lock(_mutex);
    _resolutions = folders;
    _fileCache.clear();
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _resolutions;
}

// Returns the full path of the first match, or an empty string. For each search path the
// resolution folders come first, then the path itself: with /app/res/, folder "hd" and name
// "a.png", it tries /app/res/hd/a.png before /app/res/a.png. A resolution match in a later search
// path therefore loses to a plain match in an earlier one.
std::string FileUtils::lookUp(const std::string& name, bool wantDirectory) const {
    auto exists = wantDirectory ? isDirectory : isRegularFile;
    if (name.empty()) return "";
    // Absolute names bypass both the search and the cache, so they are checked on disk on every
    // call.
    if (isAbsolute(name)) return exists(name) ? name : "";

    std::lock_guard<std::mutex> lock(_mutex);
    // The prefix keeps a file and a directory of the same name from answering for each other.
    const std::string cacheKey = (wantDirectory ? "d:" : "f:") + name;
    auto cached = _fileCache.find(cacheKey);
    // A hit is returned without looking at the disk, so code that removes or moves files has to
    // purge the cache afterwards.
    if (cached != _fileCache.end()) return cached->second;

    for (const std::string& searchPath : effectiveSearchPaths()) {
        for (const std::string& folder : _resolutions) {
            std::string stripped = withoutTrailingSlashes(folder);
            std::string candidate =
                stripped.empty() ? searchPath + name : searchPath + stripped + "/" + name;
            if (exists(candidate)) return _fileCache[cacheKey] = candidate;
        }
        std::string candidate = searchPath + name;
        if (exists(candidate)) return _fileCache[cacheKey] = candidate;
    }
    // Misses are not cached: a file may appear later (downloads, first writes).
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    return lookUp(filename, false);
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(_mutex);
    _fileCache.clear();
}

// The default is worked out on first use. The lock is released while the directory is made, so
// disk work and logging don't hold up other lookups.
std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_writablePath.empty()) return _writablePath;
        path = defaultWritablePath();
    }
    makeDirectories(path, true);
    std::lock_guard<std::mutex> lock(_mutex);
    // Another thread may have set a path while the lock was free; that one wins, and every caller
    // gets the same answer.
    if (_writablePath.empty()) _writablePath = path;
    return _writablePath;
}

void FileUtils::setWritablePath(const std::string& path) {
    if (path.empty()) {
        log("FileUtils: ignoring an empty writable path");
        return;
    }
    std::string full = withTrailingSlash(path);
    // The directory is made before the path is published, so other threads don't pick up a path
    // still being prepared.
    makeDirectories(full, true);
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = full;
}

bool FileUtils::isFileExist(const std::string& path) const { return !lookUp(path, false).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string name = withoutTrailingSlashes(path);
    // Stripping turned "/" into an empty string, which lookUp would reject. A path that was empty
    // from the start stays empty and gives false.
    if (name.empty() && !path.empty()) name = "/";
    return !lookUp(name, true).empty();
}

// The path is used as given, without the search paths. An existing directory counts as success.
bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    return makeDirectories(path, false);
}

bool FileUtils::removeFile(const std::string& path) {
    if (!isRegularFile(path)) {
        log("FileUtils: can't remove %s: not a file", path.c_str());
        return false;
    }
    std::error_code ec;
    bool removed = fs::remove(path, ec);
    // Without this, lookUp would go on returning the path of the removed file.
    purgeCachedEntries();
    forgetKeptMap(path);
    if (!removed) log("FileUtils: can't remove %s: %s", path.c_str(), ec.message().c_str());
    return removed;
}

bool FileUtils::removeDirectory(const std::string& path) {
    if (!isDirectory(path)) {
        log("FileUtils: can't remove directory %s: not a directory", path.c_str());
        return false;
    }
    std::error_code ec;
    fs::remove_all(path, ec);
    // Comes before the error check, because a failed remove_all may already have deleted part of
    // the tree.
    purgeCachedEntries();
    if (ec) {
        log("FileUtils: can't remove directory %s: %s", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) {
    if (::rename(oldPath.c_str(), newPath.c_str()) != 0) {
        log("FileUtils: can't rename %s to %s: %s", oldPath.c_str(), newPath.c_str(),
            std::strerror(errno));
        return false;
    }
    purgeCachedEntries();
    // Both names need it: the old one no longer exists, and the new one may have replaced a file
    // whose map was kept.
    forgetKeptMap(oldPath);
    forgetKeptMap(newPath);
    return true;
}

// Returns -1 when the file is missing or can't be measured, which keeps an empty file's 0
// distinct.
long long FileUtils::getFileSize(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return -1;
    std::error_code ec;
    auto size = fs::file_size(full, ec);
    return ec ? -1 : static_cast<long long>(size);
}

// An empty file and a failed read both give an empty string; only the failure is logged.
std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    std::string content;
    if (full.empty() || !readWholeFile(full, content)) {
        log("FileUtils: can't read %s", path.c_str());
        return "";
    }
    return content;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    std::vector<unsigned char> content;
    if (full.empty() || !readWholeFile(full, content)) {
        log("FileUtils: can't read %s", path.c_str());
        return {};
    }
    return content;
}

// Writes a temporary file, flushes it and renames it over the target, so a reader sees either the
// old content or the complete new one. On failure the target stays as it was. With `written`, the
// caller also gets the identity of the file it wrote.
bool FileUtils::writeAtomically(const void* data, std::size_t size, const std::string& path, FileIdentity* written) {
    if (path.empty() || path.back() == '/') {
        log("FileUtils: can't write to \"%s\": not a file path", path.c_str());
        return false;
    }
    // The temporary file sits beside the target so that rename() never crosses file systems.
    std::string temp = path + ".tmp-XXXXXX";
    // mkstemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        log("FileUtils: can't write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    temp = pattern.data();
    // The data is flushed before the rename, so that after a crash the name does not lead to
    // content that never reached the disk.
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // Saved at once, since the calls that follow may overwrite errno before it is logged.
    int savedErrno = errno;
    // The renamed file keeps its inode, size and modification time.
    struct stat status {};
    // Taken from the open descriptor: a stat of the path after the rename could describe a file
    // another writer put there.
    if (ok && written) {
        if (::fstat(fd, &status) == 0) {
            written->device = static_cast<std::uint64_t>(status.st_dev);
            written->inode = static_cast<std::uint64_t>(status.st_ino);
            written->size = static_cast<long long>(status.st_size);
            written->modifiedSeconds = static_cast<long long>(status.st_mtim.tv_sec);
            written->modifiedNanoseconds = status.st_mtim.tv_nsec;
        } else {
            *written = FileIdentity();
        }
    }
    // Some file systems report a failed write only on close, so an error here also stops the
    // rename.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        log("FileUtils: can't write %s: %s", path.c_str(), std::strerror(savedErrno));
        return false;
    }
    purgeCachedEntries();
    // A map kept for the file it replaced is not handed out again, whatever the new file's
    // size and time (a new file may even get the old one's inode).
    forgetKeptMap(path);
    return true;
}

bool FileUtils::writeStringToFile(const std::string& content, const std::string& path) {
    return writeAtomically(content.data(), content.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) {
    return writeAtomically(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const void* data, std::size_t size, const std::string& path) {
    // Null is accepted with size 0, which writes an empty file.
    if (!data && size > 0) {
        log("FileUtils: can't write %s: no data", path.c_str());
        return false;
    }
    return writeAtomically(data, size, path);
}

// An unreadable file, a corrupt plist and a root of another type all give an empty map; the log
// line tells them apart.
ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    std::string content;
    if (full.empty() || !readWholeFile(full, content)) {
        log("FileUtils: can't read plist %s", filename.c_str());
        return ValueMap();
    }
    Value root;
    std::string error;
    if (!Plist::parse(content.data(), content.size(), root, error)) {
        log("FileUtils: corrupt plist %s: %s", filename.c_str(), error.c_str());
        return ValueMap();
    }
    if (root.getType() != Value::Type::MAP) {
        log("FileUtils: plist %s has no <dict> at its root", filename.c_str());
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueMap FileUtils::getValueMapFromData(const char* data, std::size_t size) const {
    Value root;
    std::string error;
    if (!Plist::parse(data, size, root, error)) {
        log("FileUtils: corrupt plist data: %s", error.c_str());
        return ValueMap();
    }
    if (root.getType() != Value::Type::MAP) {
        log("FileUtils: plist data has no <dict> at its root");
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    std::string content;
    if (full.empty() || !readWholeFile(full, content)) {
        log("FileUtils: can't read plist %s", filename.c_str());
        return ValueVector();
    }
    Value root;
    std::string error;
    if (!Plist::parse(content.data(), content.size(), root, error)) {
        log("FileUtils: corrupt plist %s: %s", filename.c_str(), error.c_str());
        return ValueVector();
    }
    if (root.getType() != Value::Type::VECTOR) {
        log("FileUtils: plist %s has no <array> at its root", filename.c_str());
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

// Device and inode tell whether it is the same file; size and modification time reveal a change
// made in place.
bool FileUtils::FileIdentity::operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

// Follows symbolic links, so the identity is that of the target. When it returns false, `identity`
// is left untouched.
bool FileUtils::identityOf(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<long long>(status.st_size);
    identity.modifiedSeconds = static_cast<long long>(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return true;
}

// The key is the path string as given, so the same file reached by another spelling gets an entry
// of its own.
void FileUtils::keepMap(const std::string& path, const FileIdentity& identity, std::shared_ptr<const ValueMap> map) const {
    KeptMap kept{identity, std::move(map)};
    {
        std::lock_guard<std::mutex> lock(_keptMutex);
        std::swap(_keptMaps[path], kept);
    }
    // `kept` now holds the map that was replaced: a large one is let go of here, unlocked.
}

void FileUtils::forgetKeptMap(const std::string& path) const {
    // Declared before the lock, so it is destroyed after the lock is released and freeing a large
    // map doesn't block other threads.
    KeptMap gone;
    std::lock_guard<std::mutex> lock(_keptMutex);
    auto found = _keptMaps.find(path);
    if (found == _keptMaps.end()) return;
    gone = std::move(found->second);
    _keptMaps.erase(found);
}

// Callers share one read-only map for as long as the file's identity stays the same. On failure
// they get an empty map, never null.
std::shared_ptr<const ValueMap> FileUtils::getSharedValueMapFromFile(const std::string& filename) const {
    const std::string full = fullPathForFilename(filename);
    FileIdentity before;
    if (full.empty() || !identityOf(full, before)) {
        // The name resolved but the file can't be identified, for instance when the lookup came
        // from the cache and the file has since vanished.
        if (!full.empty()) forgetKeptMap(full);
        log("FileUtils: can't read plist %s", filename.c_str());
        return std::make_shared<const ValueMap>();
    }
    {
        std::lock_guard<std::mutex> lock(_keptMutex);
        auto found = _keptMaps.find(full);
        // The map was parsed from a file with exactly this identity, so reading it again is
        // unnecessary.
        if (found != _keptMaps.end() && found->second.identity == before) return found->second.map;
    }
    // Parsed without a lock, so two threads may both read the same file; each gets a valid map and
    // the later keepMap replaces the earlier. `full` is absolute, so it is not searched for again.
    auto map = std::make_shared<const ValueMap>(getValueMapFromFile(full));
    // Kept only when the file did not change while it was read, and read without a fault.
    FileIdentity after;
    // An empty map may stand for a failed read, so it is not kept; a plist with an empty root is
    // therefore parsed on each call.
    if (!map->empty() && identityOf(full, after) && after == before) keepMap(full, after, map);
    return map;
}

// Returns the map now kept for the file, or null when the write failed. A later
// getSharedValueMapFromFile that resolves to the same path string gets this map without parsing,
// as long as the file is unchanged.
std::shared_ptr<const ValueMap> FileUtils::writeValueMapToFileAndKeep(ValueMap map, const std::string& fullPath) {
    Value root(std::move(map));
    const std::string text = Plist::write(root);
    FileIdentity written;
    // A failed write leaves the file as it was, and so what was kept for it.
    if (!writeAtomically(text.data(), text.size(), fullPath, &written)) return nullptr;
    Plist::keepAsWritten(root);
    auto kept = std::make_shared<const ValueMap>(std::move(root.asValueMap()));
    // Must follow writeAtomically, which drops the entry for this path. If another writer has
    // replaced the file since, `written` no longer matches and the next shared read parses the
    // file anew.
    keepMap(fullPath, written, kept);
    return kept;
}

// Does not keep the map; the write drops the one kept for this path, so the next shared read
// parses the file.
bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) {
    return writeStringToFile(Plist::write(Value(map)), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath) {
    return writeStringToFile(Plist::write(Value(vector)), fullPath);
}

bool FileUtils::writeToFile(const ValueMap& map, const std::string& fullPath) {
    return writeValueMapToFile(map, fullPath);
}

}  // namespace engine
