// CSwatch, the small picture a graphic parameter holds as data: 8 x 8 pixels and the colour
// of a solid brush, and CSwatchHolder, the part of a graphic attribute that keeps it. The
// desktop program makes its pattern and solid brushes from them.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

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

/// A swatch of 64 pixels of one colour beside the colour of its solid brush.
inline CSwatch PlainSwatch(uint32_t pixels, uint32_t solid) {
    CSwatch swatch;
    swatch.pixels.fill(pixels);
    swatch.solid = solid;
    return swatch;
}

/// The swatch a graphic attribute holds beside its value. It is not written to object XML:
/// the parameter's function draws it again.
class CSwatchHolder {
public:
    /// Null before a swatch is drawn.
    const CSwatch* GetSwatch() const { return m_swatch ? &*m_swatch : nullptr; }
    /// 1 when the swatch changed, 0 when it was the same. No change notice.
    int SetSwatch(const CSwatch& swatch) {
        if (m_swatch == swatch) return 0;
        m_swatch = swatch;
        return 1;
    }

protected:
    void CopySwatch(const CSwatchHolder& other) { m_swatch = other.m_swatch; }
    void ClearSwatch() { m_swatch.reset(); }

private:
    std::optional<CSwatch> m_swatch;
};
