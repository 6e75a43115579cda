#pragma once

#include <mutex>
#include <vector>

namespace engine {

class Ref;

/// The per-frame pool of autoreleased objects. The director drains it at the end of
/// every frame (`clear`), releasing each reference it holds once. Thread-safe.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    /// Takes over one reference of `object`, released at the next `clear`.
    void addObject(Ref* object);
    /// Releases every object added so far. Objects autoreleased while it runs stay for the next clear.
    void clear();
    /// Whether `object` currently has a reference in the pool.
    bool contains(Ref* object) const;
    /// Number of references held.
    size_t size() const;

private:
    AutoreleasePool() = default;
    mutable std::mutex _mutex;
    std::vector<Ref*> _objects;
};

}  // namespace engine
