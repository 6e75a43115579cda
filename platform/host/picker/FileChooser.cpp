/*
 * Launches an external dialog program, takes the first line it prints as a path and loads that
 * file into memory under a byte cap. start claims a process-wide flag and does the work on a
 * detached thread. There run spawns the child, drains its pipe, reaps it and turns the exit status
 * into a Result, and readFile does the final load. A stage that fails ends the chain with a status
 * and a reason, so the completion receives a Result on failure as well.
 */
#include "host/picker/FileChooser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace host {

namespace {

// One flag for the whole process: start sets it and the worker clears it, so two dialogs started
// here cannot overlap.
std::atomic<bool> g_running{false};

// The chooser prints one path; anything longer than this is not a path we would open.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

FileChooser::Result failure(FileChooser::Result::Status status, std::string reason) {
    FileChooser::Result result;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// Reads the child's whole output (so it never blocks on a full pipe), keeping the start.
std::string readAnswer(int fd) {
    std::string answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Space left under the cap. With 65000 bytes held it is 536, so a full 4096-byte chunk
        // adds just 536; after that it is 0 and further output is read but dropped.
        const size_t room = kMaxAnswerBytes - std::min(answer.size(), kMaxAnswerBytes);
        answer.append(buffer, std::min(static_cast<size_t>(n), room));
    }
    return answer;
}

}  // namespace

FileChooser::Result FileChooser::readFile(const std::string& path, size_t maxBytes) {
    // Non-blocking open: a FIFO or a device given as the answer must not hang the worker.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failure(Result::Status::FAILED, "the chosen file cannot be opened: " + errnoText(errno));
    struct stat info {};
    // The checks use the open descriptor rather than the path, so they describe the same file that
    // is read below even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failure(Result::Status::FAILED, "the chosen path is not a regular file");
    }
    // Refuses a large file before any memory is reserved for it. A file of exactly maxBytes
    // passes.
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
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            return failure(Result::Status::FAILED, "the chosen file cannot be read: " + errnoText(error));
        }
        if (n == 0) break;
        // Checked again because the file can grow after fstat. The test precedes the insert, so
        // bytes stays within the cap: with a cap of 100000, 65536 held and 40000 just read make
        // 105536, which fails.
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

FileChooser::Result FileChooser::run(const std::vector<std::string>& argv, size_t maxBytes) {
    if (argv.empty() || argv[0].empty()) return failure(Result::Status::FAILED, "no chooser program is set");
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made by dup2 on standard
    // output does not carry the flag and survives.
    if (::pipe2(out, O_CLOEXEC) != 0) return failure(Result::Status::FAILED, "no pipe: " + errnoText(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The dialog toolkit's warnings are not ours to show; the outcome is logged by the caller.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in argv, which must stay unchanged until the spawn call
    // returns.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        // posix_spawnp returns its error number instead of setting errno.
        return failure(Result::Status::FAILED,
                       "the chooser \"" + argv[0] + "\" cannot be run: " + errnoText(spawned));
    }
    // Reading ends at end of file, which needs the parent's own write end closed first, as done
    // above. Waiting for the child before draining could block both sides once the pipe is full.
    const std::string answer = readAnswer(out[0]);
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return failure(Result::Status::FAILED, "the chooser was lost: " + errnoText(errno));
    }
    if (!WIFEXITED(status)) return failure(Result::Status::FAILED, "the chooser was killed");
    const int code = WEXITSTATUS(status);
    if (code == 1)
        return failure(Result::Status::CANCELLED,
                       "no file was chosen (dialog cancelled, or it could not open)");
    if (code != 0)
        return failure(Result::Status::FAILED,
                       "the chooser failed (exit status " + std::to_string(code) + ")");
    // Without a newline, find gives npos and the whole answer is the path. An empty first line
    // counts as a cancelled dialog.
    const std::string path = answer.substr(0, answer.find('\n'));
    if (path.empty()) return failure(Result::Status::CANCELLED, "no file was chosen");
    return readFile(path, maxBytes);
}

bool FileChooser::start(const std::vector<std::string>& argv, size_t maxBytes, Completion done) {
    if (argv.empty()) return false;
    bool expected = false;
    // Test and set happen in one atomic step, so of two simultaneous callers just one gets
    // through.
    if (!g_running.compare_exchange_strong(expected, true)) return false;
    // The thread outlives this call, so it takes its own copies of the arguments.
    std::thread([argv, maxBytes, done = std::move(done)] {
        Result result = run(argv, maxBytes);
        // Still "running" while the answer is handed over, so a caller that waits for the
        // chooser to end also waits for the hand-over.
        if (done) done(std::move(result));
        g_running = false;
    }).detach();
    return true;
}

bool FileChooser::isRunning() {
    return g_running;
}

}  // namespace host
