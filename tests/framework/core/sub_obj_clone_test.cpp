// The copy of a sub-object into a new row: it knows the object it was copied from, and its
// start function runs once, after the copy is complete and stored in its row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/ptr_core.h"

namespace {

/// Each start of a part: the choice it read, its origin name and its row then.
std::vector<std::string> g_starts;

// Everything is read from the part at the moment of the call, so the recorded text shows how
// complete the copy was when it started. A start before the copy was filled or stored would record
// another choice or row.
int ClonedPartStart(CAttr*, CSubObj* part) {
    g_starts.push_back(GetParamStr("CLONED_PART_CHOICE", part, 0) + "|" + part->GetOriginName() + "|" +
                       std::to_string(CSubObj::IndexInOwner(part)));
    return 0;
}
// Makes the function available under the name that the catalog's Code attribute uses; StartFn
// reaches it through the CalcFns entry.
ORVIX_REGISTER_FN(ClonedPartStart);

// The default choice is NEAR while the stored hill holds FAR, so a copy that had only its defaults
// can be told from a complete one.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="CLONED_HILL" Table="hills" Flags="OBJT_ISFILE"/>
    <Sub Name="CLONED_PART" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="CLONED_HILL">
    <SbR Name="CLONED_HILL_PART_PTR" Default="CLONED_PART"/>
    <Choices Attr="CLONED_HILL_PART_PTR">"CLONED_PART"</Choices>
  </Obj>
  <Sub Name="CLONED_PART">
    <StartFn Name="FN_CLONED_PART_START"/>
    <Lst Name="CLONED_PART_CHOICE" Default="NEAR"/>
    <Choices Attr="CLONED_PART_CHOICE">"NEAR", "FAR"</Choices>
  </Sub>
  <CalcFns>
    <Fn Name="FN_CLONED_PART_START" Code="ClonedPartStart"/>
  </CalcFns>
)";

constexpr const char* kStoredHill =
    "<Obj><Type>CLONED_HILL</Type>"
    "<SbR><Name>CLONED_HILL_PART_PTR</Name><Data>'CLONED_PART'</Data><Sub>"
    "<Lst><Name>CLONED_PART_CHOICE</Name><Data>'FAR'</Data></Lst>"
    "</Sub></SbR></Obj>";

TEST(SubObjClone, ACopyInANewRowStartsOnceCompleteInItsRowAndKnowsItsOrigin) {
    testenv::PtrCore catalog{kCatalog};
    ASSERT_TRUE(catalog.Started());
    CFileObj* hill = catalog.File("hills\\stored", kStoredHill);
    ASSERT_NE(hill, nullptr);
    // Lets the original's own start run first; the list is then cleared so that later entries
    // belong to the copy alone.
    catalog.Engine().Run();
    g_starts.clear();
    auto* holder = dynamic_cast<CSubPtrAttr*>(hill->GetAttr("CLONED_HILL_PART_PTR", GA_CREATE | GA_BOUND));
    ASSERT_NE(holder, nullptr);
    CSubObj* original = holder->GetLoadedObj(0);
    ASSERT_NE(original, nullptr);

    // The new row gets index 1 and is filled from the part in row 0.
    ASSERT_EQ(holder->Insert(1, 1), 1) << "a row inserted as the user inserts it";
    ASSERT_EQ(holder->GetCount(), 2);
    CSubObj* copy = holder->GetLoadedObj(1);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->GetOriginName(), "hills\\stored");
    EXPECT_TRUE(original->GetOriginName().empty()) << "the original is no copy";
    EXPECT_TRUE(g_starts.empty()) << "not started before it stands in its row";

    // The start was only queued by the insert and runs here.
    catalog.Engine().Run();
    EXPECT_EQ(g_starts, std::vector<std::string>{"FAR|hills\\stored|1"})
        << "started once, with the value it copied, its origin and its row";
    EXPECT_TRUE(copy->IsSet(OBJ_START_FN_MADE));
    // A second run shows that the start leaves nothing behind that would trigger it again.
    catalog.Engine().Run();
    EXPECT_EQ(g_starts.size(), 1u) << "nothing queued it again";
}

}  // namespace
