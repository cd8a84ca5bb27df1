// Management instances: the defaults of an instance from its owner, the filling of an instance
// from one management layer of a slope, and the generated instance file of a cell, named after
// the instance's values, shared by the cells whose instances are alike.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// Fills the instance from management layer r of the slope (-1 or the smallest integer: the
/// current index of MAN_PTR): management, levels, yield and residue tables. Every value stored
/// is marked custom. The OR of the change results; 0 when the slope has no MAN_PTR[r].
int ManInstanceSetFromSlope(CSubObj* slope, CSubObj* instance, int r);
int ManInstanceManFromSlope(CSubObj* slope, CSubObj* instance, int r);
int ManInstanceLevelsFromSlope(CSubObj* slope, CSubObj* instance);
/// The rows of the slope's table whose management text equals the name exactly; one row
/// without values when none does.
int ManInstanceYieldInputsFromSlope(CSubObj* instanceTable, CSubObj* slopeTable, const std::string& management);
int ManInstanceResInputsFromSlope(CSubObj* instanceTable, CSubObj* slopeTable, const std::string& management);

/// What the generated file name of an instance spells out. A whole number of -100000000 is the
/// no value; a number of the tables equal to -1.0e8 likewise.
struct ManInstanceNameValues {
    std::string management;  ///< the text of the management pointer
    int duration = 0;
    std::string rotation;
    int delay = 0;
    std::string burial;
    std::string yieldLevel;
    std::vector<double> yields;   ///< per row, in number per acre
    std::vector<double> amounts;  ///< per row, in pounds per acre
};
/// "management-instances\MAN=m DUR=d ROT=r DELAY=y BURIAL=b YIELDLEVEL=l YIELDS=v RES=w": m the
/// management's short name with the combination escape (no backslash or slash in it), the
/// numbers "%lf" joined by "_", "NaN" for the no value.
std::string ManInstanceNameText(const ManInstanceNameValues& values);
/// The generated file name of an instance, "management-instances\MAN=... RES=...", every value
/// read recorded as an input of the running function.
std::string ManInstanceFileName(CSubObj* instance);
/// Copies the values of a cell's instance into its generated file, marked custom there, so
/// the file keeps the values its name spells out.
void ManInstanceFileCopy(CSubObj* source, CSubObj* file);
void ManInstanceYieldInputsCopy(CSubObj* source, CSubObj* target);
void ManInstanceResInputsCopy(CSubObj* source, CSubObj* target);

int FnManInstanceManPtr(CAttr* trigger, CSubObj* instance);
int FnManInstanceRotationChoice(CAttr* trigger, CSubObj* instance);
int FnManInstanceDuration(CAttr* trigger, CSubObj* instance);
int FnManInstanceManYearsDelay(CAttr* trigger, CSubObj* instance);
int FnManInstanceBurialLevels(CAttr* trigger, CSubObj* instance);
int FnManInstanceYieldLevel(CAttr* trigger, CSubObj* instance);
int FnManInstanceIrrigObjPtr(CAttr* trigger, CSubObj* instance);
int FnCellManInstanceFilePtr(CAttr* trigger, CSubObj* cell);
