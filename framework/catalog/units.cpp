// The constant units table and the conversions and unit-system lists built on it.
#include "framework/catalog/units.h"

#include <cmath>

#include "framework/catalog/catalog_set.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"

namespace {

// Short names for the system column of the table. LoadTable sorts kSI and kUS rows into the lists
// of their systems. Rows marked kBoth enter neither list, so SystemOf gives an empty text for
// U_DAYS, and SystemUnitFor finds nothing for a dimension such as D_SLOPE, whose rows are all
// kBoth.
constexpr int kBoth = UNIT_SYSTEM_BOTH;
constexpr int kSI = UNIT_SYSTEM_SI;
constexpr int kUS = UNIT_SYSTEM_US;

// The single-precision values the conversions have always used.
constexpr double kFahrenheitStep = 1.7999999523162842;
// The bound below which the reciprocal kinds treat a value as zero. They return 0 there instead of
// dividing, so a zero input yields 0 and not infinity.
constexpr double kSmallestNormalFloat = 1.1754943508222875e-38;
// Pi / 180, to feed std::tan, which takes radians; the next constant is 180 / pi, for the result
// of std::atan.
constexpr double kRadiansPerDegree = 0.017453292519943278;
constexpr double kDegreesPerRadian = 57.29577951308238;

}  // namespace

// Factors follow the exact definitions foot 0.3048 m, pound 0.45359237 kg, acre
// 4046.8564224 m2, US gallon 3.785411784 L, standard gravity 9.80665 m/s2 and the
// International Table BTU 1055.05585262 J; the erosivity and erodibility constants, the
// animal-unit-month and the 30.44-day month are conventions of the model.
const UnitTableRow g_unitTable[] = {
    {"D_P_TIME", kBoth, "U_P_DAY", 1.0, 0},
    {"D_P_TIME", kBoth, "U_P_SEC", 1.1574074074074073e-05, 0},
    {"D_P_TIME", kBoth, "U_P_MIN", 0.0006944444444444445, 0},
    {"D_P_TIME", kBoth, "U_P_HR", 0.041666666666666664, 0},
    {"D_P_TIME", kBoth, "U_P_YR", 365.0, 0},
    {"D_CONCENTRATION", kBoth, "U_PPM", 1.0, 0},
    {"D_NONE", kBoth, "U_NONE", 1.0, 0},
    {"D_RELATIVE_AMOUNT", kBoth, "U_PERCENT", 1.0, 0},
    {"D_RELATIVE_AMOUNT", kBoth, "U_FRACTION", 0.01, 0},
    {"D_SLOPE", kBoth, "U_PERCENT_SLOPE", 1.0, 0},
    {"D_SLOPE", kBoth, "U_GRADE_SLOPE", 0.01, 0},
    {"D_SLOPE", kBoth, "U_DEGREES", 1.0, 3},
    {"D_SLOPE", kBoth, "U_SLOPE_HORIZ_P_VERT", 1.0, 4},
    {"D_PH", kBoth, "U_PH_UNITS", 1.0, 0},
    {"D_NUM_P_AREA", kSI, "U_NUM_P_HECTARE", 1.0, 0},
    {"D_NUM_P_AREA", kSI, "U_NUM_P_M2", 0.0001, 0},
    {"D_NUM_P_AREA", kUS, "U_NUM_P_ACRE", 0.40468564224000003, 0},
    {"D_NUM_P_AREA", kUS, "U_NUM_P_FT2", 9.290304e-06, 0},
    {"D_MASS_DISTANCE_P_AREA", kUS, "U_TON_FT_P_AC", 1.0, 0},
    {"D_MASS_P_LENGTH", kSI, "U_KG_P_M", 1.0, 0},
    {"D_MASS_P_LENGTH", kSI, "U_MG_P_100M", 0.1, 0},
    {"D_MASS_P_LENGTH", kUS, "U_POUND_P_FT", 0.6719689751395069, 0},
    {"D_MASS_P_LENGTH", kUS, "U_TON_P_100FT", 0.033598448756975346, 0},
    {"D_MASS_P_LENGTH_P_SLOPE", kSI, "U_KG_P_M_P_PERCENT", 1.0, 0},
    {"D_MASS_P_LENGTH_P_SLOPE", kSI, "U_MG_P_100M_P_PERCENT", 0.1, 0},
    {"D_MASS_P_LENGTH_P_SLOPE", kUS, "U_POUND_P_FT_P_PERCENT", 0.6719689751395069, 0},
    {"D_MASS_P_LENGTH_P_SLOPE", kUS, "U_TON_P_100FT_P_PERCENT", 0.033598448756975346, 0},
    {"D_MASS_P_AREA", kSI, "U_MG_P_HA", 1.0, 0},
    {"D_MASS_P_AREA", kSI, "U_KG_P_M2", 0.1, 0},
    {"D_MASS_P_AREA", kSI, "U_KG_P_HA", 1000.0, 0},
    {"D_MASS_P_AREA", kUS, "U_TON_P_AC", 0.4460895608098523, 0},
    {"D_MASS_P_AREA", kUS, "U_POUND_P_FT2", 0.02048161436225217, 0},
    {"D_MASS_P_AREA", kUS, "U_POUND_P_AC", 892.1791216197045, 0},
    {"D_MASS_P_VOLUME", kSI, "U_G_P_CM3", 1.0, 0},
    {"D_MASS_P_VOLUME", kSI, "U_KG_P_M3", 1000.0000000000001, 0},
    {"D_MASS_P_VOLUME", kSI, "U_KG_P_L", 1.0000000000000002, 0},
    {"D_MASS_P_VOLUME", kUS, "U_LB_P_FT3", 62.42796057614463, 0},
    {"D_MASS_P_VOLUME", kUS, "U_LB_P_GAL", 8.345404452019332, 0},
    {"D_MASS_P_TIME", kSI, "U_KG_P_YR", 1.0, 0},
    {"D_MASS_P_TIME", kSI, "U_MG_P_YR", 0.001, 0},
    {"D_MASS_P_TIME", kSI, "U_KG_P_DAY", 0.0027397260273972603, 0},
    {"D_MASS_P_TIME", kUS, "U_POUND_P_YR", 2.2046226218487757, 0},
    {"D_MASS_P_TIME", kUS, "U_TON_P_YR", 0.001102311310924388, 0},
    {"D_MASS_P_TIME", kUS, "U_POUND_P_DAY", 0.006040061977667878, 0},
    {"D_MASS_RATIO", kSI, "U_G_P_KG", 1.0, 0},
    {"D_MASS_RATIO", kSI, "U_KG_P_MG", 1.0, 0},
    {"D_MASS_RATIO", kUS, "U_LB_P_TON", 2.0, 0},
    {"D_MASS_P_AREA_P_TIME", kSI, "U_MG_P_HA_YR", 1.0, 0},
    {"D_MASS_P_AREA_P_TIME", kSI, "U_MG_P_HA_DAY", 0.0027397260273972607, 0},
    {"D_MASS_P_AREA_P_TIME", kSI, "U_MG_P_HA_HR", 0.00011415525114155252, 0},
    {"D_MASS_P_AREA_P_TIME", kSI, "U_KG_P_HA_DAY", 2.7397260273972606, 0},
    {"D_MASS_P_AREA_P_TIME", kSI, "U_KG_P_HA_HR", 0.11415525114155252, 0},
    {"D_MASS_P_AREA_P_TIME", kSI, "U_KG_P_M2_YR", 0.10000000000000002, 0},
    {"D_MASS_P_AREA_P_TIME", kSI, "U_KG_P_M2_DAY", 0.00027397260273972606, 0},
    {"D_MASS_P_AREA_P_TIME", kSI, "U_KG_P_M2_HR", 1.1415525114155253e-05, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_TON_P_AC_YR", 0.4460895608098523, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_TON_P_AC_DAY", 0.0012221631803009652, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_TON_P_AC_HR", 5.092346584587355e-05, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_LB_P_AC_YR", 892.1791216197045, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_LB_P_AC_DAY", 2.4443263606019303, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_LB_P_AC_HR", 0.1018469316917471, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_LB_P_FT2_YR", 0.020481614362252175, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_LB_P_FT2_DAY", 5.6114011951375814e-05, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_LB_P_FT2_HR", 2.338083831307326e-06, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_AUM_P_AC", 0.093928142, 0},
    {"D_MASS_P_AREA_P_TIME", kUS, "U_AC_P_AUM", 10.646436518, 5},
    {"D_MASS_P_AREA_P_STIR", kSI, "U_MG_P_HA_STIR", 1.0, 0},
    {"D_MASS_P_AREA_P_STIR", kSI, "U_KG_P_HA_STIR", 1000.0, 0},
    {"D_MASS_P_AREA_P_STIR", kSI, "U_KG_P_M2_STIR", 0.1, 0},
    {"D_MASS_P_AREA_P_STIR", kUS, "U_TON_P_AC_STIR", 0.4460895608098523, 0},
    {"D_MASS_P_AREA_P_STIR", kUS, "U_LB_P_AC_STIR", 892.1791216197045, 0},
    {"D_MASS_P_AREA_P_STIR", kUS, "U_LB_P_FT2_STIR", 0.02048161436225217, 0},
    {"D_MASS_P_LENGTH_P_TIME", kSI, "U_KG_P_M_P_YR", 0.06832708648161404, 0},
    {"D_MASS_P_LENGTH_P_TIME", kSI, "U_KG_P_M_P_DAY", 0.00018719749720990148, 0},
    {"D_MASS_P_LENGTH_P_TIME", kSI, "U_KG_P_M_P_HR", 7.799895717079227e-06, 0},
    {"D_MASS_P_LENGTH_P_TIME", kSI, "U_MG_M_P_HA_YR", 0.6832708648161403, 0},
    {"D_MASS_P_LENGTH_P_TIME", kUS, "U_TON_FT_P_AC_YR", 1.0, 0},
    {"D_MASS_P_LENGTH_P_TIME", kUS, "U_LB_P_FT_P_YR", 0.04591368227731864, 0},
    {"D_MASS_P_LENGTH_P_TIME", kUS, "U_LB_P_FT_P_DAY", 0.0001257909103488182, 0},
    {"D_MASS_P_LENGTH_P_TIME", kUS, "U_LB_P_FT_P_HR", 5.241287931200758e-06, 0},
    {"D_MASS_P_LENGTH_P_TIME", kUS, "U_LB_P_FT_P_SEC", 1.4559133142224328e-09, 0},
    {"D_VOLUME", kSI, "U_M3", 1.0, 0},
    {"D_VOLUME", kSI, "U_LITERS", 1000.0, 0},
    {"D_VOLUME", kUS, "U_FT3", 35.314666721488585, 0},
    {"D_VOLUME", kUS, "U_GALLONS", 264.1720523581484, 0},
    {"D_VOLUME", kUS, "U_IN3", 61023.74409473229, 0},
    {"D_VOLUME", kUS, "U_Ac_IN", 0.009728558325478951, 0},
    {"D_VOLUME_P_LENGTH", kSI, "U_M3_P_M", 1.0, 0},
    {"D_VOLUME_P_LENGTH", kUS, "U_FT3_P_FT", 10.763910416709722, 0},
    {"D_VOLUME_P_LENGTH_P_TIME", kSI, "U_M3_P_M_P_HR", 0.00011415525114155251, 0},
    {"D_VOLUME_P_LENGTH_P_TIME", kSI, "U_M3_P_M_P_YR", 1.0, 0},
    {"D_VOLUME_P_LENGTH_P_TIME", kSI, "U_M3_P_M_P_DAY", 0.0027397260273972603, 0},
    {"D_VOLUME_P_LENGTH_P_TIME", kSI, "U_M3_P_M_P_SEC", 3.1709791983764586e-08, 0},
    {"D_VOLUME_P_LENGTH_P_TIME", kUS, "U_FT3_P_FT_P_YR", 10.763910416709722, 0},
    {"D_VOLUME_P_LENGTH_P_TIME", kUS, "U_FT3_P_FT_P_DAY", 0.029490165525232113, 0},
    {"D_VOLUME_P_LENGTH_P_TIME", kUS, "U_FT3_P_FT_P_HR", 0.0012287568968846715, 0},
    {"D_VOLUME_P_LENGTH_P_TIME", kUS, "U_FT3_P_FT_P_SEC", 3.4132136024574204e-07, 0},
    {"D_VOLUME_P_AREA", kSI, "U_M3_P_HA", 1.0, 0},
    {"D_VOLUME_P_AREA", kSI, "U_M_DEPTH", 0.0001, 0},
    {"D_VOLUME_P_AREA", kSI, "U_MM_DEPTH", 0.1, 0},
    {"D_VOLUME_P_AREA", kUS, "U_FT3_P_AC", 14.291338582677165, 0},
    {"D_VOLUME_P_AREA", kUS, "U_INCH_DEPTH", 0.003937007874015748, 0},
    {"D_VOLUME_P_AREA", kUS, "U_FT_DEPTH", 0.00032808398950131233, 0},
    {"D_VOLUME_P_AREA_P_TIME", kSI, "U_M3_P_HA_P_YR", 1.0, 0},
    {"D_VOLUME_P_AREA_P_TIME", kSI, "U_MM_P_YR", 0.1, 0},
    {"D_VOLUME_P_AREA_P_TIME", kUS, "U_FT3_P_AC_P_YR", 14.291338582677165, 0},
    {"D_VOLUME_P_AREA_P_TIME", kUS, "U_IN_P_YR", 0.003937007874015749, 0},
    {"D_VOLUME_P_TIME", kSI, "U_M3_P_SEC", 1.0, 0},
    {"D_VOLUME_P_TIME", kSI, "U_LITERS_P_SEC", 1000.0, 0},
    {"D_VOLUME_P_TIME", kSI, "U_LITERS_P_MIN", 60000.0, 0},
    {"D_VOLUME_P_TIME", kSI, "U_LITERS_P_HR", 3600000.0000000005, 0},
    {"D_VOLUME_P_TIME", kSI, "U_LITERS_P_DAY", 86400000.0, 0},
    {"D_VOLUME_P_TIME", kUS, "U_FT3_P_SEC", 35.314666721488585, 0},
    {"D_VOLUME_P_TIME", kUS, "U_FT3_P_HR", 127132.80019735891, 0},
    {"D_VOLUME_P_TIME", kUS, "U_FT3_P_DAY", 3051187.2047366137, 0},
    {"D_VOLUME_P_TIME", kUS, "U_GALLONS_P_MIN", 15850.323141488903, 0},
    {"D_VOLUME_P_TIME", kUS, "U_GALLONS_P_HR", 951019.3884893343, 0},
    {"D_VOLUME_P_TIME", kUS, "U_GALLONS_P_DAY", 22824465.32374402, 0},
    {"D_MASS_P_AREA_P_DEPTH", kSI, "U_KG_P_HA_P_CM", 1.0, 0},
    {"D_MASS_P_AREA_P_DEPTH", kSI, "U_MG_P_HA_P_CM", 0.001, 0},
    {"D_MASS_P_AREA_P_DEPTH", kUS, "U_LB_P_AC_P_IN", 2.266134968914049, 0},
    {"D_MASS_P_AREA_P_DEPTH", kUS, "U_LB_P_AC_P_FT", 27.19361962696859, 0},
    {"D_STIR", kBoth, "U_STIR", 1.0, 0},
    {"D_P_STIR", kBoth, "U_P_STIR", 1.0, 0},
    {"D_TEMP", kSI, "U_DEGREE_C", 1.0, 0},
    {"D_TEMP", kUS, "U_DEGREE_F", 1.8, 1},
    {"D_TEMP", kBoth, "U_DEGREE_K", 1.0, 2},
    {"D_LENGTH", kSI, "U_METER", 1.0, 0},
    {"D_LENGTH", kSI, "U_CM", 100.0, 0},
    {"D_LENGTH", kSI, "U_MM", 1000.0, 0},
    {"D_LENGTH", kSI, "U_MICRON", 1000000.0, 0},
    {"D_LENGTH", kUS, "U_INCH", 39.37007874015748, 0},
    {"D_LENGTH", kSI, "U_KM", 0.001, 0},
    {"D_LENGTH", kUS, "U_MILE", 0.0006213711922373339, 0},
    {"D_LENGTH", kUS, "U_FOOT", 3.280839895013123, 0},
    {"D_DURATION_YEARS", kBoth, "U_YEARS", 1.0, 0},
    {"D_DURATION", kBoth, "U_YEARS_CONVERTIBLE", 0.0027397260273972603, 0},
    {"D_DURATION", kBoth, "U_MONTHS", 0.0328515111695138, 0},
    {"D_DURATION", kBoth, "U_WEEKS", 0.14285714285714285, 0},
    {"D_DURATION", kBoth, "U_DAYS", 1.0, 0},
    {"D_DURATION", kBoth, "U_HOURS", 24.0, 0},
    {"D_DURATION", kBoth, "U_MINUTES", 1440.0, 0},
    {"D_DURATION", kBoth, "U_SECONDS", 86400.0, 0},
    {"D_ANNUAL", kBoth, "U_MMDD", 1.0, 0},
    {"D_ANNUAL", kBoth, "U_JULIAN", 1.0, 0},
    {"D_SINCE", kBoth, "U_DAYS_SINCE", 1.0, 0},
    {"D_SINCE", kBoth, "U_MMDDYY", 1.0, 0},
    {"D_MASS", kSI, "U_KG", 1.0, 0},
    {"D_MASS", kSI, "U_MEGAGRAM", 0.001, 0},
    {"D_MASS", kSI, "U_GRAM", 1000.0, 0},
    {"D_MASS", kUS, "U_POUND", 2.2046226218487757, 0},
    {"D_MASS", kUS, "U_TON", 0.001102311310924388, 0},
    {"D_COUNT_P_AREA", kSI, "U_P_HA", 1.0, 0},
    {"D_COUNT_P_AREA", kUS, "U_P_AC", 0.40468564224000003, 0},
    {"D_AREA", kSI, "U_HECTARE", 1.0, 0},
    {"D_AREA", kSI, "U_M2", 10000.0, 0},
    {"D_AREA", kUS, "U_ACRE", 2.471053814671653, 0},
    {"D_AREA", kUS, "U_FT2", 107639.10416709722, 0},
    {"D_SPEC_SURF_AREA", kSI, "U_M2_P_G", 1.0, 0},
    {"D_SPEC_SURF_AREA", kUS, "U_FT2_P_OZ", 305.15172727394065, 0},
    {"D_EROSIVITY_ANNUAL", kSI, "U_METRIC_EROS_ANNUAL", 17.02, 0},
    {"D_EROSIVITY_ANNUAL", kUS, "U_ENGLISH_EROS_ANNUAL", 1.0, 0},
    {"D_EROSIVITY_STORM", kSI, "U_METRIC_EROS_STORM", 17.02, 0},
    {"D_EROSIVITY_STORM", kUS, "U_ENGLISH_EROS_STORM", 1.0, 0},
    {"D_EROSIVITY_PER_PPT", kSI, "U_METRIC_EROS_PER_MM", 0.6700787401574804, 0},
    {"D_EROSIVITY_PER_PPT", kUS, "U_ENGLISH_EROS_PER_INCH", 1.0, 0},
    {"D_ERODIBILITY", kSI, "U_METRIC_EROD", 0.1317, 0},
    {"D_ERODIBILITY", kUS, "U_ENGLISH_EROD", 1.0, 0},
    {"D_RATE", kSI, "U_RATE_MM_P_HR", 1.0, 0},
    {"D_RATE", kSI, "U_RATE_CM_P_HR", 0.09999999999999999, 0},
    {"D_RATE", kSI, "U_RATE_M_P_SEC", 2.7777777777777776e-07, 0},
    {"D_RATE", kUS, "U_RATE_IN_P_HR", 0.03937007874015748, 0},
    {"D_RATE", kUS, "U_RATE_IN_P_MIN", 0.0006561679790026247, 0},
    {"D_RATE", kUS, "U_RATE_FT_P_HR", 0.003280839895013123, 0},
    {"D_RATE", kUS, "U_RATE_FT_P_SEC", 9.11344415281423e-07, 0},
    {"D_SPEED", kSI, "U_M_P_SEC", 1.0, 0},
    {"D_SPEED", kSI, "U_KM_P_HR", 3.5999999999999996, 0},
    {"D_SPEED", kSI, "U_MM_P_SEC", 1000.0, 0},
    {"D_SPEED", kSI, "U_MM_P_HR", 3600000.0000000005, 0},
    {"D_SPEED", kSI, "U_MM_P_DAY", 86400000.0, 0},
    {"D_SPEED", kUS, "U_FT_P_SEC", 3.280839895013123, 0},
    {"D_SPEED", kUS, "U_FT_P_HR", 11811.023622047243, 0},
    {"D_SPEED", kUS, "U_IN_P_SEC", 39.37007874015748, 0},
    {"D_SPEED", kUS, "U_IN_P_HR", 141732.28346456695, 0},
    {"D_SPEED", kUS, "U_IN_P_DAY", 3401574.803149606, 0},
    {"D_SPEED", kUS, "U_MILES_P_HR", 2.2369362920544025, 0},
    {"D_VOLUME_DIESEL_PER_AREA", kSI, "U_DIESEL_LITERS_P_HECTARE", 9.353956228956228, 0},
    {"D_VOLUME_DIESEL_PER_AREA", kUS, "U_DIESEL_GALLONS_P_ACRE", 1.0, 0},
    {"D_VOLUME_DIESEL_PER_MASS_PER_AREA", kSI, "U_DIESEL_LITERS_P_KG_P_HA", 8.345404452019332, 0},
    {"D_VOLUME_DIESEL_PER_MASS_PER_AREA", kSI, "U_DIESEL_LITERS_P_MG_P_HA", 8345.404452019333, 0},
    {"D_VOLUME_DIESEL_PER_MASS_PER_AREA", kUS, "U_DIESEL_GALLONS_P_LB_P_ACRE", 1.0, 0},
    {"D_VOLUME_DIESEL_PER_MASS_PER_AREA", kUS, "U_DIESEL_GALLONS_P_TON_P_ACRE", 2000.0000000000002, 0},
    {"D_COST", kBoth, "U_US_DOLLARS", 1.0, 0},
    {"D_COST_PER_VOLUME", kSI, "U_US_DOLLARS_P_LITER", 0.2641720523581484, 0},
    {"D_COST_PER_VOLUME", kSI, "U_US_DOLLARS_P_M3", 264.1720523581484, 0},
    {"D_COST_PER_VOLUME", kUS, "U_US_DOLLARS_P_GALLON", 1.0, 0},
    {"D_COST_PER_VOLUME", kUS, "U_US_DOLLARS_P_FT3", 7.480519480519481, 0},
    {"D_COST_PER_TIME", kBoth, "U_US_DOLLARS_P_YEAR", 1.0, 0},
    {"D_COST_PER_AREA", kSI, "U_US_DOLLARS_P_HECTARE", 2.471053814671653, 0},
    {"D_COST_PER_AREA", kSI, "U_US_DOLLARS_P_M2", 0.0002471053814671653, 0},
    {"D_COST_PER_AREA", kUS, "U_US_DOLLARS_P_ACRE", 1.0, 0},
    {"D_COST_PER_AREA", kUS, "U_US_DOLLARS_P_FT2", 2.295684113865932e-05, 0},
    {"D_COST_PER_TIME_PER_AREA", kSI, "U_US_DOLLARS_P_YEAR_P_HECTARE", 2.471053814671653, 0},
    {"D_COST_PER_TIME_PER_AREA", kSI, "U_US_DOLLARS_P_YEAR_P_M2", 0.0002471053814671653, 0},
    {"D_COST_PER_TIME_PER_AREA", kUS, "U_US_DOLLARS_P_YEAR_P_ACRE", 1.0, 0},
    {"D_COST_PER_TIME_PER_AREA", kUS, "U_US_DOLLARS_P_YEAR_P_FT2", 2.295684113865932e-05, 0},
    {"D_COST_PER_TIME_PER_VOLUME", kSI, "U_US_DOLLARS_P_YEAR_P_LITER", 0.2641720523581484, 0},
    {"D_COST_PER_TIME_PER_VOLUME", kSI, "U_US_DOLLARS_P_YEAR_P_M3", 264.1720523581484, 0},
    {"D_COST_PER_TIME_PER_VOLUME", kUS, "U_US_DOLLARS_P_YEAR_P_GALLON", 1.0, 0},
    {"D_COST_PER_TIME_PER_VOLUME", kUS, "U_US_DOLLARS_P_YEAR_P_FT3", 7.480519480519481, 0},
    {"D_ENERGY_PER_VOLUME", kSI, "U_KILO_JOULE_P_LITER", 0.27871626993910154, 0},
    {"D_ENERGY_PER_VOLUME", kSI, "U_MEGA_JOULE_P_LITER", 0.00027871626993910154, 0},
    {"D_ENERGY_PER_VOLUME", kSI, "U_KW_HR_P_LITER", 7.742118609419487e-05, 0},
    {"D_ENERGY_PER_VOLUME", kUS, "U_BTU_P_GALLON", 1.0, 0},
    {"D_ENERGY_PER_VOLUME", kUS, "U_KILO_BTU_P_GALLON", 0.0009999999999999998, 0},
    {"D_ENERGY_PER_VOLUME", kUS, "U_KILO_JOULE_P_GALLON", 1.05505585262, 0},
    {"D_ENERGY_PER_VOLUME", kUS, "U_MEGA_JOULE_P_GALLON", 0.00105505585262, 0},
    {"D_ENERGY_PER_VOLUME", kUS, "U_KW_HR_P_GALLON", 0.0002930710701722222, 0},
    {"D_ENERGY_PER_VOLUME", kUS, "U_HP_HR_P_GALLON", 0.0003930147789222044, 0},
    {"D_ENERGY_PER_AREA", kSI, "U_KW_HR_P_HA", 0.0007241943859189736, 0},
    {"D_ENERGY_PER_AREA", kSI, "U_JOULE_P_M2", 0.2607099789308305, 0},
    {"D_ENERGY_PER_AREA", kSI, "U_KILO_JOULE_P_M2", 0.00026070997893083047, 0},
    {"D_ENERGY_PER_AREA", kSI, "U_KILO_JOULE_P_HA", 2.6070997893083048, 0},
    {"D_ENERGY_PER_AREA", kSI, "U_MEGA_JOULE_P_HA", 0.002607099789308305, 0},
    {"D_ENERGY_PER_AREA", kUS, "U_KW_HR_P_ACRE", 0.00029307107017222225, 0},
    {"D_ENERGY_PER_AREA", kUS, "U_BTU_P_ACRE", 1.0, 0},
    {"D_ENERGY_PER_AREA", kUS, "U_KILO_BTU_P_ACRE", 0.001, 0},
    {"D_ENERGY_PER_AREA", kUS, "U_KILO_JOULE_P_ACRE", 1.05505585262, 0},
    {"D_ENERGY_PER_AREA", kUS, "U_MEGA_JOULE_P_ACRE", 0.00105505585262, 0},
    {"D_ENERGY_PER_AREA", kUS, "U_HP_HR_P_ACRE", 0.0003930147789222045, 0},
    {"D_SHEAR", kSI, "U_N_P_M2", 1.0, 0},
    {"D_SHEAR", kUS, "U_LB_P_FT2", 0.02088543423315013, 0},
    {"D_MASS_ERODIBILITY", kSI, "U_SEC_P_M", 1.0, 0},
    {"D_MASS_ERODIBILITY", kSI, "U_KG_P_N_S", 1.0, 0},
    {"D_MASS_ERODIBILITY", kUS, "U_SEC_P_FT", 0.3048, 0},
    {"D_MASS_ERODIBILITY", kUS, "U_LBM_P_LBF_S", 9.806649999999998, 0},
    {"D_VOLUMETRIC_ERODIBILITY", kSI, "U_CM3_P_N_S", 1.0, 0},
    {"D_VOLUMETRIC_ERODIBILITY", kUS, "U_IN3_P_LBF_S", 0.2714471375263134, 0},
    {"D_MOLAR_CONC", kBoth, "U_MEQ_P_100_G", 1.0, 0},
    {"D_CQESTR_DEGREE_DAYS", kBoth, "U_CQESTR_DEGREE_DAYS", 1.0, 0},
    {"D_WEPP_RILL_EROD", kBoth, "U_RILL_EROD", 1.0, 0},
    {"D_WEPP_INTERRILL_EROD", kBoth, "U_INTERRILL_EROD", 1.0, 0},
};
// Counted from the array itself, so a new row needs no second edit. Row order matters beyond the
// count: SystemUnitFor answers with the first listed unit of a dimension, so the row placed first
// for a system is the one it returns.
const int g_unitTableSize = static_cast<int>(sizeof(g_unitTable) / sizeof(g_unitTable[0]));

CUnits::CUnits() = default;

CUnits::~CUnits() { Clear(); }

// Fills the hash table and both system lists in table order. It adds to what is there, so
// UnitsLoadTable clears first: a second run without that would find the units by name and list
// them twice.
void CUnits::LoadTable() {
    InitHashTable(static_cast<unsigned>(g_unitTableSize));
    for (int i = 0; i < g_unitTableSize; ++i) {
        const UnitTableRow& row = g_unitTable[i];
        CUnit* unit = nullptr;
        // A name is made into a unit once. A later row with the same name would keep the first
        // row's factor and dimension and just add that unit to its own system's list.
        if (!Lookup(row.name, unit)) {
            // The last field marks a factor without a fraction: 1000.0 counts, while 0.1 and
            // 1000.0000000000001 do not, because the comparison is exact. AddToList may take the
            // mark away again.
            unit = new CUnit{row.name, row.dimension, row.kind, row.factor, row.factor == std::floor(row.factor)};
            SetAt(row.name, unit);
        }
        // The unit must be in the hash table by now, because AddToList scans that table. For
        // U_METER, the first D_LENGTH row, the unit itself is the one of factor 1 that the scan
        // finds.
        if (row.system == kSI) AddToList(m_si, unit);
        if (row.system == kUS) AddToList(m_us, unit);
    }
}

// A unit entering a system list clears the whole-factor marks of its dimension when the
// dimension has a unit of factor exactly 1.
void CUnits::AddToList(RArray<CUnit*>& list, CUnit* unit) {
    list.Add(unit);
    bool hasUnitFactor = false;
    // The scan sees the units loaded so far, not the whole table, so the row order decides the
    // outcome. U_DEGREE_K comes after both listed D_TEMP rows and enters no list, so it keeps its
    // mark, while U_DEGREE_C lost its own when it was listed.
    ForEach([&](const std::string&, CUnit* other) {
        if (other->dimension == unit->dimension && other->factor == 1.0) hasUnitFactor = true;
    });
    // A dimension with no unit of factor 1 keeps its marks. So does one with kBoth rows alone,
    // such as D_DURATION, because its units are not passed to this method: U_HOURS with 24 stays
    // marked.
    if (!hasUnitFactor) return;
    ForEach([&](const std::string&, CUnit* other) {
        if (other->dimension == unit->dimension) other->wholeFactor = false;
    });
}

// The hash table owns the units, and the lists borrow the same pointers. The units are therefore
// deleted through the table alone, and the lists are emptied so that they do not keep dead
// pointers. m_selected points at a list, not at a unit, so the chosen system survives and answers
// with nothing until the table is loaded again.
void CUnits::Clear() {
    ForEach([](const std::string&, CUnit* unit) { delete unit; });
    RemoveAll();
    m_us.RemoveAll();
    m_si.RemoveAll();
    m_user.RemoveAll();
}

// Null for an unknown name. The unit belongs to this object, so the pointer is good until Clear.
const CUnit* CUnits::Find(std::string_view name) const {
    CUnit* const* unit = PLookup(name);
    return unit ? *unit : nullptr;
}

namespace {

// Takes a value to the base of its dimension, the common middle step of a conversion. For linear
// units the factor is the number of units in one base unit, so the value is divided by it: 12
// U_INCH / 39.37007874015748 is 0.3048, in metres, since U_METER has factor 1.
double ToBase(const CUnit& unit, double x) {
    switch (unit.kind) {
    // Uses the constant and not the factor 1.8 of the table row: 212 gives 180 /
    // 1.7999999523162842, a hair above 100.
    case UNIT_FAHRENHEIT: return (x - 32.0) / kFahrenheitStep;
    case UNIT_KELVIN: return x - 273.15;
    // The base of D_SLOPE is percent, so 45 degrees becomes 1 * 100 = 100.
    case UNIT_SLOPE_DEGREES: return std::tan(x * kRadiansPerDegree) * 100.0;
    // A ratio of 4 is 100 / 4 = 25 percent; 0 gives 0 instead of a division by zero.
    case UNIT_SLOPE_HORIZ_P_VERT: return std::fabs(x) > kSmallestNormalFloat ? 100.0 / x : 0.0;
    // This kind is the reciprocal of a rate, so the value divides the factor: with 10.646436518, a
    // value of 2 gives 5.323218259 in the base U_MG_P_HA_YR.
    case UNIT_AREA_P_AUM: return std::fabs(x) >= kSmallestNormalFloat ? unit.factor / x : 0.0;
    default: return x / unit.factor;
    }
}

// Undoes ToBase case by case, so the two switches must change together. Linear units multiply: a
// base of 0.3048 comes out as 100 * 0.3048 = 30.48 in U_CM.
double FromBase(const CUnit& unit, double base) {
    switch (unit.kind) {
    // The same step as in ToBase, so that going there and back returns the start value up to
    // rounding; 1.8 in just one of the two would add a drift.
    case UNIT_FAHRENHEIT: return base * kFahrenheitStep + 32.0;
    case UNIT_KELVIN: return base + 273.15;
    case UNIT_SLOPE_DEGREES: return std::atan(base / 100.0) * kDegreesPerRadian;
    case UNIT_SLOPE_HORIZ_P_VERT: return std::fabs(base) > kSmallestNormalFloat ? 100.0 / base : 0.0;
    // The same formula as in ToBase, since this reciprocal is its own inverse: 5.323218259 leads
    // back to 2.
    case UNIT_AREA_P_AUM: return std::fabs(base) >= kSmallestNormalFloat ? unit.factor / base : 0.0;
    default: return unit.factor * base;
    }
}

}  // namespace

// Looks the units up once, so that one conversion can serve many values. It keeps pointers to
// units of the table and must not be used after that table was cleared or reloaded.
CUnitConversion::CUnitConversion(const CUnits& units, std::string_view from, std::string_view to) {
    // Without two different named units there is nothing to convert: m_from is not set, and Apply
    // hands values back unchanged. The equal case is settled before the lookup, so an unknown name
    // converted to itself is not an error.
    if (from.empty() || to.empty() || from == "U_NONE" || to == "U_NONE" || from == to) return;
    const CUnit* fromUnit = units.Find(from);
    const CUnit* toUnit = units.Find(to);
    bool fromNone = fromUnit && fromUnit->dimension == "D_NONE";
    if (!fromNone) {
        // Two unknown names also pass without a change or a failure; a single unknown name is a
        // failure.
        if (!fromUnit && !toUnit) return;
        // A failed pair sets m_result to 0 but leaves m_from unset, so Apply still returns the
        // value as it came. U_METER to U_KG, for example, leaves 5 as 5, and the result is the one
        // sign of the mismatch.
        if (!fromUnit || !toUnit || fromUnit->dimension != toUnit->dimension) {
            m_result = 0;
            return;
        }
    }
    m_from = fromUnit;
    m_to = toUnit;
}

double CUnitConversion::Apply(double value) const {
    // kNoValueFloat marks a missing value and has to come out unchanged; run through a factor, it
    // would look like a real number.
    if (!m_from || value == kNoValueFloat) return value;
    // Going through the base spares a formula for each pair of units. Thus 68 U_DEGREE_F goes to
    // about 20 and from there to about 293.15 U_DEGREE_K.
    double base = ToBase(*m_from, value);
    return m_to ? FromBase(*m_to, base) : base;
}

void CUnitConversion::ApplyAll(const double* values, double* out, long long count) const {
    // The shortcut serves linear pairs. Units of other kinds need their formulas and go through
    // Apply below, as does a conversion with no unit set, which copies the values.
    if (m_from && m_from->kind == UNIT_LINEAR && (!m_to || m_to->kind == UNIT_LINEAR)) {
        // ToBase and FromBase of linear units in one step; a factor of 1 leaves the base exact.
        const double from = m_from->factor, to = m_to ? m_to->factor : 1.0;
        // Divides first and multiplies second, as ToBase and FromBase do. One combined factor to /
        // from would round differently, and a batch could then differ from Apply in the last
        // digit. An output depends on the input at its own index alone, so values and out may be
        // the same array.
        for (long long i = 0; i < count; ++i) out[i] = values[i] == kNoValueFloat ? values[i] : to * (values[i] / from);
        return;
    }
    for (long long i = 0; i < count; ++i) out[i] = Apply(values[i]);
}

// Writes result even on failure, with the unchanged value when the units do not fit, so the return
// value is what tells a conversion from a mismatch.
int CUnits::Convert(std::string_view from, double& result, std::string_view to, double value) const {
    const CUnitConversion conversion(*this, from, to);
    result = conversion.Apply(value);
    // A missing value counts as converted, even between units of different dimensions.
    return value == kNoValueFloat ? 1 : conversion.Result();
}

// Gives the first unit of the same dimension in the selected list, which follows the table order:
// U_FOOT becomes U_METER in SI. A unit that is in the system already can change too: under US,
// U_FOOT becomes U_INCH, whose row comes first.
std::string CUnits::SystemUnitFor(std::string_view unit) const {
    const CUnit* given = Find(unit);
    if (!given) return {};
    for (const CUnit* candidate : *m_selected)
        if (candidate->dimension == given->dimension) return candidate->name;
    return {};
}

int CUnits::SelectSystem(const char* name) {
    std::string_view text = name ? name : "";
    // A null or empty name is not refused: it selects SI, posts the message and still returns 1,
    // so the result does not show that the default was taken.
    if (text.empty()) {
        m_selected = &m_si;
        AppMessageBox("Changing to default (SI) unit system because no unit system was specified.", nullptr,
                      nullptr, MSG_SILENT | MSG_ASSERT);
        return 1;
    }
    if (StrEqualNoCase(text, "US")) {
        m_selected = &m_us;
    } else if (StrEqualNoCase(text, "user")) {
        m_selected = &m_user;
    } else if (StrEqualNoCase(text, "SI")) {
        m_selected = &m_si;
    } else {
        std::string encoded;
        // The refused name goes into the message in encoded form. This path leaves m_selected
        // alone, so the earlier system stays in force.
        const char* shown = XMLEncodeInto(name, &encoded, XML_CODEC_OBJECT);
        AppMessageBox("Failed to change to unrecognized unit system '%s'. Legal system names are 'US', 'SI', 'user'.\n",
                      shown ? shown : "", nullptr, MSG_SILENT | MSG_LAST_ERROR);
        return 0;
    }
    return 1;
}

// Lists the units of both systems in table order, the given one included: U_DEGREE_F yields
// U_DEGREE_C, U_DEGREE_F and U_DEGREE_K. The dimension comes from the loaded units but the names
// from the constant table, so before loading the answer is empty.
CStringArray CUnits::DimensionUnits(std::string_view unit) const {
    CStringArray names;
    const CUnit* own = Find(unit);
    if (!own) return names;
    for (int i = 0; i < g_unitTableSize; ++i)
        if (own->dimension == g_unitTable[i].dimension) names.Add(g_unitTable[i].name);
    return names;
}

// Looks in the lists, which kBoth rows do not enter, so an empty text means either an unknown unit
// or one that belongs to no single system, such as U_PERCENT.
std::string CUnits::SystemOf(std::string_view unit) const {
    auto inList = [unit](const RArray<CUnit*>& list) {
        for (const CUnit* u : list)
            if (u->name == unit) return true;
        return false;
    };
    if (inList(m_si)) return "SI";
    if (inList(m_us)) return "US";
    return {};
}

// Fetched from the current catalogs at each call, so the free functions below follow a change of
// the current catalogs.
CUnits& Units() { return CurrentCatalogs().units; }

void UnitsLoadTable() {
    Units().Clear();
    Units().LoadTable();
}

// Unit pointers and CUnitConversion objects obtained before this call must not be used after it.
void UnitsClear() { Units().Clear(); }

// Null names turn into empty ones, which the conversion treats as nothing to convert, so the value
// comes back as it was.
int UnitConvert(const char* from, double& result, const char* to, double value) {
    return Units().Convert(from ? from : "", result, to ? to : "", value);
}

// Drops the success flag, so a mismatch looks like a value that needed no change: 5 from U_METER
// to U_KG gives 5. Callers that must know the difference use UnitConvert.
double UnitConvertValue(double value, const char* from, const char* to) {
    double result = value;
    UnitConvert(from, result, to, value);
    return result;
}

std::string UnitsSystemUnitFor(const char* unit) { return Units().SystemUnitFor(unit ? unit : ""); }

int UnitsSelectSystem(const char* name) { return Units().SelectSystem(name); }
