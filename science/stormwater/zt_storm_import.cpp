// The measured storm records of a KOLVA storm type.
#include "science/stormwater/zt_storm_import.h"

#include <algorithm>
#include <filesystem>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"

namespace {

/// The lines of the text, each trimmed, the short ones (at most one character) left out, with
/// the number each has in the file.
std::vector<std::pair<int, std::string>> KolvaLines(const std::string& text) {
    std::vector<std::pair<int, std::string>> lines;
    size_t start = 0;
    // Counts the physical lines of the text, blank ones included, so the number kept with a line
    // matches what an editor shows even when lines before it were dropped.
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        const size_t first = line.find_first_not_of(" \t\r");
        const size_t last = line.find_last_not_of(" \t\r");
        line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        if (line.size() > 1) lines.emplace_back(number, std::move(line));
        start = end + 1;
    }
    return lines;
}

/// The fields of a line: cut at each comma, empty fields skipped, "NaN" the no value; false
/// (the text kept in bad) for a field that is no number.
bool KolvaFields(const std::string& line, std::vector<double>& fields, std::string& bad) {
    fields.clear();
    size_t start = 0;
    // The test is <= so that the empty piece after a closing comma is still visited and skipped.
    // At the last field start becomes line.size() + 1, which ends the loop.
    while (start <= line.size()) {
        size_t end = line.find(',', start);
        if (end == std::string::npos) end = line.size();
        std::string field = line.substr(start, end - start);
        const size_t first = field.find_first_not_of(" \t");
        field = first == std::string::npos ? std::string() : field.substr(first, field.find_last_not_of(" \t") - first + 1);
        start = end + 1;
        // Skipping an empty field moves the later ones left: "1,2,,,3,4" gives four fields, so 3
        // and 4 become the second pair. A "NaN" field keeps its place.
        if (field.empty()) continue;
        double value = 0;
        if (field == "NaN") value = kNoValueFloat;
        else if (!ParseNumberText(field, value)) {
            bad = field;
            return false;
        }
        fields.push_back(value);
    }
    return true;
}

KolvaParse Refused(const char* key, int line) {
    KolvaParse parse;
    parse.error = key;
    parse.line = line;
    return parse;
}

/// Writes a float parameter of the storm type whole, marked custom, its readers told.
void StoreColumn(CSubObj* storm, const char* name, const std::vector<double>& values, const char* unit) {
    // When the parameter can't be had the column is skipped quietly and the other columns are
    // still stored.
    CAttr* attr = storm->GetAttr(name, GA_CREATE | GA_BOUND);
    if (!attr) return;
    WriteValues(attr, values, unit);
    attr->SetCustom(true);
    AnnounceChange(attr);
}

void ResizeRoot(CSubObj* storm, const char* name, int size) {
    if (CAttr* attr = storm->GetAttr(name, GA_CREATE | GA_BOUND)) attr->SetDimSize(size);
}

}  // namespace

KolvaParse ZtParseKolvaStormText(const std::string& text) {
    const std::vector<std::pair<int, std::string>> lines = KolvaLines(text);
    // The first kept line holds the intervals and the second is passed over unread, so two lines
    // are the least. This also keeps lines.size() - 2 below from wrapping round.
    if (lines.size() < 2) return Refused("MB_ZT_KOLVA_NO_DATA", 0);
    std::vector<double> intervals;
    std::string bad;
    if (!KolvaFields(lines[0].second, intervals, bad)) return Refused("MB_ZT_KOLVA_NOT_A_NUMBER", lines[0].first);
    const int storms = static_cast<int>(intervals.size());
    if (storms == 0) return Refused("MB_ZT_KOLVA_NO_DATA", lines[0].first);
    if (storms > kKolvaMaxStorms) return Refused("MB_ZT_KOLVA_TOO_MANY_STORMS", lines[0].first);
    // The storm's interval bracket assumes intervals that rise.
    for (int s = 1; s < storms; ++s)
        if (!(intervals[s] > intervals[s - 1])) return Refused("MB_ZT_KOLVA_INTERVALS_NOT_RISING", lines[0].first);

    KolvaParse parse;
    KolvaRecords& records = parse.records;
    records.intervals = intervals;
    // Data lines beyond kKolvaMaxLines are left unread without a refusal: of 800 data lines the
    // first 720 are taken.
    records.lines = static_cast<int>(std::min<size_t>(lines.size() - 2, kKolvaMaxLines));
    const int rows = records.lines;
    records.counts.assign(storms, 0);
    records.peaks.assign(storms, 0);
    records.peakLines.assign(storms, 0);
    // Both tables are filled with zeros at full size, since storms may have fewer pairs than rows;
    // counts tells how many rows of a storm are real. With 4 rows, row 1 of storm 2 lies at 2 * 4
    // + 1 = 9.
    records.times.assign(static_cast<size_t>(storms) * rows, 0);
    records.intensities.assign(static_cast<size_t>(storms) * rows, 0);
    std::vector<double> fields;
    for (int j = 0; j < rows; ++j) {
        const auto& [number, line] = lines[2 + j];
        if (!KolvaFields(line, fields, bad)) return Refused("MB_ZT_KOLVA_NOT_A_NUMBER", number);
        if (fields.size() % 2 != 0) return Refused("MB_ZT_KOLVA_ODD_FIELDS", number);
        // More pairs than storms would index past counts and the tables. Fewer are accepted: the
        // storms at the end get nothing from that line.
        if (static_cast<int>(fields.size() / 2) > storms) return Refused("MB_ZT_KOLVA_TOO_MANY_PAIRS", number);
        for (int k = 0; k < static_cast<int>(fields.size() / 2); ++k) {
            const double time = fields[2 * k], intensity = fields[2 * k + 1];
            // A pair with a time below zero, beyond the tolerance, takes no row. If a storm's
            // first pair is skipped so, its pair on the next line lands in row 0.
            if (time < -kZeroBelow) continue;
            // Storm k's n-th pair is its row n.
            const int n = static_cast<int>(records.counts[k]);
            records.counts[k] += 1;
            records.times[static_cast<size_t>(k) * rows + n] = time;
            records.intensities[static_cast<size_t>(k) * rows + n] = intensity;
            // The strict comparison keeps the first of equal peaks: 0.2, 0.9, 0.9 gives peak 0.9
            // at row 1. The row counts from 0 among the storm's compacted pairs, not lines of the
            // file, and stays 0 when no intensity is above 0.
            if (intensity > records.peaks[k]) {
                records.peaks[k] = intensity;
                records.peakLines[k] = n;
            }
        }
    }
    parse.ok = true;
    return parse;
}

void ZtStoreKolvaRecords(CSubObj* storm, const KolvaRecords& records) {
    // The two parameters that number the storms and the lines are sized before values are written,
    // because the tables stored below hold storms times lines values.
    ResizeRoot(storm, "ZT_RRAT_STORM_KOLVA_STORM_DATA_INTERVAL", static_cast<int>(records.intervals.size()));
    ResizeRoot(storm, "ZT_RRAT_STORM_KOLVA_INTERVAL_NUM", records.lines);
    std::vector<double> numbers(records.lines);
    // The stored line numbers start at 1, while the peak index stored below starts at 0.
    for (int i = 0; i < records.lines; ++i) numbers[i] = i + 1;
    StoreColumn(storm, "ZT_RRAT_STORM_KOLVA_STORM_DATA_INTERVAL", records.intervals, "U_MINUTES");
    StoreColumn(storm, "ZT_RRAT_STORM_KOLVA_INTERVAL_NUM", numbers, "U_NONE");
    StoreColumn(storm, "ZT_RRAT_STORM_KOLVA_NUM_LINES_THIS_STORM", records.counts, "U_NONE");
    StoreColumn(storm, "ZT_RRAT_STORM_KOLVA_INDEX_MAX_INTENSITY", records.peakLines, "U_NONE");
    StoreColumn(storm, "ZT_RRAT_STORM_KOLVA_MAX_INTENSITY_THIS_STORM", records.peaks, "U_RATE_MM_P_HR");
    // The tables run down the lines first (dimension 0), storm by storm.
    StoreColumn(storm, "ZT_RRAT_STORM_KOLVA_INTERVAL_CUM_TIME", records.times, "U_HOURS");
    StoreColumn(storm, "ZT_RRAT_STORM_KOLVA_INTERVAL_INTENSITY", records.intensities, "U_RATE_MM_P_HR");
}

bool ZtImportKolvaStormFile(CSubObj* storm) {
    COrvixCore* core = storm ? storm->GetCore() : nullptr;
    if (!core) return false;
    DbDialogRequest request{DbDialogRequest::OPEN_DISK_FILE};
    request.title = "STR_TITLE_IMPORT_STAR_REALDATA";
    request.filter = "STAR RIEM data file (*.csv)|*.csv||";
    request.defaultExt = "csv";
    const char* folder = core->GetPath("Import");
    request.initialDir = folder ? folder : "";
    request.options = 14;
    const std::string path = core->FileSys().AskDialog(request);
    if (path.empty()) return false;

    // The error_code overload reports a missing or unreadable file here instead of throwing. The
    // size is checked before the read, so an oversized file is not loaded; one of exactly 4 MiB
    // passes.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        AppMessageBox("MB_ZT_KOLVA_FILE_NOT_OPENED", path.c_str());
        return false;
    }
    if (size > kKolvaMaxFileBytes) {
        AppMessageBox("MB_ZT_KOLVA_FILE_TOO_LARGE", path.c_str());
        return false;
    }
    std::string text;
    if (!DiskFileReadNative(path, text)) {
        AppMessageBox("MB_ZT_KOLVA_FILE_NOT_OPENED", path.c_str());
        return false;
    }
    // Begin and end must stay paired, so there is no return between them, and the message boxes
    // wait until the busy state is over.
    core->Notify(NOTIFY_BUSY_BEGIN);
    const KolvaParse parse = ZtParseKolvaStormText(text);
    // The parser works on the text alone, so a refused file leaves the records stored earlier as
    // they were.
    if (parse.ok) ZtStoreKolvaRecords(storm, parse.records);
    core->Notify(NOTIFY_BUSY_END);
    if (!parse.ok) {
        AppMessageBox(parse.error.c_str(), path.c_str(), std::to_string(parse.line).c_str());
        return false;
    }
    AppMessageBox("STR_TITLE_IMPORT_STAR_REALDATA_DONE", "", "");
    return true;
}

void InterlockZTKolvaStorm(CAttr* trigger, CSubObj* storm) {
    if (!trigger || trigger->GetName() != "KOLVA_REAL_DATA_IMPORT" || !storm) return;
    if (CFn* running = GetCurrentCalcFn(); running && running->IsPreliminary()) return;
    // Switching back to "No" fails this test, so should that store run the interlock again, no
    // second import starts.
    if (trigger->GetInt(0, 0) != 1) return;
    // The result is not looked at: after a cancelled or failed import the switch goes back as
    // well, ready for another try.
    ZtImportKolvaStormFile(storm);
    trigger->StoreStr("No", 0);
}

ORVIX_REGISTER_FN(InterlockZTKolvaStorm);
