// The main job (see profile_report.h): a profile opened (an object-XML file as an unstored
// copy), the objects it points to checked, its reported values asked for so that their
// functions are bound, the engine run to the end, the values read in the core's unit system
// with the reason of every missing one, and the profile closed; then the report in one of
// three forms.
#include "app/headless/profile_report.h"

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "app/headless/message_log.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/obj_xml.h"
#include "framework/core/orvix_core.h"
#include "framework/util/text_helpers.h"

const char kFactorsNote[] =
    "The factors are erosivity-weighted averages of the daily factors; they do not multiply to the soil loss.";

namespace {

/// Lookup flags of a parameter asked for by name: found, else made and bound.
constexpr int kFindOrCreate = 3;

/// Inputs that the chain reads but no function computes yet: each is a stored constant until
/// its function lands, and every value resting on it is provisional.
const char* const kUncomputedInputs[] = {"SEG_SIM_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_DECOMP_LIMIT_TEMP",
                                         "SEG_SIM_DAY_DECOMP_LIMIT_PPT"};

/// The units the report shows: short text and the column suffix.
struct UnitShown {
    const char* unit;
    const char* text;
    const char* column;
};
const UnitShown kUnitsShown[] = {
    {"U_TON_P_AC_YR", "t/ac/yr", "t_ac_yr"},
    {"U_MG_P_HA_YR", "t/ha/yr", "t_ha_yr"},
    {"U_FOOT", "ft", "ft"},
    {"U_METER", "m", "m"},
    {"U_ENGLISH_EROS_ANNUAL", "hundreds of ft tonf in/(ac h yr)", "us"},
    {"U_METRIC_EROS_ANNUAL", "MJ mm/(ha h yr)", "si"},
    {"U_ENGLISH_EROD", "t ac h/(hundreds of ac ft tonf in)", "us"},
    {"U_METRIC_EROD", "t ha h/(ha MJ mm)", "si"},
};

/// The SI twin of each US unit the report uses.
const char* SiUnit(const std::string& us) {
    if (us == "U_TON_P_AC_YR") return "U_MG_P_HA_YR";
    if (us == "U_FOOT") return "U_METER";
    if (us == "U_ENGLISH_EROS_ANNUAL") return "U_METRIC_EROS_ANNUAL";
    if (us == "U_ENGLISH_EROD") return "U_METRIC_EROD";
    return "U_NONE";
}

const UnitShown* FindUnitShown(const std::string& unit) {
    for (const UnitShown& shown : kUnitsShown)
        if (unit == shown.unit) return &shown;
    return nullptr;
}

/// The unit system of the running core ("SI" when none runs).
std::string CoreUnitSystem() {
    COrvixCore* core = OrvixCore();
    return core && !core->UnitSystem().empty() ? core->UnitSystem() : "SI";
}

bool EndsWithXml(const std::string& text) {
    return text.size() > 4 && StrEqualNoCase(text.substr(text.size() - 4), ".xml");
}

/// The parameter name of a remote name ("#RD:PTR:NAME" gives NAME).
std::string PlainName(const char* param) {
    const std::string name = param;
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

/// The climate's erosivity in use: its frozen-soil equivalent when it chooses that one.
const char* ErosivityParam(CFileObj* file) {
    CAttr* frozen = GetParamEx("#RD:CLIMATE_PTR:CHOOSE_FROZEN_EI", file, kFindOrCreate);
    return frozen && frozen->GetStr(0) == "Yes" ? "#RD:CLIMATE_PTR:R_EQUIV" : "#RD:CLIMATE_PTR:R_FACTOR";
}

std::string JoinLines(const std::vector<std::string>& lines, const char* separator) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : separator) + line;
    return joined;
}

bool IsValue(double value) {
    return std::isfinite(value) && value != kNoValueFloat;
}

// ---- The objects a profile points to -------------------------------------------------------

/// Why the profile cannot be calculated from its pointers: a climate, soil or management
/// that it has none of, names only a default or placeholder, or that is not an object of the
/// open database; "" when every one is found.
std::string MissingInputs(CFileObj* profile) {
    static const struct {
        const char* param;
        const char* what;
    } kInputs[] = {{"CLIMATE_PTR", "climate"}, {"SOIL_PTR", "soil"}, {"MAN_PTR", "management"}};
    std::string missing;
    auto add = [&](const std::string& text) { missing += (missing.empty() ? "" : "; ") + text; };
    for (const auto& input : kInputs) {
        CAttr* attr = GetParamEx(input.param, profile, kFindOrCreate);
        const int count = attr ? attr->GetCount() : 0;
        if (count <= 0) {
            add(std::string("it has no ") + input.what + " (" + input.param + " is empty)");
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const std::string name = attr->GetStr(i);
            std::string where = input.param;
            if (count > 1) where.append(" ").append(std::to_string(i + 1));
            // The type's default object (soils\default, say) is in every database: no one's own.
            const size_t cut = name.find('\\');
            const bool typeDefault = cut != std::string::npos && name.find('\\', cut + 1) == std::string::npos &&
                                     StrEqualNoCase(name.substr(cut + 1), "default");
            if (name.empty() || name[0] == '#' || typeDefault) {
                add(std::string("it has no ") + input.what + " (" + where + " is '" + name + "')");
                continue;
            }
            auto* target = dynamic_cast<CFileObj*>(attr->GetObj(i));
            if (!target || !StrEqualNoCase(target->GetFullName(), name))
                add("the " + std::string(input.what) + " '" + name + "' (" + where + ") is not in the database");
        }
    }
    return missing;
}

// ---- Values ---------------------------------------------------------------------------------

/// The inputs of kUncomputedInputs that still have no function and that the attribute's value
/// rests on (walking the functions back from it), in the order of that list; none when it
/// rests on none.
std::vector<std::string> UncomputedInputsOf(CAttr* attr) {
    std::set<std::string> uncomputed, found;
    for (const char* name : kUncomputedInputs) {
        CListing* listing = AttrCatalog().Find(name);
        if (listing && listing->FnNames().GetSize() == 0) uncomputed.insert(name);
    }
    std::set<CAttr*> seen{attr};
    std::vector<CAttr*> work{attr};
    while (attr && !uncomputed.empty() && !work.empty()) {
        CAttr* next = work.back();
        work.pop_back();
        if (uncomputed.count(next->GetName())) found.insert(next->GetName());
        CFn* fn = next->GetFn();
        if (!fn) continue;
        CSet<CAttr*>& inputs = fn->Inputs();
        for (POSITION pos = inputs.GetStartPosition(); pos;) {
            CAttr* input = inputs.GetNext(pos);
            if (input && seen.insert(input).second) work.push_back(input);
        }
    }
    std::vector<std::string> inOrder;
    for (const char* name : kUncomputedInputs)
        if (found.count(name)) inOrder.push_back(name);
    return inOrder;
}

/// Why a factor of the erosivity-weighted net values is no value although its chain runs.
std::string NetFactorReason(CFileObj* profile) {
    CAttr* approach = GetParamEx("SLOPE_APPROACH", profile, kFindOrCreate);
    if (approach && approach->GetStr(0) == "SLOPE_APPROACH_BY_CELL")
        return "the net factors are not computed for a profile calculated by cells";
    CAttr* segments = GetParamEx("SEGMENT", profile, kFindOrCreate);
    CAttr* allow = GetParamEx("ALLOW_NET_VALS_FOR_SEGMENTS", profile, kFindOrCreate);
    const int count = segments ? segments->GetCount() : 0;
    if (count > 1 && allow && allow->GetStr(0) != "Yes")
        return "the net factors are computed only for a profile of one segment unless ALLOW_NET_VALS_FOR_SEGMENTS is "
               "Yes; this one has " +
               std::to_string(count) + " segments";
    return "";
}

/// The segments' annual soil loss (US tons per acre per year, a gain negative) split into
/// the eroding and the depositing portion: the length-weighted mean loss or gain of each and
/// its length in feet.
struct Portions {
    bool has = false;
    double erodingLoss = 0, erodingLength = 0, deposition = 0, depositionLength = 0;
};

Portions ReadPortions(CFileObj* profile) {
    Portions portions;
    CAttr* loss = GetParamEx("SEG_SOIL_LOSS", profile, kFindOrCreate);
    CAttr* length = GetParamEx("SEG_HORIZ", profile, kFindOrCreate);
    if (!loss || !length || loss->GetCount() <= 0 || loss->GetCount() != length->GetCount()) return portions;
    double erodingMass = 0, depositedMass = 0;
    for (int i = 0; i < loss->GetCount(); ++i) {
        const double value = loss->GetFloat(i, 0, kVariantInterval, "U_TON_P_AC_YR");
        const double feet = length->GetFloat(i, 0, kVariantInterval, "U_FOOT");
        if (!IsValue(value) || !IsValue(feet)) return portions;
        if (value > 0) {
            erodingMass += value * feet;
            portions.erodingLength += feet;
        } else if (value < 0) {
            depositedMass -= value * feet;
            portions.depositionLength += feet;
        }
    }
    portions.erodingLoss = portions.erodingLength > 0 ? erodingMass / portions.erodingLength : 0;
    portions.deposition = portions.depositionLength > 0 ? depositedMass / portions.depositionLength : 0;
    portions.has = true;
    return portions;
}

/// The values of a calculated profile in the report's units.
std::vector<ReportValue> ReadValues(CFileObj* profile, const std::vector<CAttr*>& attrs) {
    const auto& items = ReportItems();
    const Portions portions = ReadPortions(profile);
    const std::string netReason = NetFactorReason(profile);
    CAttr* segmentLoss = GetParamEx("SEG_SOIL_LOSS", profile, kFindOrCreate);
    std::vector<ReportValue> values;
    for (size_t i = 0; i < items.size(); ++i) {
        const ReportItem& item = items[i];
        ReportValue value;
        value.reason = ChainPending(item);
        double us = kNoValueFloat;
        // The portions' lengths rest on the segments' losses too: which segments erode.
        CAttr* source = item.source == ReportSource::kParam ? attrs[i] : segmentLoss;
        if (value.reason.empty()) {
            switch (item.source) {
                case ReportSource::kParam: us = attrs[i] ? attrs[i]->GetFloat(0, 0, kVariantInterval, item.unit) : us; break;
                case ReportSource::kErodingLoss: us = portions.has ? portions.erodingLoss : us; break;
                case ReportSource::kErodingLength: us = portions.has ? portions.erodingLength : us; break;
                case ReportSource::kDeposition: us = portions.has ? portions.deposition : us; break;
                case ReportSource::kDepositionLength: us = portions.has ? portions.depositionLength : us; break;
            }
            if (IsValue(us)) {
                value.has = true;
                value.value = UnitConvertValue(us, item.unit, ReportUnit(item).c_str());
            } else if (std::strncmp(item.param, "NET_", 4) == 0 && !netReason.empty()) {
                value.reason = netReason;
            } else {
                value.reason = "the calculation gave no value for " + PlainName(item.param) +
                               " (see the messages and the session log)";
            }
        }
        if (value.has) {
            const std::vector<std::string> inputs = UncomputedInputsOf(source);
            if (!inputs.empty())
                value.provisional = "rests on " + JoinLines(inputs, ", ") +
                                    (inputs.size() > 1 ? ", which no function computes yet (stored constants)"
                                                       : ", which no function computes yet (a stored constant)");
        }
        values.push_back(value);
    }
    return values;
}

// ---- Opening and closing --------------------------------------------------------------------

/// Opens a profile: an object-XML file as a copy that is never stored (its stored namesake,
/// if any, is not touched and no record is written or deleted), else a stored name.
CFileObj* OpenProfile(COrvixCore* core, const std::string& profile, bool& fromXml) {
    fromXml = EndsWithXml(profile);
    if (!fromXml) return OrvixFilesOpen(OrvixGetFiles(core), profile.c_str(), 0);
    return ImportObjectXmlFile(profile.c_str(), OBJXML_IMPORT_CLONE);
}

/// Closes a profile again: a stored one gives its reference back, a copy from object XML is
/// dropped as a whole (a copy is no record of the database).
void CloseProfile(COrvixCore* core, CFileObj* file, bool fromXml) {
    // A calculation is no edit: the profile closes without a question about saving it.
    file->SetModified(0);
    if (fromXml)
        core->FileSys().DeleteFile(file, CF_FORCE);
    else
        OrvixFileClose(file);
}

// ---- Writing --------------------------------------------------------------------------------

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}


/// "COLUMN: text" for every value with a reason (or a provisional note).
std::vector<std::string> Notes(const ProfileResult& result, std::string ReportValue::*note) {
    std::vector<std::string> list;
    const auto& items = ReportItems();
    for (size_t i = 0; i < result.values.size() && i < items.size(); ++i)
        if (!(result.values[i].*note).empty()) list.push_back(ReportColumn(items[i]) + ": " + result.values[i].*note);
    return list;
}

std::string JsonNotes(const ProfileResult& result, std::string ReportValue::*note) {
    std::string object = "{";
    const auto& items = ReportItems();
    for (size_t i = 0; i < result.values.size(); ++i) {
        if ((result.values[i].*note).empty()) continue;
        object += (object.size() > 1 ? ", " : "") + JsonText(ReportColumn(items[i])) + ": " + JsonText(result.values[i].*note);
    }
    return object + "}";
}

/// The line naming the unit system and what its tons are.
std::string UnitsLine() {
    const bool metric = ReportUnit(ReportItems().front()) == "U_MG_P_HA_YR";
    return "units: " + CoreUnitSystem() +
           (metric ? " (t/ha/yr: metric tonnes of 1000 kg per hectare per year)"
                   : " (t/ac/yr: US short tons of 2000 lb per acre per year)");
}

void WriteTable(std::FILE* out, const ProfileResult& result) {
    std::fprintf(out, "profile: %s\n", result.profile.c_str());
    if (!result.calculated) {
        std::fprintf(out, "  not calculated: %s\n", result.error.c_str());
    } else {
        const auto& items = ReportItems();
        for (size_t i = 0; i < items.size(); ++i) {
            const ReportValue& value = result.values[i];
            std::string shown = "no value (" + value.reason + ")";
            if (value.has) {
                const std::string unit = ReportUnitText(ReportUnit(items[i]));
                shown = ReportNumber(value) + (unit.empty() ? "" : " " + unit);
                if (!value.provisional.empty()) shown += " (provisional)";
            }
            std::fprintf(out, "  %-34s %s\n", items[i].label, shown.c_str());
        }
        for (const ReportValue& value : result.values)
            if (!value.provisional.empty()) {
                std::fprintf(out, "  provisional: %s\n", value.provisional.c_str());
                break;
            }
        std::fprintf(out, "  %-34s %.3f s\n", "time taken", result.seconds);
    }
    for (const std::string& message : result.messages) std::fprintf(out, "  message: %s\n", message.c_str());
}

/// The CSV header: the profile, whether it was calculated, every value's column, the time and
/// the notes.
std::string CsvHeader() {
    std::string header = "profile,calculated";
    for (const ReportItem& item : ReportItems()) header.append(",").append(ReportColumn(item));
    return header + ",seconds,pending,provisional,messages";
}

void WriteCsvRow(std::FILE* out, const ProfileResult& result) {
    std::string row = CsvField(result.profile) + (result.calculated ? ",yes" : ",no");
    for (const ReportValue& value : result.values) row.append(",").append(ReportNumber(value));
    if (!result.calculated)
        for (size_t i = 0; i < ReportItems().size(); ++i) row += ",";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
    std::vector<std::string> pending = Notes(result, &ReportValue::reason);
    if (!result.calculated) pending.insert(pending.begin(), "not calculated: " + result.error);
    std::fprintf(out, "%s,%s,%s,%s,%s\n", row.c_str(), result.calculated ? seconds : "",
                 CsvField(JoinLines(pending, "; ")).c_str(),
                 CsvField(JoinLines(Notes(result, &ReportValue::provisional), "; ")).c_str(),
                 CsvField(JoinLines(result.messages, "; ")).c_str());
}

std::string JsonObject(const ProfileResult& result) {
    std::string object = "{\"profile\": " + JsonText(result.profile);
    object += ", \"calculated\": " + std::string(result.calculated ? "true" : "false");
    if (!result.calculated) object += ", \"error\": " + JsonText(result.error);
    const auto& items = ReportItems();
    if (!result.calculated)
        for (const ReportItem& item : items) object += ", " + JsonText(ReportColumn(item)) + ": null";
    for (size_t i = 0; i < result.values.size(); ++i)
        object += ", " + JsonText(ReportColumn(items[i])) + ": " +
                  (result.values[i].has ? ReportNumber(result.values[i]) : std::string("null"));
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
    object += std::string(", \"seconds\": ") + (result.calculated ? seconds : "null");
    object += ", \"pending\": " + JsonNotes(result, &ReportValue::reason);
    object += ", \"provisional\": " + JsonNotes(result, &ReportValue::provisional);
    object += ", \"messages\": [";
    for (size_t m = 0; m < result.messages.size(); ++m) object += (m ? ", " : "") + JsonText(result.messages[m]);
    return object + "]}";
}

}  // namespace

const std::vector<ReportItem>& ReportItems() {
    static const std::vector<const char*> kSoilLoss{"SEG_SIM_DAY_SOIL_LOSS"};
    static const std::vector<ReportItem> items = {
        {"soil loss of the eroding portion", "soil_loss_eroding", ReportSource::kErodingLoss, "SEG_SOIL_LOSS",
         "U_TON_P_AC_YR", kSoilLoss},
        {"length of the eroding portion", "eroding_length", ReportSource::kErodingLength, "SEG_SOIL_LOSS", "U_FOOT",
         kSoilLoss},
        {"deposition", "deposition", ReportSource::kDeposition, "SEG_SOIL_LOSS", "U_TON_P_AC_YR", kSoilLoss},
        {"length of the depositing portion", "deposition_length", ReportSource::kDepositionLength, "SEG_SOIL_LOSS",
         "U_FOOT", kSoilLoss},
        {"sediment delivery", "sediment_delivery", ReportSource::kParam, "SLOPE_DELIVERY", "U_TON_P_AC_YR",
         {"SEG_SIM_DAY_SED_LOAD", "SEG_SIM_DAY_SED_DEL"}},
        {"R (erosivity)", "r", ReportSource::kParam, "#RD:CLIMATE_PTR:R_FACTOR", "U_ENGLISH_EROS_ANNUAL", {}},
        {"K (erodibility)", "k", ReportSource::kParam, "NET_K_FACTOR", "U_ENGLISH_EROD", {"SEG_SIM_DAY_ERODIBILITY"}},
        {"LS (length-steepness)", "ls", ReportSource::kParam, "NET_LS_FACTOR", "U_NONE", {"SEG_SIM_DAY_LS_BOTTOM_VAL"}},
        {"C (cover-management)", "c", ReportSource::kParam, "NET_C_FACTOR", "U_NONE", {"SEG_SIM_DAY_C_FACTOR"}},
        {"P (support practice)", "p", ReportSource::kParam, "NET_CONTOUR_EFFECT", "U_NONE",
         {"SEG_SIM_DAY_CONTOUR_FACTOR"}},
    };
    return items;
}

std::string ReportUnit(const ReportItem& item) {
    const std::string system = CoreUnitSystem();
    if (system == "SI") return SiUnit(item.unit);
    if (system == "US") return item.unit;
    // The user's system: its unit of the dimension when the report can show it, else US.
    const std::string chosen = UnitsSystemUnitFor(item.unit);
    return FindUnitShown(chosen) ? chosen : item.unit;
}

std::string ReportUnitText(const std::string& unit) {
    const UnitShown* shown = FindUnitShown(unit);
    return shown ? shown->text : "";
}

std::string ReportColumn(const ReportItem& item) {
    const UnitShown* shown = FindUnitShown(ReportUnit(item));
    return std::string(item.column) + (shown ? std::string("_") + shown->column : "");
}

size_t DeliveryItem() {
    const auto& items = ReportItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (std::strcmp(items[i].param, "SLOPE_DELIVERY") == 0) return i;
    return 0;
}

std::string ChainPending(const ReportItem& item) {
    const std::string name = PlainName(item.param);
    if (!AttrCatalog().Find(name)) return name + " is not in the catalog yet";
    for (const char* series : item.chain) {
        CListing* listing = AttrCatalog().Find(series);
        if (!listing || listing->FnNames().GetSize() == 0) return std::string("no function computes ") + series + " yet";
    }
    return "";
}

ProfileResult ComputeProfile(COrvixCore* core, const std::string& profile) {
    ProfileResult result;
    result.profile = profile;
    MessageLog log(core);
    const auto start = std::chrono::steady_clock::now();
    bool fromXml = false;
    CFileObj* file = OpenProfile(core, profile, fromXml);
    if (file && !StrEqualNoCase(file->GetName(), "SLOPE")) {
        result.error = profile + " is a " + file->GetName() + ", not a profile";
    } else if (file && !fromXml && !StrEqualNoCase(file->GetFullName(), profile)) {
        // Another object in its place (a record that could not be read gives the default).
        result.error = "cannot open " + profile + ": the database gave " + file->GetFullName() +
                       " in its place (its record could not be read)";
    } else if (file) {
        if (!fromXml) result.profile = file->GetFullName();
        result.error = MissingInputs(file);
        if (result.error.empty()) {
            std::vector<CAttr*> attrs;
            for (const ReportItem& item : ReportItems()) {
                const char* param =
                    std::strcmp(item.param, "#RD:CLIMATE_PTR:R_FACTOR") == 0 ? ErosivityParam(file) : item.param;
                attrs.push_back(AttrCatalog().Find(PlainName(param)) ? GetParamEx(param, file, kFindOrCreate) : nullptr);
            }
            OrvixEngineFinishUpdates(OrvixGetEngine(core));
            result.values = ReadValues(file, attrs);
            result.calculated = true;
            // Without a sediment delivery (a slope by cells, say) there is no result to plan with.
            const ReportValue& delivery = result.values[DeliveryItem()];
            if (!delivery.has) {
                result.calculated = false;
                result.error = "no sediment delivery was calculated: " + delivery.reason;
                result.values.clear();
            }
        }
    } else {
        const char* error = OrvixGetLastError(nullptr);
        std::string why = error && *error ? error : "";
        if (why.empty() && !log.Messages().empty()) why = log.Messages().back();
        if (why.empty() && fromXml) why = "the file is not a readable object-XML profile";
        if (why.empty())
            why = core->FileSys().IsStoredObject(profile.c_str()) ? "its stored record did not open (see the session log)"
                                                                  : "no such profile in the database";
        result.error = "cannot open " + profile + ": " + why;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (file) CloseProfile(core, file, fromXml);
    result.messages = log.Messages();
    return result;
}

std::string ReportNumber(const ReportValue& value) {
    if (!value.has) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value.value);
    return text;
}

ReportWriter::ReportWriter(std::FILE* out, ReportFormat format) : m_out(out), m_format(format) {
    std::setlocale(LC_NUMERIC, "C");
    if (format == ReportFormat::kCsv) std::fprintf(out, "%s\n", CsvHeader().c_str());
    if (format == ReportFormat::kJson) std::fprintf(out, "[");
    if (format == ReportFormat::kTable) std::fprintf(out, "%s\n", UnitsLine().c_str());
    std::fflush(out);
}

void ReportWriter::Add(const ProfileResult& result) {
    if (m_format == ReportFormat::kCsv) WriteCsvRow(m_out, result);
    if (m_format == ReportFormat::kJson) std::fprintf(m_out, "%s\n  %s", m_count ? "," : "", JsonObject(result).c_str());
    if (m_format == ReportFormat::kTable) WriteTable(m_out, result);
    ++m_count;
    std::fflush(m_out);
}

void ReportWriter::End() {
    if (m_format == ReportFormat::kJson) std::fprintf(m_out, "\n]\n");
    if (m_format == ReportFormat::kTable) std::fprintf(m_out, "%s\n", kFactorsNote);
    std::fflush(m_out);
}
