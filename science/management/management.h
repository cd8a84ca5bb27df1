// The management object: its object, clean-up, row and validation functions, the helpers that
// copy and check its rows, the vegetation values of its rows, its durations and days, the
// slope's management durations, offsets and rotation choices, the texts of yield-input
// entries, and the subsystem's process-wide state.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CAttr;
class CSubObj;

/// What the management functions remember while the program runs.
struct ManagementState {
    /// The question about an out-of-order date is asked only while armed.
    bool dateQuestionArmed = true;
    /// The vegetations already reported for an implausible stored yield.
    std::set<std::string> implausibleYieldNames;
    /// The rotation builder's confirmation: the answer and the row numbers last agreed to
    /// (-99: none yet), shared by every builder.
    int rotBuildAnswer = -99;
    int rotBuildPrevRow = -99;
    int rotBuildWorkRow = -99;
    /// True while a date check corrects a builder: one correction per check.
    bool rotBuildCorrecting = false;
    /// The slope for which a base management was last copied by an apply: its handle and
    /// file name (a handle alone may come back as another slope).
    const CSubObj* lastCopySlope = nullptr;
    std::string lastCopySlopeName;
    /// The merged managements made for the slopes' layers: the file name made, by the lower-cased
    /// slope name and layer; only these are ever reused or closed by a merge.
    std::map<std::pair<std::string, int>, std::string> mergedFiles;
    /// The keys (process position, operation and vegetation) of the biomass removals already
    /// reported as left out on a perennial grown without operations.
    std::set<std::string> forageKeysShown;

    static ManagementState& Get();
    /// Back to the start of the program; the framework's process reset runs it.
    void Reset() { *this = ManagementState(); }
};

int FnManagementObj(CAttr* trigger, CSubObj* management);
void ManagementCleanupFn(CSubObj* management);
int FnCleanOpParamsArray(CAttr* trigger, CSubObj* management);
/// True when the day lies between the rows above and below (0 and the largest integer at the ends).
bool OpDateFitsNeighbours(CAttr* dates, int day, int row);
int ValidateOpDate(CAttr* attr, const char* text, int row, int flags);
int ValidateManOpStuff(CAttr* attr, const char* text, int row, int flags);

/// The 48 per-row parameters in copy order; the array is resized to them and 48 returned.
int ManRowParamNames(std::vector<std::string>& names);
/// Copies each named parameter from source to target (numbers in the source's unit, dates
/// as day counts, all else as text); with mark, each changed target is entered and announced.
int AttrsCopyByNames(CSubObj* source, CSubObj* target, const std::vector<std::string>& names, bool mark);
/// Copies the value at index from of source to index to of target: a number in the source's
/// catalog unit, a date as its day count, all else as text; the store's result.
int AttrCopyValue(CAttr* source, int from, CAttr* target, int to);
/// Gives rows that lack a unique vegetation index or share one a new index after the largest
/// found in the rows.
void ManOpVegIndexCheck(CSubObj* management);
/// Brings a row's stored yield values up to date with its vegetation and replaces an
/// implausible yield (in and out, harvest units per acre) by the vegetation's own.
void ManOpVegStoredYieldCheck(CSubObj* management, CSubObj* vegetation, double& yield, CAttr* yieldAttr,
                              int row, bool quiet);
int FnManOpVegUniqueIndex(CAttr* trigger, CSubObj* management);

/// The biomass (lb/ac) at a canopy cover (%) on a day of the vegetation's growth, from its
/// canopy-mass table, times the biomass scale; 0 without a table.
double CanopyMassValuesCanopyScaled(CSubObj* table, int day, double cover, double biomassScale);
/// The retardance class line of a vegetation's yield mass (lb/ac).
double RetardClassIntercept(CSubObj* vegetation);
double RetardClassSlope(CSubObj* vegetation);
std::string RetardClassFromMass(double mass, double slope, double intercept);
/// The vegetation in effect on each day of years x 365 from the first operation: day numbers
/// and texts ("|"-joined when it changes on the day).
void ManVegTimelineDays(CSubObj* management, int years, std::vector<int>& days,
                        std::vector<std::string>& texts);
/// Per calendar month: "month/year", the vegetations " => "-joined and the change days " | "-joined.
void ManTimelineTexts(CSubObj* management, int years, std::vector<std::string>& months,
                      std::vector<std::string>& sequences, std::vector<std::string>& changeDays);

int FnManOpAndExtRes(CAttr* trigger, CSubObj* management);
int FnManOpSlopeLengthAndSteep(CAttr* trigger, CSubObj* management);
int FnManOpPermBarrier(CAttr* trigger, CSubObj* management);
int ValidateManOpVegNumHarvUnits(CAttr* attr, const char* text, int row, int flags);
/// True, after "MB_BAD_BASE_VEG_FILE", when a vegetation whose values are entered directly
/// reaches full canopy (above 99.99 %) with a base yield above the typed one (units per acre).
bool VegRefusesYieldBelowBase(CSubObj* vegetation, double typed);
/// Bound to catalog functions that compute nothing: 0, nothing changed.
int FnDayToStartAndEndSim(CAttr* trigger, CSubObj* object);
int FnManSubObjPtr(CAttr* trigger, CSubObj* object);

int FnDurationInManMin(CAttr* trigger, CSubObj* management);
int FnDurationInManHand(CAttr* trigger, CSubObj* management);
int FnDurationInMan(CAttr* trigger, CSubObj* management);
void InterlockDurationInMan(CAttr* attr, CSubObj* management);
void InterlockManDuration(CAttr* attr, CSubObj* slope);
void InterlockSlopeManOffset(CAttr* attr, CSubObj* slope);
int FnManRotationChoice(CAttr* trigger, CSubObj* slope);
int FnMergeManYrsOffset(CAttr* trigger, CSubObj* slope);
/// FN_MERGE_NON_ROT_MANAGE: each "NO_WITH_MERGE" layer's merged management, built through its
/// rotation builder from the pre-, the layer's and the post-management, and every layer's first
/// operation day.
int FnMergeNonRotManage(CAttr* trigger, CSubObj* slope);
/// FN_MERGE_NON_ROT_MANAGE_2: the same outputs, the merged rows copied directly.
int FnMergeNonRotManage2(CAttr* trigger, CSubObj* slope);
int FnManParameters(CAttr* trigger, CSubObj* management);
int FnManDuration(CAttr* trigger, CSubObj* slope);
/// MAN_GRAPHIC: the colour RGB(0, 128, 0), a swatch of it and a solid brush of RGB(0, 255, 0); 1.
int FnManGraphic(CAttr* trigger, CSubObj* management);

/// Rebuilds the entries of a yield-inputs object from its owner's managements (sizes the
/// entry dimension, stores each entry's layer and unique index); the OR of the store results.
using YieldInputsRebuild = int (*)(CSubObj* yieldInputs, CSubObj* owner, CAttr* numOps, CAttr* layerNum,
                                   CAttr* uniqueIndex);
/// The rebuild that YieldInputsBuildOps runs for a stale entry list; none by default, and then
/// a stale entry gets empty texts.
void YieldInputsSetRebuild(YieldInputsRebuild rebuild);
/// Runs the installed rebuild; 0 when none is installed.
int YieldInputsRebuildRun(CSubObj* yieldInputs, CSubObj* owner, CAttr* numOps, CAttr* layerNum, CAttr* uniqueIndex);
/// What a merge calls of the yield-input table after a rebuild, installed by the slope science
/// at start-up; each none until then.
struct YieldInputsTableCalls {
    /// Clears the stored mass of the entries whose vegetation changed; the OR of the stores.
    int (*resetChangedVeg)(CSubObj* yieldInputs, CAttr* storedMass, CAttr* storedVeg) = nullptr;
    /// Fills the default yields and portions of the entries; the OR of the stores.
    int (*fillTable)(CSubObj* yieldInputs, const char* trigger, CAttr* yields, CAttr* portions) = nullptr;
};
void YieldInputsSetTableCalls(const YieldInputsTableCalls& calls);
const YieldInputsTableCalls& YieldInputsTableCallsGet();
/// Fills the management, date, operation, vegetation and harvest-unit texts of every entry of
/// a yield-inputs object; the OR of the store results, 0 when its entry parameters are missing.
int YieldInputsBuildOps(CSubObj* yieldInputs, CAttr* manText, CAttr* dateText, CAttr* opName, CAttr* vegName,
                        CAttr* yieldUnits);
