// The one-value reads of the science: a number, a whole number or a text at one index of an
// attribute's first dimension, where the caller says what a missing attribute or an index
// outside it gives (0, the no value or the catalog default, as the function's outputs define).
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The index itself, or the attribute's current row for the current-index mark.
int RowOrCurrent(CAttr* attr, int index);

/// The number at the index (column 0, the interval variant) in the unit (null: the catalog
/// unit); missing when the attribute is null or the index lies outside its first dimension. A
/// stored no value is returned as it is.
double ValueAt(CAttr* attr, int index, const char* unit, double missing);
/// ValueAt, with a stored no value also read as missing.
double ValueOr(CAttr* attr, int index, const char* unit, double missing);
/// ValueOr truncated toward zero; missing also for a value beyond the integer range.
int WholeOr(CAttr* attr, int index, const char* unit, int missing);
/// ValueAt truncated toward zero; missing also for a value beyond the integer range. A stored
/// no value gives its own whole number, which stores back as the no value.
int WholeAt(CAttr* attr, int index, const char* unit, int missing);
/// The catalog default of the parameter in the unit (null: the catalog unit), the missing
/// answer of a read whose Part gives the default there; 0 when the catalog gives none.
double CatalogDefaultOf(const char* name, const char* unit);

/// The text at the index; empty when the attribute is null or the index lies outside it.
std::string TextAt(CAttr* attr, int index);
/// The object at the index of an object-pointer attribute; null when the attribute is null or
/// the index lies outside it.
CSubObj* ObjectAt(CAttr* attr, int index);
/// The integer at the index (column 0): a yes-no, a date, or a number's whole number toward
/// zero (the integer no value for no value); missing when the attribute is null or the index
/// lies outside it.
int IntAt(CAttr* attr, int index, int missing);
