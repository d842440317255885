// Craters: the tone, the hole, the lowered ground and its redraw.
#include "battlefield/crater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "battlefield/battlefield_drawing.h"
#include "ground_check.h"
#include "machine/machine.h"

namespace {

using state::BattleState;

constexpr std::array<float, 7> kDepths = {1.0F, 2.0F, 3.5F, 4.0F, 3.5F, 2.0F, 1.0F};

// Flat ground drawn on the screen, and a crater stamp of 13 × 13 pixels of colour 3.
struct FlatField {
    explicit FlatField(float ground) {
        state.heights.fill(ground);
        state.heights[0] = 0.0F;
        state.craterStamp.width = 13;
        state.craterStamp.height = 13;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                state.craterStamp.pixels[static_cast<std::size_t>(y * machine::kMaxImageSide + x)] = 3;
            }
        }
        machine.screen.setGraphicsMode();
        battlefield::drawBattlefield(machine.screen, state, 53, 257);
    }

    void land(float x, float y) {
        state.shot.shellX = x;
        state.shot.shellY = y;
        battlefield::digCrater(machine, state);
    }

    // The crater tones queued so far: 179 Hz for 3 clock ticks each; anything else fails.
    int tones() {
        int count = 0;
        machine::SoundEntry entry;
        while (machine.speaker.entries().tryPop(entry)) {
            EXPECT_EQ(entry.frequency, 179.0F);
            EXPECT_NEAR(entry.soundSeconds, 3.0 / 18.2, 1e-9);
            ++count;
        }
        return count;
    }

    float height(int column) const { return state.heights[static_cast<std::size_t>(column)]; }

    machine::Machine machine;
    BattleState state;
};

enum class Outcome { nothing, eraseOnly, crater };

struct Landing {
    const char* name;
    float ground;
    float x;
    float y;
    Outcome outcome;
    int firstLowered;  // the seven columns nearest(x − 3) .. nearest(x + 3)
    int redrawFirst;
    int redrawLast;  // beyond 319 nothing is drawn
};

class CraterLanding : public testing::TestWithParam<Landing> {};

TEST_P(CraterLanding, HeightsScreenAndTone) {
    const Landing& c = GetParam();
    auto field = std::make_unique<FlatField>(c.ground);
    const int groundRow = machine::nearest(200.0F - c.ground);
    if (c.outcome == Outcome::crater) {
        // Blank the outline everywhere first: the redraw must bring back exactly its own columns.
        for (int column = 0; column < machine::kGraphicsWidth; ++column) {
            field->machine.screen.erasePoint(column, groundRow);
        }
    }
    const auto screenBefore = std::make_unique<machine::Screen>(field->machine.screen);
    const std::array<float, state::kColumns + 1> heightsBefore = field->state.heights;

    field->land(c.x, c.y);

    EXPECT_EQ(field->tones(), c.outcome == Outcome::nothing ? 0 : 1);
    const machine::Screen& screen = field->machine.screen;
    for (int column = 0; column <= state::kColumns; ++column) {
        const int k = column - c.firstLowered;
        const bool lowered = c.outcome == Outcome::crater && k >= 0 && k < 7;
        const float expected =
            lowered ? heightsBefore[static_cast<std::size_t>(column)] - kDepths[static_cast<std::size_t>(k)]
                    : heightsBefore[static_cast<std::size_t>(column)];
        EXPECT_EQ(field->height(column), expected) << "column " << column;
    }

    switch (c.outcome) {
        case Outcome::nothing:
            for (int column = 0; column < machine::kGraphicsWidth; ++column) {
                for (int y = 0; y < machine::kScreenHeight; ++y) {
                    ASSERT_EQ(screen.pixel(column, y), screenBefore->pixel(column, y))
                        << "column " << column << ", row " << y;
                }
            }
            break;
        case Outcome::eraseOnly:
            for (int column = 0; column < machine::kGraphicsWidth; ++column) {
                const bool erased = column >= c.firstLowered && column < c.firstLowered + 7;
                for (int y = 0; y < machine::kScreenHeight; ++y) {
                    const int expected = erased && y == groundRow ? 0 : screenBefore->pixel(column, y);
                    ASSERT_EQ(screen.pixel(column, y), expected) << "column " << column << ", row " << y;
                }
            }
            break;
        case Outcome::crater:
            battlefield_test::expectGroundShown(screen, field->state, c.redrawFirst,
                                                std::min(c.redrawLast, machine::kGraphicsWidth - 1));
            for (int column = 0; column < machine::kGraphicsWidth; ++column) {
                if (column >= c.redrawFirst && column <= c.redrawLast) {
                    continue;
                }
                for (int y = 0; y < machine::kScreenHeight; ++y) {
                    ASSERT_EQ(screen.pixel(column, y), y > groundRow ? 1 : 0)
                        << "column " << column << ", row " << y;
                }
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Landings, CraterLanding,
    testing::Values(Landing{"x5_9", 100.0F, 5.9F, 100.0F, Outcome::nothing, 0, 0, 0},
                    Landing{"x314_1", 100.0F, 314.1F, 100.0F, Outcome::nothing, 0, 0, 0},
                    // The stamp reaches column 0; the outline is closed there too.
                    Landing{"x6", 100.0F, 6.0F, 100.0F, Outcome::crater, 3, 0, 18},
                    Landing{"x6_4", 100.0F, 6.4F, 100.0F, Outcome::crater, 3, 0, 18},
                    Landing{"x10", 100.0F, 10.0F, 100.0F, Outcome::crater, 7, 1, 22},
                    Landing{"x10_6", 100.0F, 10.6F, 100.0F, Outcome::crater, 8, 1, 22},
                    Landing{"x100", 100.0F, 100.0F, 100.0F, Outcome::crater, 97, 88, 112},
                    Landing{"x100_3", 100.0F, 100.3F, 100.0F, Outcome::crater, 97, 88, 112},
                    // Halves round away from zero: the seven columns stay consecutive.
                    Landing{"x100_5", 100.0F, 100.5F, 100.0F, Outcome::crater, 98, 89, 113},
                    // The stamp's last column is 320, off the screen.
                    Landing{"x314", 100.0F, 314.0F, 100.0F, Outcome::crater, 311, 302, 320},
                    Landing{"x313_7", 100.0F, 313.7F, 100.0F, Outcome::crater, 311, 302, 320},
                    Landing{"y9", 10.0F, 100.0F, 9.0F, Outcome::crater, 97, 88, 112},
                    Landing{"y8_9", 10.0F, 100.0F, 8.9F, Outcome::eraseOnly, 97, 0, 0},
                    Landing{"yBelow0", 10.0F, 100.0F, -0.5F, Outcome::eraseOnly, 97, 0, 0}),
    [](const testing::TestParamInfo<Landing>& caseInfo) { return caseInfo.param.name; });

TEST(Crater, TwoLandingsOnOneColumnAddUp) {
    auto field = std::make_unique<FlatField>(100.0F);
    field->land(150.0F, 100.0F);
    field->land(150.0F, 96.0F);
    EXPECT_EQ(field->tones(), 2);
    const std::array<float, 7> expected = {98.0F, 96.0F, 93.0F, 92.0F, 93.0F, 96.0F, 98.0F};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(field->height(147 + k), expected[static_cast<std::size_t>(k)]) << 147 + k;
    }
    EXPECT_EQ(field->height(146), 100.0F);
    EXPECT_EQ(field->height(154), 100.0F);
    battlefield_test::expectGroundShown(field->machine.screen, field->state, 0, machine::kGraphicsWidth - 1);
}

TEST(Crater, ColumnDugBelowTheScreenDrawsNothingOffIt) {
    // A column already at height 1 loses 3.5 more to a landing next to it: its surface and both
    // refill seeds fall below the bottom row.
    auto field = std::make_unique<FlatField>(10.0F);
    field->state.heights[100] = 1.0F;
    battlefield::drawBattlefield(field->machine.screen, field->state, 53, 257);
    field->land(101.0F, 10.0F);
    EXPECT_EQ(field->tones(), 1);
    EXPECT_EQ(field->height(100), -2.5F);
    EXPECT_EQ(field->height(101), 6.0F);
    for (int column = 0; column < machine::kGraphicsWidth; ++column) {
        for (int y = 0; y < 180; ++y) {
            ASSERT_EQ(field->machine.screen.pixel(column, y), 0) << "column " << column << ", row " << y;
        }
    }
}

TEST(Crater, EachColumnIsTheRoundingOfItsOwnValue) {
    // Just below 126.5: x + 2 and x + 3 pass 128, where single precision rounds them up to exact
    // halves, so the columns are 123..127, 129 and 130; column 128 keeps its height.
    const float x = std::nextafter(126.5F, 0.0F);
    auto field = std::make_unique<FlatField>(100.0F);
    field->land(x, 100.0F);
    const std::array<int, 7> columns = {123, 124, 125, 126, 127, 129, 130};
    for (std::size_t k = 0; k < columns.size(); ++k) {
        EXPECT_EQ(field->height(columns[k]), 100.0F - kDepths[k]) << columns[k];
    }
    EXPECT_EQ(field->height(122), 100.0F);
    EXPECT_EQ(field->height(128), 100.0F);
    EXPECT_EQ(field->height(131), 100.0F);
    // The redraw steps over column 128 the same way (its running value rounds up to 128.5), so the
    // outline passes it on the line from 127 to 129, below its own unchanged surface; the column is
    // then settled to its height like every column the crater touched.
    battlefield_test::expectGroundShown(field->machine.screen, field->state, 0, machine::kGraphicsWidth - 1);
}

TEST(Crater, ALandingFarBelowTheSurfaceLeavesNoCaveAndNoGroundAboveIt) {
    // The shell lies 20 rows deep: the hole is stamped inside the ground, below the new surface.
    for (const float depth : {6.0F, 12.0F, 20.0F, 40.0F}) {
        auto field = std::make_unique<FlatField>(100.0F);
        field->land(150.0F, 100.0F - depth);
        EXPECT_EQ(field->height(150), 96.0F);
        battlefield_test::expectGroundShown(field->machine.screen, field->state, 0,
                                            machine::kGraphicsWidth - 1);
    }
}

TEST(Crater, ADeepLandingOnASlopeShowsTheNewHeights) {
    auto field = std::make_unique<FlatField>(100.0F);
    for (int column = 1; column <= state::kColumns; ++column) {
        field->state.heights[static_cast<std::size_t>(column)] = 40.0F + 0.3F * static_cast<float>(column);
    }
    battlefield::drawBattlefield(field->machine.screen, field->state, 53, 257);
    // The shell lies some 15 rows below the surface of a slope rising 0.3 a column.
    field->land(200.5F, 85.0F);
    battlefield_test::expectGroundShown(field->machine.screen, field->state, 180, 220);
}

TEST(Crater, SteepFlankIsFilledBackBelowTheNewSurface) {
    // Ground falling 4 rows a column: the row just below the surface is part of the outline's steps
    // in every column, so only the deeper seeds reach the hole.
    auto field = std::make_unique<FlatField>(100.0F);
    for (int column = 1; column <= state::kColumns; ++column) {
        field->state.heights[static_cast<std::size_t>(column)] =
            static_cast<float>(std::clamp(100 + 4 * (100 - column), 20, 180));
    }
    battlefield::drawBattlefield(field->machine.screen, field->state, 53, 257);
    battlefield_test::expectGroundShown(field->machine.screen, field->state, 0, machine::kGraphicsWidth - 1);
    field->land(100.0F, 100.0F);
    EXPECT_EQ(field->height(100), 96.0F);
    battlefield_test::expectGroundShown(field->machine.screen, field->state, 0, machine::kGraphicsWidth - 1);
}

}  // namespace

namespace {

// The topmost pixel of the outline through the new surface points of a column and its two
// neighbours, as the pen draws it, or the column's own surface row where it is lower.
int outlineTop(const BattleState& state, int c) {
    auto scratch = std::make_unique<machine::Machine>();
    machine::Screen& screen = scratch->screen;
    screen.setGraphicsMode();
    screen.movePen(c - 1, battlefield_test::surfaceRow(state, c - 1));
    screen.lineTo(c, battlefield_test::surfaceRow(state, c), 1);
    screen.lineTo(c + 1, battlefield_test::surfaceRow(state, c + 1), 1);
    for (int row = 0; row < machine::kScreenHeight; ++row) {
        if (screen.pixel(c, row) != 0) {
            return row;
        }
    }
    return battlefield_test::surfaceRow(state, c);
}

struct DeepLanding {
    float slope;  // height per column
    float x;
    float depth;  // below the surface
};

class DeepLandings : public testing::TestWithParam<DeepLanding> {};

// Above the outline's own pixels in a column the crater lowered there is sky only, not the old
// ground the hole did not reach; from the column's surface down there is ground.
TEST_P(DeepLandings, LeaveNoOldGroundAboveTheNewOutline) {
    const DeepLanding& landing = GetParam();
    auto field = std::make_unique<FlatField>(100.0F);
    for (int column = 1; column <= state::kColumns; ++column) {
        field->state.heights[static_cast<std::size_t>(column)] =
            std::clamp(100.0F + landing.slope * static_cast<float>(column - 150), 20.0F, 180.0F);
    }
    battlefield::drawBattlefield(field->machine.screen, field->state, 53, 257);
    const int landingColumn = machine::nearest(landing.x);
    field->land(landing.x, field->height(landingColumn) - landing.depth);
    for (int k = -3; k <= 3; ++k) {
        const int c = machine::nearest(landing.x + static_cast<float>(k));
        const int top = outlineTop(field->state, c);
        for (int row = 0; row < top; ++row) {
            ASSERT_EQ(field->machine.screen.pixel(c, row), 0)
                << landing.slope << " " << landing.x << " " << landing.depth << ": old ground at column " << c
                << ", row " << row << ", above the outline from row " << top;
        }
        for (int row = battlefield_test::surfaceRow(field->state, c); row < machine::kScreenHeight; ++row) {
            ASSERT_EQ(field->machine.screen.pixel(c, row), 1) << "a hole at column " << c << ", row " << row;
        }
    }
}

std::vector<DeepLanding> deepLandings() {
    std::vector<DeepLanding> all;
    for (const float slope : {-2.5F, -1.2F, -0.4F, 0.0F, 0.3F, 0.8F, 1.5F, 3.0F}) {
        for (const float x : {140.0F, 150.3F, 160.6F}) {
            for (const float depth : {2.0F, 4.0F, 6.0F, 10.0F}) {
                all.push_back({slope, x, depth});
            }
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, DeepLandings, testing::ValuesIn(deepLandings()));

}  // namespace
