// The PNG is written with libpng: a 1-bit greyscale image takes the raster's rows as they stand
// (8 pixels a byte, the leftmost in the top bit, 1 white).
#include "app/screen_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "display/raster_layout.h"

namespace {

struct PngFault {
    char message[160] = "";
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* fault = static_cast<PngFault*>(png_get_error_ptr(png));
    std::snprintf(fault->message, sizeof fault->message, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Nothing with a destructor lives here: libpng leaves through longjmp on a fault.
bool encode(std::FILE* file, const std::uint8_t* raster, PngFault& fault) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &fault, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screen_width, screen_height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < screen_height; ++y)
        png_write_row(png, raster + std::size_t(y) * raster_row_bytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool save_screen_png(const char* path, const std::uint8_t* raster, std::string& reason) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    PngFault fault;
    errno = 0;
    bool written = encode(file, raster, fault);
    // A failed write shows as libpng's own message; the system's reason says more.
    if (!written) reason = errno != 0 ? std::strerror(errno) : fault.message;
    if (std::fclose(file) != 0 && written) {
        reason = std::strerror(errno);
        written = false;
    }
    return written;
}
