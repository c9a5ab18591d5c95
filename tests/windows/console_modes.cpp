// Prints the modes of the console's input and output, as the next program started on the same
// console finds them: "modes INPUT OUTPUT" in hexadecimal.
#include <windows.h>

#include <cstdio>

namespace {

DWORD mode_of(const wchar_t* name) {
    const HANDLE handle =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return 0xFFFFFFFF;
    CloseHandle(handle);
    return mode;
}

}  // namespace

int main() {
    std::printf("modes %lX %lX\n", mode_of(L"CONIN$"), mode_of(L"CONOUT$"));
    return 0;
}
