// The soil's swatch: 8 x 8 pixels whose share of grey grows with the erodibility and of red
// with the runoff class, and a white bar for the class, kept as data of SOIL_GRAPHIC.
#include <algorithm>
#include <cmath>

#include "framework/catalog/list_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/soil/soil.h"

CSwatch SoilSwatch(double erodibility, int hydrologicClass) {
    const int m = erodibility == kNoValueFloat
                      ? 0
                      : static_cast<int>(std::clamp(std::trunc((erodibility - 0.15) * 200), 0.0, 100.0));
    const int b = 100 - m;
    const int a = b - static_cast<int>(std::trunc(hydrologicClass * 0.33 * b));
    CSwatch swatch;
    for (int row = 0; row < CSwatch::kSide; ++row) {
        for (int col = 0; col < CSwatch::kSide; ++col) {
            const int e = (41 * col + 33 * row) % 100;
            swatch.Pixel(col, row) = e < a   ? RgbColour(100, 150, 20)
                                     : e < b ? RgbColour(150, 50, 50)
                                             : RgbColour(200, 200, 200);
        }
    }
    for (int row = std::max(0, 3 * hydrologicClass); row < CSwatch::kSide; ++row)
        swatch.Pixel(CSwatch::kSide - 1, row) = RgbColour(255, 255, 255);
    swatch.solid = RgbColour(255, 127, 0);
    return swatch;
}

int FnSoilGraphic(CAttr*, CSubObj* soil) {
    const double erodibility = GetParamFloat("ERODIBILITY", soil, 0, 0, kVariantInterval, "U_ENGLISH_EROD");
    const int hydrologicClass = SoilClassCode(soil, "HYDROLOGIC_CLASS");
    auto* graphic = dynamic_cast<CPictAttr*>(FnOutput("SOIL_GRAPHIC", soil));
    if (!graphic) return -1;
    graphic->SetSwatch(SoilSwatch(erodibility, hydrologicClass));
    graphic->SetCurrent(1);
    // The views repaint; the file is not modified, since the swatch is drawn again, never saved.
    graphic->Changed(0);
    return 1;
}
