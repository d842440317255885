// The game's own icon on its window, for task bars and window lists.
#include "hosts/sdl/window_icon.h"

#include <png.h>

#include <vector>

namespace hosts::sdl {

bool setWindowIcon(SDL_Window* window) {
    const std::span<const std::uint8_t> file = windowIconPng();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        return false;
    }
    // Blue, green, red and alpha, a byte each, in that order.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    SDL_Surface* const icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                                 SDL_PIXELFORMAT_BGRA32);
    if (icon == nullptr) {
        return false;
    }
    // The window keeps a copy of its own.
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
    return true;
}

}  // namespace hosts::sdl
