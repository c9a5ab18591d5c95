// Standard output as the executable leaves it behind: write_standard_output,
// flush_standard_output and finish_standard_output, the same on every system.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/real/app_host.h"
#include "platform/real/real_host.h"

namespace {

struct OutputState {
    int stdout_errno = 0;  // the first failure of standard output, 0 while none
};

OutputState output;

}  // namespace

void write_standard_output(const void* data, std::size_t size) {
    prepare_output_writes();
    // Through the stream, so that it stays in order with whatever else was written to it.
    if (std::fwrite(data, 1, size, stdout) != size && output.stdout_errno == 0) {
        output.stdout_errno = errno != 0 ? errno : EIO;
    }
}

void flush_standard_output() {
    prepare_output_writes();
    errno = 0;
    if (std::fflush(stdout) != 0 && output.stdout_errno == 0) {
        output.stdout_errno = errno != 0 ? errno : EIO;
    }
}

bool finish_standard_output() {
    prepare_output_writes();
    int error = output.stdout_errno;
    errno = 0;
    if (std::fflush(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (std::ferror(stdout) && error == 0) error = EIO;
    // Close too: a file system may report a failed write only there.
    errno = 0;
    if (std::fclose(stdout) != 0 && error == 0 && errno != EBADF) error = errno != 0 ? errno : EIO;
    if (error == 0) return true;
    const std::string line = std::string("morvel7: write error: ") + std::strerror(error) + "\n";
    write_standard_error(line.data(), line.size());
    return false;
}
