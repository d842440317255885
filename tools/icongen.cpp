// Build-time painter of the game's icon: a gun on its plateau under the wind arrow, drawn by the
// game's own screen, ground and gun drawing, then cut out and enlarged to each icon size.
//
// Usage: shellduel_icongen <out-folder>
// Writes <out-folder>/<N>x<N>/apps/shellduel.png for every size of the hicolor icon theme below.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "battlefield/battlefield_drawing.h"
#include "machine/screen.h"
#include "records/battle_state.h"

namespace {

constexpr std::array<int, 8> kSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The picture: a plateau at height 174 that drops away to the right of column 160, the left gun
// standing on it at column 156, and the right-pointing wind arrow in the text cell above the gun,
// where the panel shows it. The smallest icon is the 16 × 16 pixels around them.
constexpr int kPlateauEnd = 160;
constexpr float kPlateauHeight = 174.0F;
constexpr float kLowGround = 30.0F;
constexpr float kGunColumn = 156.0F;
constexpr int kArrowRow = 3;
constexpr int kArrowColumn = 20;
constexpr std::uint8_t kRightArrow = 26;
constexpr int kCentreX = 156;
constexpr int kCentreY = 24;
constexpr int kSmallest = 16;

machine::Screen paintScene() {
    records::BattleState state;
    records::resetBattle(state);
    for (int x = 1; x <= records::kColumns; ++x) {
        const float drop = 3.0F * static_cast<float>(std::max(0, x - kPlateauEnd));
        state.heights[static_cast<std::size_t>(x)] = std::max(kLowGround, kPlateauHeight - drop);
    }
    records::side(state, records::SideId::left).gunX = kGunColumn;
    records::side(state, records::SideId::right).gunX = 300.0F;  // far off the icon
    machine::Screen screen;
    screen.setGraphicsMode();
    screen.setColours(1, 1);  // the blue background of a colour monitor
    battlefield::drawBattlefield(screen, state, kPlateauEnd, 299);
    battlefield::drawGuns(screen, state);
    screen.locate(kArrowRow, kArrowColumn);
    screen.putCharacter(kRightArrow);
    return screen;
}

// The square of `size` icon pixels: screen pixels around the centre, each enlarged to a whole
// number of icon pixels, so the picture keeps its sharp edges at every size.
std::vector<std::uint8_t> iconPixels(const machine::Screen& screen, int size) {
    const int factor = std::max(1, size / kSmallest);
    const int across = (size + factor - 1) / factor;
    const int left = kCentreX - across / 2;
    const int top = kCentreY - across / 2;
    const std::array<machine::Rgb, 4> colours = screen.colours();
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(size * size * 3));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int colour = screen.pixel(left + x / factor, top + y / factor);
            const machine::Rgb& shown = colours[static_cast<std::size_t>(std::max(0, colour))];
            rgb.push_back(shown.r);
            rgb.push_back(shown.g);
            rgb.push_back(shown.b);
        }
    }
    return rgb;
}

bool writePng(const std::filesystem::path& path, int size, const std::vector<std::uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGB;
    const int written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return written != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shellduel_icongen <out-folder>\n");
        return 2;
    }
    const machine::Screen screen = paintScene();
    for (const int size : kSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !writePng(folder / "shellduel.png", size, iconPixels(screen, size))) {
            std::fprintf(stderr, "shellduel_icongen: cannot write %s\n", (folder / "shellduel.png").c_str());
            return 1;
        }
    }
    return 0;
}
