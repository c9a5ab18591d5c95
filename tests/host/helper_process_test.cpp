// No process the program starts outlives it, and none is started where the session has no
// message bus (SDL asks the bus for input methods and the screen saver; the bus library would
// start a bus for it, and leave it behind).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/harness.h"

namespace {

struct Process {
    pid_t pid;
    std::string stat;  // "pid (name) state ppid ..."
};

// This process's children but `except`.
std::vector<Process> children_but(pid_t except) {
    std::vector<Process> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0 || pid == except) continue;
        FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
        if (file == nullptr) continue;
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        const char* name_end = std::strrchr(line, ')');
        if (!read || name_end == nullptr) continue;
        int parent = 0;
        if (std::sscanf(name_end + 2, "%*c %d", &parent) == 1 && parent == getpid()) {
            found.push_back({pid, line});
        }
    }
    closedir(proc);
    return found;
}

}  // namespace

TEST(HelperProcesses, NoneStartedWithoutASessionBus) {
    // Without the launcher nothing would be started anyway, and the test would show nothing.
    ASSERT_EQ(access("/usr/bin/dbus-launch", X_OK), 0)
        << "needs dbus-x11 (scripts/setup-debian.sh)";
    // The run's orphaned descendants come to this process, where they can be seen (even once
    // ended, until reaped), instead of to init.
    const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    if (!subreaper && !emulator().empty()) {
        GTEST_SKIP() << "the emulator refuses PR_SET_CHILD_SUBREAPER (QEMU's user mode does): "
                        "orphaned helpers would go to init, out of sight";
    }
    ASSERT_TRUE(subreaper);
    ScopedXServer x(1600, 1200);
    ASSERT_FALSE(x.server.display.empty()) << "Xvfb did not start";
    // The harness leaves DBUS_SESSION_BUS_ADDRESS unset.
    Child child = launch({.argv = {probe_path(), "waits", "1"}, .display = x.server.display});
    const unsigned long window = find_window(x.server, 30);
    ASSERT_NE(window, 0u) << child.output << child.errors;
    ASSERT_TRUE(wait_for_output(child, "waiting 1", 10));
    close_window(x.server, window);
    ASSERT_TRUE(wait_for_end(child, 10));
    EXPECT_EQ(exit_status(child), 0);
    finish(child);
    sleep_ms(300);  // for a helper that is on its way out
    const std::vector<Process> left = children_but(x.server.pid);
    for (const Process& process : left) {
        ADD_FAILURE() << "started by the run: " << process.stat;
        kill(process.pid, SIGKILL);
        waitpid(process.pid, nullptr, 0);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}
