// The text screen on the web host: a part of the page under the graphics screen, where the
// standard output's text appears as a terminal would show it. Standard input is the page's keys.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "platform/host.h"

EM_JS(void, web_write_output, (const char* text, int length),
      { Module.web_host.write_output(UTF8ToString(text, length)); });

// The page's text screen is the page's own, and nothing the program does changes it but its
// output.
void host_record_text_screen() {}

void host_write_output(const char* text, std::size_t length) {
    web_write_output(text, int(length));
}

// The page's keys and its text screen are what a console is to the native program.
bool host_input_is_console() {
    return true;
}

bool host_output_is_console() {
    return true;
}
