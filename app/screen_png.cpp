// The PNG is written with libpng: a 1-bit greyscale image takes the raster's rows as they stand
// (8 pixels a byte, the leftmost in the top bit, 1 white), into memory.
#include "app/screen_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <utility>

#include "platform/raster_layout.h"

namespace app {

namespace {

struct PngOutput {
    std::vector<std::uint8_t> bytes;
    char message[160] = "";
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(output->message, sizeof output->message, "%s", message);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t size) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    output->bytes.insert(output->bytes.end(), data, data + size);
}

void on_png_flush(png_structp) {}

// Nothing with a destructor is made here: libpng leaves through longjmp on a fault.
bool encode(const std::uint8_t* raster, PngOutput& output) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, on_png_error, on_png_warning);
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
    png_set_write_fn(png, &output, on_png_write, on_png_flush);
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

std::vector<std::uint8_t> encode_screen_png(const std::uint8_t* raster, std::string& reason) {
    PngOutput output;
    // The whole image (about 40 kB) is made before the file is touched.
    output.bytes.reserve(64 * 1024);
    if (!encode(raster, output)) {
        reason = output.message[0] != '\0' ? output.message : "cannot make the image";
        return {};
    }
    return std::move(output.bytes);
}

}  // namespace app
