// Object tables and the object database built from them (see object_tables.h). The builder
// stores an empty record per object (so that pointers between them resolve), then makes each
// object, sets its rows through its attributes (the catalog decides kind, unit and size) and
// stores its object XML over the record; last it opens every object as a user would.
#include "app/headless/object_tables.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

#include "app/headless/message_log.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/units.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/db_sys.h"
#include "framework/util/text_helpers.h"

namespace {

/// A limit as the messages show it ("none" when the catalog gives none).
std::string NumberText(double value) {
    if (value == kNoValueFloat) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Where(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": ";
}

/// Splits a line into words: blanks separate, double quotes group (and are dropped).
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return !quoted;
}

/// One step of a parameter path: a name and, for a list of sub-objects, the entry.
struct PathStep {
    std::string name;
    int index = 0;
};

bool ParsePath(const std::string& path, std::vector<PathStep>& steps) {
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '.')) {
        PathStep step;
        const size_t open = part.find('[');
        step.name = part.substr(0, open);
        if (open != std::string::npos) {
            if (part.back() != ']') return false;
            const std::string number = part.substr(open + 1, part.size() - open - 2);
            // An entry number is a few digits: anything longer names no sub-object there is.
            if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos)
                return false;
            step.index = std::stoi(number);
        }
        if (step.name.empty()) return false;
        steps.push_back(step);
    }
    return !steps.empty();
}

/// The attribute a path names in the object, made when missing; null with the reason.
CAttr* PathAttr(CSubObj* object, const std::vector<PathStep>& steps, std::string& why) {
    for (size_t i = 0; i < steps.size(); ++i) {
        CAttr* attr = object->GetAttr(steps[i].name.c_str(), GA_CREATE | GA_BOUND);
        if (!attr) {
            why = "no parameter " + steps[i].name + " in " + object->GetName();
            return nullptr;
        }
        if (i + 1 == steps.size()) return attr;
        auto* list = dynamic_cast<CSubPtrAttr*>(attr);
        if (!list || steps[i].index >= list->GetCount()) {
            why = steps[i].name + " has no sub-object " + std::to_string(steps[i].index);
            return nullptr;
        }
        object = list->GetObj(steps[i].index);
        if (!object) {
            why = steps[i].name + " has no sub-object " + std::to_string(steps[i].index);
            return nullptr;
        }
    }
    return nullptr;
}

/// The values of a numeric parameter's row: each the whole text one number in the C locale,
/// within the catalog's limits of the parameter. False with the first bad value in why.
bool CheckNumbers(CAttr* attr, const ObjectTableRow& row, std::string& why) {
    CListing* listing = AttrCatalog().Find(attr->GetName());
    double minimum = kNoValueFloat, maximum = kNoValueFloat;
    if (listing) listing->Limits(minimum, maximum);
    const std::string catalogUnit = listing ? listing->UnitName() : "U_NONE";
    const std::string unit = row.unit.empty() ? catalogUnit : row.unit;
    for (size_t i = 0; i < row.values.size(); ++i) {
        double value = 0;
        const std::string which = "value " + std::to_string(i + 1) + " '" + row.values[i] + "' of " + row.path;
        if (!ParseNumberText(row.values[i], value)) {
            why = which + " is not a number";
            return false;
        }
        const double inCatalog = UnitConvertValue(value, unit.c_str(), catalogUnit.c_str());
        if ((minimum != kNoValueFloat && inCatalog < minimum) || (maximum != kNoValueFloat && inCatalog > maximum)) {
            why = which + " is outside the limits of the parameter (" + NumberText(minimum) + " to " +
                  NumberText(maximum) + " " + catalogUnit + ")";
            return false;
        }
    }
    return true;
}

/// Sets one row's values: a root takes the number of values as its size; a dimensioned
/// parameter must match the size of its root.
bool SetRow(CSubObj* object, const ObjectTableRow& row, std::string& why) {
    std::vector<PathStep> steps;
    if (!ParsePath(row.path, steps)) {
        why = "bad parameter path " + row.path;
        return false;
    }
    CAttr* attr = PathAttr(object, steps, why);
    if (!attr) return false;
    const int count = static_cast<int>(row.values.size());
    if (attr->IsDimension()) {
        if (attr->GetCount() != count) attr->SetDimSize(count);
    } else if (attr->GetCount() != count) {
        why = row.path + " has " + std::to_string(attr->GetCount()) + " rows, not " + std::to_string(count);
        return false;
    }
    if (attr->GetCount() != count) {
        why = row.path + " cannot take " + std::to_string(count) + " values";
        return false;
    }
    const char* unit = row.unit.empty() ? nullptr : row.unit.c_str();
    if (unit && !attr->IsValidUnit(unit)) {
        why = row.unit + " is no unit of " + row.path;
        return false;
    }
    // Each value stored as a record holds it (no interlock asks about a half-made object), from
    // the last row up, so that a list kept in order (dates) takes each value between the rows
    // already set below it and the defaults above; the parameter is then an entered value.
    auto* list = dynamic_cast<CSubPtrAttr*>(attr);
    if (dynamic_cast<CFloat*>(attr) && !CheckNumbers(attr, row, why)) return false;
    for (int i = count - 1; i >= 0; --i) {
        const char* value = row.values[i].c_str();
        const int stored = list ? list->StoreStr(value, i) : attr->SetStr(value, i, 0, kVariantInterval, unit);
        if (stored < 0) {
            why = "value " + std::to_string(i + 1) + " '" + row.values[i] + "' refused by " + row.path;
            return false;
        }
    }
    // An entered value: a calculated parameter that no other one is dimensioned by (layer and
    // date lists keep their index functions) becomes an input holding the table's values.
    if (attr->GetFn() || !attr->GetCalcFnName().empty())
        if (attr->Referrers().dimensioned.IsEmpty()) attr->SetCalcFn("");
    attr->SetCustom(true);
    return true;
}

/// Opens a stored object as a user does and lets the engine settle; false when it does not open.
bool OpenStored(COrvixCore* core, const ObjectTable& table, std::string& why) {
    CFileObj* file = OrvixFilesOpen(OrvixGetFiles(core), table.name.c_str(), 0);
    if (!file) {
        why += table.file + ": " + table.name + " does not open: " + OrvixGetLastError(nullptr) + "\n";
        return false;
    }
    OrvixEngineFinishUpdates(OrvixGetEngine(core));
    OrvixFileClose(file);
    return true;
}

}  // namespace

bool ParseObjectTable(const std::string& text, const std::string& file, ObjectTable& table, std::string& error) {
    table = ObjectTable();
    table.file = file;
    std::stringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        if (!SplitWords(line, words)) {
            error = Where(file, number) + "a quote is not closed";
            return false;
        }
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0].empty()) {
            error = Where(file, number) + "a row names no parameter";
            return false;
        }
        if (words[0] == "type" || words[0] == "name") {
            if (words.size() != 2) {
                error = Where(file, number) + words[0] + " takes one word (quote a name with blanks)";
                return false;
            }
            (words[0] == "type" ? table.type : table.name) = words[1];
            continue;
        }
        ObjectTableRow row;
        row.line = number;
        row.path = words[0];
        size_t first = 1;
        if (words.size() > 1 && words[1].rfind("U_", 0) == 0) row.unit = words[first++];
        row.values.assign(words.begin() + static_cast<long>(first), words.end());
        if (row.values.empty()) {
            error = Where(file, number) + row.path + " has no value";
            return false;
        }
        table.rows.push_back(row);
    }
    if (table.type.empty() || table.name.empty()) {
        error = file + ": the type and the name of the object are missing";
        return false;
    }
    return true;
}

bool ReadObjectTables(const std::string& folder, std::vector<ObjectTable>& tables, std::string& error) {
    std::vector<std::filesystem::path> paths;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(folder, code))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") paths.push_back(entry.path());
    if (code) {
        error = folder + ": " + code.message();
        return false;
    }
    std::sort(paths.begin(), paths.end());
    std::set<std::string> names;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ObjectTable table;
        if (!in || !ParseObjectTable(text.str(), path.filename().string(), table, error)) {
            if (error.empty()) error = path.string() + ": cannot be read";
            return false;
        }
        if (!names.insert(table.name).second) {
            error = path.filename().string() + ": a second object named " + table.name;
            return false;
        }
        tables.push_back(std::move(table));
    }
    if (tables.empty()) error = folder + ": no object tables (*.txt)";
    return !tables.empty();
}

// An object made without its start function, so that nothing is derived from a half-made object.
bool StoreObjectTable(COrvixCore* core, const ObjectTable& table, std::string& why) {
    CSubObj object(core, table.type.c_str(), nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    object.SetFilename(table.name);
    bool ok = true;
    for (const ObjectTableRow& row : table.rows) {
        std::string reason;
        if (!SetRow(&object, row, reason)) {
            why += Where(table.file, row.line) + reason + "\n";
            ok = false;
        }
    }
    std::string xml;
    if (!ok || !object.GetXMLString(xml)) return false;
    const std::string folder = table.name.substr(0, table.name.find('\\'));
    QuelmNodePtr node = DbSysOpenFile(core->FileSys().Store(), folder.c_str(), table.name.c_str(), 2);
    if (!node || !node->SetData(xml.c_str()) || DbSysCloseNode(node.get(), 1) != 1) {
        why += table.file + ": cannot store " + table.name + "\n";
        return false;
    }
    return true;
}

namespace {

/// Fills a new database at path with the objects of the tables; false with the reasons.
bool FillObjectDatabase(COrvixCore* core, const std::vector<ObjectTable>& tables, const std::string& path,
                        std::string& error) {
    MessageLog creating(core);
    CDbSystem* db = DbSysOpen(core, path.c_str(), 7);
    if (!db) {
        const char* why = OrvixGetLastError(nullptr);
        std::string reason = why && *why ? why : "";
        for (const std::string& message : creating.Messages()) reason += (reason.empty() ? "" : "; ") + message;
        error = "cannot create " + path + ": " + (reason.empty() ? "the store gave no reason" : reason);
        return false;
    }
    bool stored = true;
    std::set<std::string> typed;
    for (const ObjectTable& table : tables) {
        CObjType* type = ObjTypeFindByName(table.type);
        const std::string folder = table.name.substr(0, table.name.find('\\'));
        if (!type || type->GetTable() != folder) {
            error += table.file + ": " + table.name + " is not in the folder of type " + table.type + "\n";
            stored = false;
            continue;
        }
        if (typed.insert(folder).second) DbSysAddType(db, folder.c_str(), table.type.c_str());
        QuelmNode* node = DbSysNewNode(db, folder.c_str(), table.name.c_str(), 0, "<Obj>\n</Obj>\n");
        if (!node) {
            const std::string why = creating.Messages().empty() ? "" : ": " + creating.Messages().back();
            error += table.file + ": cannot store " + table.name + why + "\n";
            stored = false;
            break;
        }
        DbNodeRelease(node);
    }
    DbSysClose(db);
    if (!stored) return false;

    CFileSys* database = OrvixGetDatabase(core);
    if (OrvixDatabaseOpen(database, path.c_str()) != 1) {
        error = "cannot open " + path + ": " + OrvixGetLastError(nullptr);
        return false;
    }
    MessageLog log(core);
    const std::vector<std::string>& messages = log.Messages();
    bool built = true;
    // Every record first, then every object opened once all are stored, as a user would.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ObjectTable& table : tables) {
            const size_t before = messages.size();
            std::string why;
            if (!(pass == 0 ? StoreObjectTable(core, table, why) : OpenStored(core, table, why))) {
                error += why;
                built = false;
            }
            for (size_t i = before; i < messages.size(); ++i) {
                error += table.file + ": message: " + messages[i] + "\n";
                built = false;
            }
        }
        if (!built) break;
    }
    OrvixDatabaseClose(database, path.c_str());
    return built;
}

/// A free name beside path for the database being built, with the target's extension (the
/// store is chosen by it).
std::string TemporaryBeside(const std::string& path) {
    const std::filesystem::path target(path);
    for (int n = 1;; ++n) {
        std::string name(1, '.');
        name += target.stem().string();
        name += ".building-" + std::to_string(getpid()) + "-" + std::to_string(n);
        name += target.extension().string();
        const std::string candidate = (target.parent_path() / name).string();
        std::error_code code;
        if (!std::filesystem::exists(candidate, code) && !code) return candidate;
    }
}

}  // namespace

bool BuildObjectDatabase(COrvixCore* core, const std::vector<ObjectTable>& tables, const std::string& path,
                         std::string& error) {
    // Built beside the target and renamed over it only when the whole build succeeded: a
    // failed build leaves an existing database as it was.
    if (!StrEqualNoCase(std::filesystem::path(path).extension().string(), ".gdb")) {
        error = "an object database file ends in .gdb";
        return false;
    }
    const std::string building = TemporaryBeside(path);
    const bool built = FillObjectDatabase(core, tables, building, error);
    std::error_code code;
    if (built) std::filesystem::rename(building, path, code);
    if (built && code) error = "cannot replace " + path + ": " + code.message();
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(building + suffix, code);
    return built && error.empty();
}
