// The main job of the headless program: one profile (a stored name or an object-XML file)
// opened, calculated by the engine and reported as soil loss, sediment delivery and the main
// factors of the erosion equation, with the time it took, as a table, CSV or JSON.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

class COrvixCore;

/// One reported value: what the table calls it, the parameter that holds it (read through
/// the profile), its unit, its CSV column and the daily series of the chain it stands on.
struct ReportItem {
    const char* label;
    const char* param;
    const char* unit;
    const char* unitText;
    const char* column;
    std::vector<const char*> chain;
};

/// The values every report gives, in order.
const std::vector<ReportItem>& ReportItems();

/// A value of the report: a number, or no value with the reason when the chain does not
/// compute it yet.
struct ReportValue {
    bool has = false;
    double value = 0;
    std::string pending;
};

struct ProfileResult {
    std::string profile;
    bool opened = false;
    std::string error;
    std::vector<ReportValue> values;
    std::vector<std::string> messages;
    double seconds = 0;
};

/// Opens a profile (a name in the open database, or an object-XML file when the text ends in
/// ".xml"), calculates it, reads the report's values and closes it again. Every message the
/// core gives meanwhile is kept in the result.
ProfileResult ComputeProfile(COrvixCore* core, const std::string& profile);

/// Why a parameter has no value yet: it is not in the catalog, or a series of its chain has
/// no calculation function there; "" when the catalog computes all of it.
std::string ChainPending(const ReportItem& item);

enum class ReportFormat { kTable, kCsv, kJson };

/// Writes the results: a small table per profile, or one CSV row (after a header) or one JSON
/// object (in an array) per profile. Numbers in the C locale.
void WriteReport(std::FILE* out, const std::vector<ProfileResult>& results, ReportFormat format);
/// One value as the table and CSV show it ("%.4g"; "" for no value).
std::string ReportNumber(const ReportValue& value);
