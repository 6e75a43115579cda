#pragma once

#include <cstddef>
#include <functional>

namespace engine {
namespace ui {

/// The thread that web pages are parsed, laid out and painted on, so the frame loop never
/// waits for a page. One for the process, started on first use and kept; its tasks run one
/// at a time in the order they were posted. Its stack (`kStackBytes`) leaves litehtml's
/// recursion ample room at the deepest nesting a page's budget lets through, sanitizers
/// included. A task must not wait for the main thread.
class PageWorker {
public:
    static constexpr size_t kStackBytes = 64u * 1024u * 1024u;

    /// Queues `task`; callable from any thread.
    static void post(std::function<void()> task);
    /// Waits until every task posted before the call has run (tests and tools).
    static void drain();
};

}  // namespace ui
}  // namespace engine
