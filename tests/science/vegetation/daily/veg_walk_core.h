// Test support of the daily vegetation walk: the amount a residue-addition text lists for one
// vegetation.
#pragma once
#include <string>

#include "science/vegetation/perennial/modveg.h"

namespace testenv {

/// The sum of the items of the vegetation in a residue text; 0 when the text does not list it.
inline double ResidueTextAmount(std::string text, const std::string& vegetation) {
    double sum = 0;
    while (!text.empty()) {
        std::string name;
        const double value = KeyValueTextTakeEntry(text, name);
        if (name == vegetation) sum += value;
    }
    return sum;
}

}  // namespace testenv
