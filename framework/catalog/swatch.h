// CSwatch, the small picture a graphic parameter holds as data: 8 x 8 pixels and the colour
// of a solid brush. The desktop program makes its pattern and solid brushes from them.
#pragma once
#include <array>
#include <cstdint>

/// A colour in the form colour parameters keep, 0x00BBGGRR.
constexpr uint32_t RgbColour(int red, int green, int blue) {
    return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
           static_cast<uint32_t>(blue & 0xFF) << 16;
}

struct CSwatch {
    static constexpr int kSide = 8;

    std::array<uint32_t, kSide * kSide> pixels{};  ///< row by row from the top left
    uint32_t solid = 0;                            ///< the colour of the solid brush

    uint32_t& Pixel(int col, int row) { return pixels[row * kSide + col]; }
    uint32_t Pixel(int col, int row) const { return pixels[row * kSide + col]; }
    bool operator==(const CSwatch&) const = default;
};
