// The units table and the units object: 242 named units in 59 dimensions, conversion
// between any two units of one dimension through the dimension's base unit, and the three
// unit systems ("US", "SI", "user") that say in which unit a dimension is shown.
#pragma once
#include <string>
#include <string_view>

#include "framework/util/containers.h"

/// How a unit's values relate to its dimension's base unit.
enum UnitKind {
    UNIT_LINEAR = 0,          ///< unit value = base value x factor
    UNIT_FAHRENHEIT = 1,
    UNIT_KELVIN = 2,
    UNIT_SLOPE_DEGREES = 3,
    UNIT_SLOPE_HORIZ_P_VERT = 4,  ///< horizontal distance per unit of vertical rise
    UNIT_AREA_P_AUM = 5,      ///< unit value = factor / base value
};

/// Which unit-system list a row of the table enters.
enum UnitSystem { UNIT_SYSTEM_BOTH = 0, UNIT_SYSTEM_SI = 1, UNIT_SYSTEM_US = 2 };

/// One row of the constant units table.
struct UnitTableRow {
    const char* dimension;
    int system;
    const char* name;
    double factor;
    int kind;
};

/// The constant table, in order, and its length.
extern const UnitTableRow g_unitTable[];
extern const int g_unitTableSize;

struct CUnit {
    std::string name;
    std::string dimension;
    int kind = UNIT_LINEAR;
    double factor = 1.0;
    bool wholeFactor = false;  ///< read by nobody yet; kept as the table load leaves it
};

/// The units object: unit name to CUnit (owned) and the three system lists.
class CUnits : public RMapNameToValue<CUnit*> {
public:
    CUnits();
    ~CUnits();
    CUnits(const CUnits&) = delete;
    CUnits& operator=(const CUnits&) = delete;

    /// Fills the map and the SI and US lists from the constant table.
    void LoadTable();
    /// Frees every unit and empties the lists.
    void Clear();

    const CUnit* Find(std::string_view name) const;
    /// Converts value from one unit to another into result: 1 when converted or passed
    /// through, 0 (result = value) when the units are of different dimensions.
    int Convert(std::string_view from, double& result, std::string_view to, double value) const;
    /// The first unit of the selected system with the unit's dimension; empty when none.
    std::string SystemUnitFor(std::string_view unit) const;
    /// The units of the unit's dimension, in the table's order; empty for a unit not in it.
    CStringArray DimensionUnits(std::string_view unit) const;
    /// "SI" or "US" when the unit is in that system's list, else empty.
    std::string SystemOf(std::string_view unit) const;
    /// Selects "US", "SI" or "user" (any case); an empty name selects SI with a note.
    /// 0 with a message for any other name, the selection unchanged.
    int SelectSystem(const char* name);

    const RArray<CUnit*>& SelectedList() const { return *m_selected; }
    const RArray<CUnit*>& UsList() const { return m_us; }
    const RArray<CUnit*>& SiList() const { return m_si; }
    const RArray<CUnit*>& UserList() const { return m_user; }

private:
    void AddToList(RArray<CUnit*>& list, CUnit* unit);

    RArray<CUnit*> m_us;
    RArray<CUnit*> m_si;
    RArray<CUnit*> m_user;
    RArray<CUnit*>* m_selected = &m_us;
};

/// A conversion from one unit to another with both looked up once, for many values: Apply
/// gives what CUnits::Convert gives for each.
class CUnitConversion {
public:
    CUnitConversion(const CUnits& units, std::string_view from, std::string_view to);
    /// Convert's result: 0 when the units are of different dimensions.
    int Result() const { return m_result; }
    /// Whether values pass unchanged.
    bool PassesThrough() const { return !m_from; }
    double Apply(double value) const;
    /// Apply of count values into out (which may be values).
    void ApplyAll(const double* values, double* out, long long count) const;

private:
    const CUnit* m_from = nullptr;  ///< null: values pass unchanged
    const CUnit* m_to = nullptr;    ///< null with a unit of no dimension: to the base unit
    int m_result = 1;
};

/// The units of the live core (framework/catalog/catalog_set.h).
CUnits& Units();

/// The entry points the rest of the system calls, on Units().
void UnitsLoadTable();
void UnitsClear();
int UnitConvert(const char* from, double& result, const char* to, double value);
double UnitConvertValue(double value, const char* from, const char* to);
std::string UnitsSystemUnitFor(const char* unit);
int UnitsSelectSystem(const char* name);
