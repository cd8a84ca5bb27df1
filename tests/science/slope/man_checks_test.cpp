// The checks of a management edit on a slope with a strip/barrier system or barrier sets: the
// layer whose internal management the edit affects (itself, above, below), the question asked
// once per distinct text, a refusal on No through the edit road, the first and last layers
// whose neighbours do not exist, and the check of a layer-count edit.
#include "science/slope/man_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "tests/science/slope/slope_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::SlopeCore;

// Runs ValidateManPtr and ValidateManLayer against small slopes and compares both the value
// returned and the messages raised. A test lays out a slope with Layers, scripts the replies in
// MessageCapture::answers, makes the edit and then reads MessageCapture::asked. Both lists are
// static and outlast a single edit, so the loops over cases clear asked before each one. Layer i
// lies between breaks i and i + 1, which is why the tables carry one more break than layers, save
// where a short list is the point.
constexpr const char* kQuestion = "MB_DESTROYING_MAN_SET_BARRIER_SYSTEM";

struct ManChecks : ::testing::Test {
    SlopeCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;
    int slopes = 0;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        for (const char* name : {"managements\\a", "managements\\b", "managements\\c"}) catalog.File(name);
    }
    /// A slope of three 50 ft management layers with the breaks' kinds and names, its
    /// managements and whether barrier sets are in use.
    void Layers(const std::vector<std::string>& managements, const std::vector<double>& kinds,
                const std::vector<std::string>& names, bool barrierSets = true) {
        // Each call makes another slope, so the breaks and names of one case cannot leak into the
        // next; the counter keeps the names apart ("checks 1", "checks 2").
        slope = catalog.Slope("checks " + std::to_string(++slopes));
        std::vector<double> lengths(managements.size(), 50.0), positions;
        // Break i sits at 50 x i ft: the four kinds {1, 64, 128, 2} land at 0, 50, 100 and 150,
        // the last being the end of a three-layer slope.
        for (size_t i = 0; i < kinds.size(); ++i) positions.push_back(50.0 * static_cast<double>(i));
        SlopeCore::Put(slope, "MAN_HORIZ", lengths);
        CAttr* pointers = SlopeCore::Param(slope, "MAN_PTR");
        for (size_t i = 0; i < managements.size(); ++i)
            pointers->SetStr(managements[i].c_str(), static_cast<int>(i), 0, kVariantInterval, nullptr);
        SlopeCore::Put(slope, "MAN_NEW_USE_BREAK", positions);
        SlopeCore::Put(slope, "MAN_NEW_USE_TYPE", kinds, nullptr);
        CAttr* breakNames = SlopeCore::Param(slope, "MAN_NEW_USE_MAN_NAME_HAND_ENTER");
        // Names beyond the rows the attribute already has are dropped, and an empty list leaves
        // the stored names as they are.
        for (size_t i = 0; i < names.size() && i < static_cast<size_t>(breakNames->GetCount()); ++i)
            breakNames->StoreStr(names[i].c_str(), static_cast<int>(i));
        SlopeCore::Param(slope, "USE_SLOPE_BARRIER_MAN_SET")->StoreStr(barrierSets ? "Yes" : "No", 0);
    }
    // Marks MAN_PTR at this layer as the last edit before validating, because the validator asks
    // nothing when the last edit was to something else. The text is only checked here, not stored,
    // so a second call still sees the old management.
    int Validate(int layer, const char* text) {
        catalog.core.SetLastEdit("MAN_PTR", layer);
        return ValidateManPtr(SlopeCore::Param(slope, "MAN_PTR"), text, layer, 2);
    }
};

// The internal layer is the middle one, between break 1 (64) and break 2 (128). A neighbour's edit
// affects it when the name held at break 2 equals the neighbour's present management:
// "managements\\b" for layer 2, "managements\\a" for layer 0. A 2 in place of the 128, or a 1 in
// place of the 64, removes the question, as does a different name.
TEST_F(ManChecks, TheQuestionNamesTheAffectedLayer) {
    const std::string internal = "MAN_PTR:INTERNAL[1]";
    struct Case {
        const char* what;
        std::vector<std::string> managements;
        std::vector<double> kinds;
        std::vector<std::string> names;
        int layer;
        const char* where;  ///< the title key of the question; empty for none
    } cases[] = {
        {"the layer itself", {"managements\\a", internal, "managements\\b"}, {1, 64, 128, 2}, {}, 1,
         "MB_DESTROYING_STRIP_SYSTEM_INTERNAL"},
        {"the layer above", {"managements\\a", internal, "managements\\b"}, {1, 64, 128, 2},
         {"", "", "managements\\b", ""}, 2, "MB_DESTROYING_STRIP_SYSTEM_ABOVE"},
        {"the layer below", {"managements\\a", internal, "managements\\b"}, {1, 64, 128, 2},
         {"", "", "managements\\a", ""}, 0, "MB_DESTROYING_STRIP_SYSTEM_BELOW"},
        {"a break that closes the layer above", {"managements\\a", internal, "managements\\b"}, {1, 64, 2, 2},
         {"", "", "managements\\b", ""}, 2, ""},
        {"a break that opens the layer below", {"managements\\a", internal, "managements\\b"}, {1, 1, 128, 2},
         {"", "", "managements\\a", ""}, 0, ""},
        {"a neighbour of another management", {"managements\\a", internal, "managements\\b"}, {1, 64, 128, 2},
         {"", "", "managements\\c", ""}, 2, ""},
        {"the first layer: no layer above", {"managements\\a", internal, "managements\\b"}, {1, 64, 128, 2},
         {"", "", "", ""}, 0, ""},
        {"the last layer: no layer below", {"managements\\a", internal, "managements\\b"}, {1, 64, 128, 2},
         {"", "", "managements\\c", ""}, 2, ""},
        {"a break list shorter than the layers", {"managements\\a", "managements\\b", internal}, {1, 2},
         {"", ""}, 1, ""},
    };
    for (const Case& c : cases) {
        Layers(c.managements, c.kinds, c.names);
        // Cleared after Layers, so that anything raised while the slope was set up is not counted
        // as the validator's question.
        MessageCapture::asked.clear();
        MessageCapture::answers = {IDYES};
        // The result is 1 in every case, since the reply is Yes or nothing is asked; the messages
        // are what tell the cases apart.
        EXPECT_EQ(Validate(c.layer, "managements\\c"), 1) << c.what;
        if (!*c.where) {
            EXPECT_TRUE(MessageCapture::asked.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(MessageCapture::asked.size(), 1u) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].text, kQuestion) << c.what;
        // The layer in the message counts from one: an edit of layer 1 must show "2".
        EXPECT_EQ(MessageCapture::asked[0].arg1, std::to_string(c.layer + 1)) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].arg2, TitlesGet(c.where)) << c.what;
    }
}

TEST_F(ManChecks, TheSameQuestionIsAskedOnceAndNoRefuses) {
    Layers({"managements\\a", "MAN_PTR:INTERNAL[1]", "managements\\b"}, {1, 64, 128, 2}, {});
    MessageCapture::answers = {IDYES};
    EXPECT_EQ(Validate(1, "managements\\c"), 1);
    // The new text differs from the first call's, yet layer and title are the same, so the
    // question reads the same and the earlier Yes stands. Asking again would put a second key in
    // the list checked next.
    EXPECT_EQ(Validate(1, "managements\\a"), 1) << "the held question is not asked again";
    EXPECT_EQ(MessageCapture::Keys(), (std::vector<std::string>{kQuestion}));

    // A new slope with the same layout: the identical question has to come up again here, so the
    // Yes given for the first slope does not carry over.
    Layers({"managements\\a", "MAN_PTR:INTERNAL[1]", "managements\\b"}, {1, 64, 128, 2}, {});
    MessageCapture::asked.clear();
    MessageCapture::answers = {IDNO};
    CAttr* pointers = SlopeCore::Param(slope, "MAN_PTR");
    // Goes through the attribute's own edit command instead of calling the validator, to show that
    // a No stops the store: the command returns -1 and the internal entry stays.
    EXPECT_EQ(pointers->DoCmdSetStr("managements\\c", 1, 0, kVariantInterval, nullptr), -1) << "refused on No";
    EXPECT_EQ(pointers->GetStr(1), "MAN_PTR:INTERNAL[1]");
    EXPECT_EQ(MessageCapture::asked.front().text, kQuestion);
}

TEST_F(ManChecks, EditsThatTouchNoSystemAreAcceptedWithoutAQuestion) {
    // The breaks still carry 64 and 128 here; with barrier sets off and no strip system chosen,
    // those kinds alone raise no question.
    Layers({"managements\\a", "MAN_PTR:INTERNAL[1]", "managements\\b"}, {1, 64, 128, 2}, {}, false);
    EXPECT_EQ(Validate(1, "managements\\c"), 1) << "no strip system and no barrier sets";
    Layers({"managements\\a", "MAN_PTR:INTERNAL[1]", "managements\\b"}, {1, 64, 128, 2}, {});
    EXPECT_EQ(Validate(1, "MAN_PTR:INTERNAL[2]"), 1) << "an internal entry";
    EXPECT_EQ(Validate(0, "managements\\a"), 1) << "the same text";
    catalog.core.SetLastEdit("MAN_HORIZ", 1);
    // Called directly because Validate would set the last edit back to MAN_PTR and undo the line
    // above.
    EXPECT_EQ(ValidateManPtr(SlopeCore::Param(slope, "MAN_PTR"), "managements\\c", 1, 2), 1) << "not a user edit";
    EXPECT_TRUE(MessageCapture::asked.empty());
}

// A result of 0 does not by itself mean the user said No: it also comes back, without a question,
// when bit 2 is missing or no named system or barrier set is in use. The asked column separates
// the two.
TEST_F(ManChecks, ALayerCountEditNeedsBitTwoAndASystemAndYes) {
    CFileObj* strips = catalog.File("strip-barrier-systems\\named");
    struct Case {
        const char* what;
        bool barrierSets;
        const char* system;
        int flags;
        std::vector<int> answers;
        int accepted;
        bool asked;
    } cases[] = {
        {"without bit 2", true, "#ENTRY_NONE", 0, {IDYES}, 0, false},
        {"no system", false, "#ENTRY_NONE", 2, {IDYES}, 0, false},
        {"a custom system", false, "#ENTRY_CUSTOM", 2, {IDYES}, 0, false},
        {"barrier sets, Yes", true, "#ENTRY_NONE", 2, {IDYES}, 1, true},
        {"a named system, Yes", false, "named", 2, {IDYES}, 1, true},
        {"a named system, No", false, "named", 2, {IDNO}, 0, true},
    };
    for (const Case& c : cases) {
        Layers({"managements\\a", "managements\\b"}, {1, 3, 2}, {}, c.barrierSets);
        // The table's "named" stands for the file created above and is replaced by the name that
        // file reports; the #ENTRY_ texts go in unchanged.
        const std::string system = std::string(c.system) == "named" ? strips->GetFilename() : c.system;
        SlopeCore::Param(slope, "STRIP_BARRIER_SYSTEM_PTR")->SetStr(system.c_str(), 0, 0, kVariantInterval, nullptr);
        MessageCapture::asked.clear();
        MessageCapture::answers = c.answers;
        // The slope has two layers, so "3" is a real change of the count.
        EXPECT_EQ(ValidateManLayer(SlopeCore::Param(slope, "MAN_LAYER"), "3", 0, c.flags), c.accepted) << c.what;
        EXPECT_EQ(!MessageCapture::asked.empty(), c.asked) << c.what;
        if (c.asked) {
            EXPECT_EQ(MessageCapture::asked[0].text, "MB_DESTROYING_STRIP_SYSTEM") << c.what;
        }
    }
}

}  // namespace
