#pragma once

#include <mutex>
#include <string>

#include "engine/base/Value.h"

namespace engine {

/// The process-wide stored settings: typed values by key, kept in memory and persisted as the
/// XML property list "UserDefault.xml" in the writable directory (mode 0600).
///
/// Setters change the in-memory copy only; `flush` writes the whole file atomically. Types are
/// kept (bool, integer, real, text) and reals read back exactly. When the writable path has
/// changed since the file was read, `getInstance` drops the in-memory copy (unflushed values
/// included) and reads the file of the new directory. Every function is thread-safe.
class UserDefault {
public:
    /// The process-wide instance, loaded from the writable directory on first use.
    static UserDefault* getInstance();
    /// Drops the instance without writing (as when the process ends): the next `getInstance`
    /// re-reads the file. Pointers from earlier `getInstance` calls become invalid.
    static void destroyInstance();
    /// Test hook with the effect of `destroyInstance`.
    static void resetForTests();

    /// The full path of the settings file: writable directory + "UserDefault.xml".
    static std::string getFilePath();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    /// Removes the key (in memory; `flush` persists the removal).
    void deleteValueForKey(const std::string& key);
    /// Writes every value to the settings file atomically; false (and a log line) on failure,
    /// in which case the previous file is left intact.
    bool flush();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

private:
    explicit UserDefault(const std::string& directory);

    const Value* find(const std::string& key) const;
    void set(const std::string& key, Value value);

    mutable std::mutex _mutex;
    std::mutex _flushMutex;
    std::string _directory;  // the writable path the values were read from
    ValueMap _values;
};

}  // namespace engine
