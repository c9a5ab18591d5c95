// Output files on POSIX: write_output_file, and prepare_output_writes for standard output too
// (platform/real/standard_output.cpp), and whether standard output and error are terminals. The
// process writes these only between runs and at its end, so from the first of them on a
// file-size limit makes a write fail with EFBIG, reported like any other failure, instead of
// ending the process by SIGXFSZ.
#include "platform/real/app_host.h"
#include "platform/system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

struct OutputState {
    // The temporary file of a replace in progress, for a signal that ends the process meanwhile:
    // the name is written before the flag is set and read only while it is.
    char temporary[PATH_MAX] = {};
    std::atomic<bool> temporary_exists{false};
};

OutputState output;

// 0, or the errno of the failure.
int write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        bytes += written;
        size -= std::size_t(written);
    }
    return 0;
}

int close_checked(int fd) {
    // Linux releases the descriptor even when close fails, EINTR included: never again.
    return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

std::string reason_of(int error) {
    return std::strerror(error);
}

int write_directly(const char* path, const void* data, std::size_t size) {
    // A FIFO without a reader blocks the open; the user can end the process by Ctrl+C then.
    const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    const int written = write_all(fd, data, size);
    const int closed = close_checked(fd);
    return written != 0 ? written : closed;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The name of a new file beside `path`, no longer than the file's own name (or than the suffix
// that makes it unique, for a short name), so that it fits wherever that name fits.
std::string temporary_name(const std::string& path, unsigned attempt) {
    const std::size_t slash = path.rfind('/');
    const std::size_t base_at = slash == std::string::npos ? 0 : slash + 1;
    const std::string suffix = ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const std::size_t base_size = path.size() - base_at;
    const std::size_t kept = base_size > suffix.size() ? base_size - suffix.size() : base_size;
    return path.substr(0, base_at + kept) + suffix;
}

// A new file beside `path`, or -1. Its mode is that of a file newly created there (the umask
// applies), or the old file's when one is replaced.
int create_beside(const std::string& path, std::string& temporary) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = temporary_name(path, attempt);
        if (temporary.size() >= sizeof output.temporary) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::memcpy(output.temporary, temporary.c_str(), temporary.size() + 1);
            output.temporary_exists.store(true);
        }
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void forget_temporary() {
    output.temporary_exists.store(false);
}

int replace_file(const std::string& path, const struct stat* old, const void* data,
                 std::size_t size) {
    std::string temporary;
    const int fd = create_beside(path, temporary);
    if (fd < 0) return errno;
    int error = 0;
    if (old != nullptr) {
        // Best effort, as a file edited in place would keep them: only the owner may give it
        // away.
        [[maybe_unused]] const int owned = fchown(fd, old->st_uid, old->st_gid);
        if (fchmod(fd, old->st_mode & 07777) != 0) error = errno;
    }
    if (error == 0) error = write_all(fd, data, size);
    if (error == 0 && fsync(fd) != 0) error = errno;
    const int closed = close_checked(fd);
    if (error == 0) error = closed;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) unlink(temporary.c_str());
    // Only once the name is gone, renamed or removed: a signal that ends the process meanwhile
    // finds no file of that name, and no one else takes a name with this process's number.
    forget_temporary();
    if (error != 0) return error;
    // The new name is on disk too once the folder is.
    const int folder = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return 0;
}

// The regular file a symbolic link leads to, replaced as itself; but the names of the process's
// own streams (/dev/stdout, /proc/self/fd/1) stay the streams they are, written directly.
bool resolve_link(const char* path, std::string& target) {
    if (std::strncmp(path, "/dev/", 5) == 0 || std::strncmp(path, "/proc/", 6) == 0) return false;
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return false;
    target = resolved;
    std::free(resolved);
    return true;
}

// A file the user may not write is not replaced behind their back, as a shell's `>` would refuse
// it too: the same test as opening it for writing (permissions, access lists, a read-only
// system), by the effective user, without opening it.
int writable(const char* path) {
    return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int replace_writable(const std::string& path, const struct stat* old, const void* data,
                     std::size_t size) {
    const int error = writable(path.c_str());
    return error != 0 ? error : replace_file(path, old, data, size);
}

}  // namespace

void output_remove_temporary() {
    if (output.temporary_exists.load()) unlink(output.temporary);
}

void prepare_output_writes() {
    signal(SIGXFSZ, SIG_IGN);
}

bool standard_output_is_terminal() {
    return isatty(STDOUT_FILENO);
}

bool standard_error_is_terminal() {
    // A terminal that is not the controlling one has no foreground (-1): nobody else writes there.
    if (!isatty(STDERR_FILENO)) return false;
    const pid_t foreground = tcgetpgrp(STDERR_FILENO);
    return foreground < 0 || foreground == getpgrp();
}

bool terminal_shows_utf8() {
    return true;
}

namespace {

void on_end_while_writing(int signal_number) {
    output_remove_temporary();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

void prepare_outputs_alone() {
    signal(SIGPIPE, SIG_IGN);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        // A signal ignored at start stays ignored, as the one who started the program asked.
        struct sigaction found {};
        if (sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_end_while_writing;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

std::string write_output_file(const char* path, const void* data, std::size_t size) {
    prepare_output_writes();
    struct stat found {};
    int error = 0;
    if (lstat(path, &found) != 0) {
        error = errno == ENOENT ? replace_file(path, nullptr, data, size) : errno;
    } else if (S_ISREG(found.st_mode)) {
        error = replace_writable(path, &found, data, size);
    } else if (std::string target; S_ISLNK(found.st_mode) && resolve_link(path, target) &&
                                   stat(target.c_str(), &found) == 0 && S_ISREG(found.st_mode)) {
        error = replace_writable(target, &found, data, size);
    } else {
        error = write_directly(path, data, size);
    }
    return error == 0 ? std::string() : reason_of(error);
}
namespace {

// What a name stands for, to tell whether two names lead to one file: an existing file is its
// device and inode; a file still to be made is its folder's and its own name in it.
struct FileIdentity {
    enum Kind { unknown, null_device, known } kind = unknown;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // empty for an existing file
    bool operator==(const FileIdentity&) const = default;
};

bool is_null_device(const struct stat& found) {
    struct stat null {};
    return S_ISCHR(found.st_mode) && stat("/dev/null", &null) == 0 && found.st_rdev == null.st_rdev;
}

FileIdentity identity_of(const char* path) {
    FileIdentity identity;
    struct stat found {};
    if (stat(path, &found) == 0) {
        identity.kind = is_null_device(found) ? FileIdentity::null_device : FileIdentity::known;
        identity.device = found.st_dev;
        identity.inode = found.st_ino;
        return identity;
    }
    if (errno != ENOENT) return identity;
    const std::string text(path);
    const std::size_t slash = text.rfind('/');
    if (stat(folder_of(text).c_str(), &found) != 0) return identity;
    identity.kind = FileIdentity::known;
    identity.device = found.st_dev;
    identity.inode = found.st_ino;
    identity.name = slash == std::string::npos ? text : text.substr(slash + 1);
    return identity;
}

}  // namespace

void set_standard_output_binary() {
    // POSIX streams never translate line ends.
}

bool names_standard_output(const char* path) {
    for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        if (std::strcmp(path, name) == 0) return true;
    }
    struct stat output {};
    struct stat named {};
    if (fstat(STDOUT_FILENO, &output) != 0 || stat(path, &named) != 0) return false;
    return output.st_dev == named.st_dev && output.st_ino == named.st_ino && !is_null_device(named);
}

bool name_one_file(const char* first, const char* second) {
    const FileIdentity one = identity_of(first);
    const FileIdentity other = identity_of(second);
    if (one.kind == FileIdentity::null_device || other.kind == FileIdentity::null_device) {
        return false;
    }
    if (one.kind == FileIdentity::unknown || other.kind == FileIdentity::unknown) {
        return std::strcmp(first, second) == 0;
    }
    return one == other;
}
