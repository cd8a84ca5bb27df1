// What the index functions share: the profile that owns an index sub-object, an input read
// as a number (0 when missing) or a choice text (the listing default when not valid), and the
// look-up of a text in a factor table held as data; the store of a one-value output.
#pragma once
#include <cstddef>
#include <string>

class CAttr;
class CSubObj;

/// The SLOPE that owns the sub-object; null without one.
CSubObj* OwnerSlope(CSubObj* sub);
/// The number at index 0 of the parameter in the unit, recorded as an input; 0 when missing
/// or without value.
double InputValue(CSubObj* object, const char* name, const char* unit);
/// The choice text at index 0, recorded as an input; "" when missing.
std::string InputChoice(CSubObj* object, const char* name);

/// Stores one value of the running function's output in the unit; a value that is not finite
/// is stored as the no value and reported once. 1 when it changed.
int StoreOutput(const char* name, double value, const char* unit);
/// StoreOutput into the output given; 0 without one.
int StoreOutputValue(CAttr* out, double value, const char* unit);
/// Stores a choice text of the running function's output; 1 when it changed.
int StoreOutputChoice(const char* name, const char* text);

/// One row of a factor table: a choice text and its value.
template <class Value>
struct FactorRow {
    const char* text;
    Value value;
};
/// The value of the row whose text is the text, else the fallback ("any other text").
template <class Value, std::size_t N>
Value FactorOf(const FactorRow<Value> (&rows)[N], const std::string& text, Value fallback) {
    for (const FactorRow<Value>& row : rows)
        if (text == row.text) return row.value;
    return fallback;
}
