// Paths, entry names, name validity, wildcard searches, folders, temporary names and DOS times;
// the disk file class, pieces of open files and the exported name routines.
#include "framework/util/disk_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/mem_file.h"
#include "framework/util/message.h"
#include "tests/support/test_env.h"

namespace {
std::string Backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}
}  // namespace

TEST(Paths, PartsOfBackslashPaths) {
    struct Case { const char* path; const char* first; const char* parent; const char* file; const char* stem; };
    const Case cases[] = {
        {"\\soils\\default", "soils", "\\soils", "default", "\\soils\\default"},
        {"soils\\default.gdb", "soils", "soils", "default.gdb", "soils\\default"},
        {"plain", "plain", "", "plain", "plain"},
        {"a.b\\c", "a.b", "a.b", "c", "a.b\\c"},  // a dot in a parent folder is no extension
        {"/tmp/tmp.x1Y/db/noext", "/tmp/tmp.x1Y/db/noext", "", "/tmp/tmp.x1Y/db/noext", "/tmp/tmp.x1Y/db/noext"},
        {"/tmp/tmp.x1Y/farm.gdb", "/tmp/tmp.x1Y/farm.gdb", "", "/tmp/tmp.x1Y/farm.gdb", "/tmp/tmp.x1Y/farm"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathFirstPart(c.path), c.first) << c.path;
        EXPECT_EQ(PathParentFolder(c.path), c.parent) << c.path;
        EXPECT_EQ(PathFileName(c.path), c.file) << c.path;
        EXPECT_EQ(PathWithoutExtension(c.path), c.stem) << c.path;
    }
    EXPECT_EQ(PathExtension("/tmp/tmp.x1Y/db/noext"), "");
    EXPECT_EQ(PathExtension("C:\\v1.2\\soils"), "");
    EXPECT_EQ(PathExtension("/tmp/tmp.x1Y/farm.GDB"), ".GDB");
    EXPECT_EQ(PathFirstPart(nullptr), "");
    EXPECT_EQ(PathFileName(nullptr), "");
}

TEST(EntryNames, Split) {
    struct Case { const char* name; bool ok; const char* base; int number; bool numbered; };
    const Case cases[] = {
        {"a#b#12", true, "a#b", 12, true},   {"profile#2", true, "profile", 2, true},
        {"#5", false, "#5", 0, false},       {"name#", true, "name#", 0, false},
        {"name#1x", true, "name#1x", 0, false}, {"plain", true, "plain", 0, false},
        {"x#99999999999", true, "x#99999999999", 0, false},
    };
    for (const Case& c : cases) {
        std::string base;
        int number = -1;
        EXPECT_EQ(EntryNameSplit(c.name, base, number), c.ok) << c.name;
        EXPECT_EQ(base, c.base) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
        EXPECT_EQ(EntryNameIsNumbered(c.name), c.numbered) << c.name;
    }
    std::string base = "x";
    int number = 3;
    EXPECT_FALSE(EntryNameSplit(nullptr, base, number));
    EXPECT_FALSE(EntryNameIsNumbered(nullptr));
}

TEST(EntryNames, NextFreeSkipsTakenNames) {
    std::set<std::string> taken = {"x#8", "soils\\profile#2"};
    auto isTaken = [&](const std::string& name) { return taken.count(name) > 0; };
    struct Case { const char* name; const char* next; };
    const Case cases[] = {
        {"x#7", "x#9"}, {"profile", "profile#2"}, {"profile#2", "profile#3"},
        {"soils\\profile", "soils\\profile#3"}, {"#ENTRY_NONE", "#ENTRY_NONE"},
        {"soils\\#ENTRY_NULL", "soils\\#ENTRY_NULL"}, {"nan", "nan"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryNameNextFree(c.name, isTaken), c.next) << c.name;
}

TEST(EntryNames, NextFreeStopsAtTheLargestNumber) {
    auto none = [](const std::string&) { return false; };
    auto onlyLast = [](const std::string& name) { return name == "x#2147483647"; };
    EXPECT_EQ(EntryNameNextFree("x#2147483646", none), "x#2147483647");
    EXPECT_THROW(EntryNameNextFree("x#2147483647", none), CInvalidArgException);
    EXPECT_THROW(EntryNameNextFree("x#2147483646", onlyLast), CInvalidArgException);
}

TEST(NameValidity, TableOfModes) {
    struct Case { const char* name; int mode; bool valid; };
    const Case cases[] = {
        {"inner blank", 0, true},  {"trailing ", 0, false},  {"tab\t", 0, false},
        {"a:b", 0, false},         {"a/b", 0, false},        {"a\\b", 0, false},
        {"a|b", 0, false},         {"a<b", 0, false},        {"a>b", 0, false},
        {"a\"b", 0, false},        {"a*b", 0, false},        {"a?b", 0, false},
        {"C:\\dir\\f", 1, true},   {"dir\\\\f", 1, false},   {"a/b", 1, false},
        {"a*b", 1, false},         {"*.gdb", 4, true},       {"d\\*.gdb", 4, false},
        {"C:\\d\\*.g?b", 5, true}, {"a|b", 5, false},        {"", 0, false},
        {"", 2, true},             {nullptr, 0, false},      {nullptr, 8, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskFileNameValidAux(c.name, c.mode), c.valid) << (c.name ? c.name : "(null)") << " " << c.mode;
}

TEST(Wildcards, MatchIgnoringAsciiCase) {
    struct Case { const char* pattern; const char* name; bool match; };
    const Case cases[] = {
        {"*.gdb", "Quelm.GDB", true}, {"*.gdb", "quelm.gdu", false}, {"q?elm.*", "QUELM.gdb", true},
        {"*.*", "noext", true},       {"a*b*c", "aXXbYYc", true},    {"a*b*c", "aXXbYY", false},
        {"*", "", true},              {"?", "", false},              {"\xC9*", "\xE9x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DiskFiles, NativePathFindsFilesIgnoringCase) {
    std::string root = testenv::MakeDir("native");
    testenv::WriteFile("native/Text/EN/Titles_Core.txt", "x");
    EXPECT_EQ(NativePath(Backslashed(root) + "\\text\\en\\titles_core.txt"), root + "/Text/EN/Titles_Core.txt");
    EXPECT_EQ(NativePath(Backslashed(root) + "\\TEXT\\missing\\f"), root + "/Text/missing/f");
    EXPECT_TRUE(DiskFileExists((Backslashed(root) + "\\text\\en\\TITLES_CORE.TXT").c_str()));
}

TEST(DiskFiles, SearchesByPattern) {
    std::string root = testenv::MakeDir("search");
    testenv::WriteFile("search/b.gdb", "1");
    testenv::WriteFile("search/A.GDB", "2");
    testenv::WriteFile("search/c.txt", "3");
    std::string pattern = Backslashed(root) + "\\*.gdb";
    EXPECT_EQ(DiskFileCount(pattern.c_str()), 2);
    ASSERT_NE(DiskFileFindFirst(pattern.c_str()), nullptr);
    EXPECT_EQ(std::string(DiskFileFindFirst(pattern.c_str())), root + "/A.GDB");
    EXPECT_EQ(DiskFileFindFirst((root + "/*.none").c_str()), nullptr);
    EXPECT_TRUE(DiskFileExists(root.c_str()));
    EXPECT_FALSE(DiskFileExists((root + "/nothing").c_str()));
    EXPECT_FALSE(DiskFileExists(""));
}

TEST(DiskFiles, CreateFolderPath) {
    std::string root = testenv::MakeDir("folders");
    EXPECT_TRUE(DiskFileCreateFolderPath(""));
    EXPECT_TRUE(DiskFileCreateFolderPath("C:"));
    EXPECT_TRUE(DiskFileCreateFolderPath((root + "/a/b/c").c_str()));
    EXPECT_TRUE(DiskFileIsFolder((root + "/a/b/c").c_str()));
    testenv::WriteFile("folders/file", "x");
    EXPECT_FALSE(DiskFileCreateFolderPath((root + "/file").c_str()));
    EXPECT_FALSE(DiskFileCreateFolderPath((root + "/file/below").c_str()));
}

TEST(DiskFiles, DeleteFolderNeverFollowsLinks) {
    std::string root = testenv::MakeDir("delete");
    std::string outside = testenv::MakeDir("delete-outside");
    testenv::WriteFile("delete-outside/keep.txt", "keep");
    testenv::WriteFile("delete/tree/sub/f.txt", "x");
    testenv::WriteFile("delete/tree/g.txt", "y");
    ASSERT_EQ(symlink(outside.c_str(), (root + "/tree/sub/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (root + "/linked").c_str()), 0);

    EXPECT_TRUE(DiskFileDeleteFolder((Backslashed(root) + "\\tree\\").c_str()));
    EXPECT_FALSE(DiskFileExists((root + "/tree").c_str()));
    EXPECT_EQ(testenv::ReadFile(outside + "/keep.txt"), "keep");

    EXPECT_FALSE(DiskFileDeleteFolder((root + "/linked").c_str()));
    EXPECT_EQ(testenv::ReadFile(outside + "/keep.txt"), "keep");
    for (const char* refused : {"", "/", "\\", "C:", "c:\\", "//"}) EXPECT_FALSE(DiskFileDeleteFolder(refused)) << refused;
    EXPECT_FALSE(DiskFileDeleteFolder(nullptr));
    EXPECT_FALSE(DiskFileDeleteFolder((root + "/missing").c_str()));
}

TEST(DiskFiles, TextModeReadAndWrite) {
    std::string path = testenv::Root() + "/text.txt";
    ASSERT_TRUE(DiskFileWriteText(path.c_str(), "one\ntwo\n"));
    EXPECT_EQ(testenv::ReadFile(path), "one\r\ntwo\r\n");
    EXPECT_EQ(DiskFileReadText(path.c_str()), "one\ntwo\n");
    ASSERT_TRUE(DiskFileWriteText(path.c_str(), "abcdef", 3));
    EXPECT_EQ(testenv::ReadFile(path), "abc");
    ASSERT_TRUE(DiskFileWriteText(path.c_str(), nullptr));
    EXPECT_EQ(testenv::ReadFile(path), "");
    EXPECT_FALSE(DiskFileWriteText((testenv::Root() + "/missing/dir/x").c_str(), "x"));
    EXPECT_EQ(DiskFileReadText((testenv::Root() + "/missing.txt").c_str()), "");
    EXPECT_EQ(DiskFileReadText(""), "");
}

TEST(DiskFiles, MoveFilesCopiesThenDeletes) {
    std::string root = testenv::MakeDir("move");
    std::string target = testenv::MakeDir("move-target");
    testenv::WriteFile("move/a.log", "a");
    testenv::WriteFile("move/b.log", "b");
    testenv::WriteFile("move/c.txt", "c");
    testenv::WriteFile("move-target/a.log", "old");
    EXPECT_EQ(DiskFileMoveFiles((root + "/*.log").c_str(), target.c_str()), 2);
    EXPECT_EQ(testenv::ReadFile(target + "/a.log"), "a");
    EXPECT_EQ(testenv::ReadFile(target + "/b.log"), "b");
    EXPECT_FALSE(DiskFileExists((root + "/a.log").c_str()));
    EXPECT_TRUE(DiskFileExists((root + "/c.txt").c_str()));
    static std::vector<std::string> shown;  // text, caption and type of each message
    shown.clear();
    MessageHost host;
    host.hook = [](const char* text, const char*, const char*, int, unsigned type, const char* caption) {
        shown = {text ? text : "", caption ? caption : "", std::to_string(type)};
        return 1;
    };
    MessageHost* previous = MessageAppHost();
    MessageSetAppHost(&host);
    EXPECT_EQ(DiskFileMoveFiles((root + "/*.txt").c_str(), (root + "/no/such").c_str()), 0);
    MessageSetAppHost(previous);
    EXPECT_TRUE(DiskFileExists((root + "/c.txt").c_str()));
    EXPECT_EQ(shown, (std::vector<std::string>{std::strerror(ENOENT), "Error", "16"})) << "the system's text, stop icon";
}

TEST(DiskFiles, TempNamesAreNewPrivateFiles) {
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        const char* name = DiskFileTempName("rep", ".xml");
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(names.insert(name).second);
        struct stat st;
        ASSERT_EQ(lstat(name, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
    }
    std::string first = *names.begin();
    EXPECT_NE(first.find("/erovan2-" + std::to_string(getuid()) + "/rep"), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 4), ".xml");
    struct stat folder;
    ASSERT_EQ(stat(first.substr(0, first.rfind('/')).c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 077, 0u);
    EXPECT_NE(DiskFileTempName(nullptr, nullptr), nullptr);
    EXPECT_EQ(DiskFileTempName("../escape", ".x"), nullptr);
}

TEST(DiskFiles, DosTimesRoundTrip) {
    std::string path = testenv::WriteFile("dostime.txt", "x");
    const uint16_t date = ((2024 - 1980) << 9) | (7 << 5) | 14;
    const uint16_t time = (13 << 11) | (45 << 5) | (30 / 2);
    ASSERT_TRUE(DiskFileSetDosTime(path.c_str(), date, time));
    uint16_t readDate = 0, readTime = 0;
    ASSERT_TRUE(DiskFileGetDosTime(path.c_str(), readDate, readTime));
    EXPECT_EQ(readDate, date);
    EXPECT_EQ(readTime, time);
    EXPECT_FALSE(DiskFileGetDosTime((testenv::Root() + "/none").c_str(), readDate, readTime));
}

namespace {

/// A little-endian 64-bit ELF file with a null section and one note section holding one note.
std::string ElfWithNote(const std::string& owner, uint32_t type, const std::vector<uint32_t>& desc) {
    auto put = [](std::string& out, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string note;
    put(note, owner.size() + 1, 4);
    put(note, desc.size() * 4, 4);
    put(note, type, 4);
    note += owner;
    note += std::string(4 - owner.size() % 4, '\0');
    for (uint32_t word : desc) put(note, word, 4);
    const uint64_t noteAt = 64, sectionsAt = noteAt + note.size();
    std::string elf = "\x7F" "ELF";
    elf += std::string{2, 1, 1, 0};  // 64 bits, little-endian, version 1
    elf += std::string(8, '\0');
    put(elf, 2, 2);              // executable
    put(elf, 62, 2);             // x86-64
    put(elf, 1, 4);
    put(elf, 0, 8);              // entry
    put(elf, 0, 8);              // program headers
    put(elf, sectionsAt, 8);     // section headers
    put(elf, 0, 4);
    put(elf, 64, 2);             // header size
    put(elf, 56, 2);
    put(elf, 0, 2);
    put(elf, 64, 2);             // section header size
    put(elf, 2, 2);              // sections
    put(elf, 0, 2);
    elf += note;
    elf += std::string(64, '\0');  // the null section
    std::string section;
    put(section, 0, 4);
    put(section, 7, 4);          // a note section
    put(section, 2, 8);
    put(section, 0, 8);
    put(section, noteAt, 8);
    put(section, note.size(), 8);
    put(section, 0, 8);
    put(section, 4, 8);
    put(section, 0, 8);
    return elf + section;
}

}  // namespace

TEST(DiskFiles, FileVersionsAreReadFromTheProgramsVersionNote) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* version;
    } cases[] = {
        {"the note", ElfWithNote("Erovan2", 1, {7, 8, 9, 10}), "7.8.9.10"},
        {"another owner's note", ElfWithNote("GNU", 1, {7, 8, 9, 10}), nullptr},
        {"another type", ElfWithNote("Erovan2", 3, {7, 8, 9, 10}), nullptr},
        {"three numbers", ElfWithNote("Erovan2", 1, {7, 8, 9}), nullptr},
        {"cut inside the sections", ElfWithNote("Erovan2", 1, {7, 8, 9, 10}).substr(0, 120), nullptr},
        {"no ELF file", "MZ\x90\0 a Windows program", nullptr},
        {"empty", "", nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = testenv::WriteFile("versions/file", c.bytes);
        const char* version = DiskFileGetFileversionStr(path.c_str());
        if (c.version)
            EXPECT_STREQ(version, c.version) << c.what;
        else
            EXPECT_EQ(version, nullptr) << c.what;
    }
    EXPECT_EQ(DiskFileGetFileversionStr((testenv::Root() + "/versions/none").c_str()), nullptr);
    EXPECT_EQ(DiskFileGetFileversionStr(""), nullptr);
    EXPECT_EQ(DiskFileGetFileversionStr(nullptr), nullptr);
}

TEST(DiskFiles, CopyKeepsBytesAndTime) {
    std::string source = testenv::WriteFile("copy/src.bin", std::string("a\0b", 3));
    ASSERT_TRUE(DiskFileSetDosTime(source.c_str(), (30 << 9) | (1 << 5) | 2, 0));
    std::string target = testenv::Root() + "/copy/dst.bin";
    ASSERT_TRUE(DiskFileCopy(source.c_str(), target.c_str()));
    EXPECT_EQ(testenv::ReadFile(target), std::string("a\0b", 3));
    struct stat a, b;
    ASSERT_EQ(stat(source.c_str(), &a), 0);
    ASSERT_EQ(stat(target.c_str(), &b), 0);
    EXPECT_EQ(a.st_mtime, b.st_mtime);
    EXPECT_FALSE(DiskFileCopy((testenv::Root() + "/none").c_str(), target.c_str()));
}

TEST(DiskFileClass, OpenModesAndTheirFailures) {
    std::string folder = testenv::MakeDir("modes");
    std::string path = folder + "/Data.Bin";
    auto causeOf = [](const std::string& p, unsigned flags) {
        CDiskFile file;
        CFileException error(CFileException::none, "");
        return file.Open(p.c_str(), flags, &error) ? CFileException::none : error.Cause();
    };
    EXPECT_EQ(causeOf(path, CDiskFile::modeRead), CFileException::fileNotFound);
    EXPECT_EQ(causeOf(folder + "/none/x", CDiskFile::modeCreate | CDiskFile::modeWrite), CFileException::fileNotFound);
    EXPECT_EQ(causeOf(folder, CDiskFile::modeRead), CFileException::accessDenied);
    EXPECT_EQ(causeOf("", CDiskFile::modeRead), CFileException::badPath);
    EXPECT_THROW(CDiskFile(path.c_str(), CDiskFile::modeRead), CFileException);

    {
        CDiskFile file(path.c_str(), CDiskFile::modeCreate | CDiskFile::modeReadWrite | CDiskFile::typeBinary);
        file.Write("hello\r\nworld", 12);
        EXPECT_EQ(file.GetLength(), 12u);
        EXPECT_EQ(file.Seek(-5, CFile::end), 7u);
        char buf[8] = {};
        EXPECT_EQ(file.Read(buf, sizeof buf), 5u);
        EXPECT_EQ(std::string(buf, 5), "world");
        EXPECT_EQ(file.Read(buf, sizeof buf), 0u);
        try {
            file.Seek(-1, CFile::begin);
            ADD_FAILURE() << "seek before the start";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.Cause(), CFileException::badSeek);
        }
        file.SetLength(5);
        EXPECT_EQ(file.GetLength(), 5u);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_THROW(file.Read(buf, 1), CFileException);
    }
    // A backslash path is found ignoring case; modeNoTruncate keeps the bytes, modeCreate alone empties.
    std::string backslashed = Backslashed(folder) + "\\DATA.BIN";
    CDiskFile kept(backslashed.c_str(), CDiskFile::modeCreate | CDiskFile::modeNoTruncate | CDiskFile::modeRead);
    EXPECT_EQ(kept.GetLength(), 5u);
    EXPECT_EQ(kept.GetFilePath(), path);
    EXPECT_THROW(kept.Write("x", 1), CFileException);  // opened for reading only
    CDiskFile emptied(path.c_str(), CDiskFile::modeCreate | CDiskFile::modeWrite);
    EXPECT_EQ(emptied.GetLength(), 0u);
}

TEST(DiskFileClass, ExclusiveShareRefusesASecondExclusiveOpening) {
    std::string path = testenv::WriteFile("share/locked.acc", "x");
    CDiskFile first(path.c_str(), CDiskFile::modeReadWrite | CDiskFile::shareExclusive);
    CDiskFile second;
    CFileException error(CFileException::none, "");
    EXPECT_FALSE(second.Open(path.c_str(), CDiskFile::modeReadWrite | CDiskFile::shareExclusive, &error));
    EXPECT_EQ(error.Cause(), CFileException::sharingViolation);
    EXPECT_TRUE(second.Open(path.c_str(), CDiskFile::modeRead | CDiskFile::shareDenyNone));
    first.Close();
    EXPECT_TRUE(second.Open(path.c_str(), CDiskFile::modeReadWrite | CDiskFile::shareExclusive));
}

TEST(OpenFilePieces, FindGetSkipAndRangeOnDiskAndMemoryFiles) {
    std::string text = "  \t\r\n<Obj>" + std::string(5000, 'a') + "<Name>x</Name>";
    std::string path = testenv::WriteFile("pieces.xml", text);
    CDiskFile disk(path.c_str(), CDiskFile::modeRead);
    RMemFile memory(text.c_str());
    for (CFile* file : {static_cast<CFile*>(&disk), static_cast<CFile*>(&memory)}) {
        file->Seek(2, CFile::begin);
        EXPECT_EQ(CFileFindString(*file, "<Name>"), 5010);  // beyond the first block read
        EXPECT_EQ(CFileFindString(*file, "<name>"), -1);     // exact case
        EXPECT_EQ(CFileFindString(*file, ""), 2);
        EXPECT_EQ(file->GetPosition(), 2u);
        EXPECT_EQ(CFileSkipSpace(*file), 3);
        EXPECT_EQ(CFileGetChar(*file), '<');
        EXPECT_EQ(CFileReadRange(*file, CFile::current, 4), "Obj>");
        EXPECT_EQ(CFileReadRange(*file, CFile::begin, 2), "  ");
        EXPECT_EQ(CFileReadRange(*file, CFile::end, -1), "");
        EXPECT_EQ(CFileGetChar(*file), -1);
        EXPECT_EQ(CFileSkipSpace(*file), 0);
        file->Seek(-7, CFile::end);
        EXPECT_EQ(CFileReadRange(*file, CFile::current, 100), "</Name>");
        EXPECT_EQ(CFileReadRange(*file, 7, 1), "");
    }
    disk.Close();
    EXPECT_EQ(CFileFindString(disk, "a"), -1);  // a closed file counts as a file error
    EXPECT_EQ(CFileGetChar(disk), -1);
    EXPECT_EQ(CFileReadRange(disk, CFile::begin, 1), "");
}

TEST(ExportedNames, ValidityAndTheDiskNameCodec) {
    EXPECT_EQ(DiskFileNameValid("soil profile"), 1);
    EXPECT_EQ(DiskFileNameValid("a:b"), 0);
    EXPECT_EQ(DiskFileNameValid(nullptr), 0);
    const char* encoded = DiskFileNameEncode("what? a/b ");
    ASSERT_NE(encoded, nullptr);
    std::string kept = encoded;
    EXPECT_EQ(kept, "what&#x3F; a&#x2F;b&#x20;");
    EXPECT_EQ(DiskFileNameIsEncoded(kept.c_str()), 1);
    EXPECT_EQ(DiskFileNameIsEncoded("what?"), 0);
    EXPECT_STREQ(DiskFileNameDecode(kept.c_str()), "what? a/b ");
    EXPECT_STREQ(DiskFileNameEncode("plain"), "plain");
    EXPECT_EQ(DiskFileNameEncode(nullptr), nullptr);
}
