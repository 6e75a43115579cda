/*
 * Runs a chooser program as a child process, reads the path it prints and loads that file into
 * memory. `start` puts the work on a detached worker thread, and both ways in share the private
 * `run`, which goes from spawn to answer, exit status, path check and file read. One process-wide
 * record, guarded by its mutex, allows a single started chooser at a time. A pipe carries the
 * cancel request to the worker, which looks at it both while reading the answer and while waiting
 * for the exit.
 */
#include "host/picker/FileChooser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace host {

namespace {

// The chooser started here: whether it runs, and the pipe that tells its worker to end it.
struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    bool running = false;
    int cancelWrite = -1;  // the write end of the worker's cancel pipe while it runs
};

// The record is allocated once and never destroyed, because a detached worker may still lock it
// while the process is destroying its statics.
Running& running() {
    static Running* state = new Running();
    return *state;
}

FileChooser::Result failure(FileChooser::Result::Status status, std::string reason) {
    FileChooser::Result result;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// Ends the chooser and whatever it started (its own process group), then reaps it.
void endChild(pid_t child) {
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
    // A signal can interrupt the wait; without the retry the killed child would stay behind as a
    // zombie.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// After TOO_LONG or CANCELLED the child has not been ended yet; the caller has to do it.
enum class Answer { COMPLETE, TOO_LONG, CANCELLED };

// Reads the child's output until it closes it, at most `FileChooser::kMaxAnswerBytes`;
// a cancel (a byte on `cancelRead`) ends the wait at once.
Answer readAnswer(int fd, int cancelRead, std::string& answer) {
    char buffer[1024];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {cancelRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return Answer::COMPLETE;
        }
        // Looked at before the output, so a cancel wins when both are ready. The byte is left in
        // the pipe, so a later poll sees the cancel too. A closed write end would also set
        // `revents`, which is why that end must stay open for the whole run.
        if (fds[1].revents) return Answer::CANCELLED;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return Answer::COMPLETE;
        answer.append(buffer, static_cast<size_t>(n));
        // Exactly 4096 bytes still pass; one more gives TOO_LONG. The check follows each read of
        // at most 1024 bytes, so the string never grows far past the limit.
        if (answer.size() > FileChooser::kMaxAnswerBytes) return Answer::TOO_LONG;
    }
}

// Waits for the child to exit; a cancel ends it instead. False when cancelled.
bool waitForExit(pid_t child, int cancelRead, int& status) {
    // The child may close its output well before it exits, so the wait needs its own cancel check.
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return true;
        if (done < 0 && errno != EINTR) {
            // The exit status cannot be had, so 0 is reported and the printed answer alone decides
            // what happens.
            status = 0;
            return true;
        }
        pollfd cancel{cancelRead, POLLIN, 0};
        // The poll doubles as the pause between two looks at the child: 20 ms at most, cut short
        // by a cancel.
        if (::poll(&cancel, 1, 20) > 0) {
            endChild(child);
            return false;
        }
    }
}

}  // namespace

FileChooser::Result FileChooser::readFile(const std::string& path, size_t maxBytes) {
    // Non-blocking open: a FIFO or a device given as the answer must not hang the worker.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failure(Result::Status::FAILED, "the chosen file cannot be opened: " + errnoText(errno));
    struct stat info {};
    // The open descriptor is examined, not the path, so the file checked is the very one read
    // below, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure(Result::Status::FAILED, "the chosen path is not a regular file");
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        return failure(Result::Status::FAILED,
                       "the chosen file is larger than " + std::to_string(maxBytes) + " bytes");
    }
    Result result;
    result.status = Result::Status::CHOSEN;
    result.bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR)) continue;
        if (n < 0) {
            // `close` may overwrite errno, so the value is kept first.
            const int error = errno;
            ::close(fd);
            return failure(Result::Status::FAILED, "the chosen file cannot be read: " + errnoText(error));
        }
        if (n == 0) break;
        // The file can grow after its size was taken. With a cap of 100 bytes, a file of 90 passes
        // the first check, and this one stops it if the reads then add up to 101.
        if (result.bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return failure(Result::Status::FAILED,
                           "the chosen file is larger than " + std::to_string(maxBytes) + " bytes");
        }
        result.bytes.insert(result.bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return result;
}

std::string FileChooser::pathFromAnswer(const std::string& answer, std::string& reason) {
    // The chooser prints the path and one newline; everything before that newline is the path.
    std::string path = answer;
    // Only one newline is taken off: "/a/b.png\n" gives "/a/b.png", while "/a/b.png\n\n" keeps one
    // newline and is refused below.
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.empty()) {
        reason = "no file was chosen";
        return "";
    }
    // The bytes are taken as unsigned, so UTF-8 names, whose bytes are 0x80 and above, pass; as
    // signed chars they would be negative and count as below 0x20.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            reason = "the chooser's answer holds a control character (a newline, say); nothing was opened";
            return "";
        }
    }
    if (path[0] != '/') {
        reason = "the chooser's answer is not an absolute path; nothing was opened";
        return "";
    }
    reason.clear();
    return path;
}

FileChooser::Result FileChooser::run(const std::vector<std::string>& argv, size_t maxBytes) {
    // Nothing ever writes to this pipe. It gives the shared `run` a descriptor to poll, and its
    // write end stays open until the run is over, since a hang-up would read as a cancel.
    int cancel[2];
    if (::pipe2(cancel, O_CLOEXEC) != 0) return failure(Result::Status::FAILED, "no pipe: " + errnoText(errno));
    Result result = run(argv, maxBytes, cancel[0]);
    ::close(cancel[0]);
    ::close(cancel[1]);
    return result;
}

FileChooser::Result FileChooser::run(const std::vector<std::string>& argv, size_t maxBytes, int cancelRead) {
    if (argv.empty() || argv[0].empty()) return failure(Result::Status::FAILED, "no chooser program is set");
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return failure(Result::Status::FAILED, "no pipe: " + errnoText(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy made by dup2 does not carry the close-on-exec flag, so the child keeps its standard
    // output while both original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The dialog toolkit's warnings are not ours to show; the outcome is logged by the caller.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    // A process group of its own: ending the chooser ends what it started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid, which is what lets `endChild`
    // signal the group as `-child`.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the strings in `argv`, which must stay unchanged until the spawn
    // returns.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t child = -1;
    // The error comes back as the return value, not in errno. The parent then closes its copy of
    // the write end; with it open, the read would never meet the end of the output.
    const int spawned = ::posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return failure(Result::Status::FAILED,
                       "the chooser \"" + argv[0] + "\" cannot be run: " + errnoText(spawned));
    }
    std::string answer;
    const Answer read = readAnswer(out[0], cancelRead, answer);
    ::close(out[0]);
    if (read != Answer::COMPLETE) {
        endChild(child);
        return read == Answer::CANCELLED
                   ? failure(Result::Status::CANCELLED, "the chooser was closed: the screen that asked for it left")
                   : failure(Result::Status::FAILED, "the chooser printed more than " +
                                                         std::to_string(kMaxAnswerBytes) +
                                                         " bytes; it was ended and nothing was opened");
    }
    int status = 0;
    if (!waitForExit(child, cancelRead, status))
        return failure(Result::Status::CANCELLED, "the chooser was closed: the screen that asked for it left");
    if (!WIFEXITED(status)) return failure(Result::Status::FAILED, "the chooser was killed");
    const int code = WEXITSTATUS(status);
    if (code == 1)
        return failure(Result::Status::CANCELLED,
                       "no file was chosen (dialog cancelled, or it could not open)");
    if (code != 0)
        return failure(Result::Status::FAILED,
                       "the chooser failed (exit status " + std::to_string(code) + ")");
    std::string reason;
    const std::string path = pathFromAnswer(answer, reason);
    // The text is compared with the one set in `pathFromAnswer`, so the two must change together.
    // Exit status 0 with no output therefore counts as CANCELLED, a malformed path as FAILED.
    if (path.empty())
        return failure(reason == "no file was chosen" ? Result::Status::CANCELLED : Result::Status::FAILED, reason);
    return readFile(path, maxBytes);
}

bool FileChooser::start(const std::vector<std::string>& argv, size_t maxBytes, Completion done) {
    if (argv.empty()) return false;
    Running& state = running();
    int cancel[2];
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.running) return false;
        // The pipe is made before the flag is set, so a failure here leaves nothing to undo.
        if (::pipe2(cancel, O_CLOEXEC) != 0) return false;
        state.running = true;
        state.cancelWrite = cancel[1];
    }
    // The worker outlives this call, so it holds its own copies of the arguments and both pipe
    // ends, and it closes the pipe itself.
    std::thread([argv, maxBytes, done = std::move(done), cancelRead = cancel[0], cancelWrite = cancel[1]] {
        Result result = run(argv, maxBytes, cancelRead);
        // Still "running" while the answer is handed over, so a caller that waits for the
        // chooser to end also waits for the hand-over.
        if (done) done(std::move(result));
        Running& state = running();
        // The descriptors are closed under the same lock that `cancel` writes under, so `cancel`
        // cannot write to a number that has been closed or reused.
        std::lock_guard<std::mutex> lock(state.mutex);
        ::close(cancelRead);
        ::close(cancelWrite);
        state.cancelWrite = -1;
        state.running = false;
        state.ended.notify_all();
    }).detach();
    return true;
}

bool FileChooser::cancel() {
    Running& state = running();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.running) return true;
    const char stop = 1;
    if (state.cancelWrite >= 0) (void)!::write(state.cancelWrite, &stop, 1);
    // The lock is given up while waiting, so the worker can take it to clear the flag. Called from
    // within `done`, this would wait the full 5 seconds, as the flag is cleared only after `done`
    // returns.
    return state.ended.wait_for(lock, std::chrono::seconds(5), [&] { return !state.running; });
}

bool FileChooser::isRunning() {
    Running& state = running();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.running;
}

}  // namespace host
