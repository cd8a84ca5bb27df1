// The main job (see profile_report.h): a profile opened, its reported values asked for so that
// their functions are bound, the engine run to the end, the values read in fixed units and the
// profile closed; then the report in one of three forms.
#include "app/headless/profile_report.h"

#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "app/headless/message_log.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/obj_xml.h"
#include "framework/util/text_helpers.h"

namespace {

/// Lookup flags of a parameter asked for by name: found, else made and bound.
constexpr int kFindOrCreate = 3;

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

std::string JoinLines(const std::vector<std::string>& lines, const char* separator) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : separator) + line;
    return joined;
}

/// The pending reasons of a result, "LABEL: reason" each.
std::vector<std::string> PendingList(const ProfileResult& result) {
    std::vector<std::string> list;
    const auto& items = ReportItems();
    for (size_t i = 0; i < result.values.size() && i < items.size(); ++i)
        if (!result.values[i].pending.empty()) list.push_back(std::string(items[i].column) + ": " + result.values[i].pending);
    return list;
}

void WriteTable(std::FILE* out, const ProfileResult& result) {
    std::fprintf(out, "profile: %s\n", result.profile.c_str());
    if (!result.opened) {
        std::fprintf(out, "  not calculated: %s\n", result.error.c_str());
        return;
    }
    const auto& items = ReportItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const ReportValue& value = result.values[i];
        std::string shown = value.has ? ReportNumber(value) + " " + items[i].unitText : "no value";
        if (!value.pending.empty()) shown = "no value (" + value.pending + ")";
        std::fprintf(out, "  %-26s %s\n", items[i].label, shown.c_str());
    }
    std::fprintf(out, "  %-26s %.3f s\n", "time taken", result.seconds);
    for (const std::string& message : result.messages) std::fprintf(out, "  message: %s\n", message.c_str());
}

void WriteCsv(std::FILE* out, const std::vector<ProfileResult>& results) {
    std::string header = "profile";
    for (const ReportItem& item : ReportItems()) header += std::string(",") + item.column;
    std::fprintf(out, "%s,seconds,pending,messages\n", header.c_str());
    for (const ProfileResult& result : results) {
        std::string row = CsvField(result.profile);
        for (const ReportValue& value : result.values) row += "," + ReportNumber(value);
        if (!result.opened)
            for (size_t i = 0; i < ReportItems().size(); ++i) row += ",";
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
        std::vector<std::string> notes = result.messages;
        if (!result.opened) notes.insert(notes.begin(), result.error);
        std::fprintf(out, "%s,%s,%s,%s\n", row.c_str(), result.opened ? seconds : "",
                     CsvField(JoinLines(PendingList(result), "; ")).c_str(), CsvField(JoinLines(notes, "; ")).c_str());
    }
}

void WriteJson(std::FILE* out, const std::vector<ProfileResult>& results) {
    std::fprintf(out, "[");
    for (size_t r = 0; r < results.size(); ++r) {
        const ProfileResult& result = results[r];
        std::string object = "{\"profile\": " + JsonText(result.profile);
        object += ", \"calculated\": " + std::string(result.opened ? "true" : "false");
        if (!result.opened) object += ", \"error\": " + JsonText(result.error);
        const auto& items = ReportItems();
        for (size_t i = 0; i < result.values.size(); ++i)
            object += ", " + JsonText(items[i].column) + ": " +
                      (result.values[i].has ? ReportNumber(result.values[i]) : std::string("null"));
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", result.seconds);
        object += std::string(", \"seconds\": ") + seconds + ", \"pending\": {";
        bool first = true;
        for (size_t i = 0; i < result.values.size(); ++i) {
            if (result.values[i].pending.empty()) continue;
            object += (first ? "" : ", ") + JsonText(items[i].column) + ": " + JsonText(result.values[i].pending);
            first = false;
        }
        object += "}, \"messages\": [";
        for (size_t m = 0; m < result.messages.size(); ++m) object += (m ? ", " : "") + JsonText(result.messages[m]);
        std::fprintf(out, "%s\n  %s]}", r ? "," : "", object.c_str());
    }
    std::fprintf(out, "\n]\n");
}

}  // namespace

const std::vector<ReportItem>& ReportItems() {
    static const std::vector<ReportItem> items = {
        {"soil loss", "SLOPE_SOIL_LOSS", "U_TON_P_AC_YR", "t/ac/yr", "soil_loss_t_ac_yr", {"SEG_SIM_DAY_SOIL_LOSS"}},
        {"sediment delivery", "SLOPE_DELIVERY", "U_TON_P_AC_YR", "t/ac/yr", "sediment_delivery_t_ac_yr",
         {"SEG_SIM_DAY_SED_LOAD", "SEG_SIM_DAY_SED_DEL"}},
        {"R (erosivity)", "#RD:CLIMATE_PTR:R_FACTOR", "U_ENGLISH_EROS_ANNUAL", "US units", "r_us", {}},
        {"K (erodibility)", "NET_K_FACTOR", "U_ENGLISH_EROD", "US units", "k_us", {"SEG_SIM_DAY_ERODIBILITY"}},
        {"LS (length-steepness)", "NET_LS_FACTOR", "U_NONE", "", "ls", {"SEG_SIM_DAY_LS_BOTTOM_VAL"}},
        {"C (cover-management)", "NET_C_FACTOR", "U_NONE", "", "c", {"SEG_SIM_DAY_C_FACTOR"}},
        {"P (support practice)", "NET_CONTOUR_EFFECT", "U_NONE", "", "p", {"SEG_SIM_DAY_CONTOUR_FACTOR"}},
    };
    return items;
}

std::string ChainPending(const ReportItem& item) {
    const std::string name = PlainName(item.param);
    if (!AttrCatalog().Find(name)) return name + " is not in the catalog yet";
    for (const char* series : item.chain) {
        CListing* listing = AttrCatalog().Find(series);
        if (!listing || listing->FnNames().GetSize() == 0) return std::string("waits for ") + series;
    }
    return "";
}

ProfileResult ComputeProfile(COrvixCore* core, const std::string& profile) {
    ProfileResult result;
    result.profile = profile;
    MessageLog log(core);
    const auto start = std::chrono::steady_clock::now();
    CFileObj* file = EndsWithXml(profile) ? ImportObjectXmlFile(profile.c_str(), OBJXML_IMPORT_TEMPORARY)
                                          : OrvixFilesOpen(OrvixGetFiles(core), profile.c_str(), 0);
    if (file && !StrEqualNoCase(file->GetName(), "SLOPE")) {
        result.error = profile + " is a " + file->GetName() + ", not a profile";
    } else if (file) {
        result.profile = file->GetFullName();
        std::vector<CAttr*> attrs;
        for (const ReportItem& item : ReportItems()) {
            const char* param = std::strcmp(item.param, "#RD:CLIMATE_PTR:R_FACTOR") == 0 ? ErosivityParam(file) : item.param;
            attrs.push_back(AttrCatalog().Find(PlainName(param)) ? GetParamEx(param, file, kFindOrCreate) : nullptr);
        }
        OrvixEngineFinishUpdates(OrvixGetEngine(core));
        for (size_t i = 0; i < attrs.size(); ++i) {
            ReportValue value;
            value.pending = ChainPending(ReportItems()[i]);
            if (attrs[i] && value.pending.empty()) {
                value.value = attrs[i]->GetFloat(0, 0, kVariantInterval, ReportItems()[i].unit);
                value.has = std::fabs(value.value) <= 1e300 && value.value != kNoValueFloat;
            }
            result.values.push_back(value);
        }
        result.opened = true;
    } else {
        const char* error = OrvixGetLastError(nullptr);
        result.error = "cannot open " + profile + (error && *error ? std::string(": ") + error : std::string());
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (file) {
        // A calculation is no edit: the profile closes without a question about saving it.
        file->SetModified(0);
        OrvixFileClose(file);
    }
    result.messages = log.Messages();
    return result;
}

std::string ReportNumber(const ReportValue& value) {
    if (!value.has) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value.value);
    return text;
}

void WriteReport(std::FILE* out, const std::vector<ProfileResult>& results, ReportFormat format) {
    std::setlocale(LC_NUMERIC, "C");
    if (format == ReportFormat::kCsv) return WriteCsv(out, results);
    if (format == ReportFormat::kJson) return WriteJson(out, results);
    for (const ProfileResult& result : results) WriteTable(out, result);
}
