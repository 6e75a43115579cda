#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <string>

namespace engine {

/// Writes one printf-style line to the engine's log (stderr by default). Thread-safe.
/// Outside text must always be passed as an argument ("%s"), never as the format.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Writes one line that is already formatted.
void logLine(const std::string& line);

/// Where log lines go. A sink receives every line without its trailing newline.
using LogSink = std::function<void(const std::string& line)>;

/// Replaces the log sink; an empty sink restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);

/// Keeps every line logged while it lives (tests); restores the previous sink when destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// All lines captured so far, in order.
    std::vector<std::string> lines() const;
    /// True when some captured line contains `text`.
    bool contains(const std::string& text) const;
    /// All captured lines joined by newlines.
    std::string text() const;
    void clear();

private:
    struct State;
    std::shared_ptr<State> _state;
    LogSink _previous;
};

}  // namespace engine
