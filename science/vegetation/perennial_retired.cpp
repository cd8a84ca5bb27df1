// The retired perennial functions: bound by the catalog under their names, never run.
#include "science/vegetation/perennial.h"

int FnVegPerennBirthDeath(CAttr*, CSubObj*) {
    return 0;
}
int FnVegPerennSums(CAttr*, CSubObj*) {
    return 0;
}
int FnVegPerennBirthDeathFromMonthlyForage(CAttr*, CSubObj*) {
    return 0;
}
