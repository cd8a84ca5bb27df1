// Crop years of a management and of a slope's management layers: the end flags of the rows,
// the crop years' dates, crops and tillage intensity, the management's timeline and, on a
// slope, each crop year's soil loss, delivery and forage per occurrence and per year.
#include "science/indices/crop_years.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/stir.h"
#include "science/management/sized_labels.h"
#include "science/simulation/sim_duration.h"
#include "science/vegetation/daily/yield_input_rows.h"

namespace {

constexpr const char* kChoiceNone = "CROP_YEAR_END_START_SET_CHOICE_NONE";
constexpr const char* kChoiceUser = "CROP_YEAR_END_START_SET_CHOICE_USER";
// The choice exists at two levels: the first name is read from a management, the second from the
// crop-year sub-object of a slope. The texts of both are compared with the same constants and
// passed to CropYearEndStartFlags.
constexpr const char* kManChoice = "MAN_OP_VEG_CROP_YEAR_END_START_SET_CHOICE";
constexpr const char* kSlopeChoice = "CROP_YEAR_END_START_SET_CHOICE";
/// The longest crop name kept: its last characters.
constexpr size_t kMaxNameLength = 2048;

// Gives null when the owner is missing or is not a slope. The slope-level functions turn that null
// into a return of -1.
CSubObj* SlopeOf(CSubObj* cropYears) {
    CSubObj* owner = cropYears ? dynamic_cast<CSubObj*>(cropYears->GetOwner()) : nullptr;
    return CSubObj::IsType(owner, "SLOPE") ? owner : nullptr;
}

// The rows are counted on the operation dates, and a null management has 0 rows, so loops over the
// rows of a missing layer do nothing.
int RowCount(CSubObj* management) {
    return management ? DimRows(GetParam("OP_DATE", management)) : 0;
}

std::vector<int> RowDays(CSubObj* management, int rows) {
    CAttr* dates = GetParam("OP_DATE", management);
    std::vector<int> days(rows);
    for (int r = 0; r < rows; ++r) days[r] = IntAt(dates, r, 0);
    return days;
}

/// The process kinds of the operation at each row, in order.
std::vector<std::vector<std::string>> RowProcesses(CSubObj* management, int rows) {
    // There is one list for each row, and a row without an operation keeps an empty one, so the
    // row indices stay in step with the dates and flags.
    std::vector<std::vector<std::string>> kinds(rows);
    CAttr* operations = GetParam("OP_PTR", management);
    for (int r = 0; r < rows; ++r) {
        CSubObj* operation = ObjectAt(operations, r);
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        for (int p = 0, count = processes ? processes->GetCount() : 0; p < count; ++p)
            kinds[r].push_back(TextAt(processes, p));
    }
    return kinds;
}

/// Whether the user has just chosen the user-set choice from the list: the last edit is the
/// choice itself, not one of the flags.
bool UserJustChose(CSubObj* object, const char* choiceName) {
    COrvixCore* core = object ? object->GetCore() : nullptr;
    return core && core->lastUserEditName == choiceName;
}

/// The flags of a user-set choice: cleared on the run right after the user chose it, else kept.
int UserChoiceFlags(CSubObj* object, const char* choiceName, CAttr* flags) {
    // The clearing depends on the choice still being the last edit. Once the user edits a flag,
    // the last edit carries another name, the test fails and the flags are left alone with a
    // result of 0.
    return flags && UserJustChose(object, choiceName) ? CAttr::SetAllInt(flags, 0) : 0;
}

/// The choice switched to the user's own, entered as the user's so that it is saved with the
/// flags it keeps.
void SwitchToUserChoice(CAttr* choice) {
    if (!choice) return;
    choice->SetStr(kChoiceUser, 0, 0, kVariantInterval, nullptr);
    choice->SetCustom(true);
}

// The attribute serves just as a test that the parameter exists; the text itself is read by name
// from the object. A missing choice gives an empty text, which matches none of the choices and so
// flags no row.
std::string TextOr(CAttr* attr, CSubObj* object, const char* name) {
    return attr ? GetParamStr(name, object, 0) : std::string();
}

// Characters are dropped from the front: a name of 2050 characters loses its first 2.
void KeepLast(std::string& name) {
    if (name.size() > kMaxNameLength) name.erase(0, name.size() - kMaxNameLength);
}

/// The first day, last day and first walked row of crop year i of the flagged rows ends.
struct CropYearSpan {
    int start = 0;
    int end = 0;
    // This is the row that ended the previous crop year, not the row after it. The operation on an
    // ending row is therefore counted in the crop year that follows, although the start date is
    // the day after that row.
    int first = 0;
};

// The caller must pass at least one row and one end, with the ends in ascending order and i below
// their number; nothing here checks this. The first crop year has no end before it in the list, so
// it either begins at the first row or, in a rotation, borrows the last end of the pass before.
CropYearSpan SpanOf(const std::vector<int>& ends, const std::vector<int>& days, int i, bool rotation) {
    const int rows = static_cast<int>(days.size());
    const int k = static_cast<int>(ends.size());
    CropYearSpan span;
    span.end = days[ends[i]];
    if (i > 0) {
        span.first = ends[i - 1] < rows ? ends[i - 1] : 0;
        span.start = days[ends[i - 1]] + 1;
    } else if (!rotation) {
        // Without a rotation nothing precedes the first crop year, so it begins on the date of the
        // first row itself and not on the day after.
        span.first = 0;
        span.start = days[0];
    } else {
        span.first = ends[k - 1] < rows ? ends[k - 1] : 0;
        // The last end is moved back by the length of the rotation, taken as the span of the row
        // dates rounded up to whole years. For row dates 100, 300, 500 and 700 with ends at 300
        // and 700, the span of 600 days gives 599 / 365 + 1 = 2 years, so the first crop year
        // starts on 700 + 1 - 730 = -29. Its 330 days and the 400 days of the second make up the
        // full 730.
        const int years = days[0] >= days[rows - 1] ? 0 : (days[rows - 1] - days[0] - 1) / kYearDays + 1;
        span.start = days[span.first] + 1 - kYearDays * years;
    }
    return span;
}

/// The rows from first, wrapping, up to but not including end: never more than rows rows.
std::vector<int> WalkRows(int first, int end, int rows, bool wholeWhenSame) {
    std::vector<int> walked;
    if (rows <= 0) return walked;
    // Adding rows before the second remainder keeps the step count from going negative when the
    // end lies before the start. With 5 rows, first 3 and end 1, the count is 3 and the walk is 3,
    // 4, 0. Equal rows give no step, or one full round when wholeWhenSame is set.
    const int steps = first == end && wholeWhenSame ? rows : ((end - first) % rows + rows) % rows;
    for (int s = 0; s < steps; ++s) walked.push_back((first + s) % rows);
    return walked;
}

// A text without a backslash is returned whole, and one that ends in a backslash gives an empty
// text.
std::string AfterLastBackslash(const std::string& text) {
    const size_t cut = text.find_last_of('\\');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

/// Whether the yes-or-no cell holds yes (a no value or a cell outside counts as no).
bool IsFlagSet(CAttr* flags, int row, int column) {
    const int value = flags ? flags->GetInt(row, column) : 0;
    return value > 0 && value != kNoValueInt;
}

/// The rows of a flag column that are set, in order, among the management's rows only.
std::vector<int> FlaggedRows(CAttr* flags, int column, int rows) {
    // The rows come out in ascending order, which SpanOf needs to find the previous and the last
    // end. The limit on the cells keeps out flags that lie beyond the management's last row.
    std::vector<int> ends;
    if (!flags) return ends;
    const int cells = std::min(rows, DimRows(flags));
    for (int r = 0; r < cells; ++r) {
        if (IsFlagSet(flags, r, column)) ends.push_back(r);
    }
    return ends;
}

/// The management's file name, else the slope's management-pointer text that holds it.
std::string ManagementText(CAttr* pointers, CSubObj* management) {
    const std::string file = CSubObj::GetFilename(management);
    if (!file.empty()) return file;
    // A management without a file name is found by comparing objects, so the text comes from the
    // layer that holds it. If no layer does, the text of the first layer is used.
    for (int i = 0, count = pointers ? pointers->GetCount() : 0; i < count; ++i)
        if (ObjectAt(pointers, i) == management) return TextAt(pointers, i);
    return TextAt(pointers, 0);
}

}  // namespace

// Walks the processes of the rows twice: once to learn whether a crop is still growing after the
// last row, and once to set the flags with that state carried into the first row. A choice that is
// none of the four named here gives a 0 for each row. The choices with MAN in their name act here
// like their plain counterparts; the difference between them lies in FnCropYearStartEnd.
std::vector<int> CropYearEndStartFlags(const std::string& choice, CSubObj* management) {
    const bool kill = choice == "CROP_YEAR_END_START_SET_CHOICE_KILL" ||
                      choice == "CROP_YEAR_END_START_SET_CHOICE_KILL_AND_BEGIN" ||
                      choice == "CROP_YEAR_END_START_SET_CHOICE_MAN_WITH_KILL" ||
                      choice == "CROP_YEAR_END_START_SET_CHOICE_MAN_WITH_KILL_AND_BEGIN";
    const bool begin = choice == "CROP_YEAR_END_START_SET_CHOICE_KILL_AND_BEGIN" ||
                       choice == "CROP_YEAR_END_START_SET_CHOICE_MAN_WITH_KILL_AND_BEGIN";
    const int rows = RowCount(management);
    const std::vector<std::vector<std::string>> kinds = RowProcesses(management, rows);
    // This pass sets no flags. It treats the rows as a cycle: with a kill on row 0 and a begin of
    // growth on row 1, the crop is still growing at the end, so the kill on row 0 counts as ending
    // it and is flagged. Starting from false would miss that end.
    bool growing = false;
    for (const auto& row : kinds)
        for (const std::string& kind : row) {
            if (kind == "OP_PROCESS_BEGIN_GROWTH") growing = true;
            if (kind == "OP_PROCESS_KILL_CROP") growing = false;
        }
    std::vector<int> flags(rows, 0);
    for (int r = 0; r < rows; ++r)
        for (const std::string& kind : kinds[r]) {
            // A begin of growth ends a crop year when another crop is still growing and the choice
            // includes begins. For rows begin, begin, kill, a choice with begins flags rows 1 and
            // 2, while a kill-only choice flags row 2.
            if (kind == "OP_PROCESS_BEGIN_GROWTH") {
                if (growing && begin) flags[r] = 1;
                growing = true;
            } else if (kind == "OP_PROCESS_KILL_CROP") {
                // A kill counts when something is growing, so of two kills in a row the second
                // sets no flag.
                if (growing && kill) flags[r] = 1;
                growing = false;
            }
        }
    return flags;
}

CropYearCalls& CropYearCallsGet() {
    // One instance serves the whole program and is handed out by reference, so a callback set on
    // it is seen by later callers. FnCropYearInputs tests residueAmount before calling it and
    // leaves the amount at the no value while it is not set.
    static CropYearCalls calls;
    return calls;
}

// There are three ways to the flags: the choice none clears them, the user's choice keeps what the
// user entered, and any other choice recomputes them from the operations. The crop-year count,
// dates and names of the management are then read from these flags.
int FnManOpVegCropYearStartEnd(CAttr*, CSubObj* management) {
    CAttr* flags = SizedOutput("MAN_OP_VEG_CROP_YEAR_END_START");
    if (!management) return -1;
    const std::string choice = TextOr(GetParam(kManChoice, management), management, kManChoice);
    if (!flags) return 0;
    if (choice == kChoiceNone) return CAttr::SetAllInt(flags, 0);
    if (choice == kChoiceUser) return UserChoiceFlags(management, kManChoice, flags);
    const std::vector<int> values = CropYearEndStartFlags(choice, management);
    int result = 0;
    for (int r = 0; r < static_cast<int>(values.size()); ++r) result |= CAttr::SetIntAt(flags, values[r], r, 0);
    return result;
}

// An edit of a flag switches the choice to the user's own. Without this the next run would
// recompute the flags from the operations and overwrite the edit.
void InterlockManOpVegCropYearEndStart(CAttr* attr, CSubObj* management) {
    if (!attr || !management || attr->GetName() != "MAN_OP_VEG_CROP_YEAR_END_START") return;
    SwitchToUserChoice(GetParamEx(kManChoice, management, 3));
}

int FnManCropYearNumYears(CAttr*, CSubObj* management) {
    CAttr* labels = FnOutput("MAN_CROP_YEAR_NUM_YRS");
    if (!management) return -1;
    const int rows = RowCount(management);
    const int count = static_cast<int>(FlaggedRows(GetParam("MAN_OP_VEG_CROP_YEAR_END_START", management), 0, rows).size());
    // The count is at least 1 even when no row is flagged. FnManCropYearOutputs then has no crop
    // year to fill in, and the cell keeps the no value or an empty name.
    return SizeAndNumber(labels, std::max(count, 1));
}

// Clears the outputs first, then fills one entry for each flagged row, so entries without a crop
// year hold the no value or an empty text. The dates come from SpanOf; the names and the tillage
// intensity are gathered along the rows that WalkRows gives.
int FnManCropYearOutputs(CAttr*, CSubObj* management) {
    CAttr* starts = SizedOutput("MAN_CROP_YEAR_START_DATE");
    CAttr* ends = SizedOutput("MAN_CROP_YEAR_END_DATE");
    CAttr* names = SizedOutput("MAN_CROP_YEAR_CROP_NAME");
    CAttr* stirs = SizedOutput("MAN_CROP_YEAR_STIR");
    if (!management) return -1;
    int result = 0;
    if (starts) result |= CAttr::SetAllInt(starts, kNoValueInt);
    if (ends) result |= CAttr::SetAllInt(ends, kNoValueInt);
    if (names) result |= CAttr::SetAllStr(names, "", kVariantInterval, nullptr);
    const int rows = RowCount(management);
    const std::vector<int> flagged = FlaggedRows(GetParam("MAN_OP_VEG_CROP_YEAR_END_START", management), 0, rows);
    std::vector<double> stirValues(flagged.size(), kNoValueFloat);
    if (!flagged.empty()) {
        // A missing choice (-1) counts as a rotation.
        const bool rotation = GetParamBool("MAN_BASE_ROTATION_CHOICE", management, 0) != 0;
        const std::vector<int> days = RowDays(management, rows);
        CAttr* vegetations = GetParam("VEG_PTR", management);
        CAttr* operations = GetParam("OP_PTR", management);
        const int k = static_cast<int>(flagged.size());
        for (int i = 0; i < k; ++i) {
            const CropYearSpan span = SpanOf(flagged, days, i, rotation);
            std::string name;
            double stir = 0;
            // With a single crop year in a rotation the previous end and the current end are the
            // same row. The last argument then makes the walk cover every row once instead of
            // none.
            for (int r : WalkRows(span.first, flagged[i], rows, k == 1)) {
                const std::string crop = AfterLastBackslash(TextAt(vegetations, r));
                // The path before the crop name is cut off, rows without a crop are passed over,
                // and a crop that occurs twice is listed twice. Texts of a\corn, an empty one and
                // a\soybean give corn+soybean.
                if (!crop.empty()) name += (name.empty() ? "" : "+") + crop;
                stir += OpStirValue(ObjectAt(operations, r), management, r);
            }
            KeepLast(name);
            if (starts) result |= CAttr::SetIntAt(starts, span.start, i, 0);
            if (ends) result |= CAttr::SetIntAt(ends, span.end, i, 0);
            if (names) result |= names->SetStr(name.c_str(), i, 0, kVariantInterval, nullptr);
            stirValues[i] = stir;
        }
    }
    if (stirs) {
        // Every cell takes the no value before the results are written, because the list has one
        // value per flagged row and can be shorter than the output. With no flagged row the list
        // is empty.
        result |= WriteEvery(stirs, kNoValueFloat, nullptr);
        result |= WriteValues(stirs, stirValues, nullptr);
    }
    return result;
}

// Lists each day from the start of the first crop year to the end of the last. It reads the dates
// that FnManCropYearOutputs stores, so those have to be formed first.
int FnManTimelineDate(CAttr*, CSubObj* management) {
    CAttr* timeline = FnOutput("MAN_TIMELINE_DATE");
    if (!management) return -1;
    if (!timeline) return 0;
    const int years = DimRows(GetParam("MAN_CROP_YEAR_NUM_YRS", management));
    const int first = years > 0 ? IntAt(GetParam("MAN_CROP_YEAR_START_DATE", management), 0, kNoValueInt) : kNoValueInt;
    const int last = years > 0 ? IntAt(GetParam("MAN_CROP_YEAR_END_DATE", management), years - 1, kNoValueInt) : kNoValueInt;
    long long span = 0;
    // Both end days are included: a start of -29 and an end of 700 give 730 days. A missing date
    // or an end before the start leaves the span at 0, and the wide type keeps the subtraction
    // from overflowing.
    if (first != kNoValueInt && last != kNoValueInt && last >= first) span = static_cast<long long>(last) - first + 1;
    const long long most = static_cast<long long>(SimYearsMax(management)) * kYearDays;
    // A span longer than the longest simulation, counted in years of 365 days, is reported and the
    // timeline is left empty. The test comes before the sizing, so no oversized list is allocated.
    if (span > most) {
        AppMessageBox("MB_CROP_YEAR_TIMELINE_TOO_LONG", CSubObj::GetFilename(management).c_str(),
                      std::to_string(span).c_str(), MSG_ONCE_PER_ARGS, 0);
        span = 0;
    }
    SizeRoot(timeline, static_cast<int>(span));
    std::vector<int> days(static_cast<size_t>(span));
    for (size_t j = 0; j < days.size(); ++j) days[j] = first + static_cast<int>(j);
    CDate* dates = dynamic_cast<CDate*>(timeline);
    if (!dates || days.empty()) return 1;
    return dates->SetDates(days.data(), static_cast<int>(days.size()), 0, kVariantInterval, "U_MMDDYY") | 1;
}

// Fills the indexes by running through the crop years in order, without looking at the timeline's
// dates. This fits because each crop year starts on the day after the one before it ends. Lengths
// of 330 and 400 days put 0 in cells 0 to 329 and 1 in cells 330 to 729.
int FnManTimelineVals(CAttr*, CSubObj* management) {
    CAttr* indexes = SizedOutput("MAN_TIMELINE_DATE_CROP_YEAR_INDEX");
    if (!management) return -1;
    if (!indexes) return 0;
    const int years = DimRows(GetParam("MAN_CROP_YEAR_NUM_YRS", management));
    CAttr* starts = GetParam("MAN_CROP_YEAR_START_DATE", management);
    CAttr* ends = GetParam("MAN_CROP_YEAR_END_DATE", management);
    const int size = DimRows(indexes);
    int result = 0, k = 0;
    for (int a = 0; a < years && k < size; ++a) {
        const int start = IntAt(starts, a, kNoValueInt), end = IntAt(ends, a, kNoValueInt);
        if (start == kNoValueInt || end == kNoValueInt) continue;
        const long long length = static_cast<long long>(end) - start + 1;
        // The second test stops the writing at the end of the output, so a timeline emptied for
        // its length takes no indexes. A negative length writes nothing.
        for (long long j = 0; j < length && k < size; ++j) result |= CAttr::SetIntAt(indexes, a, k++, 0);
    }
    return result;
}

// Gives one name for each management layer of the slope. FnCropYearNumYears compares the number of
// names with the number of layers and returns -1 while they differ.
int FnCropYearMan(CAttr*, CSubObj* cropYears) {
    CAttr* names = FnOutput("CROP_YEAR_MAN");
    CSubObj* slope = SlopeOf(cropYears);
    if (!slope) return -1;
    CAttr* pointers = GetParam("MAN_PTR", slope);
    const int layers = pointers ? pointers->GetCount() : 0;
    if (!names) return 0;
    SizeRoot(names, layers);
    int result = 0;
    for (int m = 0; m < layers; ++m)
        result |= names->SetStr(CSubObj::GetFilename(ObjectAt(pointers, m)).c_str(), m, 0, kVariantInterval, nullptr);
    return result;
}

// Copies the operations, crops, yields and residues of every layer into tables with a row for each
// operation and a column for each layer. The tables are cleared first, so the cells below the last
// row of a shorter layer stay empty or hold the no value.
int FnCropYearInputs(CAttr*, CSubObj* cropYears) {
    CAttr* maxOps = FnOutput("CROP_YEAR_MAX_NUM_OPS");
    CSubObj* slope = SlopeOf(cropYears);
    if (!slope) return -1;
    // The number of operation rows is set before the tables are fetched below. Keep this order
    // when adding another output.
    SizeRoot(maxOps, GetParam("MAN_MAX_NUM_OPS", slope) ? GetParamSize("MAN_MAX_NUM_OPS", slope) : 0);
    CAttr* dates = SizedOutput("CROP_YEAR_OP_DATE");
    CAttr* operations = SizedOutput("CROP_YEAR_OP_NAME");
    CAttr* vegetations = SizedOutput("CROP_YEAR_VEG_NAME");
    CAttr* yields = SizedOutput("CROP_YEAR_YIELD_STR");
    CAttr* residues = SizedOutput("CROP_YEAR_EXT_RES_NAME");
    CAttr* amounts = SizedOutput("CROP_YEAR_EXT_RES_AMT");
    int result = 0;
    if (dates) result |= CAttr::SetAllInt(dates, kNoValueInt);
    for (CAttr* texts : {operations, vegetations, yields, residues})
        if (texts) result |= CAttr::SetAllStr(texts, "", kVariantInterval, nullptr);
    if (amounts) result |= WriteEvery(amounts, kNoValueFloat, nullptr);
    CAttr* pointers = GetParam("MAN_PTR", slope);
    const int rowsPerLayer = dates ? dates->Dims().GetSize(0) : 0;
    // The amounts are gathered in one flat list, layer after layer, and written in a single call
    // with their unit. The other columns are set cell by cell inside the loop.
    std::vector<double> amountValues(amounts ? amounts->GetCount() : 0, kNoValueFloat);
    for (int m = 0, layers = pointers ? pointers->GetCount() : 0; m < layers; ++m) {
        CSubObj* management = ObjectAt(pointers, m);
        // A layer without a management ends the function here. The columns of the layers before it
        // are already filled, but the gathered amounts have not been written and remain at the no
        // value.
        if (!management) return -1;
        const std::string man = ManagementText(pointers, management);
        CAttr* opTexts = GetParam("OP_PTR", management);
        CAttr* vegTexts = GetParam("VEG_PTR", management);
        CAttr* resTexts = GetParam("EXT_RES_PTR", management);
        CAttr* opDates = GetParam("OP_DATE", management);
        CAttr* vegObjects = vegTexts;
        for (int r = 0, rows = DimRows(opTexts); r < rows; ++r) {
            const std::string op = TextAt(opTexts, r), veg = TextAt(vegTexts, r), res = TextAt(resTexts, r);
            const int date = IntAt(opDates, r, kNoValueInt);
            const std::string dateText = DateIntToStr(date, "U_MMDDYY");
            std::string yieldText;
            if (!veg.empty()) {
                // The lookup text joins the management, date, operation and crop without
                // separators. Changing the format of any part, such as the date unit, changes the
                // text that the yield is looked up by.
                const double yield = YieldInputsYieldForOp(ObjectAt(vegObjects, r), slope, man + dateText + op + veg);
                if (yield != kNoValueFloat) {
                    char buffer[64];
                    // The yield is padded to five characters with one decimal, so 42.5 becomes a
                    // blank followed by 42.5.
                    std::snprintf(buffer, sizeof buffer, "%5.1f", yield);
                    yieldText = buffer;
                }
            }
            double amount = kNoValueFloat;
            if (!res.empty() && CropYearCallsGet().residueAmount)
                amount = CropYearCallsGet().residueAmount(man, slope, dateText, 1);
            if (dates) result |= CAttr::SetIntAt(dates, date, r, m);
            if (operations) result |= operations->SetStr(op.c_str(), r, m, kVariantInterval, nullptr);
            if (vegetations) result |= vegetations->SetStr(veg.c_str(), r, m, kVariantInterval, nullptr);
            if (yields) result |= yields->SetStr(yieldText.c_str(), r, m, kVariantInterval, nullptr);
            if (residues) result |= residues->SetStr(res.c_str(), r, m, kVariantInterval, nullptr);
            // With 4 rows per layer, row 2 of layer 1 lands at 1 * 4 + 2 = 6. The row limit comes
            // from the date table and keeps a long layer from spilling into the next one's cells;
            // without that table it is 0 and no amount is kept.
            const long long flat = static_cast<long long>(m) * rowsPerLayer + r;
            if (r < rowsPerLayer && flat < static_cast<long long>(amountValues.size())) amountValues[flat] = amount;
        }
    }
    if (amounts) result |= WriteValues(amounts, amountValues, "U_POUND_P_AC");
    return result;
}

// The user's choice is handled before anything is cleared, so flags the user entered survive. For
// the other choices the table is set to the no value and each layer's column is filled, either by
// the slope's rule or from the management's own flags.
int FnCropYearStartEnd(CAttr*, CSubObj* cropYears) {
    CAttr* flags = SizedOutput("CROP_YEAR_END_START");
    const std::string choice = TextOr(GetParam(kSlopeChoice, cropYears), cropYears, kSlopeChoice);
    if (choice == kChoiceUser) return UserChoiceFlags(cropYears, kSlopeChoice, flags);
    int result = flags ? CAttr::SetAllInt(flags, kNoValueInt) : 0;
    CSubObj* slope = SlopeOf(cropYears);
    if (!slope) return -1;
    if (!flags) return result;
    const int cells = flags->Dims().GetSize(0);
    // These two choices apply the slope's rule to every layer. With any other choice a management
    // keeps its own flags, unless its own choice is none, in which case the slope's choice decides
    // for it as well.
    const bool fromSlope = choice == "CROP_YEAR_END_START_SET_CHOICE_KILL" ||
                           choice == "CROP_YEAR_END_START_SET_CHOICE_KILL_AND_BEGIN";
    CAttr* pointers = GetParam("MAN_PTR", slope);
    for (int m = 0, layers = pointers ? pointers->GetCount() : 0; m < layers; ++m) {
        CSubObj* management = ObjectAt(pointers, m);
        // A layer without a management is passed over and its column keeps the no value, which
        // IsFlagSet reads as not set.
        if (!management) continue;
        std::vector<int> values;
        const std::string own = TextOr(GetParam(kManChoice, management), management, kManChoice);
        if (fromSlope || own == kChoiceNone) {
            values = CropYearEndStartFlags(choice, management);
        } else {
            CAttr* ownFlags = GetParam("MAN_OP_VEG_CROP_YEAR_END_START", management);
            for (int r = 0, rows = RowCount(management); r < rows; ++r) values.push_back(IsFlagSet(ownFlags, r, 0) ? 1 : 0);
        }
        for (int r = 0; r < static_cast<int>(values.size()) && r < cells; ++r)
            result |= CAttr::SetIntAt(flags, values[r], r, m);
    }
    return result;
}

// Does for the slope's table what the management's interlock does for its flags: after an edit the
// next run keeps the table instead of recomputing it.
void InterlockCropYearEndStart(CAttr* attr, CSubObj* cropYears) {
    if (!attr || !cropYears || attr->GetName() != "CROP_YEAR_END_START") return;
    SwitchToUserChoice(GetParamEx(kSlopeChoice, cropYears, 3));
}

int FnCropYearNumYears(CAttr*, CSubObj* cropYears) {
    CAttr* labels = FnOutput("CROP_YEAR_NUM_YRS");
    CSubObj* slope = SlopeOf(cropYears);
    if (!slope) return -1;
    CAttr* pointers = GetParam("MAN_PTR", slope);
    const int layers = pointers ? pointers->GetCount() : 0;
    CAttr* names = GetParam("CROP_YEAR_MAN", cropYears);
    if (!names || names->GetCount() != layers) return -1;
    CAttr* flags = GetParam("CROP_YEAR_END_START", cropYears);
    const int cells = flags ? flags->Dims().GetSize(0) : 0;
    // The layer with the most crop years sets the size for all of them, and it is at least 1.
    // Layers with 2 and 3 flagged rows give 3, and the last cell of the shorter layer stays at the
    // no value.
    int most = 1;
    for (int m = 0; m < layers; ++m) {
        const int rows = std::min(cells, RowCount(ObjectAt(pointers, m)));
        most = std::max(most, static_cast<int>(FlaggedRows(flags, m, rows).size()));
    }
    return SizeAndNumber(labels, most);
}

namespace {

/// The length-weighted sums over a layer's segments of one daily output, per simulated day.
std::vector<double> LayerDaySums(CSubObj* slope, const char* name, const char* unit, int days,
                                 const std::vector<int>& segments, const std::vector<double>& lengths) {
    // The sums are not divided by the length here; that is done by the factor in
    // FnCropYearOutputs. Segments of 100 and 50 feet with 2 and 5 on a day give 100 * 2 + 50 * 5 =
    // 450, which over 150 feet is a mean of 3.
    std::vector<double> sums(days, 0.0);
    CAttr* attr = GetParam(name, slope);
    for (int s : segments) {
        const ColumnView column = DayColumnView(attr, s, days, unit, 0);
        for (int v = 0; v < days; ++v) sums[v] += lengths[s] * column[v];
    }
    return sums;
}

}  // namespace

// For each layer with flagged rows, the daily outputs of its segments are combined once, then each
// crop year sums the days that fall inside it. The sums are scaled to one occurrence and divided
// by the length of the crop year for the yearly rates. All figures are gathered in lists and
// written after the last layer.
int FnCropYearOutputs(CAttr*, CSubObj* cropYears) {
    CSubObj* slope = SlopeOf(cropYears);
    if (!slope) return -1;
    CAttr* pointers = GetParam("MAN_PTR", slope);
    const int layers = pointers ? pointers->GetCount() : 0;
    if (!GetParam("MAN_LAYER", slope) || GetParamSize("MAN_LAYER", slope) != layers) return -1;
    CAttr* starts = SizedOutput("CROP_YEAR_START_DATE");
    CAttr* ends = SizedOutput("CROP_YEAR_END_DATE");
    CAttr* names = SizedOutput("CROP_YEAR_CROP_NAME");
    struct Figure {
        const char* output;
        const char* unit;
        CAttr* attr = nullptr;
        std::vector<double> values;
    };
    // The order of these entries must match the nine values listed at the end of the crop-year
    // loop, because the two are paired by position.
    Figure figures[] = {{"CROP_YEAR_STIR", nullptr, nullptr, {}},
                        {"CROP_YEAR_SOIL_LOSS", "U_TON_P_AC", nullptr, {}},
                        {"CROP_YEAR_SED_DEL", "U_TON_P_AC", nullptr, {}},
                        {"CROP_YEAR_FORAGE_HARVEST", "U_POUND_P_AC", nullptr, {}},
                        {"CROP_YEAR_FORAGE_SHORTFALL", "U_POUND_P_AC", nullptr, {}},
                        {"CROP_YEAR_SOIL_LOSS_RATE", "U_TON_P_AC_YR", nullptr, {}},
                        {"CROP_YEAR_SED_DEL_RATE", "U_TON_P_AC_YR", nullptr, {}},
                        {"CROP_YEAR_FORAGE_HARVEST_RATE", "U_LB_P_AC_YR", nullptr, {}},
                        {"CROP_YEAR_FORAGE_SHORTFALL_RATE", "U_LB_P_AC_YR", nullptr, {}}};
    for (Figure& figure : figures) {
        figure.attr = SizedOutput(figure.output);
        // An output that is not there gets an empty list. The size test where the values are
        // stored then drops its figures without a separate check for null.
        figure.values.assign(figure.attr ? figure.attr->GetCount() : 0, kNoValueFloat);
    }
    int result = 0;
    if (starts) result |= CAttr::SetAllInt(starts, kNoValueInt);
    if (ends) result |= CAttr::SetAllInt(ends, kNoValueInt);
    if (names) result |= CAttr::SetAllStr(names, "", kVariantInterval, nullptr);
    const int yearCells = starts ? starts->Dims().GetSize(0) : 0;

    CAttr* horizontal = GetParam("SEG_HORIZ", slope);
    const int segmentCount = horizontal ? horizontal->GetCount() : 0;
    std::vector<double> lengths(segmentCount);
    for (int s = 0; s < segmentCount; ++s) lengths[s] = ValueOr(horizontal, s, "U_FOOT", 0);
    CAttr* segLayers = GetParam("SEG_MAN_LAYER", slope);
    const int days = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    const std::vector<double> dayDates = DayColumn(GetParam("DAY_IN_SIM", slope), 0, days, nullptr, 0);
    // Only whole years count: 800 days give 2. Fewer than 365 days give 0, which makes the layer
    // unweighable and leaves its soil loss, delivery and forage figures at the no value.
    const int simYears = days / kYearDays;
    CAttr* durations = GetParam("MAN_DURATION", slope);
    CAttr* rotations = GetParam("MAN_ROTATION_CHOICE", slope);
    CAttr* flags = GetParam("CROP_YEAR_END_START", cropYears);
    const int flagCells = flags ? flags->Dims().GetSize(0) : 0;

    for (int w = 0; w < layers; ++w) {
        CSubObj* management = ObjectAt(pointers, w);
        const int rows = RowCount(management);
        const std::vector<int> flagged = FlaggedRows(flags, w, std::min(rows, flagCells));
        if (flagged.empty()) continue;
        std::vector<int> segments;
        double layerLength = 0;
        for (int s = 0; s < segmentCount; ++s)
            if (WholeOr(segLayers, s, nullptr, -1) == w) {
                segments.push_back(s);
                layerLength += lengths[s];
            }
        const int duration = WholeOr(durations, w, "U_YEARS", 0);
        const bool rotation = TextAt(rotations, w) == "YES";
        const std::vector<int> rowDays = RowDays(management, rows);
        CAttr* vegetations = GetParam("VEG_PTR", management);
        CAttr* operations = GetParam("OP_PTR", management);
        const std::vector<double> soilLoss = LayerDaySums(slope, "SEG_SIM_DAY_SOIL_LOSS", "U_TON_P_AC", days, segments, lengths);
        const std::vector<double> delivery = LayerDaySums(slope, "SEG_SIM_DAY_SED_DEL", "U_TON_P_AC", days, segments, lengths);
        const std::vector<double> harvest =
            LayerDaySums(slope, "SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", "U_LB_P_AC_DAY", days, segments, lengths);
        const std::vector<double> shortfall =
            LayerDaySums(slope, "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", "U_LB_P_AC_DAY", days, segments, lengths);
        const bool weighable = simYears > 0 && layerLength > kZeroBelow;
        // A run of simYears repeats the management simYears / duration times, so this factor takes
        // the mean over the length and over the repeats in one step. With 10 years, a duration of
        // 2, 150 feet and a sum of 4500 it gives 2 / 1500 * 4500 = 6, the same as 30 per unit of
        // length spread over 5 repeats.
        const double factor = weighable ? duration / (simYears * layerLength) : 0;
        const int k = static_cast<int>(flagged.size());
        const int lastEnd = rowDays[flagged[k - 1]];
        for (int i = 0; i < k && i < yearCells; ++i) {
            const CropYearSpan span = SpanOf(flagged, rowDays, i, rotation);
            // Dates that run backwards are brought up by whole years of 365 days until the length
            // is no longer negative: a start of 300 and an end of 100 give -199, then 166.
            int length = span.end - span.start + 1;
            while (length < 0) length += kYearDays;
            const double years = static_cast<double>(length) / kYearDays;
            std::string name = TextAt(vegetations, 0);
            double stir = 0;
            // When the walk would begin on the ending row itself, it begins one row later and
            // covers the other rows up to that end. With 5 rows and the end at row 3 it visits 4,
            // 0, 1 and 2; without the shift it would be empty.
            const int first = span.first == flagged[i] ? (span.first + 1) % rows : span.first;
            for (int r : WalkRows(first, flagged[i], rows, false)) {
                const std::string crop = TextAt(vegetations, r);
                if (!crop.empty() && crop != name) name += (name.empty() ? "" : "+") + crop;
                stir += OpStirValue(ObjectAt(operations, r), management, r);
            }
            KeepLast(name);
            double sums[4] = {0, 0, 0, 0};
            for (int v = 0; v < days; ++v) {
                const double t = dayDates[v];
                // The first crop year takes the days up to its end and also those after the last
                // end, which belong to the next pass of the rotation. With ends at 300 and 700 in
                // a run of 730 days, days 1 to 300 and 701 to 730 count, 330 in all. Later crop
                // years take the days between their two dates, both included.
                const bool inside = i > 0 ? span.start <= t && t <= span.end : t <= span.end || t > lastEnd;
                if (!inside) continue;
                sums[0] += soilLoss[v];
                sums[1] += delivery[v];
                sums[2] += harvest[v];
                sums[3] += shortfall[v];
            }
            double perOccurrence[4];
            for (int f = 0; f < 4; ++f) perOccurrence[f] = weighable ? factor * sums[f] : kNoValueFloat;
            // A shortfall below 0.01 pound per acre becomes 0. This is done before the rates are
            // formed, so the yearly rate becomes 0 too.
            if (weighable && perOccurrence[3] < 0.01) perOccurrence[3] = 0;
            // The cells of a layer lie next to each other, so with 3 cells per layer, crop year 1
            // of layer 2 is at 2 * 3 + 1 = 7.
            const size_t flat = static_cast<size_t>(w) * yearCells + i;
            if (starts) result |= CAttr::SetIntAt(starts, span.start, i, w);
            if (ends) result |= CAttr::SetIntAt(ends, span.end, i, w);
            if (names) result |= names->SetStr(name.c_str(), i, w, kVariantInterval, nullptr);
            // The last four are the occurrence figures divided by the length in years, so 6 over
            // 730 days gives 3 a year. A crop year of no length has no rate and takes the no value
            // instead of a division by zero.
            const double values[9] = {stir,
                                      perOccurrence[0],
                                      perOccurrence[1],
                                      perOccurrence[2],
                                      perOccurrence[3],
                                      weighable && years > kZeroBelow ? perOccurrence[0] / years : kNoValueFloat,
                                      weighable && years > kZeroBelow ? perOccurrence[1] / years : kNoValueFloat,
                                      weighable && years > kZeroBelow ? perOccurrence[2] / years : kNoValueFloat,
                                      weighable && years > kZeroBelow ? perOccurrence[3] / years : kNoValueFloat};
            for (int f = 0; f < 9; ++f)
                if (flat < figures[f].values.size()) figures[f].values[flat] = values[f];
        }
    }
    for (Figure& figure : figures)
        if (figure.attr) result |= WriteValues(figure.attr, figure.values, figure.unit);
    return result;
}
