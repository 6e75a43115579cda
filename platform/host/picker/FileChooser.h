#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

/// The desktop's file chooser, run as a child process.
///
/// `start` runs the program `argv[0]` (looked up in PATH when it has no "/") with the
/// argument vector as given, never through a shell, on a worker thread, so the frame loop
/// never waits for the dialog. The child's standard output is its answer: the first line
/// is the chosen file's path (zenity's `--file-selection` prints exactly that). The path is
/// only ever opened as a regular file and read; nothing else is done with it.
class FileChooser {
public:
    struct Result {
        enum class Status {
            CHOSEN,     ///< `bytes` holds the chosen file (at most the cap)
            CANCELLED,  ///< the chooser exited with status 1 (zenity: dialog closed or cancelled)
            FAILED,     ///< the program could not be run, failed, or the file could not be read
        };
        Status status = Status::FAILED;
        std::vector<uint8_t> bytes;
        /// Why nothing was chosen, for one log line ("" when chosen).
        std::string reason;
    };
    using Completion = std::function<void(Result)>;

    /// Runs the chooser; `done` is called once, on the worker thread, when it has exited and
    /// its file was read. A file larger than `maxBytes` fails. False (and `done` is not
    /// called) when a chooser started here is still open or `argv` is empty.
    static bool start(const std::vector<std::string>& argv, size_t maxBytes, Completion done);
    /// True while a chooser started here is running or its `done` has not returned.
    static bool isRunning();

    /// The same work, on the calling thread (the worker's body).
    static Result run(const std::vector<std::string>& argv, size_t maxBytes);
    /// Reads the regular file at `path`, at most `maxBytes` of it (larger fails).
    static Result readFile(const std::string& path, size_t maxBytes);
};

}  // namespace host
