// Build-time painter of the game's icon: a gun on its plateau, its barrel raised toward the enemy,
// drawn with the game's own screen and ground drawing at each icon size, and a scalable copy.
//
// Usage: shellduel_icongen <out-folder> <svg-file>
// Writes <out-folder>/<N>x<N>/apps/shellduel.png for every size of the hicolor icon theme below,
// and the scalable icon as <svg-file>.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battlefield/battlefield_drawing.h"
#include "machine/rounding.h"
#include "machine/screen.h"
#include "state/battle_state.h"

namespace {

constexpr std::array<int, 8> kSizes{16, 22, 24, 32, 48, 64, 128, 256};
// The screen is 200 pixels high: a larger icon is the largest drawing that fits, enlarged.
constexpr int kLargestDrawn = 128;
// The scalable icon is the picture drawn at this size, one square per pixel.
constexpr int kScalableSize = 64;

constexpr int kSky = 0;
constexpr int kGun = 3;

// The picture, in units of a sixteenth of the icon. The plateau's top stands 4 units above the
// bottom edge and ends 11 units from the left edge, where the ground falls away toward the enemy.
// The gun stands on it: a wheel of radius 3.5 units touching the ground 6 units from the left
// edge, and the barrel through the wheel's hub at 40 degrees, the elevation of a first shot that
// reaches the enemy, 3 units behind the hub and 9 ahead, thicker at the breech; behind the wheel
// the trail rests on the ground. From 32 pixels on the muzzle swells and the wheel has spokes.
constexpr float kPlateauHeight = 4.0F;
constexpr float kPlateauEnd = 11.0F;
constexpr float kLowGround = 1.5F;
constexpr float kLowestGround = 3.0F;  // pixels: the ground's fill starts on the bottom row
constexpr float kFall = 1.6F;          // units of height lost per unit right of the plateau's end
constexpr float kHubX = 6.0F;
constexpr float kWheelRadius = 3.5F;
constexpr float kRim = 1.0F;
constexpr float kHubRadius = 0.75F;
constexpr float kSpoke = 0.6F;
constexpr float kBehind = 3.0F;
constexpr float kAhead = 9.0F;
constexpr float kBreech = 2.6F;
constexpr float kMuzzle = 1.8F;
constexpr float kSwellLength = 1.3F;
constexpr float kSwell = 2.6F;
constexpr float kTrailEnd = 0.5F;
constexpr float kTrail = 1.4F;
constexpr float kCos40 = 0.766044F;
constexpr float kSin40 = 0.642788F;
constexpr float kHalfRoot2 = 0.707107F;
constexpr int kDetailFrom = 32;

struct Point {
    float x;
    float y;
};

Point along(Point from, Point direction, float distance) {
    return Point{from.x + direction.x * distance, from.y + direction.y * distance};
}

// A straight band of the gun's colour from `from` to `to`, `fromThickness` pixels across at its
// start and `toThickness` at its end: every pixel whose centre lies inside it.
void drawBand(machine::Screen& screen, Point from, Point to, float fromThickness, float toThickness) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float reach = std::max(fromThickness, toThickness) / 2.0F;
    const int left = static_cast<int>(std::floor(std::min(from.x, to.x) - reach));
    const int right = static_cast<int>(std::ceil(std::max(from.x, to.x) + reach));
    const int top = static_cast<int>(std::floor(std::min(from.y, to.y) - reach));
    const int bottom = static_cast<int>(std::ceil(std::max(from.y, to.y) + reach));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float px = static_cast<float>(x) + 0.5F - from.x;
            const float py = static_cast<float>(y) + 0.5F - from.y;
            const float lengthwise = (px * dx + py * dy) / length;
            const float across = std::fabs(px * dy - py * dx) / length;
            const float share = lengthwise / length;
            const float thickness = fromThickness + (toThickness - fromThickness) * share;
            if (share >= 0.0F && share <= 1.0F && across <= thickness / 2.0F) {
                screen.plotPoint(x, y, kGun);
            }
        }
    }
}

// Every pixel whose centre lies between `inner` and `outer` pixels from `centre`, in `colour`.
void drawRing(machine::Screen& screen, Point centre, float inner, float outer, int colour) {
    const int left = static_cast<int>(std::floor(centre.x - outer));
    const int right = static_cast<int>(std::ceil(centre.x + outer));
    const int top = static_cast<int>(std::floor(centre.y - outer));
    const int bottom = static_cast<int>(std::ceil(centre.y + outer));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const float dx = static_cast<float>(x) + 0.5F - centre.x;
            const float dy = static_cast<float>(y) + 0.5F - centre.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            if (distance >= inner && distance < outer) {
                screen.plotPoint(x, y, colour);
            }
        }
    }
}

// The icon of `size` pixels, drawn in the bottom left corner of the screen.
machine::Screen paintIcon(int size) {
    const float unit = static_cast<float>(size) / 16.0F;
    state::BattleState state;
    state::resetBattle(state);
    for (int x = 1; x <= state::kColumns; ++x) {
        const float fall = kFall * std::max(0.0F, static_cast<float>(x) / unit - kPlateauEnd);
        state.heights[static_cast<std::size_t>(x)] =
            std::max(kLowestGround, unit * std::max(kLowGround, kPlateauHeight - fall));
    }
    machine::Screen screen;
    screen.setGraphicsMode();
    screen.setColours(1, 1);  // the blue background of a colour monitor
    battlefield::drawBattlefield(screen, state, machine::nearest(kPlateauEnd * unit), state::kColumns - 1);

    // The ground's top row, and the hub where the wheel touches it.
    const float ground = static_cast<float>(machine::nearest(state::screenY(unit * kPlateauHeight)));
    // The hub on the centre of a pixel, so the wheel comes out round at every size.
    const Point hub{std::floor(kHubX * unit) + 0.5F, std::floor(ground - kWheelRadius * unit) + 0.5F};
    const Point up{kCos40, -kSin40};
    const Point trailEnd{kTrailEnd * unit, ground - 0.5F * kTrail * unit};
    drawBand(screen, trailEnd, hub, kTrail * unit, kTrail * unit);
    const Point breech = along(hub, up, -kBehind * unit);
    const Point muzzle = along(hub, up, kAhead * unit);
    drawBand(screen, breech, muzzle, kBreech * unit, kMuzzle * unit);
    const bool detailed = size >= kDetailFrom;
    if (detailed) {
        drawBand(screen, along(muzzle, up, -kSwellLength * unit), muzzle, kSwell * unit, kSwell * unit);
    }
    // The wheel stands in front of the barrel: the sky shows between its rim and its hub.
    drawRing(screen, hub, 0.0F, (kWheelRadius - kRim) * unit, kSky);
    drawRing(screen, hub, (kWheelRadius - kRim) * unit, kWheelRadius * unit, kGun);
    drawRing(screen, hub, 0.0F, std::max(0.75F, kHubRadius * unit), kGun);
    if (detailed) {
        const float reach = (kWheelRadius - kRim / 2.0F) * unit;
        for (const Point spoke : {Point{kHalfRoot2, kHalfRoot2}, Point{kHalfRoot2, -kHalfRoot2}}) {
            drawBand(screen, along(hub, spoke, -reach), along(hub, spoke, reach), kSpoke * unit,
                     kSpoke * unit);
        }
    }
    return screen;
}

// The colour numbers of the icon, row by row, `size` × `size`.
std::vector<int> iconColours(int size) {
    const int drawn = std::min(size, kLargestDrawn);
    const int factor = size / drawn;
    const machine::Screen screen = paintIcon(drawn);
    const int top = machine::kScreenHeight - drawn;
    std::vector<int> colours;
    colours.reserve(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            colours.push_back(std::max(0, screen.pixel(x / factor, top + y / factor)));
        }
    }
    return colours;
}

std::array<machine::Rgb, 4> palette() {
    machine::Screen screen;
    screen.setGraphicsMode();
    screen.setColours(1, 1);
    return screen.colours();
}

bool writePng(const std::filesystem::path& path, int size, const std::vector<int>& colours) {
    const std::array<machine::Rgb, 4> shown = palette();
    std::vector<std::uint8_t> rgb;
    rgb.reserve(colours.size() * 3);
    for (const int colour : colours) {
        const machine::Rgb& pixel = shown[static_cast<std::size_t>(colour)];
        rgb.insert(rgb.end(), {pixel.r, pixel.g, pixel.b});
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGB;
    const int written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return written != 0;
}

std::string hex(const machine::Rgb& colour) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text.data();
}

// The scalable icon: the sky, then one rectangle for every run of a colour along a row.
bool writeSvg(const std::filesystem::path& path) {
    const std::array<machine::Rgb, 4> shown = palette();
    const std::vector<int> colours = iconColours(kScalableSize);
    const std::string side = std::to_string(kScalableSize);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side +
        "\" shape-rendering=\"crispEdges\">\n"
        "<rect width=\"" +
        side + "\" height=\"" + side + "\" fill=\"" + hex(shown[kSky]) + "\"/>\n";
    for (int y = 0; y < kScalableSize; ++y) {
        int x = 0;
        while (x < kScalableSize) {
            const int colour = colours[static_cast<std::size_t>(y * kScalableSize + x)];
            int end = x + 1;
            while (end < kScalableSize &&
                   colours[static_cast<std::size_t>(y * kScalableSize + end)] == colour) {
                ++end;
            }
            if (colour != kSky) {
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(end - x) + "\" height=\"1\" fill=\"" +
                       hex(shown[static_cast<std::size_t>(colour)]) + "\"/>\n";
            }
            x = end;
        }
    }
    svg += "</svg>\n";
    std::ofstream out(path, std::ios::binary);
    out << svg;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shellduel_icongen <out-folder> <svg-file>\n");
        return 2;
    }
    for (const int size : kSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !writePng(folder / "shellduel.png", size, iconColours(size))) {
            std::fprintf(stderr, "shellduel_icongen: cannot write %s\n", (folder / "shellduel.png").c_str());
            return 1;
        }
    }
    if (!writeSvg(argv[2])) {
        std::fprintf(stderr, "shellduel_icongen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
