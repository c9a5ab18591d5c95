// Output files on Windows: write_output_file, and prepare_output_writes for standard output too
// (platform/real/standard_output.cpp), and whether standard output and error are consoles.
// A file is replaced as on POSIX: written to a new file in its folder, flushed to disk, and moved
// over the old one only once complete; a device (NUL, CON) or a pipe is written directly.
#include "platform/real/app_host.h"
#include "platform/windows/windows_host.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct OutputState {
    // The temporary file of a replace in progress, for a console event that ends the process
    // meanwhile: the name is written before the flag is set and read only while it is.
    char temporary[MAX_PATH] = {};
    std::atomic<bool> temporary_exists{false};
};

OutputState output;

// The system's words for an error, without the line end it comes with.
std::string reason_of(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

// 0, or the error of the failure.
DWORD write_all(HANDLE file, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > 1u << 30 ? 1u << 30 : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes += written;
        size -= written;
    }
    return 0;
}

// The name of a new file beside `path`, no longer than the file's own name (or than the suffix
// that makes it unique, for a short name), so that it fits wherever that name fits. The name is
// cut between characters of the code page, never inside one.
std::string temporary_name(const std::string& path, unsigned attempt) {
    const std::size_t slash = path.find_last_of("/\\:");
    const std::size_t base_at = slash == std::string::npos ? 0 : slash + 1;
    const std::string suffix =
        ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    const std::size_t base_size = path.size() - base_at;
    const std::size_t most = base_size > suffix.size() ? base_size - suffix.size() : base_size;
    const char* base = path.c_str() + base_at;
    const char* end = base;  // the last boundary of characters within `most` bytes
    for (const char* next = CharNextA(base); next != end && std::size_t(next - base) <= most;
         next = CharNextA(next)) {
        end = next;
    }
    return path.substr(0, base_at) + std::string(base, end) + suffix;
}

void forget_temporary() {
    output.temporary_exists.store(false);
}

DWORD replace_file(const std::string& path, const void* data, std::size_t size) {
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporary_name(path, attempt);
        if (temporary.size() >= sizeof output.temporary) return ERROR_FILENAME_EXCED_RANGE;
        // Shared for deletion, so that a console event that ends the process can remove it.
        file = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    std::memcpy(output.temporary, temporary.c_str(), temporary.size() + 1);
    output.temporary_exists.store(true);
    DWORD error = write_all(file, data, size);
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    if (error == 0 && !MoveFileExA(temporary.c_str(), path.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
    }
    if (error != 0) DeleteFileA(temporary.c_str());
    // Only once the name is gone, moved or removed.
    forget_temporary();
    return error;
}

}  // namespace

void output_remove_temporary() {
    // Still open, the file goes when the process's handles close, at its end.
    if (output.temporary_exists.load()) DeleteFileA(output.temporary);
}

void prepare_output_writes() {
    // No limit on a file's size ends a process on Windows.
}

namespace {

BOOL WINAPI on_end_while_writing(DWORD) {
    // The system's own handling ends the process next.
    output_remove_temporary();
    return FALSE;
}

}  // namespace

void prepare_outputs_alone() {
    // A closed pipe is already a failed write on Windows.
    SetConsoleCtrlHandler(on_end_while_writing, TRUE);
}

std::string write_output_file(const char* path, const void* data, std::size_t size) {
    // What the name stands for now: nothing yet, a file on disk, or a device or pipe.
    const HANDLE found = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = 0;
    if (found == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) error = replace_file(path, data, size);
    } else if (GetFileType(found) != FILE_TYPE_DISK) {
        error = write_all(found, data, size);
        if (!CloseHandle(found) && error == 0) error = GetLastError();
    } else {
        CloseHandle(found);
        error = replace_file(path, data, size);
    }
    return error == 0 ? std::string() : reason_of(error);
}
namespace {

// What a name stands for, to tell whether two names lead to one file: an existing file on disk is
// its volume and file index; anything else its full path name, compared without regard to case
// as the file system does.
struct FileIdentity {
    enum Kind { unknown, device, on_disk, path } kind = unknown;
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    std::string full_path;
};

bool identity_of_handle(HANDLE file, FileIdentity& identity) {
    if (GetFileType(file) != FILE_TYPE_DISK) {
        identity.kind = FileIdentity::device;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) return false;
    identity.kind = FileIdentity::on_disk;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index_high = information.nFileIndexHigh;
    identity.index_low = information.nFileIndexLow;
    return true;
}

FileIdentity identity_of(const char* path) {
    FileIdentity identity;
    // Opened for no access at all: only to ask which file it is. A folder opens so too.
    const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const bool known = identity_of_handle(file, identity);
        CloseHandle(file);
        if (known) return identity;
    }
    char full[MAX_PATH * 2];
    const DWORD length = GetFullPathNameA(path, DWORD(sizeof full), full, nullptr);
    if (length == 0 || length >= sizeof full) return identity;
    identity.kind = FileIdentity::path;
    identity.full_path.assign(full, length);
    return identity;
}

bool same_file(const FileIdentity& one, const FileIdentity& other) {
    if (one.kind != other.kind) return false;
    if (one.kind == FileIdentity::on_disk) {
        return one.volume == other.volume && one.index_high == other.index_high &&
               one.index_low == other.index_low;
    }
    return one.kind == FileIdentity::path &&
           lstrcmpiA(one.full_path.c_str(), other.full_path.c_str()) == 0;
}

}  // namespace

// A console, and not NUL, which _isatty takes for a terminal too.
bool standard_output_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool standard_error_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool terminal_shows_utf8() {
    return GetConsoleOutputCP() == CP_UTF8;
}

void set_standard_output_binary() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool names_standard_output(const char* path) {
    if (std::strcmp(path, "-") == 0) return true;
    FileIdentity output;
    if (!identity_of_handle(GetStdHandle(STD_OUTPUT_HANDLE), output)) return false;
    // A device or a pipe is not opened again by its name with truncation: only a file on disk
    // is.
    return output.kind == FileIdentity::on_disk && same_file(output, identity_of(path));
}

bool name_one_file(const char* first, const char* second) {
    const FileIdentity one = identity_of(first);
    const FileIdentity other = identity_of(second);
    if (one.kind == FileIdentity::device || other.kind == FileIdentity::device) return false;
    if (one.kind == FileIdentity::unknown || other.kind == FileIdentity::unknown) {
        return std::strcmp(first, second) == 0;
    }
    return same_file(one, other);
}
