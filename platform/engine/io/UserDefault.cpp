/*
 * Keeps the settings in a map that is loaded once per directory and written back only by flush.
 * Static functions manage a single instance behind one mutex, replacing it when the writable path
 * differs from the one it was loaded from. Getters and setters work on the map under a second
 * mutex, and flush copies the map under that mutex before it writes the copy to disk.
 */
#include "engine/io/UserDefault.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

const char* const kFileName = "UserDefault.xml";

// Allocated once and not deleted, so it stays usable while other static objects are destroyed at
// exit. The slot below works the same way.
std::mutex& instanceMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}

std::unique_ptr<UserDefault>& instanceSlot() {
    static std::unique_ptr<UserDefault>* slot = new std::unique_ptr<UserDefault>();
    return *slot;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    std::string directory = FileUtils::getInstance()->getWritablePath();
    std::lock_guard<std::mutex> lock(instanceMutex());
    std::unique_ptr<UserDefault>& slot = instanceSlot();
    // The replacement is loaded before reset deletes the old object, so callers must not keep a
    // pointer across a change of the writable path.
    if (!slot || slot->_directory != directory) slot.reset(new UserDefault(directory));
    return slot.get();
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    instanceSlot().reset();
}

void UserDefault::resetForTests() { destroyInstance(); }

std::string UserDefault::getFilePath() {
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

UserDefault::UserDefault(const std::string& directory) : _directory(directory) {
    FileUtils* files = FileUtils::getInstance();
    std::string path = _directory + kFileName;
    // A missing file is the first start, not an error; a corrupt one logs inside the reader.
    if (files->isFileExist(path)) _values = files->getValueMapFromFile(path);
}

// The caller must hold _mutex and use the result before releasing it, as it points into the map. A
// stored NONE counts as missing, so getters return their default for it.
const Value* UserDefault::find(const std::string& key) const {
    auto it = _values.find(key);
    return it == _values.end() || it->second.isNull() ? nullptr : &it->second;
}

// Takes _mutex itself, so it must not be called with the mutex held.
void UserDefault::set(const std::string& key, Value value) {
    std::lock_guard<std::mutex> lock(_mutex);
    _values[key] = std::move(value);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key,
                                         const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, Value(value)); }
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, Value(value)); }
void UserDefault::setDoubleForKey(const std::string& key, double value) { set(key, Value(value)); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Value(value));
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    _values.erase(key);
}

bool UserDefault::flush() {
    // Held across snapshot and write so that concurrent flushes land in the order they were taken.
    std::lock_guard<std::mutex> flushLock(_flushMutex);
    // Saving a copy keeps getters and setters from waiting for the disk.
    ValueMap snapshot;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        snapshot = _values;
    }
    // Uses the directory the values were loaded from, even if the writable path has changed since.
    bool ok = FileUtils::getInstance()->writeValueMapToFile(snapshot, _directory + kFileName);
    if (!ok) log("UserDefault: can't save the settings to %s%s", _directory.c_str(), kFileName);
    return ok;
}

}  // namespace engine
