// Title table: file lines, load order, lookup flags and fallback, formatting, storing, saving.
#include "framework/util/titles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/api/orvix.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

using testenv::TextHost;

namespace {

// Exercises the title table, which holds texts by key in a session, a program and a user map.
// Lines are parsed into a map, Load fills the program and user maps from a folder in a fixed
// order, and Lookup searches the maps its flags select, with the user text winning over the
// program text. Format, Equals and GetDouble are checked on top of stored titles, and SaveUser
// writes the user map back. Tests that need files or logs build a TextHost, and InitLogs has to
// come before the calls whose messages are read back.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" occurs twice in "aaa".
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

// Building a std::string from a null pointer is undefined, and the marker keeps a null result
// apart from an empty text.
std::string Text(const char* text) { return text ? text : "(null)"; }

}  // namespace

TEST(TitleLines, ParsesKeysTextsAndEscapes) {
    // Blanks around the key and before the text are dropped, those after the text are kept, and a
    // final CR is removed. A tab is required, but the text after it may be empty.
    struct Case {
        const char* line;
        bool stored;
        const char* key;
        const char* text;
    } cases[] = {
        {"  KEY  \t  Some\\ttext", true, "KEY", "Some\ttext"},
        {"KEY\tline one\\nline two", true, "KEY", "line one\nline two"},
        {"KEY\ttext with CR\r", true, "KEY", "text with CR"},
        {"KEY\ttrailing blanks kept  ", true, "KEY", "trailing blanks kept  "},
        {"KEY\t", true, "KEY", ""},
        {"KEY\ta\\\\tb", true, "KEY", "a\\tb"},  // an escaped backslash before a "t"
        {"* KEY\tcomment", false, "", ""},
        {"   * KEY\tcomment after blanks", false, "", ""},
        {"", false, "", ""},
        {"   ", false, "", ""},
        {"KEY without tab", false, "", ""},
        {"   \ttext without key", false, "", ""},
    };
    for (const Case& c : cases) {
        // A new table for each row, or the KEY stored by an earlier row would hide a line that was
        // not stored.
        CTitleTables titles;
        EXPECT_EQ(titles.AddLine(titles.Program(), c.line), c.stored) << c.line;
        if (!c.stored) {
            EXPECT_EQ(titles.Program().Count(), 0u) << c.line;
            continue;
        }
        const std::string* text = titles.Program().Find(c.key);
        ASSERT_NE(text, nullptr) << c.line;
        EXPECT_EQ(*text, c.text) << c.line;
    }
}

TEST(TitleLines, HashKeysOnlyOutsideTheUserMap) {
    CTitleTables titles;
    // Keys starting with # are refused for the user map but accepted for the program map, even
    // from the same line.
    EXPECT_FALSE(titles.AddLine(titles.User(), "#MARK\tx"));
    EXPECT_EQ(titles.User().Count(), 0u);
    EXPECT_TRUE(titles.AddLine(titles.Program(), "#MARK\tx"));
    EXPECT_NE(titles.Program().Find("#MARK"), nullptr);
}

TEST(TitlesLoad, OrderOfFilesAndWhichMapWins) {
    TextHost env("load_order");
    const std::string dir = "load_order/Text/en/";
    // Files read later overwrite earlier ones: core, core_more, model, the group's base E2, then
    // E2_VOSK. D thus goes from "core" to "group base", and F from "group base" to "group". The
    // user file goes to its own map and hides program texts without replacing them.
    testenv::WriteFile(dir + "titles_core.txt", "A\tcore\nB\tcore\nC\tcore\nD\tcore\n#CORE\tkept\n");
    testenv::WriteFile(dir + "titles_core_more.txt", "B\tcore more\r\nE\tsame\r\n");
    testenv::WriteFile(dir + "titles_model.txt", "C\tmodel\nE\tsame\n");
    testenv::WriteFile(dir + "E2.txt", "D\tgroup base\nF\tgroup base\n");
    testenv::WriteFile(dir + "E2_VOSK.txt", "F\tgroup\n");
    testenv::WriteFile(dir + "E2_OTHER.txt", "A\tother group\n");
    testenv::WriteFile(dir + "E2_VOSKA.txt", "A\tlonger name\n");
    testenv::WriteFile(dir + "titles_user.txt", "A\tuser\n#USER\tignored\n");
    testenv::WriteFile(dir + "notes.txt", "A\tnot a title file\n");
    // The logs must exist before Load, since its warnings and file notes are read back from them
    // below.
    env.InitLogs();
    env.titles.Load(env.textFolder, "E2_VOSK");

    struct Case { const char* key; const char* text; } cases[] = {
        {"A", "user"}, {"B", "core more"}, {"C", "model"}, {"D", "group base"},
        {"E", "same"}, {"F", "group"}, {"#CORE", "kept"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(env.titles.Lookup(c.key, TITLE_GET)), c.text) << c.key;
    // Asking the program map alone gets past the user's text for A. "core" shows that E2_OTHER and
    // E2_VOSKA, which also define A, were not read.
    EXPECT_EQ(Text(env.titles.Lookup("A", TITLE_PROGRAM | TITLE_NO_REPORT)), "core");
    EXPECT_EQ(env.titles.User().Find("#USER"), nullptr);
    // A key present in both maps counts twice: seven program keys and the user's A make 8.
    EXPECT_EQ(env.titles.LoadedCount(), static_cast<int>(env.titles.Program().Count() + env.titles.User().Count()));
    // Loading does not count as a change; otherwise SaveUser would rewrite a file nobody edited.
    EXPECT_FALSE(env.titles.User().modified);

    std::string messages = env.ReadSessionFile("messages.log");
    EXPECT_NE(messages.find("Warning: overwriting title for key B.\n"), std::string::npos);
    EXPECT_EQ(messages.find("overwriting title for key E."), std::string::npos);  // same text again
    std::string commands = env.ReadSessionFile("commands.xml");
    EXPECT_NE(commands.find("<app name='::TitlesLoad' />"), std::string::npos);
    // Core, core_more, model, E2, E2_VOSK and user make six; notes.txt and the two other group
    // files are not among them.
    EXPECT_EQ(Count(commands, "<!-- Loading text file: "), 6u);
}

TEST(TitlesLoad, NoGroupReadsNoGroupFileAndLoadEmptiesOnlyFileMaps) {
    TextHost env("load_nogroup");
    testenv::WriteFile("load_nogroup/Text/en/E2.txt", "G\tgroup\n");
    env.titles.SetTitle("#SESSION", "kept", TITLE_SESSION);
    env.titles.SetTitle("OLD", "gone", TITLE_PROGRAM);
    // An empty group name skips even the base file E2.txt. Load clears the program and user maps
    // before reading, so OLD disappears, while the session title stays.
    env.titles.Load(env.textFolder, "");
    EXPECT_EQ(env.titles.Lookup("G", TITLE_FIND), std::string(""));
    EXPECT_EQ(env.titles.Lookup("OLD", TITLE_FIND), std::string(""));
    EXPECT_EQ(Text(env.titles.Lookup("#SESSION", TITLE_FIND)), "kept");
}

TEST(TitleLookup, FlagsFallbackAndRemotePrefix) {
    CTitleTables titles;
    titles.SetTitle("STR_OK", "OK", TITLE_PROGRAM);
    titles.SetTitle("USER_ONLY", "mine", TITLE_USER);
    titles.SetTitle("#SESS", "session", TITLE_SESSION);
    titles.SetTitle("EMPTY", "", TITLE_PROGRAM);
    // Stored because "user OK" differs from the program's "OK"; from here on STR_OK has a
    // different text in each of the two maps.
    titles.SetTitle("STR_OK", "user OK", TITLE_USER | TITLE_ONLY_IF_DIFFERENT);
    // A miss has three outcomes, chosen by the flags: the key itself, an empty text or null. When
    // both the key and the empty text are asked for, the key wins. A title stored as empty is a
    // hit, and flags that select no map find nothing. OBJ:PARAM:STR_OK is found through its last
    // part unless that fallback is switched off.
    struct Case {
        const char* key;
        int flags;
        const char* expected;
    } cases[] = {
        {"STR_OK", TITLE_GET, "user OK"},
        {"STR_OK", TITLE_PROGRAM | TITLE_NO_REPORT, "OK"},
        {"OBJ:PARAM:STR_OK", TITLE_GET, "user OK"},
        {"OBJ:PARAM:STR_OK", TITLE_GET | TITLE_NO_TAIL_FALLBACK, "OBJ:PARAM:STR_OK"},
        {"OBJ:PARAM:STR_OK", 0x487, "(null)"},
        {"USER_ONLY", TITLE_PROGRAM | TITLE_SESSION | TITLE_EMPTY_IF_MISSING, ""},
        {"#SESS", TITLE_SHOW_ONCE_MARK, "session"},
        {"#SESS", TITLE_USER | TITLE_PROGRAM | TITLE_NO_REPORT, "(null)"},
        {"EMPTY", TITLE_GET, ""},
        {"#RD:soil:STR_OK", TITLE_GET, "user OK"},
        {"#RD:soil:#RD:layer:STR_OK", TITLE_FIND, "user OK"},
        {"#RX:soil:STR_OK", TITLE_FIND, ""},
        {"#RD:soil:STR_OK", TITLE_FIND & ~TITLE_STRIP_REMOTE, "user OK"},  // tail fallback
        {"MISSING", TITLE_GET, "MISSING"},
        {"MISSING", TITLE_FIND, ""},
        {"MISSING", TITLE_EMPTY_IF_MISSING | TITLE_KEY_IF_MISSING | TITLE_ALL_MAPS, "MISSING"},
        {"STR_OK", 0, "(null)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(titles.Lookup(c.key, c.flags)), c.expected) << c.key << " " << c.flags;
    EXPECT_EQ(titles.Lookup(nullptr, TITLE_GET), nullptr);
}

TEST(TitleLookup, FirstLineKeptInSessionMap) {
    CTitleTables titles;
    titles.SetTitle("TWO", "first\nsecond", TITLE_PROGRAM);
    const char* first = titles.Lookup("TWO", TITLE_GET);
    EXPECT_STREQ(first, "first");
    // The shortened text needs storage that outlives the call, so it is kept in the session map
    // under the key with #0: in front.
    ASSERT_NE(titles.Session().Find("#0:TWO"), nullptr);
    EXPECT_EQ(*titles.Session().Find("#0:TWO"), "first");
    // Compares addresses, not characters: the second call must hand out the entry made by the
    // first.
    EXPECT_EQ(titles.Lookup("TWO", TITLE_GET), first);  // the same entry again
    EXPECT_STREQ(titles.Lookup("TWO", TITLE_GET | TITLE_WHOLE_TEXT), "first\nsecond");
    EXPECT_STREQ(titles.Format("TWO", nullptr, nullptr), "first\nsecond");
}

TEST(TitleLookup, MissingKeyReportedOnceAndOnlyWhenLoaded) {
    TextHost env("missing_key");
    env.InitLogs();
    // Before any titles are loaded a missing key is returned as usual but not reported, as the log
    // check below confirms.
    EXPECT_STREQ(env.titles.Lookup("NOT_LOADED_YET", TITLE_GET), "NOT_LOADED_YET");
    // The report's own wording is a title as well, so it has to be loaded before the misses that
    // use it.
    testenv::WriteFile("missing_key/Text/en/titles_core.txt", "ERR_TITLE_NOT_FOUND\tNo text for '%s'.\n");
    env.titles.Load(env.textFolder, "");
    // The repeated key is reported once, and the numbers "12" and "-3.00" are passed over. That
    // leaves STR_MISSING and the lower-case text, the two reports counted below.
    for (const char* key : {"STR_MISSING", "STR_MISSING", "12", "-3.00", "lower case text"}) env.titles.Lookup(key, TITLE_GET);
    env.titles.Lookup("also lower", 0x573);
    env.titles.Lookup("STR_NOT_REPORTED", TITLE_FIND);
    std::string messages = env.ReadSessionFile("messages.log");
    EXPECT_EQ(Count(messages, "No text for 'STR_MISSING'."), 1u);
    EXPECT_EQ(Count(messages, "No text for '"), 2u) << messages;  // and 'lower case text'
    EXPECT_EQ(messages.find("NOT_LOADED_YET"), std::string::npos);
    EXPECT_TRUE(env.shown.empty());
}

TEST(TitlesFormat, Cases) {
    CTitleTables titles;
    titles.SetTitle("NOT_FOUND_IN", "File %s not found in %s", TITLE_PROGRAM);
    titles.SetTitle("BEFORE", "%2 before %1", TITLE_PROGRAM);
    titles.SetTitle("THREE", "%s, %s, %s", TITLE_PROGRAM);
    titles.SetTitle("USER_TEXT", "mine: %1", TITLE_USER);
    // %s takes the arguments in order and %1 and %2 take them by position; a third %s stays as it
    // is. Inserted text is not scanned again, so the %2 in "50%2 off" survives. Without a title
    // the key is used as the format if it has a placeholder, otherwise the arguments follow it in
    // brackets. There a null pair adds nothing, while an empty first argument still gives "(,b)".
    struct Case {
        const char* key;
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"NO_TITLE", "a", "b", "NO_TITLE(a,b)"},
        {"NO_TITLE", nullptr, nullptr, "NO_TITLE"},
        {"NO_TITLE", "", "b", "NO_TITLE(,b)"},
        {"literal %s text", "a", nullptr, "literal a text"},
        {"NOT_FOUND_IN", "a", "b", "File a not found in b"},
        {"BEFORE", "a", "b", "b before a"},
        {"THREE", "a", "b", "a, b, %s"},
        {"USER_TEXT", "x", nullptr, "mine: x"},
        {"NOT_FOUND_IN", "%s", "b", "File %s not found in b"},
        {"NOT_FOUND_IN", "50%2 off", "%1", "File 50%2 off not found in %1"},
        {"BEFORE", "%2", "%1", "%1 before %2"},
        {"NOT_FOUND_IN", nullptr, nullptr, "File  not found in "},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(titles.Format(c.key, c.a, c.b)), c.expected) << c.key;
    EXPECT_EQ(titles.Format(nullptr, "a", "b"), nullptr);
}

TEST(TitlesSetTitle, StoreAndRemoveRules) {
    CTitleTables titles;
    EXPECT_EQ(titles.SetTitle("K", "program", TITLE_PROGRAM), 1);
    // The user map would only repeat the program's text, so nothing is stored and the map is not
    // marked as changed.
    EXPECT_EQ(titles.SetTitle("K", "program", TITLE_USER | TITLE_ONLY_IF_DIFFERENT), 0);
    EXPECT_EQ(titles.User().Find("K"), nullptr);
    EXPECT_FALSE(titles.User().modified);
    EXPECT_EQ(titles.SetTitle("K", "changed", TITLE_USER | TITLE_ONLY_IF_DIFFERENT), 1);
    EXPECT_TRUE(titles.User().modified);
    EXPECT_EQ(titles.SetTitle("#HASH", "x", TITLE_USER), 0);
    EXPECT_EQ(titles.SetTitle("#HASH", "x", TITLE_SESSION), 1);
    EXPECT_EQ(titles.SetTitle("S", "session", TITLE_SESSION), 1);
    // The comparison takes in the session map too: S exists there with the same text, so the
    // program map gets no entry.
    EXPECT_EQ(titles.SetTitle("S", "session", TITLE_PROGRAM | TITLE_ONLY_IF_DIFFERENT), 0);
    EXPECT_EQ(titles.SetTitle("", "x", TITLE_USER), 0);
    EXPECT_EQ(titles.SetTitle(nullptr, "x", TITLE_USER), 0);
    // The flags name no map, so there is nowhere to store the title.
    EXPECT_EQ(titles.SetTitle("K", "x", TITLE_NO_REPORT), 0);
    // Removing: only the selected maps, the session map only when named.
    EXPECT_EQ(titles.SetTitle("S", nullptr, TITLE_USER | TITLE_PROGRAM), 0);
    EXPECT_EQ(titles.SetTitle("S", nullptr, TITLE_SESSION), 1);
    // K is in both maps by now; one call removes both entries and still returns 1, not a count.
    EXPECT_EQ(titles.SetTitle("K", nullptr, TITLE_USER | TITLE_PROGRAM), 1);
    EXPECT_EQ(titles.Lookup("K", TITLE_ALL_MAPS | TITLE_NO_REPORT), nullptr);
}

TEST(TitleHelpers, EqualsFindKeyDoubleAndEngineLogging) {
    CTitleTables titles;
    titles.SetTitle("K", "two\nlines", TITLE_PROGRAM);
    titles.SetTitle("N", " -12.5e1xyz", TITLE_PROGRAM);
    titles.SetTitle("NANV", "NaN", TITLE_PROGRAM);
    titles.SetTitle("INF", "inf", TITLE_PROGRAM);
    titles.SetTitle("EMPTY", "", TITLE_PROGRAM);
    // Equals compares what Lookup returns for the flags, here the first line, so the second line
    // alone does not match.
    EXPECT_EQ(titles.Equals("K", "two", TITLE_GET), 1);
    EXPECT_EQ(titles.Equals("K", "lines", TITLE_GET), 0);
    EXPECT_EQ(titles.Equals("K", nullptr, TITLE_GET), 0);
    // FindKey goes from text to key within the one map it is given. It compares first lines unless
    // TITLE_WHOLE_TEXT asks for the full text.
    EXPECT_STREQ(CTitleTables::FindKey(titles.Program(), "two", 0), "K");
    EXPECT_EQ(CTitleTables::FindKey(titles.Program(), "two", TITLE_WHOLE_TEXT), nullptr);
    EXPECT_STREQ(CTitleTables::FindKey(titles.Program(), "two\nlines", TITLE_WHOLE_TEXT), "K");
    EXPECT_EQ(CTitleTables::FindKey(titles.User(), "two", 0), nullptr);
    // The leading number is read and the rest ignored: -12.5e1 is -125. The default 7 stands in
    // for a missing or empty title, but not for text that reads as no number.
    EXPECT_DOUBLE_EQ(titles.GetDouble("N", 7, TITLE_FIND), -125.0);
    EXPECT_DOUBLE_EQ(titles.GetDouble("NANV", 7, TITLE_FIND), -1.0e8);
    EXPECT_DOUBLE_EQ(titles.GetDouble("INF", 7, TITLE_FIND), 0.0);
    EXPECT_DOUBLE_EQ(titles.GetDouble("EMPTY", 7, TITLE_FIND), 7.0);
    EXPECT_DOUBLE_EQ(titles.GetDouble("MISSING", 7, TITLE_FIND), 7.0);
    // Empty and unrecognised values leave logging off; it takes one of the yes forms to turn it
    // on.
    for (const char* value : {"", "No", "0", "nan"}) {
        titles.SetTitle("App.Engine.Logging", value, TITLE_SESSION);
        EXPECT_FALSE(titles.GetEngineLogging()) << value;
    }
    for (const char* value : {"yes", "TRUE", "1"}) {
        titles.SetTitle("App.Engine.Logging", value, TITLE_SESSION);
        EXPECT_TRUE(titles.GetEngineLogging()) << value;
    }
}

TEST(TitleHelpers, AddAmpersandAndKeyCharacters) {
    // The mark goes before the last digit of the first number, so 12 becomes 1&2 and "Step 3 of
    // 45" marks the 3. Text without digits is marked at its first letter, and text that already
    // has a mark stays unchanged.
    struct Case { const char* text; const char* expected; } cases[] = {
        {"Option 12", "Option 1&2"}, {"Close", "&Close"}, {"R&un", "R&un"},
        {"", ""}, {"7 days 30", "&7 days 30"}, {"Step 3 of 45", "Step &3 of 45"},
    };
    for (const Case& c : cases) EXPECT_STREQ(TitlesAddAmpersand(c.text), c.expected) << c.text;
    EXPECT_EQ(TitlesAddAmpersand(nullptr), nullptr);
    // Capitals, digits, underscore, #, colon and square brackets may appear in a key; a lower-case
    // letter, a blank, a hyphen or an empty text rules it out.
    for (const char* key : {"STR_OK", "#0:A[1]", "ERR_9"}) EXPECT_TRUE(TitleLooksLikeKey(key)) << key;
    for (const char* text : {"", "str_ok", "A B", "A-B"}) EXPECT_FALSE(TitleLooksLikeKey(text)) << text;
}

TEST(TitleHelpers, FromUINTTakesALineOfTheStringTable) {
    EXPECT_STREQ(TitleFromUINT(2131, 0), "Unable to open the Clipboard") << "no table: the line itself";
    // With a host in place the line taken from the string table is itself looked up as a title
    // key, so a title stored under the English line replaces it. Until then the line comes back
    // unchanged.
    TextHost env("from_uint");
    EXPECT_STREQ(TitleFromUINT(2132, 0), "Unable to empty the Clipboard");
    env.titles.SetTitle("Unable to empty the Clipboard", "The clipboard is busy.", TITLE_PROGRAM);
    EXPECT_STREQ(TitleFromUINT(2132, 0), "The clipboard is busy.");
    // The entry has a single line, number 0; an index past it or below zero gives an empty text,
    // not null.
    EXPECT_STREQ(TitleFromUINT(2132, 1), "");
    EXPECT_STREQ(TitleFromUINT(2132, -1), "");
    EXPECT_STREQ(TitleFromUINT(1, 0), "") << "no such entry";
}

TEST(TitlesSaveUser, WritesOnlyAnExistingChangedFile) {
    TextHost env("save_user");
    const std::string path = env.textFolder + "/titles_user.txt";
    // This session title supplies the header that SaveUser puts at the top of the file.
    env.titles.SetTitle("DO_NOT_EDIT", "* header\nsecond line", TITLE_SESSION);
    env.titles.SetTitle("ZED", "last", TITLE_USER);
    env.titles.SaveUser(path);  // no file: never created
    EXPECT_FALSE(std::filesystem::exists(path));

    testenv::WriteFile("save_user/Text/en/titles_user.txt", "OLD\ttext\n");
    // Load empties the user map, so ZED is lost here and does not appear in the saved file.
    env.titles.Load(env.textFolder, "");
    env.titles.SaveUser(path);  // unchanged since loading
    EXPECT_EQ(testenv::ReadFile(path), "OLD\ttext\n");

    // The file is made read-only before the save, which is still expected to replace its text.
    chmod(path.c_str(), 0444);
    env.titles.SetTitle("ALPHA", "two\nlines\twith tab", TITLE_USER);
    env.titles.SetTitle("B_KEY", "b", TITLE_USER);
    env.titles.SaveUser(path);
    // The header keeps its real line break and is followed by an empty line. The titles come
    // sorted by key, with line breaks and tabs written as escapes so that each fits on one line,
    // and no line break ends the file.
    EXPECT_EQ(testenv::ReadFile(path), "* header\nsecond line\n\nALPHA\ttwo\\nlines\\twith tab\nB_KEY\tb\nOLD\ttext");
    EXPECT_FALSE(env.titles.User().modified);

    env.titles.Load(env.textFolder, "");  // the saved file reads back to the same titles
    EXPECT_STREQ(env.titles.Lookup("ALPHA", TITLE_WHOLE_TEXT | TITLE_USER), "two\nlines\twith tab");
    // ALPHA, B_KEY and OLD. The header adds no titles when read back: its first line starts with *
    // and its second has no tab.
    EXPECT_EQ(env.titles.User().Count(), 3u);
}
