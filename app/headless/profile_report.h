// The main job of the headless program: one profile (a stored name or an object-XML file)
// opened, its climate, soils and managements checked, calculated by the engine and reported
// as the soil loss of its eroding portion, the deposition, the sediment delivery and the
// erosivity-weighted factors R, K, LS, C and P, in the core's unit system, with the time it
// took, as a table, CSV or JSON.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

class COrvixCore;

/// What a reported value is read from: a parameter of the profile (read through it), or the
/// segments' annual soil loss split into the portion that erodes and the one that gains.
enum class ReportSource { kParam, kErodingLoss, kErodingLength, kDeposition, kDepositionLength };

/// One reported value: what the table calls it, its column stem, where it comes from, its
/// unit in the US system (the report converts it to the core's system) and the daily series
/// of the chain it stands on.
struct ReportItem {
    const char* label;
    const char* column;
    ReportSource source;
    const char* param;
    const char* unit;
    std::vector<const char*> chain;
};

/// The values every report gives, in order.
const std::vector<ReportItem>& ReportItems();

/// The unit a value of the item is reported in under the core's unit system, its short text
/// ("t/ha/yr", "" for a number without unit) and its CSV and JSON column name.
std::string ReportUnit(const ReportItem& item);
std::string ReportUnitText(const std::string& unit);
std::string ReportColumn(const ReportItem& item);

/// A value of the report: a number, or no value with the reason; a number that rests on an
/// input no function computes yet carries that as its provisional note.
struct ReportValue {
    bool has = false;
    double value = 0;
    std::string reason;
    std::string provisional;
};

struct ProfileResult {
    std::string profile;  ///< what the user gave: a stored name, or the object-XML file's path
    bool calculated = false;
    std::string error;
    std::vector<ReportValue> values;
    std::vector<std::string> messages;
    double seconds = 0;
};

/// Opens a profile (a name in the open database, or an object-XML file when the text ends in
/// ".xml"), checks that its climate, soils and managements are objects of the database,
/// calculates it, reads the report's values and closes it again. An object-XML profile is
/// read as a copy under its own name: the database is never written, and a stored profile of
/// the same name stays what it is. Every message the core gives meanwhile is kept in the
/// result.
ProfileResult ComputeProfile(COrvixCore* core, const std::string& profile);

/// Why a parameter has no value yet: it is not in the catalog, or a series of its chain has
/// no calculation function there; "" when the catalog computes all of it.
std::string ChainPending(const ReportItem& item);
/// The index of the sediment delivery among the report's items.
size_t DeliveryItem();

enum class ReportFormat { kTable, kCsv, kJson };

/// The line every report ends with: the factors are erosivity-weighted daily factors and do
/// not multiply to the soil loss.
extern const char kFactorsNote[];

/// Writes a report as its profiles are calculated: a small table per profile (between the
/// line naming the units and the note on the factors), or one CSV row (after a header) or one
/// JSON object (in an array) per profile, each written out at once. Numbers in the C locale.
class ReportWriter {
public:
    ReportWriter(std::FILE* out, ReportFormat format);
    void Add(const ProfileResult& result);
    void End();

private:
    std::FILE* m_out;
    ReportFormat m_format;
    size_t m_count = 0;
};
/// One value as the table and CSV show it ("%.4g"; "" for no value).
std::string ReportNumber(const ReportValue& value);
