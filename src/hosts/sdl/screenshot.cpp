// Pictures saved from the window with F12.
#include "hosts/sdl/screenshot.h"

#include <system_error>

#include "hosts/files/png_writer.h"
#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/scaler.h"
#include "machine/frame.h"

namespace hosts::sdl {

// Tries the plain stamped name first, then counts up from 2 until `taken` says no: with the plain
// name and -2 in use, the result ends in -3. `taken` is given bare file names, without a folder.
std::filesystem::path screenshotName(const std::tm& local,
                                     const std::function<bool(const std::filesystem::path&)>& taken) {
    // The stamp takes 15 characters and a terminator for a four-digit year.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("shellduel-") + stamp;
    std::filesystem::path path = base + ".png";
    for (int n = 2; taken(path); ++n) {
        path = base + "-" + std::to_string(n) + ".png";
    }
    return path;
}

ShownPicture shownPicture(const machine::Screen& screen, int outputWidth, int outputHeight,
                          bool squarePixels) {
    const int width = screen.width();
    Box box = layoutPicture(outputWidth, outputHeight, width, squarePixels).box;
    // Also catches the empty box of a zero-sized output. In a square of 320 the width is the
    // limit, which gives 320 × 240, or 320 × 200 with square pixels.
    if (box.width < machine::kGraphicsWidth) {
        box = layoutPicture(machine::kGraphicsWidth, machine::kGraphicsWidth, width, squarePixels).box;
    }
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * machine::kScreenHeight);
    machine::renderFrame(screen, frame);
    ShownPicture picture{.pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(box.width) *
                                                              static_cast<std::size_t>(box.height)),
                         .width = box.width,
                         .height = box.height};
    Scaler scaler;
    scaler.prepare(width, machine::kScreenHeight, box.width, box.height);
    // A pitch equal to the box width leaves no gap between rows, as the pixel vector is sized for
    // exactly width × height.
    scaler.scale(frame, picture.pixels.data(), box.width);
    return picture;
}

std::filesystem::path saveScreenshot(const ShownPicture& picture, const std::filesystem::path& folder,
                                     bool& saved) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path path =
        folder / screenshotName(local, [&folder](const std::filesystem::path& name) {
            return std::filesystem::exists(folder / name);
        });
    std::error_code ignored;
    // The error_code overload keeps a failure here from throwing. The file is written through
    // `path`, so the absolute form only serves to tell the caller where it went.
    std::filesystem::path shown = std::filesystem::absolute(path, ignored);
    saved = hosts::files::writePng(path.string(), picture.pixels, picture.width, picture.height);
    return shown;
}

}  // namespace hosts::sdl
