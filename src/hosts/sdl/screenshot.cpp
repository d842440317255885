// Pictures saved from the window with F12.
#include "hosts/sdl/screenshot.h"

#include <system_error>

#include "hosts/files/png_writer.h"

namespace hosts::sdl {

// Names a screenshot after the local time, trying numbered variants until one is free, and writes
// the screen there as a PNG, reporting the path whether or not the writing worked.
std::filesystem::path screenshotName(const std::tm& local,
                                     const std::function<bool(const std::filesystem::path&)>& taken) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("shellduel-") + stamp;
    std::filesystem::path path = base + ".png";
    // The plain name is tried first, then -2, so the first duplicate counts as the second picture.
    for (int n = 2; taken(path); ++n) {
        path = base + "-" + std::to_string(n) + ".png";
    }
    return path;
}

std::filesystem::path saveScreenshot(const machine::Screen& screen, const std::filesystem::path& folder,
                                     bool& saved) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path path =
        folder / screenshotName(local, [&folder](const std::filesystem::path& name) {
            return std::filesystem::exists(folder / name);
        });
    std::error_code ignored;
    // With the error code a failure here throws nothing and only leaves the returned path empty.
    std::filesystem::path shown = std::filesystem::absolute(path, ignored);
    saved = hosts::files::writePng(path.string(), screen);
    return shown;
}

}  // namespace hosts::sdl
