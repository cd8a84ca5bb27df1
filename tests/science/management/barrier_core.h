// Test support of the barrier management sets: a stored slope on one management with its set,
// a grass barrier, the operations that set, remove and disturb, and edits typed through the
// edit road.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace testenv {

/// Each value against its expected value within a millionth of a foot.
inline void ExpectNearEach(const std::vector<double>& actual, const std::vector<double>& expected,
                           const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " at " << i;
}

struct BarrierTest : ::testing::Test {
    ManagementCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;
    CSubObj* set = nullptr;
    static constexpr const char* kGrass = "permeable-barriers\\grass";
    static constexpr const char* kSetOp = "operations\\set grass";
    static constexpr const char* kRemoveOp = "operations\\remove grass";
    static constexpr const char* kDisk = "operations\\disk";
    static constexpr const char* kPlant = "operations\\plant";
    static constexpr const char* kBase = "managements\\corn";

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.File(kGrass);
        catalog.Operation(kSetOp, {"OP_PROCESS_ADD_PERM_BARRIER"});
        catalog.Operation(kRemoveOp, {"OP_PROCESS_REMOVE_PERM_BARRIER"});
        catalog.Operation(kDisk, {"OP_PROCESS_DISTURB_SURF"});
        catalog.Operation(kPlant, {"OP_PROCESS_BEGIN_GROWTH"});
        CFileObj* base = catalog.File(kBase, "<Obj><Type>MANAGEMENT</Type></Obj>");
        ManagementCore::Rows(base, {100, 200, 300}, {kPlant, kPlant, kPlant}, {"", "", ""});
        slope = catalog.File("profiles\\hill", "<Obj><Type>SLOPE</Type><Science>20231213</Science></Obj>");
        ASSERT_NE(slope, nullptr);
        Type(slope, "MAN_PTR", kBase);
        Length(150);
        set = Param(slope, "SLOPE_BARRIER_MAN_SET_BUILD_PTR")->GetObj(0);
        ASSERT_NE(set, nullptr);
        Run();
    }
    void Run() { catalog.core.Engine().Run(); }
    static CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }
    /// Types the text at the index through the edit road: 1 stored, 0 unchanged, -1 refused.
    static int Type(CSubObj* object, const char* name, const std::string& text, int index = 0,
                    const char* unit = nullptr) {
        return Param(object, name)->DoCmdSetStr(text.c_str(), index, 0, -2, unit);
    }
    void Length(double feet) {
        Type(slope, "SLOPE_HORIZ", std::to_string(feet), 0, "U_FOOT");
        Param(slope, "MAN_HORIZ")->SetFloat(feet, 0, 0, kVariantInterval, "U_FOOT");
        Run();
    }
    static std::vector<double> Feet(CSubObj* object, const char* name, int variant = kVariantInterval) {
        CAttr* attr = Param(object, name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, variant, "U_FOOT"));
        return values;
    }
    static std::vector<std::string> Texts(CSubObj* object, const char* name) {
        CAttr* attr = Param(object, name);
        std::vector<std::string> texts;
        for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
        return texts;
    }
    static std::vector<int> Days(CSubObj* object, const char* name) {
        CAttr* attr = Param(object, name);
        std::vector<int> days;
        for (int i = 0; i < attr->GetCount(); ++i) days.push_back(attr->GetIntAt(i, 0));
        return days;
    }
    /// Lays the set's rows out directly: barrier, distance of the lower edge, width, dates and
    /// operations of each row.
    struct Row {
        std::string barrier;
        double bottom;
        double width;
        int on;
        std::string onOp;
        int off;
        std::string offOp;
    };
    void Rows(const std::vector<Row>& rows) {
        // Entered first, so that no function run on the way replaces what is laid out.
        for (const char* name : {"BARRIER_MAN_SET_BARRIER_PTR", "BARRIER_MAN_SET_WHERE_CHOICE",
                                 "BARRIER_MAN_SET_DIST_FROM_TOP", "BARRIER_MAN_SET_ON_DATE", "BARRIER_MAN_SET_OFF_DATE"})
            Param(set, name)->SetCustom(true);
        CAttr* count = Param(set, "NUM_BARRIER_SET_BUILD_MANS");
        count->SetDimSize(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const Row& r = rows[i];
            Param(set, "BARRIER_MAN_SET_BARRIER_PTR")->SetStr(r.barrier.c_str(), i, 0, kVariantInterval, nullptr);
            Param(set, "BARRIER_MAN_SET_WHERE_CHOICE")
                ->SetStr("BARRIER_MAN_SET_WHERE_CHOICE_USER_SET", i, 0, kVariantInterval, nullptr);
            Param(set, "BARRIER_MAN_SET_DIST_FROM_TOP")->SetFloat(r.bottom, i, 0, kVariantInterval, "U_FOOT");
            Param(set, "BARRIER_MAN_SET_WIDTH")->SetFloat(r.width, i, 0, kVariantInterval, "U_FOOT");
            CAttr::SetIntAt(Param(set, "BARRIER_MAN_SET_ON_DATE"), r.on, i, 0);
            CAttr::SetIntAt(Param(set, "BARRIER_MAN_SET_OFF_DATE"), r.off, i, 0);
            Param(set, "BARRIER_MAN_SET_ON_OP_PTR")->SetStr(r.onOp.c_str(), i, 0, kVariantInterval, nullptr);
            Param(set, "BARRIER_MAN_SET_OFF_OP_PTR")->SetStr(r.offOp.c_str(), i, 0, kVariantInterval, nullptr);
        }
    }
    /// Presses a button through the edit road: its value turns over, and the change runs it.
    void Press(const char* button) {
        Type(set, button, Param(set, button)->GetInt(0, 0) ? "No" : "Yes");
        Run();
    }
    /// Makes the set ready and presses its apply button.
    void Apply() {
        Type(set, "BARRIER_MAN_SET_READY_TO_APPLY", "Yes");
        Press("BARRIER_MAN_SET_APPLY");
    }
    /// The slope's layers whose management is a barrier strip's.
    std::vector<CSubObj*> Strips() {
        CAttr* managements = Param(slope, "MAN_PTR");
        CAttr* kinds = Param(slope, "MAN_NEW_USE_TYPE");
        std::vector<CSubObj*> strips;
        for (int i = 0; i + 1 < kinds->GetCount() && i < managements->GetCount(); ++i) {
            const int top = static_cast<int>(kinds->GetFloat(i, 0, kVariantInterval, nullptr));
            const int bottom = static_cast<int>(kinds->GetFloat(i + 1, 0, kVariantInterval, nullptr));
            if ((top & 0x800) && (bottom & 0x1000)) strips.push_back(managements->GetObj(i));
        }
        return strips;
    }
};

}  // namespace testenv
