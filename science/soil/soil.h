// The soil object: its erodibility (hand value or one of two nomographs), its texture kept
// in agreement across the base fractions, sand subclasses and class name, and the helpers
// its functions share for reading, storing and announcing values.
#pragma once
#include <string>

#include "framework/catalog/float_array.h"

class CAttr;
class CSubObj;

/// A value at index 0 read without recording, in the unit; the no value without the attribute.
double SoilFloat(CSubObj* soil, const char* name, const char* unit);
/// The attribute of a listed parameter of the soil, found or created and bound; null when none.
CAttr* SoilAttr(CSubObj* soil, const char* name);
/// Stores a value at index 0 in the unit; the store's result, -1 without the attribute.
int SoilStoreFloat(CSubObj* soil, const char* name, double value, const char* unit);
/// Queues the readers of an attribute written outside its own function and tells its change.
void SoilAnnounce(CAttr* attr);
/// The type name of the sub-object chosen in ERODIBILITY_OPTION_PTR; empty when none.
std::string ErodibilityOption(CSubObj* soil);

/// The used value of a computed erodibility: below 0.01 or above 5 it is reported, and
/// limited to 0.01 .. 2.
double ErodibilityRangeCheck(double k);
/// The standard nomograph into the output attribute; false when clay has no value.
bool StdNomographErodibility(CAttr* output, CSubObj* soil, bool rangeCheck = true);
bool ModNomographErodibility(CAttr* output, CSubObj* soil);
/// The erodibility by the soil's option, as FnErodibility computes it; the hand value's
/// store result, else 0.
int ErodibilityByOption(CAttr* output, CSubObj* soil);

int FnErodibility(CAttr* trigger, CSubObj* soil);
int FnErodibility2(CAttr* trigger, CSubObj* soil);
int FnSoilKNomograph(CAttr* trigger, CSubObj* soil);
int FnSoilKVolcanic(CAttr* trigger, CSubObj* soil);
int FnErodOptionStdNomoObj(CAttr* trigger, CSubObj* option);
int FnErodOptionModNomoObj(CAttr* trigger, CSubObj* option);

/// Sand, silt and clay in percent.
struct SoilFractions {
    double sand, silt, clay;
};
/// The representative fractions of a texture class; false for any other name.
bool TextureClassFractions(const std::string& className, SoilFractions& out);
/// The class the texture rules give the fractions; empty when no rule holds.
std::string TextureClassOf(const SoilFractions& fractions);
/// Stores the class of the fractions into TEXTURE_NAME (kept when no rule holds).
void TextureClassFromFractions(CSubObj* soil, double sand, double silt, double clay);
/// The text of the very-fine-sand method, its listing default when not a valid choice; read
/// as an input of the running function when record is true.
std::string VeryFineSandMethod(CSubObj* soil, bool record);
/// The very fine sand estimated from the sand, both in percent.
double VeryFineSandOfSand(double sand);
/// Brings the fractions, subclasses and class into agreement after a change of the named
/// parameter; remember lets the change become the remembered fraction.
void SoilFractionsAdjust(bool remember, CSubObj* soil, const std::string& changed);
/// The message after a texture edit by the user, by the erodibility option and access level.
void SoilTextureChangeNotice(CAttr* attr);

/// The process-wide state of the soil science: the fraction an interlock changed last.
class SoilState {
public:
    static SoilState& Get();
    const std::string& RememberedFraction() const { return m_remembered; }
    void SetRememberedFraction(const std::string& name) { m_remembered = name; }
    /// Back to the start of the program; the framework's process reset runs it.
    void Reset() { m_remembered = "SAND"; }

private:
    std::string m_remembered = "SAND";
};

int FnVeryFineSand(CAttr* trigger, CSubObj* soil);
void InterlockSoilFractions(CAttr* attr, CSubObj* soil);
/// A new very-fine-sand method splits the sand again, without the texture-change message.
void InterlockVeryFineSandMethod(CAttr* attr, CSubObj* soil);
int ValidateBaseSoilTexture(CAttr* attr, const char* text, int index, int flags);
int ValidateCoarseSand(CAttr* attr, const char* text, int index, int flags);
int ValidateVeryFineSand(CAttr* attr, const char* text, int index, int flags);

int FnSoilObj(CAttr* trigger, CSubObj* soil);
/// A catalog function of the soil that computes nothing; 1.
int FnSoilClay(CAttr* trigger, CSubObj* soil);
void InterlockErodibility(CAttr* attr, CSubObj* soil);
void SoilCleanupFn(CSubObj* soil);
int ValidateSoilPtr(CAttr* attr, const char* text, int index, int flags);
int FnSoilTileAdjust(CAttr* trigger, CSubObj* soil);
/// The tile adjustment of a soil from its two runoff classes and its erodibility (U_ENGLISH_EROD).
double SoilTileAdjust(const std::string& untiled, const std::string& tiled, double erodibility);

// Values from the soil survey: the topsoil's 15-bar water content and unified soil class,
// and for the horizons (NASIS_LAYER_OBJ) the one-inch layers they map to, the Chen layers,
// and each horizon's D75 and base critical shear.
/// Not below -1.1754943508222875e-38, so never the no value.
bool SoilValueIsValid(double value);
/// The unified class of the topsoil's survey values by the standard classification; never empty.
std::string UnifiedSoilClassFromNasis(CSubObj* soil);
/// The soil's survey class text, else UnifiedSoilClassFromNasis.
std::string SoilUnifiedClass(CSubObj* soil);
/// Maps horizon values (tops in depth, values in their catalog unit) onto one-inch layers,
/// entries from 2; without horizon data every entry is the fallback when it is positive
/// (entries 0 and 1 the no value). 1 when values were mapped, 0 when none were found.
int MapNasisLayersToResLayers(CAttr* depth, CAttr* value, double fallback, CFloatArray& layers);
/// The soil's survey value (recorded, in percent), else its own value of the other name times
/// share; the no value when neither has a valid value.
double SoilSurveyOrOwn(CSubObj* soil, const char* survey, const char* own, double share = 1);
/// The five sand classes of the Chen layers, very fine to very coarse.
inline constexpr int kChenSandClasses = 5;
/// The horizon values of the Chen layers mapped onto one-inch layers, in percent and g/cm3.
struct ChenInputs {
    CFloatArray density, organic, clay, sands[kChenSandClasses];
};
/// Maps organic matter, clay, the sand classes and the third-bar density of the horizons over
/// n layers, each with the soil's survey (else own) value as fallback; with chenSurfaceFallback
/// a negative survey density falls back to the Chen density of the top layer. False when one
/// of them found no value.
bool MapChenInputs(CSubObj* horizons, CSubObj* soil, int n, ChenInputs& in, bool chenSurfaceFallback);
/// The sum of the five sand classes of a layer; the no value when one is missing.
double ChenSandSum(const ChenInputs& in, int layer);
/// The Chen bulk density (g/cm3) of layer i from its clay, sand and organic fractions, and from
/// layer 14 on its mapped third-bar density when that is not negative; the no value when a
/// fraction it needs is missing.
double ChenDensity(int i, double c, double s, double o, double mapped);
/// The eight fractions of a horizon, clay to very coarse sand.
inline constexpr int kSoilLayerFractions = 8;
/// The diameter in mm that 75 % of the horizon is finer than; a missing fraction (the no
/// value) is left out; the no value when no fraction is above 0.
double SoilLayerD75(const double fractions[kSoilLayerFractions]);
/// The base critical shear in lb/ft2 of a horizon of the class, D75 (mm) and plasticity index.
double SoilLayerBaseCriticalShear(const std::string& unifiedClass, double d75, double plasticity);

int FnCalcWaterContent15Bar(CAttr* trigger, CSubObj* soil);
int FnCalcUnifiedSoilClass(CAttr* trigger, CSubObj* soil);
int ValidateUnifiedSoilClass(CAttr* attr, const char* text, int index, int flags);
int FnChenLayerStuff(CAttr* trigger, CSubObj* horizons);
int FnSoilLayerBaseCriticalShear(CAttr* trigger, CSubObj* horizons);

struct CSwatch;

/// The 0-based position of a list parameter's text among its catalog choices, read as an
/// input of the running function; -1 when the parameter is missing or its text is no choice.
int SoilClassCode(CSubObj* soil, const char* name);
/// The swatch of a soil: its erodibility (U_ENGLISH_EROD; the no value for none) greys it,
/// its hydrologic class code (-1 when missing) reddens it.
CSwatch SoilSwatch(double erodibility, int hydrologicClass);
int FnSoilGraphic(CAttr* trigger, CSubObj* soil);

int FnDrainSystemSingleValue(CAttr* trigger, CSubObj* slope);
int FnDrainDisplayParams(CAttr* trigger, CSubObj* effect);
int FnDrainDetachEffect(CAttr* trigger, CSubObj* effect);
