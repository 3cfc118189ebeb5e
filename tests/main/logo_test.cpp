// The logo: straight alpha from the squircle's coverage, the letter's cells,
// the dots of larger sizes, and the curve it is built from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "logo/logo.h"
#include "render/png.h"

namespace quorbel::logo {
namespace {

std::uint8_t alpha_at(const std::vector<std::uint8_t>& rgba, std::uint32_t size, std::uint32_t x, std::uint32_t y) {
    return rgba[(std::size_t{y} * size + x) * 4 + 3];
}

TEST(Logo, AlphaIsTheSquirclesCoverage) {
    const std::uint32_t size = 256;
    const std::vector<std::uint8_t> rgba = render_logo(size);
    ASSERT_EQ(rgba.size(), std::size_t{size} * size * 4);
    // Corners lie outside the squircle, the middle and the edge midpoints' inner side inside.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {255u, 0u}, {0u, 255u}, {255u, 255u}, {3u, 128u}})
        EXPECT_EQ(alpha_at(rgba, size, x, y), 0) << x << "," << y;
    for (const auto& [x, y] : {std::pair{128u, 128u}, {20u, 128u}, {128u, 20u}, {40u, 40u}})
        EXPECT_EQ(alpha_at(rgba, size, x, y), 255) << x << "," << y;
    // Along a row through the middle the alpha rises from 0 to 255 with
    // partial values at the edge (0.03 of 256 is about 7.7 pixels in).
    std::set<int> edge;
    for (std::uint32_t x = 0; x < 16; ++x) edge.insert(alpha_at(rgba, size, x, 128));
    EXPECT_GT(edge.size(), 2u);
    // Outside, the colour is the canvas background, not black.
    EXPECT_GT(int(rgba[0]) + rgba[1] + rgba[2], 30);
}

TEST(Logo, TheLetterHas21CellsInsideRowsZeroToEightAndColumnsZeroToFive) {
    std::set<std::pair<int, int>> cells;
    for (const LogoCell cell : LOGO_LETTER) {
        EXPECT_GE(cell.row, 0);
        EXPECT_LE(cell.row, 8);
        EXPECT_GE(cell.column, 0);
        EXPECT_LE(cell.column, 5);
        cells.insert({cell.row, cell.column});
    }
    EXPECT_EQ(cells.size(), 21u);
}

// How much brighter the pixel at the unlit grid position (row 1, column 2)
// is than the gradient 3 pixels to its right.
int dot_contrast(std::uint32_t size) {
    const std::vector<std::uint8_t> rgba = render_logo(size);
    const auto x = static_cast<std::uint32_t>((2.5 * 0.084 + 0.254) * size);
    const auto y = static_cast<std::uint32_t>((1.5 * 0.084 + 0.122) * size);
    const auto brightness = [&](std::uint32_t px) {
        const std::uint8_t* p = &rgba[(std::size_t{y} * size + px) * 4];
        return int(p[0]) + p[1] + p[2];
    };
    return brightness(x) - brightness(x + 3);
}

TEST(Logo, FaintDotsMarkTheUnlitPositionsAboveSize95) {
    EXPECT_LE(std::abs(dot_contrast(95)), 3);
    EXPECT_GT(dot_contrast(192), 20);
    EXPECT_GT(dot_contrast(256), 20);
}

TEST(Logo, SuperellipseWithExponentTwoIsACircleRunningClockwise) {
    const std::vector<render::Point> points = superellipse_points(64, 2, 0.5, 0.25, 0.3);
    ASSERT_EQ(points.size(), 64u);
    for (const render::Point p : points) EXPECT_NEAR(std::hypot(p.x - 0.5, p.y - 0.25), 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(points[0].x, 0.8);
    EXPECT_DOUBLE_EQ(points[0].y, 0.25);
    // A quarter turn on, y has grown: clockwise on a y-down canvas.
    EXPECT_NEAR(points[16].x, 0.5, 1e-12);
    EXPECT_NEAR(points[16].y, 0.55, 1e-12);
}

TEST(Logo, GradientRunsTopToBottomOverTheMarkAndClampsOutside) {
    const LogoGradientPaint paint = logo_gradient_paint(100, 0.2, 0.5, {1, 0, 0}, {0, 0, 1});
    EXPECT_EQ(paint(0, 10).rgb, (render::Rgb{1, 0, 0}));  // above the mark
    EXPECT_EQ(paint(99, 45).rgb, (render::Rgb{0.5f, 0, 0.5f}));
    EXPECT_EQ(paint(0, 95).rgb, (render::Rgb{0, 0, 1}));  // below
    EXPECT_EQ(paint(0, 45).alpha, 1.0f);
}

TEST(Logo, LooksLikeTheMark) {
    // Kept beside the test's files for a look: the icon as the window shows it.
    const std::uint32_t size = 256;
    const std::vector<std::uint8_t> rgba = render_logo(size);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<std::uint8_t>(rgba[i + c] * rgba[i + 3] / 255));
    }
    const auto png = render::encode_png(rgb, size, size, {});
    ASSERT_TRUE(png);
    const char* base = std::getenv("QUORBEL_TEST_TMP");
    const std::filesystem::path folder = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "logo-256.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

}  // namespace
}  // namespace quorbel::logo
