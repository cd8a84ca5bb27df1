// Object tables: the readable text form of the example database, one object per file, and the
// builder that turns a folder of them into an object database through the object model, so
// that every name, choice, unit and size is checked by the catalog as the objects are made.
#pragma once
#include <string>
#include <vector>

class COrvixCore;

/// One line of an object table: a parameter path (NAME, NAME[i].SUB...), an optional unit key
/// and the values, one per row of the parameter's dimension.
struct ObjectTableRow {
    int line = 0;
    std::string path;
    std::string unit;
    std::vector<std::string> values;
};

/// An object table: the object's type, its full database name and its rows in file order.
struct ObjectTable {
    std::string file;
    std::string type;
    std::string name;
    std::vector<ObjectTableRow> rows;
};

/// Reads an object table text. Lines: "# comment", "type TYPE", "name FULL\NAME", then
/// "PATH [U_UNIT] value..."; a value in double quotes may hold blanks. False with the reason
/// (file:line: text) in error.
bool ParseObjectTable(const std::string& text, const std::string& file, ObjectTable& table, std::string& error);

/// The object tables (*.txt) of a folder, sorted by file name; false with the reason.
bool ReadObjectTables(const std::string& folder, std::vector<ObjectTable>& tables, std::string& error);

/// Stores the object of a table over its record in the core's database (the record exists): the
/// object made, its values set in table order, its object XML stored. False with the reasons
/// (file:line: text) in why.
bool StoreObjectTable(COrvixCore* core, const ObjectTable& table, std::string& why);

/// Makes a new SQLite object database at path (built beside it and renamed over an existing
/// file only when the whole build succeeded; a failed build leaves that file alone) holding the
/// objects of the tables, through the running core; each object made, its values set in
/// table order, and saved. Every message of the core while building is a failure. False with
/// the reasons in error.
bool BuildObjectDatabase(COrvixCore* core, const std::vector<ObjectTable>& tables, const std::string& path,
                         std::string& error);
