/*
 * Formats log lines and passes each to one process-wide sink, or to stderr when the sink is empty.
 * The sink runs with the sink mutex held, so lines go out one at a time and a sink must not log or
 * replace the sink itself. A capture installs a sink that appends to its own state and later puts
 * the previous one back, so nested captures must end in reverse order.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

std::mutex& sinkMutex() {
    // Not deleted, so static destructors can still log.
    static std::mutex* m = new std::mutex();
    return *m;
}

LogSink& currentSink() {
    static LogSink* sink = new LogSink();
    return *sink;
}

}  // namespace

void logLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink& sink = currentSink();
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* format, ...) {
    char small[1024];
    va_list args;
    va_start(args, format);
    // The first `vsnprintf` uses up `args`; a second pass needs its own copy.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        // Formatting failed, so the raw format text is logged instead.
        line = format;
    } else if (static_cast<size_t>(needed) < sizeof small) {
        line.assign(small, static_cast<size_t>(needed));
    } else {
        // The extra byte holds the terminator and is trimmed afterwards. Lines of 1024 characters
        // or more come this way.
        line.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(&line[0], line.size(), format, copy);
        line.resize(static_cast<size_t>(needed));
    }
    va_end(copy);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    logLine(line);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : _state(std::make_shared<State>()) {
    // The sink holds its own reference to the state rather than `this`, so a copy of it stays
    // valid after the capture is gone.
    std::shared_ptr<State> state = _state;
    _previous = setLogSink([state](const std::string& line) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::~LogCapture() { setLogSink(std::move(_previous)); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->lines;
}

bool LogCapture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    for (const std::string& l : _state->lines) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

std::string LogCapture::text() const {
    std::lock_guard<std::mutex> lock(_state->mutex);
    std::string all;
    for (const std::string& l : _state->lines) {
        all += l;
        all += '\n';
    }
    return all;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->lines.clear();
}

}  // namespace engine
