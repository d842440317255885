// Saving the screen as an unscaled PNG picture, in the colours the screen shows.
#include "hosts/files/png_writer.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hosts::files {
namespace {

// `rgb` holds three bytes a pixel, row by row. A failure marks the file failed.
void encodeRgb(OutputFile& file, const std::vector<std::uint8_t>& rgb, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const bool encoded = file.stream() != nullptr &&
                         png_image_write_to_stdio(&image, file.stream(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!encoded) {
        file.fail(EIO);
    }
}

// libpng's own writing to a path removes the path when it fails; this never touches what it did
// not create.
bool savedRgb(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height) {
    OutputFile file(path);
    encodeRgb(file, rgb, width, height);
    return file.commit();
}

std::vector<std::uint8_t> rgbOfScreen(const machine::Screen& screen) {
    const int width = screen.width();
    const std::array<machine::Rgb, 4> colours = screen.colours();
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width * machine::kScreenHeight * 3));
    for (int y = 0; y < machine::kScreenHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            const machine::Rgb& colour = colours[static_cast<std::size_t>(screen.pixel(x, y))];
            rgb.push_back(colour.r);
            rgb.push_back(colour.g);
            rgb.push_back(colour.b);
        }
    }
    return rgb;
}

}  // namespace

bool writePng(const std::string& path, const machine::Screen& screen) {
    return savedRgb(path, rgbOfScreen(screen), screen.width(), machine::kScreenHeight);
}

void encodePng(OutputFile& file, const machine::Screen& screen) {
    encodeRgb(file, rgbOfScreen(screen), screen.width(), machine::kScreenHeight);
}

bool writePng(const std::string& path, std::span<const std::uint32_t> pixels, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || pixels.size() < count) {
        return false;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(count * 3);
    for (const std::uint32_t pixel : pixels.first(count)) {
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16U));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8U));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    return savedRgb(path, rgb, width, height);
}

}  // namespace hosts::files
