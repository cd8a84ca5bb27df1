// The soil texture: the class table and the class rules, the very-fine-sand estimate, the
// adjustment that keeps fractions, subclasses and class in agreement, the fractions
// interlock, the texture validations and the notice after a texture edit.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/process_state.h"
#include "framework/core/sub_obj.h"
#include "framework/database/accesses.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/outputs.h"
#include "science/soil/soil.h"

namespace {

constexpr const char* kPercent = "U_PERCENT";
constexpr const char* kByUser = "VERY_FINE_SAND_METHOD_SEY_BY_USER";
constexpr const char* kCalc = "VERY_FINE_SAND_METHOD_CALC";
constexpr const char* kUnknownTexture = "TEXTURE_UNKNOWN";

// A row gives sand, silt and clay in percent, in that order, for a class that is picked by name.
struct TextureClass {
    const char* name;
    SoilFractions representative;
};
// The fractions of each row add up to 100, and kTextureRules classes them back to the row's own
// name. Keep both when editing a row, or a picked class would change at the next pass over the
// fractions. {65, 25, 10}, for instance, fails the rules above sandy loam and meets that one with
// 2 * 10 + 25 = 45 > 30.
const TextureClass kTextureClasses[] = {
    {"TEXTURE_CLAY", {20, 20, 60}},
    {"TEXTURE_CLAY_LOAM", {33, 33, 34}},
    {"TEXTURE_LOAM", {41, 41, 18}},
    {"TEXTURE_LOAMY_SAND", {82, 12, 6}},
    {"TEXTURE_SAND", {90, 6, 4}},
    {"TEXTURE_SANDY_CLAY", {51, 5, 44}},
    {"TEXTURE_SANDY_CLAY_LOAM", {60, 13, 27}},
    {"TEXTURE_SANDY_LOAM", {65, 25, 10}},
    {"TEXTURE_SILT", {8, 87, 5}},
    {"TEXTURE_SILT_LOAM", {20, 65, 15}},
    {"TEXTURE_SILTY_CLAY", {6, 47, 47}},
    {"TEXTURE_SILTY_CLAY_LOAM", {10, 56, 34}},
};

/// The class rules in order: the first that holds gives the class. They follow the standard
/// texture triangle except on boundary lines and at the sand corner, where every soil with
/// 85 % sand or more is sand (the triangle: sand only while silt + 1.5 clay < 15, loamy sand
/// up to 90 % sand). Stored soils are re-classed on every load, so the corner stays ours.
struct TextureRule {
    const char* name;
    // Takes sand, silt and clay in percent.
    bool (*holds)(double s, double i, double c);
};
// Order decides where rules overlap: 20 % sand with 30 % clay meets both the clay loam and the
// silty clay loam rule, and clay loam wins by standing first. Fractions that do not add up to 100
// may meet no rule, as 50, 10 and 10 do.
const TextureRule kTextureRules[] = {
    {"TEXTURE_SAND", [](double s, double i, double c) { return s >= 85 || i + c <= 15; }},
    {"TEXTURE_LOAMY_SAND", [](double s, double i, double c) { return s >= 70 && s < 85 && 2 * c + i <= 30; }},
    {"TEXTURE_LOAM",
     [](double s, double i, double c) { return c >= 7 && c < 27 && i > 28 && i < 50 && s < 52; }},
    {"TEXTURE_SILT_LOAM",
     [](double, double i, double c) { return i >= 50 && ((c >= 12 && c < 27) || (i < 80 && c < 12)); }},
    {"TEXTURE_SILT", [](double, double i, double c) { return i >= 80 && c < 12; }},
    {"TEXTURE_SANDY_CLAY_LOAM",
     [](double s, double i, double c) { return c >= 20 && c < 35 && i <= 28 && s >= 45; }},
    {"TEXTURE_CLAY_LOAM", [](double s, double, double c) { return c >= 27 && c < 40 && s >= 20 && s < 45; }},
    {"TEXTURE_SILTY_CLAY_LOAM", [](double s, double, double c) { return c >= 27 && c < 40 && s <= 20; }},
    {"TEXTURE_SANDY_CLAY", [](double s, double, double c) { return c >= 35 && s >= 45; }},
    {"TEXTURE_SILTY_CLAY", [](double, double i, double c) { return c >= 40 && i >= 40; }},
    {"TEXTURE_CLAY", [](double s, double i, double c) { return c >= 40 && i < 40 && s < 45; }},
    {"TEXTURE_SANDY_LOAM",
     [](double s, double i, double c) {
         // The second half takes the low-clay soils that the loam rule leaves out by asking for 7
         // % clay: 45 sand, 49 silt and 6 clay is sandy loam.
         return (c < 20 && s >= 52 && 2 * c + i > 30) || (c < 7 && i < 50 && s > 43 && s < 52);
     }},
};

// Only the exact no value counts as missing, so a zero is present.
bool Present(double value) {
    return value != kNoValueFloat;
}

// A missing attribute counts as not entered.
bool Entered(CSubObj* soil, const char* name) {
    CAttr* attr = SoilAttr(soil, name);
    return attr && attr->IsCustom();
}
void SetEntered(CSubObj* soil, const char* name, bool entered) {
    if (CAttr* attr = SoilAttr(soil, name)) attr->SetCustom(entered);
}

/// The third fraction absorbs a change of `changed`: `first` by the remainder, or, when the
/// remainder is negative, `first` 0 and `second` the rest.
void Absorb(double changed, double& first, double& second) {
    // With 50 changed and second at 20, first becomes 30. With 90 changed, first would be -10, so
    // it becomes 0 and second drops to 10.
    first = 100 - changed - second;
    if (first < 0) {
        first = 0;
        second = 100 - changed;
    }
}
/// The other two fractions share what is left of a change in proportion.
void Share(double changed, double& a, double& b) {
    // The sum is taken before either value is written, because both factors need the old one. With
    // 40 changed and the others at 30 and 10, the factor is 60 / 40 = 1.5, giving 45 and 15.
    const double rest = a + b;
    // Guards the division. With nothing to share in proportion both stay 0, and the scaling at the
    // end of SoilFractionsAdjust then lifts the changed fraction to 100.
    if (rest < 1e-5) {
        a = b = 0;
        return;
    }
    a *= (100 - changed) / rest;
    b *= (100 - changed) / rest;
}

/// A change of one base fraction: while the remembered fraction is one of the other two it
/// is kept and the third absorbs the change; otherwise the two share what is left.
void AbsorbChange(const std::string& changedName, const std::string& remembered, double& s, double& i,
                  double& c) {
    struct Named {
        const char* name;
        double* value;
    };
    // The entries point at the caller's variables, so Absorb and Share write straight into them.
    const Named all[] = {{"SAND", &s}, {"SILT", &i}, {"CLAY", &c}};
    double* changed = nullptr;
    Named others[2] = {};
    int count = 0;
    for (const Named& f : all) {
        if (changedName == f.name)
            changed = f.value;
        else if (count < 2)
            others[count++] = f;
    }
    // A name that is none of the three leaves the fractions as they are.
    if (!changed || count != 2) return;
    // Moves the remembered fraction to the front, where it is passed to Absorb as the one to keep.
    // If sand changes while clay is remembered, clay stays and silt absorbs. A remembered name
    // equal to the changed one matches neither entry, so the two share.
    if (remembered == others[1].name) std::swap(others[0], others[1]);
    if (remembered == others[0].name)
        Absorb(*changed, *others[1].value, *others[0].value);
    else
        Share(*changed, *others[0].value, *others[1].value);
}

std::string TitleText(const std::string& key) {
    const std::string title = AppTitle(key, 0);
    return title.empty() ? key : title;
}

bool OptionSetByUser(CSubObj* soil) {
    return ErodibilityOption(soil) == "ERODIBILITY_OPTION_SET_BY_USER";
}

void AutocalcOff(CSubObj* soil) {
    if (CEngine* engine = soil->CoreEngine()) engine->SetAutocalc(0);
}

}  // namespace

// With record the text comes through GetParamStr, as the catalog function FnVeryFineSand needs it;
// without it the attribute is read directly, as SoilFractionsAdjust does. Both ways fall back to
// the by-user method when there is nothing to read.
std::string VeryFineSandMethod(CSubObj* soil, bool record) {
    if (record) {
        const std::string text = soil ? GetParamStr("VERY_FINE_SAND_METHOD", soil, 0) : "";
        return text.empty() ? kByUser : text;
    }
    CAttr* method = SoilAttr(soil, "VERY_FINE_SAND_METHOD");
    if (!method) return kByUser;
    std::string text = method->GetStr(0);
    // Only the direct read replaces a text that is not among the listing's choices by the
    // listing's default.
    if (method->GetListing() && StrArrayFind(method->GetListing()->Choices(), text) < 0)
        text = method->GetListing()->GetDefaultText();
    return text;
}

SoilState& SoilState::Get() {
    // Never destroyed: a core that ends while the program exits still resets it.
    static SoilState* const state = new SoilState();
    return *state;
}

namespace {
// The flag exists for its initializer: the comma expression registers the reset during static
// initialization and then yields true.
const bool s_soilReset = (CProcessState::AddReset([] { SoilState::Get().Reset(); }), true);
}  // namespace

// Leaves out untouched and returns false for an unknown name, which lets SoilFractionsAdjust fall
// through to deriving the class from the fractions.
bool TextureClassFractions(const std::string& className, SoilFractions& out) {
    for (const TextureClass& row : kTextureClasses)
        if (className == row.name) {
            out = row.representative;
            return true;
        }
    return false;
}

std::string TextureClassOf(const SoilFractions& f) {
    for (const TextureRule& rule : kTextureRules)
        if (rule.holds(f.sand, f.silt, f.clay)) return rule.name;
    return "";
}

// When no rule holds, the stored class stays as it was.
void TextureClassFromFractions(CSubObj* soil, double sand, double silt, double clay) {
    const std::string name = TextureClassOf({sand, silt, clay});
    CAttr* texture = SoilAttr(soil, "TEXTURE_NAME");
    if (texture && !name.empty()) texture->StoreStr(name.c_str(), 0);
}

// The factor falls from 0.74 at no sand to 0.12 at 100 %, so between these the result never
// exceeds the sand and the remainder is not negative. 65 % sand gives (0.74 - 0.403) * 65 = 21.9.
double VeryFineSandOfSand(double sand) {
    return (0.74 - 0.62 * sand / 100) * sand;
}

// Brings fractions, sand subclasses and class into agreement after a change of the parameter named
// q. The values are worked out in locals: the branch for q settles who gives way, then come the
// class, the split of the sand and the scaling to 100, and only then are they stored and
// announced. With remember, q becomes the fraction that the next change tries to keep.
void SoilFractionsAdjust(bool remember, CSubObj* soil, const std::string& q) {
    double s = SoilFloat(soil, "SAND", kPercent), i = SoilFloat(soil, "SILT", kPercent);
    double c = SoilFloat(soil, "CLAY", kPercent);
    double g = SoilFloat(soil, "SAND_GT100", kPercent), v = SoilFloat(soil, "VERY_FINE_SAND", kPercent);
    CAttr* texture = SoilAttr(soil, "TEXTURE_NAME");
    // Without this exit an all-zero soil would be classed as sand, since silt plus clay is then at
    // most 15.
    if (!Present(s) || !Present(i) || !Present(c) ||
        (FloatEqualTol(s, 0, -0.01) && FloatEqualTol(i, 0, -0.01) && FloatEqualTol(c, 0, -0.01))) {
        if (texture) texture->StoreStr(kUnknownTexture, 0);
        return;
    }
    // Read before q replaces it further down: AbsorbChange needs the previous edit, not the
    // current one.
    const std::string remembered = SoilState::Get().RememberedFraction();
    const std::string method = VeryFineSandMethod(soil, false);
    bool classStep = true, subclassStep = true;
    SoilFractions fromClass{};
    // A class that was not entered, or is not in the table, goes on to the last branch, where the
    // fractions decide the class instead.
    if (q == "TEXTURE_NAME" && texture && texture->IsCustom() &&
        TextureClassFractions(texture->GetStr(0), fromClass)) {
        s = fromClass.sand, i = fromClass.silt, c = fromClass.clay;
        SetEntered(soil, "CLAY", false);
        for (const char* name : {"SAND", "SILT", "VERY_FINE_SAND"}) SetEntered(soil, name, true);
        v = VeryFineSandOfSand(s);
        g = s - v;
        // The class is the input here and the split is already done, so neither is derived again,
        // and the remembered fraction is left alone.
        classStep = subclassStep = remember = false;
    } else if (q == "VERY_FINE_SAND") {
        // The entered subclass wins. With 60 sand, 30 very fine and 40 coarse, an entered very
        // fine sand cuts the coarse to 30; otherwise the very fine drops to 20.
        if (v + g > s) {
            if (Entered(soil, "VERY_FINE_SAND"))
                g = s - v;
            else
                v = s - g;
        }
        // Keeps the typed value apart, so that a later return to the by-user method finds it
        // again, and FnVeryFineSand reads it from there.
        if (method == kByUser) SoilStoreFloat(soil, "VERY_FINE_SAND_HAND", v, kPercent);
    } else if (q == "SAND_GT100") {
        const bool entered = Entered(soil, "SAND_GT100");
        if (v + g > s) {
            if (entered) {
                const double before = v;
                // The typed coarse sand stays and the very fine sand gives way, down to 0 at the
                // lowest: 60 sand with 45 coarse leaves 15.
                v = std::max(0.0, s - g);
                if (!FloatEqualTol(v, before, -0.01)) {
                    // Typed from now on: the typed very fine sand is the one left beside the coarse sand.
                    SoilStoreFloat(soil, "VERY_FINE_SAND_HAND", v, kPercent);
                    // The local method keeps the old text, which does no harm because the split
                    // that would consult it is switched off for this branch.
                    if (CAttr* m = SoilAttr(soil, "VERY_FINE_SAND_METHOD")) m->StoreStr(kByUser, 0);
                }
            } else {
                g = s - v;
            }
        }
        if (entered) SoilStoreFloat(soil, "SAND_GT100_HAND", g, kPercent);
        // The split would overwrite the coarse sand with the remainder of the sand; here the two
        // subclasses may add up to less than the sand.
        subclassStep = false;
    } else if (q == "VERY_FINE_SAND_METHOD") {
        // A new method splits the sand again; no fraction changed.
        classStep = false;
        if (method == kByUser) v = SoilFloat(soil, "VERY_FINE_SAND_HAND", kPercent);
        if (!Present(v)) v = 0;
    } else if (q == "SAND" || q == "SILT" || q == "CLAY") {
        AbsorbChange(q, remembered, s, i, c);
    } else {
        subclassStep = false;
    }
    // Runs after AbsorbChange, so the class follows the adjusted fractions.
    if (classStep) TextureClassFromFractions(soil, s, i, c);
    if (remember && remembered != q) SoilState::Get().SetRememberedFraction(q);
    if (subclassStep) {
        // The formula overrides whatever very fine sand the branches above left. Under other
        // methods that value is kept and the coarse sand takes the rest; with 20 sand and 25 very
        // fine, coarse becomes 0 and very fine 20.
        if (method == kCalc) {
            v = VeryFineSandOfSand(s);
            g = s - v;
        } else {
            g = s - v;
            if (g < 0) {
                g = 0;
                v = s;
            }
        }
    }
    const double total = s + i + c;
    // Fractions of 50, 30 and 10 become 55.6, 33.3 and 11.1. The test keeps a zero total out of
    // the division.
    if (total > 0) s *= 100 / total, i *= 100 / total, c *= 100 / total;
    SoilStoreFloat(soil, "SAND", s, kPercent);
    SoilStoreFloat(soil, "SILT", i, kPercent);
    SoilStoreFloat(soil, "CLAY", c, kPercent);
    SoilStoreFloat(soil, "VERY_FINE_SAND", v, kPercent);
    SoilStoreFloat(soil, "SAND_GT100", g, kPercent);
    SoilStoreFloat(soil, "SILT_VFS", i + v, kPercent);
    // Announced after all the stores, so that whoever reacts reads the finished set and not a mix
    // of old and new values.
    for (const char* name : {"SAND", "SILT", "CLAY", "VERY_FINE_SAND", "SAND_GT100", "TEXTURE_NAME"})
        SoilAnnounce(SoilAttr(soil, name));
    if (texture) texture->NotifyViews();
}

// Any method other than by-user uses the formula. Each branch reads only its own input, and a
// missing input counts as 0. Returns -1 without an output.
int FnVeryFineSand(CAttr*, CSubObj* soil) {
    double v;
    if (VeryFineSandMethod(soil, true) != kByUser) {
        const double sand = GetParamFloat("SAND", soil, 0, 0, kVariantInterval, kPercent);
        v = VeryFineSandOfSand(Present(sand) ? sand : 0);
    } else {
        const double hand = GetParamFloat("VERY_FINE_SAND_HAND", soil, 0, 0, kVariantInterval, kPercent);
        v = Present(hand) ? hand : 0;
    }
    CAttr* output = FnOutput("VERY_FINE_SAND", soil);
    return output ? output->SetFloat(v, 0, 0, kVariantInterval, kPercent) : -1;
}

void InterlockVeryFineSandMethod(CAttr*, CSubObj* soil) {
    // A method is not a fraction, so the remembered one must survive this pass.
    SoilFractionsAdjust(false, soil, "VERY_FINE_SAND_METHOD");
}

void InterlockSoilFractions(CAttr* attr, CSubObj* soil) {
    // The fractions are settled before the message appears and before automatic calculation is
    // switched off.
    SoilFractionsAdjust(true, soil, attr->GetName());
    const std::string title = TitleText(attr->GetName());
    if (!OptionSetByUser(soil)) {
        AppMessageBox("MB_CHANGE_IN_SOIL_TEXTURE", title.c_str(), "", 0, 0);
        return;
    }
    AppMessageBox("MB_CHANGE_IN_SOIL_TEXTURE_AUTOCALC_OFF", title.c_str(), "", 0, 0);
    AutocalcOff(soil);
}

// Automatic calculation is switched off only when the user sets the erodibility and the access
// level is below 2; from level 2 on the user is just told that nothing is calculated.
void SoilTextureChangeNotice(CAttr* attr) {
    CSubObj* soil = attr->GetOwnerObj();
    const std::string title = TitleText(attr->GetName());
    if (!OptionSetByUser(soil)) {
        AppMessageBox("MB_CHANGE_IN_SOIL_TEXTURE_WITH_CALC", title.c_str(), "", 0, 0);
    } else if (AccessesGetLevel("GUI_OVERRIDE_BASE", 0) < 2) {
        AppMessageBox("MB_CHANGE_IN_SOIL_TEXTURE_AUTOCALC_OFF", title.c_str(), "", 0, 0);
        AutocalcOff(soil);
    } else {
        AppMessageBox("MB_CHANGE_IN_SOIL_TEXTURE_NO_CALC", title.c_str(), "", 0, 0);
    }
}

int ValidateBaseSoilTexture(CAttr* attr, const char*, int, int flags) {
    if (flags == 2) SoilTextureChangeNotice(attr);
    return 1;
}

namespace {

/// A sand subclass may not exceed the sand: above it, the sand itself is stored and the
/// typed text is refused.
int ValidateSandSubclass(CAttr* attr, const char* text, int index, int flags, const char* limitTitle) {
    CSubObj* soil = attr->GetOwnerObj();
    // The fraction of the typed number is dropped before the comparison, so 40.7 passes against 40
    // % sand.
    const double typed = std::trunc(CAttr::TextToFloat(attr, text, index, kPercent));
    const double sand = SoilFloat(soil, "SAND", kPercent);
    if (Present(sand) && typed <= sand) return 1;
    const std::string limit = TitleText(limitTitle);
    const std::string shown = Present(sand) ? FloatNumberText(sand, "%6.2f") : "NaN";
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_RESET", limit.c_str(), shown.c_str(), 0, 0);
    attr->SetFloat(sand, index, 0, kVariantInterval, kPercent);
    // Run as a sand change with the sand itself unaltered: fractions that add up to 100 keep their
    // values, while the sand is split again into its two subclasses. The remembered fraction is
    // not touched.
    SoilFractionsAdjust(false, soil, "SAND");
    if (flags == 2) SoilTextureChangeNotice(attr);
    return 0;
}

}  // namespace

// Differs from ValidateVeryFineSand only in the title shown for the limit; the limit is the sand
// in both.
int ValidateCoarseSand(CAttr* attr, const char* text, int index, int flags) {
    return ValidateSandSubclass(attr, text, index, flags, "OUT_OF_RANGE_COARSE_SAND_LOW");
}

int ValidateVeryFineSand(CAttr* attr, const char* text, int index, int flags) {
    return ValidateSandSubclass(attr, text, index, flags, "OUT_OF_RANGE_VERY_FINE_SAND_HIGH");
}
