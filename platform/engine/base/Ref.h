#pragma once

#include <atomic>

namespace engine {

/// Intrusive reference count shared by every engine object.
/// A new object starts with a count of 1; `autorelease` hands that reference to the
/// current frame's pool, which releases it at the end of the frame. Counts are atomic,
/// so worker threads may retain and release.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Adds one reference.
    void retain();
    /// Drops one reference; deletes the object when it was the last.
    void release();
    /// Puts one reference in the current autorelease pool; returns this.
    Ref* autorelease();
    /// Current number of references (for tests and assertions).
    unsigned int getReferenceCount() const { return _referenceCount.load(); }

protected:
    Ref();

private:
    std::atomic<unsigned int> _referenceCount{1};
};

/// Retains `p` if not null.
template <typename T>
inline void safeRetain(T* p) {
    if (p) p->retain();
}
/// Releases `p` if not null and sets it to null.
template <typename T>
inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

/// Builds `T` in two phases: new, then `init(args...)`, then autorelease; null when init fails.
template <typename T, typename... Args>
T* createWith(bool (T::*init)(Args...), Args... args) {
    T* obj = new T();
    if ((obj->*init)(args...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

}  // namespace engine

/// Declares the usual `static T* create()` that calls `bool init()`.
#define CREATE_FUNC(T)                  \
    static T* create() {                \
        T* obj = new T();               \
        if (obj->init()) {              \
            obj->autorelease();         \
            return obj;                 \
        }                               \
        delete obj;                     \
        return nullptr;                 \
    }
