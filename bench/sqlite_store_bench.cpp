// The SQLite store on a database of 100,000 objects in one folder tree (100 folders of 1,000):
// opening it, reaching one object by its path through the node tree and loading it, and
// listing one folder of 1,000, each against the same query run through SQLite directly. The
// counters give the time to build the file and its size per object.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/database/db_system.h"
#include "framework/database/sqlite_store.h"

namespace {

constexpr int kFolders = 100;
constexpr int kPerFolder = 1000;
constexpr int kObjects = kFolders * kPerFolder;

// Integer division puts each run of 1,000 consecutive numbers in one folder: objects 2000 to 2999
// all give soils\farm\f2.
std::string FolderOf(int i) {
    return "soils\\farm\\f" + std::to_string(i / kPerFolder);
}

// The number is unique over the whole database, not just within a folder, so a name alone already
// singles out one object.
std::string NameOf(int i) {
    return "soil " + std::to_string(i);
}

/// A small object XML text of about 800 bytes.
std::string ObjectText(int i) {
    std::string text = "<?xml version='1.0'?>\n<Obj>\n<Type>SOIL</Type>\n<Science>20231015</Science>\n";
    text += "<Filename>" + FolderOf(i) + "\\" + NameOf(i) + "</Filename>\n";
    // The length is tested before each append, so the text ends slightly above 800 bytes once the
    // last parameter and the closing tag are added.
    for (int k = 0; text.size() < 800; ++k)
        text += "<Flt><Name>SOIL&und;PARAM" + std::to_string(k) + "</Name><Data>0.25 1.5 3.75</Data></Flt>\n";
    return text + "</Obj>\n";
}

/// Objects reached per run: fewer than the database holds, so that none is in the tree yet.
constexpr int kReached = 20000;

struct Database {
    std::string folder;
    std::string path;
    // Covers creating the file, composing and inserting all objects, committing and closing the
    // store.
    double buildSeconds = 0;
    double bytesPerObject = 0;
    ~Database() {
        // The file goes first, because rmdir removes only an empty directory.
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
};

/// The database, built once.
const Database& TheDatabase() {
    // A local static is built on the first call and shared by all later ones. A failed step aborts
    // the program, since no benchmark here could run without the file.
    static const Database database = [] {
        Database made;
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char folder[] = "/tmp/erovan2-bench-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        made.folder = folder;
        made.path = made.folder + "/objects.gdb";
        const auto start = std::chrono::steady_clock::now();
        if (!SqliteCreateDatabaseFile(made.path, {"soils"})) std::abort();
        CDbSystem* owner = new CDbSystem(-1, "", DB_OPEN_READ | DB_OPEN_WRITE, nullptr);
        {
            QuelmDataStore_SQLite store(made.path, owner);
            // All inserts share one transaction; SQLite otherwise commits each writing statement
            // on its own, which would make 100,000 commits dominate the build.
            if (!store.IsOpen() || !store.ExecSql("BEGIN;")) std::abort();
            const DbUserInfo user{"bench", "E2", "RWCD", "12/16/2026 20:00:00"};
            for (int i = 0; i < kObjects; ++i)
                if (!store.InsertRecord(NameOf(i), FolderOf(i), ObjectText(i), user)) std::abort();
            if (!store.ExecSql("COMMIT;")) std::abort();
        }
        // The inner block has already destroyed the store, which was given this owner, so the
        // owner is released last.
        owner->Delete();
        made.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        struct stat info {};
        // The size is taken once the store is closed and the transaction committed.
        stat(made.path.c_str(), &info);
        made.bytesPerObject = static_cast<double>(info.st_size) / kObjects;
        return made;
    }();
    return database;
}

/// A read-only open of the database through the store.
struct OpenStore {
    // Declared before the store, since members are initialised in declaration order and the store
    // is constructed with this pointer.
    CDbSystem* owner = new CDbSystem(-1, "", DB_OPEN_READ, nullptr);
    QuelmDataStore_SQLite store{TheDatabase().path, owner};
    ~OpenStore() { owner->Delete(); }
};

void Counters(benchmark::State& state) {
    state.counters["build_s"] = TheDatabase().buildSeconds;
    state.counters["bytes_per_object"] = TheDatabase().bytesPerObject;
}

void BM_OpenStore(benchmark::State& state) {
    // Forces the build before timing starts; otherwise the first pass would include it.
    TheDatabase();
    for (auto _ : state) {
        // Constructed inside the loop, so each pass times both opening and closing.
        OpenStore open;
        if (!open.store.IsOpen()) state.SkipWithError("not open");
    }
    Counters(state);
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);

void BM_SqliteOpenDirect(benchmark::State& state) {
    TheDatabase();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(TheDatabase().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            state.SkipWithError("not open");
        sqlite3_stmt* stmt = nullptr;
        // SQLite puts off most of its reading until a statement needs it, so listing the distinct
        // folder paths makes the open do real work.
        sqlite3_prepare_v2(db, "SELECT DISTINCT path FROM soils ORDER BY path", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
        // The statement must be finalized first, because sqlite3_close refuses to close a
        // connection that still has one.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteOpenDirect)->Unit(benchmark::kMillisecond);

/// Reaches objects not yet in the tree, one after another, by their full path.
void BM_FindNodeExAndLoad(benchmark::State& state) {
    // One store serves the whole run, so its node tree persists from one object to the next.
    OpenStore open;
    QuelmNode* root = open.store.GetNode("");
    int i = 0;
    for (auto _ : state) {
        const std::string path = FolderOf(i) + "\\" + NameOf(i);
        QuelmNode* node = root->FindNodeEx(path.c_str(), 0);
        if (!node || !node->Load()) state.SkipWithError("not found");
        benchmark::DoNotOptimize(node->GetData());
        node->Close(1);
        // 7919 shares no factor with 100,000, so no object repeats until all have been visited.
        // The walk goes 0, 7919, 15838, and so moves through folders f0, f7, f15.
        i = (i + 7919) % kObjects;
    }
}
// The fixed count keeps the library from choosing a longer run that would come back to objects
// already reached.
BENCHMARK(BM_FindNodeExAndLoad)->Unit(benchmark::kMicrosecond)->Iterations(kReached);

void BM_SqliteReadObjectDirect(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(TheDatabase().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    int i = 0;
    for (auto _ : state) {
        const std::string folder = FolderOf(i);
        const std::string name = NameOf(i);
        sqlite3_stmt* stmt = nullptr;
        // Prepared anew on every pass, so compiling the query is part of the time. The unary plus
        // keeps SQLite from using an index on path, leaving the name to drive the search.
        sqlite3_prepare_v2(db, "SELECT data FROM \"soils\" WHERE name = ?1 AND +path = ?2 LIMIT 1", -1, &stmt,
                           nullptr);
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, folder.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("not found");
        // Copied out before the statement is finalized, which invalidates the column pointer.
        std::string data(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                         sqlite3_column_bytes(stmt, 0));
        benchmark::DoNotOptimize(data);
        sqlite3_finalize(stmt);
        // The same stride and start as the store benchmark, so both read the same objects in the
        // same order.
        i = (i + 7919) % kObjects;
    }
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteReadObjectDirect)->Unit(benchmark::kMicrosecond)->Iterations(kReached);

void BM_ListFolder(benchmark::State& state) {
    OpenStore open;
    int folder = 0;
    for (auto _ : state) {
        int listed = 0;
        open.store.BeginListing();
        // Multiplying by 1,000 gives the first object of the folder: folder 37 becomes object
        // 37000, whose path ends in f37.
        open.store.ListFolder("soils", FolderOf(folder * kPerFolder), nullptr);
        DbUserInfo info;
        while (open.store.NextListed(&info)) ++listed;
        open.store.EndListing();
        if (listed != kPerFolder) state.SkipWithError("wrong count");
        // 37 and 100 have no common factor, so the walk 0, 37, 74, 11 covers all folders before
        // repeating.
        folder = (folder + 37) % kFolders;
    }
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

void BM_SqliteListFolderDirect(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(TheDatabase().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    int folder = 0;
    for (auto _ : state) {
        int listed = 0;
        sqlite3_stmt* stmt = nullptr;
        // The bound path holds no % or _, so LIKE matches whole paths only, and f1 does not bring
        // in f10.
        sqlite3_prepare_v2(
            db,
            "SELECT name, date, owner, password, prot FROM \"soils\" WHERE path LIKE ?1 ESCAPE '^' "
            "ORDER BY name",
            -1, &stmt, nullptr);
        const std::string path = FolderOf(folder * kPerFolder);
        sqlite3_bind_text(stmt, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Copying all five columns charges the query for delivering its values, not only for
            // stepping over rows.
            for (int c = 0; c < 5; ++c) {
                std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
                benchmark::DoNotOptimize(text);
            }
            ++listed;
        }
        sqlite3_finalize(stmt);
        if (listed != kPerFolder) state.SkipWithError("wrong count");
        folder = (folder + 37) % kFolders;
    }
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteListFolderDirect)->Unit(benchmark::kMillisecond);

}  // namespace
