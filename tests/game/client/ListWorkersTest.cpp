// The list workers' bookkeeping: a wait for the workers returns only once every worker has let
// go of everything it held. Blocks that the main thread hands to a worker (the text of a page's
// answer, the entries of a cache file) are watched while they live: freeing one on another
// thread while no worker counts as running means a worker outlived its bookkeeping. The watch
// sits in the allocator (the program's own operator new and delete, or the sanitizers' hooks in
// an ASan or ThreadSanitizer build), so the check holds in every build, PENNIVO_TSAN=ON too.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "ClientTestSupport.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PENNIVO_WATCH_WITH_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PENNIVO_WATCH_WITH_SANITIZER_HOOKS 1
#endif
#ifdef PENNIVO_WATCH_WITH_SANITIZER_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

using namespace clienttest;
using namespace std::chrono_literals;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;

namespace {

// One kind of watched block: its exact allocation size and the bytes it starts with.
struct WatchedKind {
    size_t size = 0;
    std::string prefix;
};

// Watches the blocks of the given kinds that the main thread allocates while armed. Safe to call
// from any thread inside the allocator (no allocation, no lock of its own).
class BlockWatch {
public:
    static BlockWatch& instance() {
        static BlockWatch watch;
        return watch;
    }

    void arm(std::thread::id mainThread, const WatchedKind& first, const WatchedKind& second) {
        _main = mainThread;
        _kinds[0] = first;
        _kinds[1] = second;
        for (auto& slot : _slots) slot.store(nullptr);
        _freedAfterBookkeeping.store(0);
        _freedOnWorkers.store(0);
        _armed.store(true, std::memory_order_release);
    }
    void disarm() { _armed.store(false, std::memory_order_release); }

    void allocated(const volatile void* block, size_t size) {
        if (!_armed.load(std::memory_order_acquire) || !block || std::this_thread::get_id() != _main) return;
        if (size != _kinds[0].size && size != _kinds[1].size) return;
        for (auto& slot : _slots) {
            const volatile void* empty = nullptr;
            if (slot.compare_exchange_strong(empty, block)) return;
        }
    }
    void freed(const volatile void* block) {
        if (!_armed.load(std::memory_order_acquire) || !block) return;
        bool watched = false;
        for (auto& slot : _slots) {
            const volatile void* expected = block;
            if (slot.compare_exchange_strong(expected, nullptr)) {
                watched = true;
                break;
            }
        }
        if (!watched || std::this_thread::get_id() == _main) return;
        const char* bytes = const_cast<const char*>(static_cast<const volatile char*>(block));
        bool ours = false;
        for (const WatchedKind& kind : _kinds) {
            ours = ours || std::memcmp(bytes, kind.prefix.data(), kind.prefix.size()) == 0;
        }
        if (!ours) return;
        _freedOnWorkers.fetch_add(1);
        if (ApiManager::waitForListWorkers(0ms)) _freedAfterBookkeeping.fetch_add(1);
    }

    int freedAfterBookkeeping() const { return _freedAfterBookkeeping.load(); }
    int freedOnWorkers() const { return _freedOnWorkers.load(); }

private:
    std::atomic<bool> _armed{false};
    std::thread::id _main;
    std::array<WatchedKind, 2> _kinds;
    std::array<std::atomic<const volatile void*>, 64> _slots{};
    std::atomic<int> _freedAfterBookkeeping{0};
    std::atomic<int> _freedOnWorkers{0};
};

#ifdef PENNIVO_WATCH_WITH_SANITIZER_HOOKS
void mallocHook(const volatile void* block, size_t size) { BlockWatch::instance().allocated(block, size); }
void freeHook(const volatile void* block) { BlockWatch::instance().freed(block); }
[[maybe_unused]] const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
#endif

// The answer of every leaderboard page: `rows` rows whose user names are the watched text, a
// next page while `page` < 3. Padded to `bodySize` bytes exactly.
std::string rankingPage(int page, const std::string& name, size_t bodySize) {
    std::string body = "{\"data\": [";
    for (int i = 0; i < 4; ++i) {
        if (i) body += ", ";
        body += "{\"rank\": " + std::to_string(page * 10 + i) + ", \"id\": " + std::to_string(100 + page * 10 + i) +
                ", \"username\": \"" + name + "\"}";
    }
    body += page < 3 ? "], \"_links\": {\"next\": \"more\"}" : "], \"_links\": {}";
    body += ", \"pad\": \"";
    body += std::string(bodySize - body.size() - 2, 'p');
    return body + "\"}";
}

class ListWorkersTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        signIn("acc-SECRET-workers", "ref-SECRET-workers", 5);
    }
    void TearDown() override {
        BlockWatch::instance().disarm();
        ClientTest::TearDown();
    }
};

}  // namespace

#ifndef PENNIVO_WATCH_WITH_SANITIZER_HOOKS
// Every allocation of this test program passes the watch (a flag test while it is not armed).
void* operator new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    BlockWatch::instance().allocated(block, size);
    return block;
}
void operator delete(void* block) noexcept {
    BlockWatch::instance().freed(block);
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
#endif

TEST_F(ListWorkersTest, AWaitForTheWorkersOutlastsEverythingTheyHeld) {
    // The answer texts are copied on the main thread and parsed on the workers; the leaderboard
    // rows are copied into the cache on the main thread and written by the cache's worker.
    const size_t bodySize = 7919;
    const std::string name = "worker-window-" + std::string(240, 'w');
    for (int p = 1; p <= 3; ++p) {
        backend.on("GET", "/api/leaderboard\\?p=" + std::to_string(p),
                   ScriptedAnswer::computed([p, name, bodySize](const RecordedRequest&) {
                       return ScriptedAnswer::json(200, rankingPage(p, name, bodySize));
                   }).always());
    }
    BlockWatch::instance().arm(mainThread, WatchedKind{bodySize + 1, "{\"data\": [{\"rank\""},
                               WatchedKind{name.size() + 1, "worker-window-"});
    const int runs = 4;
    for (int run = 1; run <= runs; ++run) {
        api()->getRanking(1, true);
        ASSERT_TRUE(pumpUntil([&] { return recorder.count("didParseRanking") == run; })) << "run " << run;
        ASSERT_TRUE(ApiManager::waitForListWorkers(5s));
        // Every block a worker held is gone by now, and was let go of while the worker counted.
        EXPECT_EQ(BlockWatch::instance().freedAfterBookkeeping(), 0) << "run " << run;
    }
    const int onWorkers = BlockWatch::instance().freedOnWorkers();
    BlockWatch::instance().disarm();
    // The watch saw the workers let go of the answers and the cache entries at all.
    EXPECT_GE(onWorkers, runs * 3);
    EXPECT_EQ(readPlist("LeaderboardList.plist")["ranking"].asValueVector().size(), 12u);
}
