#!/usr/bin/env python3
# Independent check of the units table: every linear factor is recomputed here from exact
# definitions (foot 0.3048 m, pound 0.45359237 kg, acre 4046.8564224 m2, US gallon
# 3.785411784 L, standard gravity 9.80665 m/s2, International Table BTU 1055.05585262 J)
# and compared with the table the library dumps (name, dimension, system, kind, factor per
# line, tab-separated). Rows whose factor is a convention of the model rather than a
# definition are listed in CONVENTIONS with the value they must hold.
import sys

FT = 0.3048
INCH = 0.0254
MILE = 5280 * FT
LB = 0.45359237
TON = 2000 * LB
OZ = LB / 16
ACRE = 4046.8564224
HA = 1.0e4
GAL = 3.785411784e-3
L = 1.0e-3
MG = 1000.0  # megagram, in kg
G = 1.0e-3
MIN = 60.0
HR = 3600.0
DAY = 86400.0
YR = 365 * DAY
GRAVITY = 9.80665
LBF = LB * GRAVITY
BTU = 1055.05585262
KWH = 3.6e6
HP_HR = 550 * FT * LBF * HR

BOTH, SI, US = 0, 1, 2

# Conventions: (value the table must hold, why). Non-linear kinds keep factor 1 or the
# Fahrenheit step, the slope kinds are formulas, and a few agricultural units are the
# model's published conversion constants.
CONVENTIONS = {
    "U_DEGREES": (1.0, "slope in degrees: a formula, not a factor"),
    "U_SLOPE_HORIZ_P_VERT": (1.0, "horizontal per vertical: a reciprocal formula"),
    "U_DEGREE_F": (1.8, "offset scale; the conversion uses its own constant"),
    "U_DEGREE_K": (1.0, "offset scale"),
    "U_AUM_P_AC": (0.093928142, "animal-unit-months: forage convention of the model"),
    "U_AC_P_AUM": (10.646436518, "reciprocal of U_AUM_P_AC (kind 5)"),
    "U_MONTHS": (1 / 30.44, "a month of 30.44 days"),
    "U_METRIC_EROS_ANNUAL": (17.02, "published erosivity conversion constant"),
    "U_METRIC_EROS_STORM": (17.02, "published erosivity conversion constant"),
    "U_METRIC_EROS_PER_MM": (17.02 / 25.4, "erosivity constant per millimetre"),
    "U_METRIC_EROD": (0.1317, "published erodibility conversion constant"),
}

# The table in order: dimension, then (unit, system, kind, size of one unit in SI units of
# the dimension, or None for a convention). The factor of a unit is size(base) / size(unit).
TABLE = [
    ("D_P_TIME", [("U_P_DAY", BOTH, 0, 1 / DAY), ("U_P_SEC", BOTH, 0, 1.0), ("U_P_MIN", BOTH, 0, 1 / MIN),
                  ("U_P_HR", BOTH, 0, 1 / HR), ("U_P_YR", BOTH, 0, 1 / YR)]),
    ("D_CONCENTRATION", [("U_PPM", BOTH, 0, 1.0)]),
    ("D_NONE", [("U_NONE", BOTH, 0, 1.0)]),
    ("D_RELATIVE_AMOUNT", [("U_PERCENT", BOTH, 0, 0.01), ("U_FRACTION", BOTH, 0, 1.0)]),
    ("D_SLOPE", [("U_PERCENT_SLOPE", BOTH, 0, 0.01), ("U_GRADE_SLOPE", BOTH, 0, 1.0),
                 ("U_DEGREES", BOTH, 3, None), ("U_SLOPE_HORIZ_P_VERT", BOTH, 4, None)]),
    ("D_PH", [("U_PH_UNITS", BOTH, 0, 1.0)]),
    ("D_NUM_P_AREA", [("U_NUM_P_HECTARE", SI, 0, 1 / HA), ("U_NUM_P_M2", SI, 0, 1.0),
                      ("U_NUM_P_ACRE", US, 0, 1 / ACRE), ("U_NUM_P_FT2", US, 0, 1 / FT**2)]),
    ("D_MASS_DISTANCE_P_AREA", [("U_TON_FT_P_AC", US, 0, 1.0)]),
    ("D_MASS_P_LENGTH", [("U_KG_P_M", SI, 0, 1.0), ("U_MG_P_100M", SI, 0, MG / 100),
                         ("U_POUND_P_FT", US, 0, LB / FT), ("U_TON_P_100FT", US, 0, TON / (100 * FT))]),
    ("D_MASS_P_LENGTH_P_SLOPE", [("U_KG_P_M_P_PERCENT", SI, 0, 1.0), ("U_MG_P_100M_P_PERCENT", SI, 0, MG / 100),
                                 ("U_POUND_P_FT_P_PERCENT", US, 0, LB / FT),
                                 ("U_TON_P_100FT_P_PERCENT", US, 0, TON / (100 * FT))]),
    ("D_MASS_P_AREA", [("U_MG_P_HA", SI, 0, MG / HA), ("U_KG_P_M2", SI, 0, 1.0), ("U_KG_P_HA", SI, 0, 1 / HA),
                       ("U_TON_P_AC", US, 0, TON / ACRE), ("U_POUND_P_FT2", US, 0, LB / FT**2),
                       ("U_POUND_P_AC", US, 0, LB / ACRE)]),
    ("D_MASS_P_VOLUME", [("U_G_P_CM3", SI, 0, G / 1e-6), ("U_KG_P_M3", SI, 0, 1.0), ("U_KG_P_L", SI, 0, 1 / L),
                         ("U_LB_P_FT3", US, 0, LB / FT**3), ("U_LB_P_GAL", US, 0, LB / GAL)]),
    ("D_MASS_P_TIME", [("U_KG_P_YR", SI, 0, 1 / YR), ("U_MG_P_YR", SI, 0, MG / YR), ("U_KG_P_DAY", SI, 0, 1 / DAY),
                       ("U_POUND_P_YR", US, 0, LB / YR), ("U_TON_P_YR", US, 0, TON / YR),
                       ("U_POUND_P_DAY", US, 0, LB / DAY)]),
    ("D_MASS_RATIO", [("U_G_P_KG", SI, 0, G), ("U_KG_P_MG", SI, 0, 1 / MG), ("U_LB_P_TON", US, 0, LB / TON)]),
    ("D_MASS_P_AREA_P_TIME", [
        ("U_MG_P_HA_YR", SI, 0, MG / HA / YR), ("U_MG_P_HA_DAY", SI, 0, MG / HA / DAY),
        ("U_MG_P_HA_HR", SI, 0, MG / HA / HR), ("U_KG_P_HA_DAY", SI, 0, 1 / HA / DAY),
        ("U_KG_P_HA_HR", SI, 0, 1 / HA / HR), ("U_KG_P_M2_YR", SI, 0, 1 / YR), ("U_KG_P_M2_DAY", SI, 0, 1 / DAY),
        ("U_KG_P_M2_HR", SI, 0, 1 / HR), ("U_TON_P_AC_YR", US, 0, TON / ACRE / YR),
        ("U_TON_P_AC_DAY", US, 0, TON / ACRE / DAY), ("U_TON_P_AC_HR", US, 0, TON / ACRE / HR),
        ("U_LB_P_AC_YR", US, 0, LB / ACRE / YR), ("U_LB_P_AC_DAY", US, 0, LB / ACRE / DAY),
        ("U_LB_P_AC_HR", US, 0, LB / ACRE / HR), ("U_LB_P_FT2_YR", US, 0, LB / FT**2 / YR),
        ("U_LB_P_FT2_DAY", US, 0, LB / FT**2 / DAY), ("U_LB_P_FT2_HR", US, 0, LB / FT**2 / HR),
        ("U_AUM_P_AC", US, 0, None), ("U_AC_P_AUM", US, 5, None)]),
    ("D_MASS_P_AREA_P_STIR", [("U_MG_P_HA_STIR", SI, 0, MG / HA), ("U_KG_P_HA_STIR", SI, 0, 1 / HA),
                              ("U_KG_P_M2_STIR", SI, 0, 1.0), ("U_TON_P_AC_STIR", US, 0, TON / ACRE),
                              ("U_LB_P_AC_STIR", US, 0, LB / ACRE), ("U_LB_P_FT2_STIR", US, 0, LB / FT**2)]),
    ("D_MASS_P_LENGTH_P_TIME", [
        ("U_KG_P_M_P_YR", SI, 0, 1 / YR), ("U_KG_P_M_P_DAY", SI, 0, 1 / DAY), ("U_KG_P_M_P_HR", SI, 0, 1 / HR),
        ("U_MG_M_P_HA_YR", SI, 0, MG / HA / YR), ("U_TON_FT_P_AC_YR", US, 0, TON * FT / ACRE / YR),
        ("U_LB_P_FT_P_YR", US, 0, LB / FT / YR), ("U_LB_P_FT_P_DAY", US, 0, LB / FT / DAY),
        ("U_LB_P_FT_P_HR", US, 0, LB / FT / HR), ("U_LB_P_FT_P_SEC", US, 0, LB / FT)]),
    ("D_VOLUME", [("U_M3", SI, 0, 1.0), ("U_LITERS", SI, 0, L), ("U_FT3", US, 0, FT**3), ("U_GALLONS", US, 0, GAL),
                  ("U_IN3", US, 0, INCH**3), ("U_Ac_IN", US, 0, ACRE * INCH)]),
    ("D_VOLUME_P_LENGTH", [("U_M3_P_M", SI, 0, 1.0), ("U_FT3_P_FT", US, 0, FT**2)]),
    ("D_VOLUME_P_LENGTH_P_TIME", [
        ("U_M3_P_M_P_HR", SI, 0, 1 / HR), ("U_M3_P_M_P_YR", SI, 0, 1 / YR), ("U_M3_P_M_P_DAY", SI, 0, 1 / DAY),
        ("U_M3_P_M_P_SEC", SI, 0, 1.0), ("U_FT3_P_FT_P_YR", US, 0, FT**2 / YR),
        ("U_FT3_P_FT_P_DAY", US, 0, FT**2 / DAY), ("U_FT3_P_FT_P_HR", US, 0, FT**2 / HR),
        ("U_FT3_P_FT_P_SEC", US, 0, FT**2)]),
    ("D_VOLUME_P_AREA", [("U_M3_P_HA", SI, 0, 1 / HA), ("U_M_DEPTH", SI, 0, 1.0), ("U_MM_DEPTH", SI, 0, 1e-3),
                         ("U_FT3_P_AC", US, 0, FT**3 / ACRE), ("U_INCH_DEPTH", US, 0, INCH),
                         ("U_FT_DEPTH", US, 0, FT)]),
    ("D_VOLUME_P_AREA_P_TIME", [("U_M3_P_HA_P_YR", SI, 0, 1 / HA / YR), ("U_MM_P_YR", SI, 0, 1e-3 / YR),
                                ("U_FT3_P_AC_P_YR", US, 0, FT**3 / ACRE / YR), ("U_IN_P_YR", US, 0, INCH / YR)]),
    ("D_VOLUME_P_TIME", [
        ("U_M3_P_SEC", SI, 0, 1.0), ("U_LITERS_P_SEC", SI, 0, L), ("U_LITERS_P_MIN", SI, 0, L / MIN),
        ("U_LITERS_P_HR", SI, 0, L / HR), ("U_LITERS_P_DAY", SI, 0, L / DAY), ("U_FT3_P_SEC", US, 0, FT**3),
        ("U_FT3_P_HR", US, 0, FT**3 / HR), ("U_FT3_P_DAY", US, 0, FT**3 / DAY),
        ("U_GALLONS_P_MIN", US, 0, GAL / MIN), ("U_GALLONS_P_HR", US, 0, GAL / HR),
        ("U_GALLONS_P_DAY", US, 0, GAL / DAY)]),
    ("D_MASS_P_AREA_P_DEPTH", [("U_KG_P_HA_P_CM", SI, 0, 1 / HA / 0.01), ("U_MG_P_HA_P_CM", SI, 0, MG / HA / 0.01),
                               ("U_LB_P_AC_P_IN", US, 0, LB / ACRE / INCH),
                               ("U_LB_P_AC_P_FT", US, 0, LB / ACRE / FT)]),
    ("D_STIR", [("U_STIR", BOTH, 0, 1.0)]),
    ("D_P_STIR", [("U_P_STIR", BOTH, 0, 1.0)]),
    ("D_TEMP", [("U_DEGREE_C", SI, 0, 1.0), ("U_DEGREE_F", US, 1, None), ("U_DEGREE_K", BOTH, 2, None)]),
    ("D_LENGTH", [("U_METER", SI, 0, 1.0), ("U_CM", SI, 0, 0.01), ("U_MM", SI, 0, 1e-3), ("U_MICRON", SI, 0, 1e-6),
                  ("U_INCH", US, 0, INCH), ("U_KM", SI, 0, 1000.0), ("U_MILE", US, 0, MILE),
                  ("U_FOOT", US, 0, FT)]),
    ("D_DURATION_YEARS", [("U_YEARS", BOTH, 0, 1.0)]),
    ("D_DURATION", [("U_YEARS_CONVERTIBLE", BOTH, 0, YR), ("U_MONTHS", BOTH, 0, None),
                    ("U_WEEKS", BOTH, 0, 7 * DAY), ("U_DAYS", BOTH, 0, DAY), ("U_HOURS", BOTH, 0, HR),
                    ("U_MINUTES", BOTH, 0, MIN), ("U_SECONDS", BOTH, 0, 1.0)]),
    ("D_ANNUAL", [("U_MMDD", BOTH, 0, 1.0), ("U_JULIAN", BOTH, 0, 1.0)]),
    ("D_SINCE", [("U_DAYS_SINCE", BOTH, 0, 1.0), ("U_MMDDYY", BOTH, 0, 1.0)]),
    ("D_MASS", [("U_KG", SI, 0, 1.0), ("U_MEGAGRAM", SI, 0, MG), ("U_GRAM", SI, 0, G), ("U_POUND", US, 0, LB),
                ("U_TON", US, 0, TON)]),
    ("D_COUNT_P_AREA", [("U_P_HA", SI, 0, 1 / HA), ("U_P_AC", US, 0, 1 / ACRE)]),
    ("D_AREA", [("U_HECTARE", SI, 0, HA), ("U_M2", SI, 0, 1.0), ("U_ACRE", US, 0, ACRE), ("U_FT2", US, 0, FT**2)]),
    ("D_SPEC_SURF_AREA", [("U_M2_P_G", SI, 0, 1 / G), ("U_FT2_P_OZ", US, 0, FT**2 / OZ)]),
    ("D_EROSIVITY_ANNUAL", [("U_METRIC_EROS_ANNUAL", SI, 0, None), ("U_ENGLISH_EROS_ANNUAL", US, 0, 1.0)]),
    ("D_EROSIVITY_STORM", [("U_METRIC_EROS_STORM", SI, 0, None), ("U_ENGLISH_EROS_STORM", US, 0, 1.0)]),
    ("D_EROSIVITY_PER_PPT", [("U_METRIC_EROS_PER_MM", SI, 0, None), ("U_ENGLISH_EROS_PER_INCH", US, 0, 1.0)]),
    ("D_ERODIBILITY", [("U_METRIC_EROD", SI, 0, None), ("U_ENGLISH_EROD", US, 0, 1.0)]),
    ("D_RATE", [("U_RATE_MM_P_HR", SI, 0, 1e-3 / HR), ("U_RATE_CM_P_HR", SI, 0, 0.01 / HR),
                ("U_RATE_M_P_SEC", SI, 0, 1.0), ("U_RATE_IN_P_HR", US, 0, INCH / HR),
                ("U_RATE_IN_P_MIN", US, 0, INCH / MIN), ("U_RATE_FT_P_HR", US, 0, FT / HR),
                ("U_RATE_FT_P_SEC", US, 0, FT)]),
    ("D_SPEED", [("U_M_P_SEC", SI, 0, 1.0), ("U_KM_P_HR", SI, 0, 1000 / HR), ("U_MM_P_SEC", SI, 0, 1e-3),
                 ("U_MM_P_HR", SI, 0, 1e-3 / HR), ("U_MM_P_DAY", SI, 0, 1e-3 / DAY), ("U_FT_P_SEC", US, 0, FT),
                 ("U_FT_P_HR", US, 0, FT / HR), ("U_IN_P_SEC", US, 0, INCH), ("U_IN_P_HR", US, 0, INCH / HR),
                 ("U_IN_P_DAY", US, 0, INCH / DAY), ("U_MILES_P_HR", US, 0, MILE / HR)]),
    ("D_VOLUME_DIESEL_PER_AREA", [("U_DIESEL_LITERS_P_HECTARE", SI, 0, L / HA),
                                  ("U_DIESEL_GALLONS_P_ACRE", US, 0, GAL / ACRE)]),
    # Fuel per unit of yield: (volume per area) per (mass per area), so the areas cancel.
    ("D_VOLUME_DIESEL_PER_MASS_PER_AREA", [("U_DIESEL_LITERS_P_KG_P_HA", SI, 0, L),
                                           ("U_DIESEL_LITERS_P_MG_P_HA", SI, 0, L / MG),
                                           ("U_DIESEL_GALLONS_P_LB_P_ACRE", US, 0, GAL / LB),
                                           ("U_DIESEL_GALLONS_P_TON_P_ACRE", US, 0, GAL / TON)]),
    ("D_COST", [("U_US_DOLLARS", BOTH, 0, 1.0)]),
    ("D_COST_PER_VOLUME", [("U_US_DOLLARS_P_LITER", SI, 0, 1 / L), ("U_US_DOLLARS_P_M3", SI, 0, 1.0),
                           ("U_US_DOLLARS_P_GALLON", US, 0, 1 / GAL), ("U_US_DOLLARS_P_FT3", US, 0, 1 / FT**3)]),
    ("D_COST_PER_TIME", [("U_US_DOLLARS_P_YEAR", BOTH, 0, 1.0)]),
    ("D_COST_PER_AREA", [("U_US_DOLLARS_P_HECTARE", SI, 0, 1 / HA), ("U_US_DOLLARS_P_M2", SI, 0, 1.0),
                         ("U_US_DOLLARS_P_ACRE", US, 0, 1 / ACRE), ("U_US_DOLLARS_P_FT2", US, 0, 1 / FT**2)]),
    ("D_COST_PER_TIME_PER_AREA", [("U_US_DOLLARS_P_YEAR_P_HECTARE", SI, 0, 1 / HA),
                                  ("U_US_DOLLARS_P_YEAR_P_M2", SI, 0, 1.0),
                                  ("U_US_DOLLARS_P_YEAR_P_ACRE", US, 0, 1 / ACRE),
                                  ("U_US_DOLLARS_P_YEAR_P_FT2", US, 0, 1 / FT**2)]),
    ("D_COST_PER_TIME_PER_VOLUME", [("U_US_DOLLARS_P_YEAR_P_LITER", SI, 0, 1 / L),
                                    ("U_US_DOLLARS_P_YEAR_P_M3", SI, 0, 1.0),
                                    ("U_US_DOLLARS_P_YEAR_P_GALLON", US, 0, 1 / GAL),
                                    ("U_US_DOLLARS_P_YEAR_P_FT3", US, 0, 1 / FT**3)]),
    ("D_ENERGY_PER_VOLUME", [
        ("U_KILO_JOULE_P_LITER", SI, 0, 1e3 / L), ("U_MEGA_JOULE_P_LITER", SI, 0, 1e6 / L),
        ("U_KW_HR_P_LITER", SI, 0, KWH / L), ("U_BTU_P_GALLON", US, 0, BTU / GAL),
        ("U_KILO_BTU_P_GALLON", US, 0, 1e3 * BTU / GAL), ("U_KILO_JOULE_P_GALLON", US, 0, 1e3 / GAL),
        ("U_MEGA_JOULE_P_GALLON", US, 0, 1e6 / GAL), ("U_KW_HR_P_GALLON", US, 0, KWH / GAL),
        ("U_HP_HR_P_GALLON", US, 0, HP_HR / GAL)]),
    ("D_ENERGY_PER_AREA", [
        ("U_KW_HR_P_HA", SI, 0, KWH / HA), ("U_JOULE_P_M2", SI, 0, 1.0), ("U_KILO_JOULE_P_M2", SI, 0, 1e3),
        ("U_KILO_JOULE_P_HA", SI, 0, 1e3 / HA), ("U_MEGA_JOULE_P_HA", SI, 0, 1e6 / HA),
        ("U_KW_HR_P_ACRE", US, 0, KWH / ACRE), ("U_BTU_P_ACRE", US, 0, BTU / ACRE),
        ("U_KILO_BTU_P_ACRE", US, 0, 1e3 * BTU / ACRE), ("U_KILO_JOULE_P_ACRE", US, 0, 1e3 / ACRE),
        ("U_MEGA_JOULE_P_ACRE", US, 0, 1e6 / ACRE), ("U_HP_HR_P_ACRE", US, 0, HP_HR / ACRE)]),
    ("D_SHEAR", [("U_N_P_M2", SI, 0, 1.0), ("U_LB_P_FT2", US, 0, LBF / FT**2)]),
    ("D_MASS_ERODIBILITY", [("U_SEC_P_M", SI, 0, 1.0), ("U_KG_P_N_S", SI, 0, 1.0), ("U_SEC_P_FT", US, 0, 1 / FT),
                            ("U_LBM_P_LBF_S", US, 0, LB / LBF)]),
    ("D_VOLUMETRIC_ERODIBILITY", [("U_CM3_P_N_S", SI, 0, 1e-6), ("U_IN3_P_LBF_S", US, 0, INCH**3 / LBF)]),
    ("D_MOLAR_CONC", [("U_MEQ_P_100_G", BOTH, 0, 1.0)]),
    ("D_CQESTR_DEGREE_DAYS", [("U_CQESTR_DEGREE_DAYS", BOTH, 0, 1.0)]),
    ("D_WEPP_RILL_EROD", [("U_RILL_EROD", BOTH, 0, 1.0)]),
    ("D_WEPP_INTERRILL_EROD", [("U_INTERRILL_EROD", BOTH, 0, 1.0)]),
]


# Dimensions whose base unit (factor 1) is not their first unit.
BASES = {
    "D_MASS_P_LENGTH_P_TIME": "U_TON_FT_P_AC_YR",
    "D_VOLUME_P_LENGTH_P_TIME": "U_M3_P_M_P_YR",
    "D_DURATION": "U_DAYS",
    "D_EROSIVITY_ANNUAL": "U_ENGLISH_EROS_ANNUAL",
    "D_EROSIVITY_STORM": "U_ENGLISH_EROS_STORM",
    "D_EROSIVITY_PER_PPT": "U_ENGLISH_EROS_PER_INCH",
    "D_ERODIBILITY": "U_ENGLISH_EROD",
    "D_VOLUME_DIESEL_PER_AREA": "U_DIESEL_GALLONS_P_ACRE",
    "D_VOLUME_DIESEL_PER_MASS_PER_AREA": "U_DIESEL_GALLONS_P_LB_P_ACRE",
    "D_COST_PER_VOLUME": "U_US_DOLLARS_P_GALLON",
    "D_COST_PER_AREA": "U_US_DOLLARS_P_ACRE",
    "D_COST_PER_TIME_PER_AREA": "U_US_DOLLARS_P_YEAR_P_ACRE",
    "D_COST_PER_TIME_PER_VOLUME": "U_US_DOLLARS_P_YEAR_P_GALLON",
    "D_ENERGY_PER_VOLUME": "U_BTU_P_GALLON",
    "D_ENERGY_PER_AREA": "U_BTU_P_ACRE",
}


def expected_rows():
    """(unit, dimension, system, kind, factor) in table order."""
    rows = []
    for dimension, units in TABLE:
        base = BASES.get(dimension, units[0][0])
        base_size = next(size for name, _, _, size in units if name == base)
        for name, system, kind, size in units:
            if size is None:
                factor = CONVENTIONS[name][0]
            else:
                factor = base_size / size
            rows.append((name, dimension, system, kind, factor))
    return rows


def read_dump(path):
    rows = []
    with open(path, encoding="ascii") as f:
        for line in f:
            name, dimension, system, kind, factor = line.rstrip("\n").split("\t")
            rows.append((name, dimension, int(system), int(kind), float(factor)))
    return rows


def compare(actual, expected):
    faults = []
    if len(actual) != len(expected):
        faults.append(f"{len(actual)} rows, expected {len(expected)}")
    for got, want in zip(actual, expected):
        if got[:4] != want[:4]:
            faults.append(f"row {got[:4]} differs from {want[:4]}")
        elif abs(got[4] - want[4]) > 1e-12 * abs(want[4]):
            faults.append(f"{got[0]}: factor {got[4]!r}, expected {want[4]!r}")
    return faults


def main():
    expected = expected_rows()
    assert len(expected) == 242, len(expected)
    assert len(TABLE) == 59, len(TABLE)
    systems = [row[2] for row in expected]
    assert (systems.count(BOTH), systems.count(SI), systems.count(US)) == (35, 99, 108), systems
    if len(sys.argv) != 2:
        for row in expected:
            print("\t".join([row[0], row[1], str(row[2]), str(row[3]), repr(row[4])]))
        return 0
    faults = compare(read_dump(sys.argv[1]), expected)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
