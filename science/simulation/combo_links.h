// The links of a combination to the combinations directly uphill and downhill of it, built from
// its cell's network; the sum of a daily value over the uphill combinations, with what it reads
// of them kept once per run; and the delivery of sediment through a channel or impoundment.
#pragma once
#include <memory>
#include <string>
#include <vector>

class CAttr;
class CSegStuff;
class CSubObj;

/// One parameter's uphill links of one combination: per uphill entry its attribute of the
/// parameter (null where the entry has no object), its portion (fraction) and its management
/// set index (0 when missing).
class CIncomingSingleParamInfoObj {
public:
    virtual ~CIncomingSingleParamInfoObj() = default;
    std::string name;
    std::vector<CAttr*> attrs;
    std::vector<double> portions;
    std::vector<int> setIndexes;
};

/// The infos of one calculation run, one per parameter name in the order added, and the
/// combination's own management-day column, looked up once.
class CIncomingInfoPtrArray {
public:
    std::vector<std::unique_ptr<CIncomingSingleParamInfoObj>> infos;
    CAttr* manDays = nullptr;  ///< MAN_SET_MAN_DAY_INDEX_IN_SIM of the combination's set
    bool manDaysRead = false;
};

/// The uphill lists from the cell's uphill names: one entry per uphill cell that has a
/// combination, in order; one empty entry with portion 0 when there is none. The OR of the
/// changes.
int ComboUphillLinksSet(CSubObj* combo, CAttr* pointers, CAttr* portions, CAttr* types);
/// The downhill lists from the cell's downhill names: the downhill cell's combination, the
/// portion it lists for this cell (this cell's own portion of the link when it lists none) and
/// the combination's type; one empty entry (portion 0, type "") when there is none.
int ComboDownhillLinksSet(CAttr* pointers, CSubObj* combo, CAttr* portions, CAttr* types, bool record);

/// The position of the info of the name; -1 when none.
int IncomingInfoFind(const std::string& name, const CIncomingInfoPtrArray& infos);
/// Adds the info of the name: 0 when an uphill combination's entry count of the dimension
/// differs from the combination's own, else 1.
int IncomingInfoAdd(const std::string& name, CSubObj* combo, CIncomingInfoPtrArray& infos, const std::string& dimension);
int IncomingInfoAddAll(const std::vector<std::string>& names, CSubObj* combo, CIncomingInfoPtrArray& infos,
                       const std::string& dimension);
/// "SUM" or "AVG" over the uphill combinations of the value at (day, row), the day taken as it is
/// ("SIM", "EVENT") or as each uphill combination's management day ("MAN"); -1.0 when there is no
/// incoming value (no combination, a name without info, an entry without attribute).
double ComboIncomingValue(const char* how, CIncomingInfoPtrArray& infos, const char* mode, CSubObj* combo,
                          const std::string& name, int day, int row, const char* unit);
/// Scales the day's bins by the delivery ratio of a channel or impoundment; the ratio.
double ComboChannelDelivery(double grade, double settling, CSegStuff& state, const std::string& channelType,
                            double discharge, double load);

int FnComboCellPtr(CAttr* trigger, CSubObj* combo);
int FnComboSimGeneralType(CAttr* trigger, CSubObj* combo);
int FnComboUphillPathOK(CAttr* trigger, CSubObj* combo);
int FnComboDownhillPathOK(CAttr* trigger, CSubObj* combo);
/// A combination that is not ready holds one empty link, portion the no value, and is reported.
int FnComboUphillCombos(CAttr* trigger, CSubObj* combo);
int FnComboDownhillCombos(CAttr* trigger, CSubObj* combo);
