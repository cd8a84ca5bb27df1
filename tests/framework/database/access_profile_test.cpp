// One access profile: the group-name rule, reading (format, versions, capping, signature),
// saving with its exact layout, the level look-ups and the ceiling chain, the editor's
// setters and name iteration.
#include "framework/database/access_profile.h"

#include <gtest/gtest.h>

#include "framework/util/disk_file.h"
#include "tests/framework/database/access_fixture.h"

namespace {

using accesstest::AccessTest;
using accesstest::ProfileText;

TEST(AccessNameTest, GroupNameRule) {
    // Underscores split a name into components. "E2__VOSK" fails on an empty one in the middle,
    // while "E2_" passes with flag 1, where the last component may be empty or a single character.
    // Twelve characters are the most a component tested here may have.
    struct Case {
        const char* name;
        int flags;
        bool valid;
    } cases[] = {
        {"E2", 0, true},
        {"E2_VOSK", 0, true},
        {"E2_VOSK_A", 0, false},  // a last component of one character
        {"E2_VOSK_A", 1, true},   // ... allowed in the prefix form
        {"E2_A_VOSK", 1, false},  // only the last one
        {"E2__VOSK", 1, false},
        {"_E2", 1, false},
        {"E2_", 0, false},
        {"E2_", 1, true},
        {"E2_ABCDEFGHIJKL", 0, true},   // 12 characters
        {"E2_ABCDEFGHIJKLM", 1, false}, // 13 characters
        {"E2-VOSK", 1, false},
        {"", 0, false},
        {"", 1, true},
        {nullptr, 1, false},
    };
    // Streaming a null character pointer is undefined, so the null case is given a printable
    // label.
    for (const Case& c : cases) EXPECT_EQ(AccessNameValid(c.name, c.flags), c.valid) << (c.name ? c.name : "(null)");
}

// The messages shown add up during a test, so the silent call has to come first; after the call
// with flag 2 the text would be found either way.
TEST_F(AccessTest, NameRuleReportsOnlyWhenAsked) {
    EXPECT_FALSE(AccessNameValid("E2__X", 0));
    EXPECT_FALSE(WasShown("ERR_ACCESS_NAME_INVALID"));
    EXPECT_FALSE(AccessNameValid("E2__X", 2));
    EXPECT_TRUE(WasShown("ERR_ACCESS_NAME_INVALID"));
}

// Write signs each text, so the refused rows fail on their first line or version and not on a
// missing signature. Odd lines inside a section do not stop a file from loading.
TEST_F(AccessTest, ReadingRules) {
    struct Case {
        const char* label;
        std::string text;
        bool loads;
        const char* message;  ///< shown, when not empty
    } cases[] = {
        {"trailing blank after the first line",
         ";Erovan2 Access File \r\nVer=9\r\nName=E2\r\n\r\n[#Objects]\r\nPROFILE=2\r\n", false, ""},
        {"newer version", ProfileText("E2", "PROFILE=2\r\n", 10), false, "WRN_ACCESS_NEWERVER"},
        {"objects then the trailer", ProfileText("E2", "PROFILE=2\r\n"), true, ""},
        {"line without '=', level not a number", ProfileText("E2", "SOIL\r\nPROFILE=x\r\n"), true, ""},
        {"parameter under another type's section",
         ProfileText("E2", "PROFILE=2\r\n\r\n[SOIL]\r\nSLOPE_STEEP=1\r\n"), true, ""},
    };
    for (const Case& c : cases) {
        // The list of shown messages is static and would otherwise carry a warning from one row
        // into the next.
        testenv::TextHost::shown.clear();
        const std::string path = Write("case.acc", c.text);
        CAccess profile(&host, nullptr);
        EXPECT_EQ(profile.ReadAccessFile(path.c_str(), 0), c.loads) << c.label;
        // An empty message means that nothing is checked, not that the read has to be silent.
        if (*c.message) {
            EXPECT_TRUE(WasShown(c.message)) << c.label;
        }
    }
}

TEST_F(AccessTest, ReadLevelsAndModes) {
    // SLOPE_STEEP stands under [SOIL] although the host lists it for PROFILE, and NOT_LISTED is
    // unknown to the host. Both keep their levels, since parameters are looked up by name alone.
    const std::string path =
        Write("e2.acc", ProfileText("E2", "PROFILE=2\r\nSOIL=x\r\nLAYER\r\nCONSTANTS=2\r\n\r\n[SOIL]\r\n"
                                          "SLOPE_STEEP=1\r\nKORVEL_X=2\r\n\r\n[#Unknown]\r\nNOT_LISTED=+2junk\r\n"));
    CAccess profile(&host, nullptr);
    ASSERT_TRUE(profile.ReadAccessFile(path.c_str(), 0));
    EXPECT_EQ(profile.GetName(), "E2");
    EXPECT_EQ(profile.GetVersion(), 9);
    EXPECT_EQ(profile.GetLevel("PROFILE", ACCESS_MODE_OBJECT), 2);
    EXPECT_EQ(profile.GetLevel("SOIL", ACCESS_MODE_OBJECT), 0);       // "x" is no number
    EXPECT_EQ(profile.GetLevel("LAYER", ACCESS_MODE_OBJECT), 0);      // no '='
    EXPECT_EQ(profile.GetLevel("HMAC", ACCESS_MODE_OBJECT), 0);       // the trailer is no level
    EXPECT_EQ(profile.GetLevel("CONSTANTS", ACCESS_MODE_OBJECT), 1);  // whatever the file says
    EXPECT_EQ(profile.GetLevel("SLOPE_STEEP", ACCESS_MODE_PARAM), 1); // sections do not qualify
    // A remote name counts as its last part, here SLOPE_STEEP, so it has the level the file gives
    // that parameter.
    EXPECT_EQ(profile.GetLevel("#RD:SOIL_PTR:SLOPE_STEEP", ACCESS_MODE_PARAM), 1);
    EXPECT_EQ(profile.GetLevel("MODVEG_X", ACCESS_MODE_PARAM), 2);    // the old prefix renamed
    // The file says "+2junk": the sign and the leading digits are read, and the rest is ignored.
    EXPECT_EQ(profile.GetLevel("NOT_LISTED", ACCESS_MODE_PARAM), 2);
    EXPECT_EQ(profile.GetLevel("PROFILE", 0x28), 0);
    EXPECT_EQ(profile.GetLevel("PROFILE", 0x08 | 0x1), 0);
    EXPECT_EQ(profile.GetLevel(nullptr, 0), 0);
    // An ordinary read fills in levels but no ceilings, so PROFILE has the ceiling 0 beside its
    // level 2.
    EXPECT_EQ(profile.GetLevel("PROFILE", ACCESS_MODE_OBJECT_CEILING), 0);
}

// A type that lies in another can have no more than its holder allows. SUBLAYER=2 lies in LAYER=2,
// which lies in SOIL=1, so both end at 1. ORPHAN reaches no file and gets 0 despite its 2, and the
// two LOOP types must end at 0 instead of circling for ever.
TEST_F(AccessTest, TypeCeilingChain) {
    const std::string path =
        Write("e2.acc", ProfileText("E2", "PROFILE=2\r\nSOIL=1\r\nLAYER=2\r\nSUBLAYER=2\r\nORPHAN=2\r\n"
                                          "LOOP_A=2\r\nLOOP_B=2\r\n"));
    CAccess profile(&host, nullptr);
    ASSERT_TRUE(profile.ReadAccessFile(path.c_str(), 0));
    struct Case {
        const char* type;
        int ceiling;
        int level;
    } cases[] = {
        {"CONSTANTS", 1, 1}, {"UNKNOWN", 0, 0}, {"PROFILE", 2, 2},  {"SETTINGS", 2, 0}, {"LAYER", 1, 1},
        {"SUBLAYER", 1, 1},  {"ORPHAN", 0, 0},  {"LOOP_A", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(profile.GetLevel(c.type, ACCESS_MODE_TYPE_CEILING), c.ceiling) << c.type;
        EXPECT_EQ(profile.GetLevel(c.type, 0x30), c.ceiling) << c.type;
        EXPECT_EQ(profile.GetLevel(c.type, ACCESS_MODE_OBJECT), c.level) << c.type;
    }
}

TEST_F(AccessTest, SaveWritesTheExactLayoutAndReadsBack) {
    // The input is deliberately out of order: SOIL comes before PROFILE, SLOPE_STEEP is under the
    // wrong type and ZED comes before ALPHA. Saving has to sort the names and put each parameter
    // under the first type the host lists for it.
    const std::string path = Write("e2.acc", ProfileText("E2", "SOIL=2\r\nPROFILE=1\r\n\r\n[SOIL]\r\nSLOPE_STEEP=2\r\n"
                                                               "SOIL_NAME=1\r\n\r\n[#Unknown]\r\nZED=2\r\nALPHA=1\r\n"));
    CAccess profile(&host, nullptr);
    ASSERT_TRUE(profile.ReadAccessFile(path.c_str(), 0));
    const std::string saved = host.users + "/saved.acc";
    ASSERT_TRUE(profile.SaveAccess(saved.c_str(), ACCESS_SAVE_NOTIFY | ACCESS_SAVE_VERIFY));
    EXPECT_EQ(profile.GetFilePath(), saved);
    // The test host notes only the changed and saved codes, so one entry means that the save was
    // told exactly once.
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0], std::make_pair(static_cast<int>(NOTIFY_ACCESS_SAVED), std::string("E2")));

    std::string bytes = testenv::ReadFile(saved);
    // The sizes are unsigned, so a file shorter than the trailer would make the subtraction below
    // wrap round.
    ASSERT_GT(bytes.size(), 69u);
    // The trailer is 69 characters long: the five of "HMAC=" and 64 more, with no line end after
    // them.
    const std::string trailer = bytes.substr(bytes.size() - 69);
    bytes.erase(bytes.size() - 69);
    EXPECT_EQ(trailer.substr(0, 5), "HMAC=");
    const size_t time = bytes.find("Time="), user = bytes.find("User="), version = bytes.find("Erovan2=");
    ASSERT_TRUE(time != std::string::npos && user != std::string::npos && version != std::string::npos);
    // The Time and User lines depend on when and by whom the test is run, so both are cut out
    // before the exact comparison.
    bytes.erase(time, user - time);
    // The first erase has moved everything behind it, so the positions found earlier no longer fit
    // and are looked up again.
    bytes.erase(bytes.find("User="), bytes.find("Erovan2=") - bytes.find("User="));
    EXPECT_EQ(bytes,
              ";Erovan2 Access File\r\nVer=9\r\nName=E2\r\nErovan2=1.2.3.4\r\nScience=20240101\r\n"
              "\r\n[#Objects]\r\nPROFILE=1\r\nSOIL=2\r\n"
              "\r\n[PROFILE]\r\nSLOPE_STEEP=2\r\n"
              "\r\n[SOIL]\r\nSOIL_NAME=1\r\n"
              "\r\n[#Unknown]\r\nALPHA=1\r\nZED=2\r\n");

    // Reading into a fresh profile shows that the saved signature is accepted and that the levels
    // come from the file, not from memory.
    CAccess again(&host, nullptr);
    ASSERT_TRUE(again.ReadAccessFile(saved.c_str(), 0));
    for (const char* name : {"SLOPE_STEEP", "SOIL_NAME", "ZED", "ALPHA"})
        EXPECT_EQ(again.ParamLevel(name), profile.ParamLevel(name)) << name;
    EXPECT_EQ(again.GetLevel("SOIL", ACCESS_MODE_OBJECT), 2);
}

TEST_F(AccessTest, ProfileWithoutParametersEndsWithTheTrailer) {
    CAccess profile(&host, nullptr);
    profile.SetName("E2");
    // The ceiling has to be set before the level, because a level is capped at its ceiling and a
    // type without one has 0.
    profile.SetCeilingObjectLevel("PROFILE", 2);
    profile.SetObjectLevel("PROFILE", 2);
    const std::string path = host.users + "/bare.acc";
    ASSERT_TRUE(profile.SaveAccess(path.c_str(), 0));
    const std::string bytes = testenv::ReadFile(path);
    // With no parameter sections the trailer directly follows the last object line. The reader
    // therefore meets "HMAC=" inside [#Objects] and must not take it for a type.
    EXPECT_NE(bytes.find("[#Objects]\r\nPROFILE=2\r\nHMAC="), std::string::npos) << bytes;
    CAccess again(&host, nullptr);
    ASSERT_TRUE(again.ReadAccessFile(path.c_str(), 0));
    EXPECT_EQ(again.GetLevel("HMAC", ACCESS_MODE_OBJECT), 0);
    EXPECT_EQ(again.GetLevel("PROFILE", ACCESS_MODE_OBJECT), 2);
}

TEST_F(AccessTest, SaveFlags) {
    CAccess profile(&host, nullptr);
    profile.SetName("E2");
    const std::string path = host.users + "/flags.acc";
    // Setting the name alone does not count as an edit, so there is nothing to save under this
    // flag.
    EXPECT_FALSE(profile.SaveAccess(path.c_str(), ACCESS_SAVE_IF_EDITED));  // not edited
    EXPECT_FALSE(profile.SaveAccess("", 0));
    testenv::TextHost::answers = {7};  // No to the save question
    EXPECT_FALSE(profile.SaveAccess(path.c_str(), ACCESS_SAVE_ASK));
    EXPECT_FALSE(DiskFileExists(path.c_str()));
    // This save puts the file in place, without which the overwrite question below would have no
    // reason to appear.
    ASSERT_TRUE(profile.SaveAccess(path.c_str(), 0));
    testenv::TextHost::answers = {7};  // No to replacing the file
    EXPECT_FALSE(profile.SaveAccess(path.c_str(), ACCESS_SAVE_ASK_OVERWRITE));
    EXPECT_TRUE(WasShown("QST_ACCESS_OVERWRITE"));
    EXPECT_FALSE(profile.SaveAccess((host.users + "/no/such/folder/x.acc").c_str(), 0));
    EXPECT_TRUE(WasShown("ERR_ACCESS_SAVE_FAILURE"));
}

// A failed read leaves the profile it was read into as it was.
TEST_F(AccessTest, EditedLevelIsRefusedAndTheLevelsStay) {
    const std::string good = Write("e2.acc", ProfileText("E2", "PROFILE=1\r\n"));
    CAccess profile(&host, nullptr);
    ASSERT_TRUE(profile.ReadAccessFile(good.c_str(), 0));
    std::string bytes = testenv::ReadFile(good);
    // Only the digit changes, so the file keeps its length and the trailer that was computed for
    // level 1.
    bytes.replace(bytes.find("PROFILE=1"), 9, "PROFILE=2");
    // Written unsigned, because signing would add a second, matching trailer to the edited text.
    const std::string edited = Write("edited.acc", bytes, false);
    EXPECT_FALSE(profile.ReadAccessFile(edited.c_str(), 0));
    EXPECT_TRUE(WasShown("WRN_ACCESS_INVALID_HASH"));
    EXPECT_EQ(profile.GetLevel("PROFILE", ACCESS_MODE_OBJECT), 1);
    EXPECT_EQ(profile.GetFilePath(), good);
    // The same bytes load once the signature check is turned off, so nothing but the signature had
    // refused them.
    EXPECT_TRUE(profile.ReadAccessFile(edited.c_str(), ACCESS_READ_NO_HMAC));
}

TEST_F(AccessTest, ReadFlagsCeilingCapAndNotify) {
    const std::string group = Write("e2.acc", ProfileText("E2", "PROFILE=1\r\nSOIL=2\r\n\r\n[PROFILE]\r\nSLOPE_STEEP=1\r\n"));
    const std::string user = Write("user.acc", ProfileText("E2_USER", "PROFILE=2\r\nSOIL=2\r\nLAYER=2\r\n\r\n"
                                                                      "[PROFILE]\r\nSLOPE_STEEP=2\r\nSOIL_NAME=2\r\n"));
    CAccess editor(&host, nullptr);
    // The ceilings must be in place before the capped read below, which measures the user's levels
    // against them.
    ASSERT_TRUE(editor.ReadAccessFile(group.c_str(), ACCESS_READ_CEILING));
    EXPECT_EQ(editor.GetName(), "");  // a ceiling read keeps the name and path
    EXPECT_EQ(editor.GetFilePath(), "");
    EXPECT_EQ(editor.GetLevel("PROFILE", ACCESS_MODE_OBJECT_CEILING), 1);
    EXPECT_EQ(editor.GetLevel("SLOPE_STEEP", ACCESS_MODE_PARAM_CEILING), 1);
    // Each level becomes the lower of file and ceiling: PROFILE 2 against 1 gives 1, and SOIL 2
    // against 2 stays 2. LAYER and SOIL_NAME have no ceiling and drop to 0. The warning appears
    // because something was lowered.
    ASSERT_TRUE(editor.ReadAccessFile(user.c_str(), ACCESS_READ_CAP | ACCESS_READ_NOTIFY));
    EXPECT_TRUE(WasShown("WRN_ACCESS_LOAD_SUBSET"));
    EXPECT_EQ(editor.GetLevel("PROFILE", ACCESS_MODE_OBJECT), 1);
    EXPECT_EQ(editor.GetLevel("SOIL", ACCESS_MODE_OBJECT), 2);
    EXPECT_EQ(editor.GetLevel("LAYER", ACCESS_MODE_OBJECT), 0);
    EXPECT_EQ(editor.ParamLevel("SLOPE_STEEP"), 1);
    EXPECT_EQ(editor.ParamLevel("SOIL_NAME"), 0);
    // One entry after two reads: the ceiling read reloaded no titles and told no change.
    EXPECT_EQ(host.reloads, std::vector<std::string>{"E2_USER"});
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0], std::make_pair(static_cast<int>(NOTIFY_ACCESS_CHANGED), std::string("E2_USER")));
}

TEST_F(AccessTest, SettersAreCappedAndMarkEdited) {
    CAccess profile(&host, nullptr);
    profile.SetCeilingObjectLevel("PROFILE", 1);
    profile.SetCeilingParamLevel("SOIL_NAME", 2);
    // The 2 is cut to the ceiling of 1, and the profile still counts as edited because the level
    // rose from 0.
    profile.SetObjectLevel("PROFILE", 2);
    EXPECT_TRUE(profile.IsEdited());
    EXPECT_EQ(profile.GetLevel("PROFILE", ACCESS_MODE_OBJECT), 1);
    profile.SetParamLevel("SOIL_LINK", 2);  // a remote name sets its target
    EXPECT_EQ(profile.ParamLevel("SOIL_NAME"), 2);
    profile.SetParamLevel("SLOPE_STEEP", 2);  // no ceiling: nothing
    EXPECT_EQ(profile.ParamLevel("SLOPE_STEEP"), 0);

    const std::string path = host.users + "/e2.acc";
    profile.SetName("E2");
    ASSERT_TRUE(profile.SaveAccess(path.c_str(), 0));
    EXPECT_FALSE(profile.IsEdited());
    // The level is already 1, so setting it again after the save must not mark the profile as
    // edited.
    profile.SetObjectLevel("PROFILE", 1);  // unchanged
    EXPECT_FALSE(profile.IsEdited());
    profile.SetParamLevel("SOIL_NAME", 0);  // removed
    EXPECT_TRUE(profile.IsEdited());
    EXPECT_EQ(profile.ParamLevel("SOIL_NAME"), 0);
}

TEST_F(AccessTest, FindNextNameFilters) {
    CAccess profile(&host, nullptr);
    profile.SetCeilingParamLevel("SLOPE_STEEP", 2);
    profile.SetCeilingParamLevel("SOIL_NAME", 1);
    profile.SetCeilingParamLevel("SOIL_PTR", 2);
    profile.SetParamLevel("SLOPE_STEEP", 1);
    // The position is a cursor that FindNextName moves on by itself; it starts at 0 for each
    // listing, and a null name ends the loop. The names are copied into strings, so the returned
    // pointers need not stay valid.
    auto all = [&](const char* type, int filter) {
        std::vector<std::string> names;
        size_t position = 0;
        while (const char* name = profile.FindNextName(position, type, filter)) names.push_back(name);
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(all("PROFILE", 8), (Names{"SLOPE_STEEP", "SOIL_PTR"}));  // ceiling 2
    // SOIL_LINK has no ceiling of its own; it is judged by its target SOIL_NAME, so the two appear
    // together.
    EXPECT_EQ(all("PROFILE", 2 | 4), (Names{"SOIL_LINK", "SOIL_NAME"}));
    EXPECT_EQ(all("PROFILE", 1 | 4), (Names{"SLOPE_STEEP"}));  // own level 1
    EXPECT_EQ(all("PROFILE", 8 | 0x10), (Names{"SOIL_PTR"}));
    // SOIL_NAME is the one parameter the host lists for SOIL, so it is all that a wide filter
    // finds there.
    EXPECT_EQ(all("SOIL", 2 | 4 | 8), (Names{"SOIL_NAME"}));
    EXPECT_EQ(all("PROFILE", 0), Names{});
    EXPECT_EQ(all("", 8), Names{});
}

}  // namespace
