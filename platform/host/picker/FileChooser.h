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
/// argument vector as given, never through a shell, in a process group of its own, on a
/// worker thread, so the frame loop never waits for the dialog. The child's standard output
/// is its answer: the chosen file's path and one newline (zenity's `--file-selection` prints
/// exactly that), at most `kMaxAnswerBytes` of it; a chooser that prints more is ended.
/// The whole line is the path: one that holds a control character (an inner newline, say)
/// or is not absolute is refused, never cut short or resolved against the current folder.
/// The path is only ever opened as a regular file and read; nothing else is done with it.
/// `cancel` ends a chooser still open (its process group is killed and the child reaped),
/// so the next `start` can run.
class FileChooser {
public:
    /// The most the chooser may print: a path of PATH_MAX bytes and its newline.
    static constexpr size_t kMaxAnswerBytes = 4096;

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
    /// Ends the chooser started here, if one is open: `done` hears CANCELLED. Waits (at
    /// most 5 s) until its worker has finished; true when nothing runs any more.
    static bool cancel();
    /// True while a chooser started here is running or its `done` has not returned.
    static bool isRunning();

    /// The same work, on the calling thread (the worker's body; it cannot be cancelled).
    static Result run(const std::vector<std::string>& argv, size_t maxBytes);
    /// The path in the chooser's whole answer, or "" with `reason` set (nothing chosen, a
    /// control character, not absolute).
    static std::string pathFromAnswer(const std::string& answer, std::string& reason);
    /// Reads the regular file at `path`, at most `maxBytes` of it (larger fails).
    static Result readFile(const std::string& path, size_t maxBytes);

private:
    static Result run(const std::vector<std::string>& argv, size_t maxBytes, int cancelRead);
};

}  // namespace host
