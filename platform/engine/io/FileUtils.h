#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

/// The process-wide file utilities: resource look-up through search paths and resolution
/// folders, the writable directory, whole-file reads, atomic writes and XML property lists.
///
/// Look-up of a relative name: for each search path in order, try
/// `<path>/<resolution folder>/<name>` for each resolution folder in order, then `<path>/<name>`.
/// Relative search paths are taken relative to the default resource root, and the root itself
/// is always searched last when it is not in the list. Absolute names are used as they are.
/// Every function is thread-safe. No file operation ever runs a shell.
/// Failures log one line tagged "FileUtils:" and return false, "" or an empty container.
class FileUtils {
public:
    /// The process-wide instance (never null, lives until the process ends).
    static FileUtils* getInstance();

    /// Sets the folder that relative search paths are resolved against and resets the search
    /// paths to just that folder; clears the look-up cache.
    void setDefaultResourceRootPath(const std::string& path);
    /// The resource root as an absolute folder ending in "/" (the working directory until set).
    std::string getDefaultResourceRootPath() const;

    /// Replaces the search paths (relative ones are resolved against the resource root);
    /// clears the look-up cache.
    void setSearchPaths(const std::vector<std::string>& paths);
    /// The search paths as absolute folders ending in "/", in look-up order, the resource root
    /// last when it was not given.
    std::vector<std::string> getSearchPaths() const;
    /// Adds one search path at the front or the back (before the implied resource root).
    void addSearchPath(const std::string& path, bool front = false);

    /// Replaces the resolution folders tried inside each search path (e.g. {"resources-ipadhd"});
    /// clears the look-up cache.
    void setSearchResolutionsOrder(const std::vector<std::string>& folders);
    /// The resolution folders as set.
    std::vector<std::string> getSearchResolutionsOrder() const;

    /// The full path of an existing file: the first match of the look-up order, the name itself
    /// when absolute, "" when nothing exists.
    std::string fullPathForFilename(const std::string& filename) const;
    /// Forgets every cached look-up (called by every change of paths and by removals).
    void purgeCachedEntries();

    /// The directory the game may write to; always ends in "/". Defaults to
    /// "$XDG_DATA_HOME/pennivo/" (or "~/.local/share/pennivo/") until the host sets it.
    std::string getWritablePath() const;
    /// Sets the writable directory (a missing "/" is added) and creates it (mode 0700) when missing.
    void setWritablePath(const std::string& path);

    /// True when a regular file exists: a relative name is looked up, an absolute one checked.
    bool isFileExist(const std::string& path) const;
    /// True when a directory exists: a relative name is looked up, an absolute one checked.
    bool isDirectoryExist(const std::string& path) const;
    /// Creates a directory and its missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& path);
    /// Removes one regular file; false when it is missing or not a file.
    bool removeFile(const std::string& path);
    /// Removes a directory with everything in it; false when it is not a directory.
    bool removeDirectory(const std::string& path);
    /// Renames a file (replacing `newPath` if present); false when `oldPath` is missing.
    bool renameFile(const std::string& oldPath, const std::string& newPath);
    /// Size in bytes of a file found as `isFileExist` finds it, -1 when missing.
    long long getFileSize(const std::string& path) const;

    /// The whole file as text ("" and a log line when missing or unreadable).
    std::string getStringFromFile(const std::string& path) const;
    /// The whole file as bytes (empty and a log line when missing or unreadable).
    std::vector<unsigned char> getDataFromFile(const std::string& path) const;
    /// Writes the text to `path` atomically (temporary file in the same folder, then rename;
    /// the new file has mode 0600). The folder must exist.
    bool writeStringToFile(const std::string& content, const std::string& path);
    /// Writes the bytes to `path` atomically, as `writeStringToFile`.
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path);
    /// Writes `size` bytes at `data` to `path` atomically, as `writeStringToFile`.
    bool writeDataToFile(const void* data, std::size_t size, const std::string& path);

    /// Reads an XML property list whose root is a dict; an empty map and a log line when the
    /// file is missing, corrupt or has another root. Integers read as INTEGER (as DOUBLE when
    /// beyond 32 bits), reals as DOUBLE.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    /// Reads an XML property list held in memory, as `getValueMapFromFile`.
    ValueMap getValueMapFromData(const char* data, std::size_t size) const;
    /// Reads an XML property list whose root is an array, as `getValueMapFromFile`.
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    /// Writes the map as an XML property list, atomically. Keys are sorted, NONE values skipped,
    /// reals written so they read back exactly, text escaped.
    bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath);
    /// Writes the vector as an XML property list, atomically, as `writeValueMapToFile`.
    bool writeValueVectorToFile(const ValueVector& vector, const std::string& fullPath);
    /// Same as `writeValueMapToFile`.
    bool writeToFile(const ValueMap& map, const std::string& fullPath);

    /// Reads an XML property list as `getValueMapFromFile` does, shared, and keeps what it read:
    /// while the file stays the one a map was kept for (the same file, size and modification
    /// time), that map is handed out again without reading the file. Never null.
    std::shared_ptr<const ValueMap> getSharedValueMapFromFile(const std::string& filename) const;
    /// Writes `map` as `writeValueMapToFile` does (without copying it) and keeps it, as reading
    /// the file back gives it (Plist::keepAsWritten), for `getSharedValueMapFromFile`; a large
    /// list written by a worker then reaches the screens without being read again. Null when
    /// the file could not be written.
    std::shared_ptr<const ValueMap> writeValueMapToFileAndKeep(ValueMap map, const std::string& fullPath);

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

private:
    FileUtils();

    std::string resolveSearchPath(const std::string& path) const;
    std::vector<std::string> effectiveSearchPaths() const;
    std::string lookUp(const std::string& name, bool wantDirectory) const;
    // What tells one file from another that replaced it: device, inode, size, modification time.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        long long size = -1;
        long long modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        bool operator==(const FileIdentity& other) const;
    };
    struct KeptMap {
        FileIdentity identity;
        std::shared_ptr<const ValueMap> map;
    };
    static bool identityOf(const std::string& path, FileIdentity& identity);

    // `written` (when given) receives the identity of the file written.
    bool writeAtomically(const void* data, std::size_t size, const std::string& path, FileIdentity* written = nullptr);
    // Keeps `map` for `path` while the file is `identity`; the map it replaces is let go of
    // outside the lock.
    void keepMap(const std::string& path, const FileIdentity& identity, std::shared_ptr<const ValueMap> map) const;
    void forgetKeptMap(const std::string& path) const;

    mutable std::mutex _mutex;
    std::string _resourceRoot;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _resolutions;
    mutable std::string _writablePath;  // filled with the default on first use
    mutable std::unordered_map<std::string, std::string> _fileCache;
    // The maps kept by getSharedValueMapFromFile and writeValueMapToFileAndKeep, by full path.
    mutable std::mutex _keptMutex;
    mutable std::unordered_map<std::string, KeptMap> _keptMaps;
};

}  // namespace engine
