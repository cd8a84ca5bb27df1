// Sub-object pointer attributes: type changes that replace the sub-object, refused types,
// clearing, growth that clones the last sub-object, shrinking, inserted and copied rows,
// sub-objects shared by two holders (which roads of letting go delete them, a calculated list
// reset before each run that keeps the elements their owner holds), the entries read from Data
// items and Sub elements, and the Sub elements written for entries with and without sub-object.
#include "framework/catalog/sub_ptr_attr.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/util/mem_file.h"
#include "framework/util/notify.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::PtrCore;

const char* const kFlatten = "OP_PROCESS_FLATTEN_RES";
const char* const kDisturb = "OP_PROCESS_DISTURB_SURF";

// OP_PROCESS_PTR holds the two process types, both with PROC_DEPTH; the other sub-object
// pointers of the operation differ from it in their choices, size or default type: a type
// without parameters (PLAIN), one that is never saved (UNSAVED), no choices (ANY), and no
// default type (LISTED, a list of processes that other lists hold).
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="OPERATION" Table="operations"/>
    <Obj Name="MANAGEMENT" Table="managements"/>
    <Sub Name="OP_PROCESS_FLATTEN_RES" Flags="OBJT_NONE"/>
    <Sub Name="OP_PROCESS_DISTURB_SURF" Flags="OBJT_NONE"/>
    <Sub Name="OP_PROCESS_PLAIN" Flags="OBJT_NONE"/>
    <Sub Name="OP_PROCESS_UNSAVED" Flags="OBJT_NOSAVE"/>
    <Sub Name="A" Flags="OBJT_NONE"/>
    <Sub Name="B" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="OPERATION">
    <SbR Name="OP_PROCESS_PTR" Default="OP_PROCESS_FLATTEN_RES" d0="2"/>
    <Choices Attr="OP_PROCESS_PTR">"OP_PROCESS_FLATTEN_RES", "OP_PROCESS_DISTURB_SURF"</Choices>
    <SbR Name="COMBO_CELL_PTR" Default="OP_PROCESS_FLATTEN_RES" d0="2"/>
    <Choices Attr="COMBO_CELL_PTR">"OP_PROCESS_FLATTEN_RES", "OP_PROCESS_DISTURB_SURF"</Choices>
    <SbR Name="ANY_PROCESS_PTR" Default="OP_PROCESS_FLATTEN_RES" d0="2"/>
    <SbR Name="LISTED_PROCESS_PTR" d0="2"/>
    <Choices Attr="LISTED_PROCESS_PTR">"OP_PROCESS_FLATTEN_RES", "OP_PROCESS_DISTURB_SURF"</Choices>
    <SbR Name="SINGLE_PROCESS_PTR" Default="OP_PROCESS_FLATTEN_RES" d0="1"/>
    <Choices Attr="SINGLE_PROCESS_PTR">"OP_PROCESS_FLATTEN_RES"</Choices>
    <SbR Name="PLAIN_PROCESS_PTR" Default="OP_PROCESS_PLAIN" d0="2"/>
    <Choices Attr="PLAIN_PROCESS_PTR">"OP_PROCESS_PLAIN"</Choices>
    <SbR Name="UNSAVED_PROCESS_PTR" Default="OP_PROCESS_UNSAVED" d0="2"/>
    <Choices Attr="UNSAVED_PROCESS_PTR">"OP_PROCESS_UNSAVED"</Choices>
    <ObR Name="OP_MAN_PTR" Obj="MANAGEMENT"/><Flags>ACF_ALLOW_INTERNAL</Flags>
    <SbR Name="OP_MAN_PTR:INTERNAL"/>
    <Str Name="OP_SPEED"/>
    <Sub Name="OP_PROCESS_FLATTEN_RES"><Str Name="PROC_DEPTH"/></Sub>
  </Obj>
  <Sub Name="OP_PROCESS_DISTURB_SURF"><AllowAttr Attr="PROC_DEPTH"/></Sub>
  <Obj Name="MANAGEMENT">
    <Str Name="MAN_NAME"/>
    <AllowAttr Attr="OP_SPEED"/>
  </Obj>
)";

/// An attribute put into an object that tells when the object goes (its attributes go with
/// it): the object made next may take the freed address, which liveness alone cannot tell.
class GoneProbe : public CStrAttr {
public:
    explicit GoneProbe(CSubObj* object)
        : CStrAttr(object->GetCore(), "GONE_PROBE", object), m_gone(std::make_shared<bool>(false)) {}
    ~GoneProbe() override { *m_gone = true; }
    /// The flag, set once the attribute went.
    static std::shared_ptr<const bool> Watch(CSubObj* object) { return (new GoneProbe(object))->m_gone; }

private:
    std::shared_ptr<bool> m_gone;
};

struct SubPtrFixture : ::testing::Test {
    PtrCore catalog{kCatalog};
    CSubObj* operation = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        operation = catalog.File("operations\\plow");
        ASSERT_NE(operation, nullptr);
    }
    CSubPtrAttr* Processes(CSubObj* holder = nullptr, const char* name = "OP_PROCESS_PTR") {
        auto* attr = dynamic_cast<CSubPtrAttr*>((holder ? holder : operation)->GetAttr(name, GA_CREATE | GA_BOUND));
        EXPECT_NE(attr, nullptr) << name;
        return attr;
    }
    static void SetDepth(CSubObj* process, const char* depth) {
        CAttr* attr = process->GetAttr("PROC_DEPTH", GA_CREATE);
        ASSERT_EQ(attr->SetStr(depth, 0, 0, 70, ""), 1);
        attr->SetCustom(true);  // as an edit marks it
    }
    static std::string Depth(CSubObj* process) { return process->GetAttr("PROC_DEPTH", GA_CREATE)->GetStr(0); }
};

TEST_F(SubPtrFixture, TypeChangeReplacesTheSubObject) {
    CSubPtrAttr* processes = Processes();
    ASSERT_EQ(processes->GetCount(), 2);
    EXPECT_EQ(processes->GetStr(0), kFlatten);  // the default choice
    CSubObj* first = processes->GetObj(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetOwner(), operation);
    EXPECT_EQ(first->GetOwnerAttr(), processes);
    SetDepth(first, "4");

    EXPECT_EQ(processes->SetStr(kFlatten, 0, 0, 70, ""), 0);  // the same type keeps the values
    EXPECT_EQ(processes->GetObj(0), first);
    EXPECT_EQ(Depth(first), "4");

    std::shared_ptr<const bool> firstGone = GoneProbe::Watch(first);
    EXPECT_EQ(processes->SetStr(kDisturb, 0, 0, 70, ""), 1);
    EXPECT_TRUE(*firstGone) << "the sub-object of the old type was deleted";
    CSubObj* second = processes->GetObj(0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), kDisturb);
    EXPECT_EQ(Depth(second), "");
    EXPECT_EQ(processes->GetSubObjType(0), kDisturb);

    EXPECT_EQ(processes->SetStr("OP_PROCESS_UNKNOWN", 0, 0, 70, ""), -1);
    EXPECT_EQ(processes->GetObj(0), second);
    CSubPtrAttr* any = Processes(operation, "ANY_PROCESS_PTR");  // without choices every name is accepted
    EXPECT_TRUE(any->IsValidValue("OP_PROCESS_UNKNOWN", 0, 0));
}

TEST_F(SubPtrFixture, ObjectEntriesAndTheirViews) {
    CSubPtrAttr* plain = Processes(operation, "PLAIN_PROCESS_PTR");
    ASSERT_NE(plain->GetObj(0), nullptr);
    EXPECT_FALSE(plain->IsObjectEntry(0)) << "its type declares no parameters";
    EXPECT_TRUE(plain->IsObjectEntry(0, OBJECT_ENTRY_ANY_TYPE));
    EXPECT_FALSE(plain->IsObjectEntry(2, OBJECT_ENTRY_ANY_TYPE)) << "outside the count";
    CSubPtrAttr* processes = Processes();
    CSubObj* first = processes->GetObj(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(processes->IsObjectEntry(0)) << "its type declares PROC_DEPTH";

    auto* view = reinterpret_cast<CAttrView*>(first);  // any non-null handle stands for a view
    first->SetView(view);
    PtrCore::told().clear();
    processes->CloseViews();
    EXPECT_EQ(first->GetView(), nullptr);
    EXPECT_TRUE(first->IsViewClosed());
    int closes = 0;
    for (const auto& entry : PtrCore::told()) closes += entry.first == NOTIFY_VIEW_CLOSE;
    EXPECT_EQ(closes, 1) << "the interface closed the one view";
}

TEST_F(SubPtrFixture, ClearingDeletesTheSubObjectAndKeepsTheText) {
    CSubPtrAttr* processes = Processes();
    CSubObj* first = processes->GetObj(0);
    SetDepth(first, "4");
    EXPECT_EQ(processes->SetStr("", 0, 0, 70, ""), 1);
    EXPECT_FALSE(CSubObj::IsLive(first));
    EXPECT_EQ(processes->GetStr(0), kFlatten);
    EXPECT_EQ(processes->EntryObjs()[0], nullptr);
    EXPECT_EQ(processes->SetStr("", 0, 0, 70, ""), 0);  // nothing left to delete
    CSubObj* fresh = processes->GetObj(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Depth(fresh), "");
}

TEST_F(SubPtrFixture, GrowthClonesTheLastSubObjectAndShrinkingDeletes) {
    CSubPtrAttr* processes = Processes();
    ASSERT_EQ(processes->SetStr(kDisturb, 1, 0, 70, ""), 1);
    SetDepth(processes->GetObj(1), "7");
    processes->SetDimsText("4");
    processes->AdjustToSize(true);
    ASSERT_EQ(processes->GetCount(), 4);
    CSubObj* objects[4];
    for (int i = 0; i < 4; ++i) objects[i] = processes->EntryObjs()[i];
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(processes->GetStr(i), kDisturb) << i;
        ASSERT_NE(objects[i], nullptr) << i;
        EXPECT_NE(objects[i], objects[i - 1]);
        EXPECT_EQ(Depth(objects[i]), "7");
        EXPECT_EQ(objects[i]->GetOwner(), operation);
        EXPECT_NE(objects[i]->GetTitle().find("[" + std::to_string(i + 1) + "]"), std::string::npos);
    }
    processes->SetDimsText("2");
    processes->AdjustToSize(true);
    EXPECT_EQ(processes->GetCount(), 2);
    EXPECT_FALSE(CSubObj::IsLive(objects[2]));
    EXPECT_FALSE(CSubObj::IsLive(objects[3]));
    EXPECT_EQ(processes->EntryObjs()[1], objects[1]);

    processes->RemoveValue(0, 0);
    EXPECT_FALSE(CSubObj::IsLive(objects[0]));
    processes->RemoveValue(0, 0);  // the only entry stays
    EXPECT_EQ(processes->GetCount(), 1);
    EXPECT_EQ(processes->EntryObjs()[0], objects[1]);
}

TEST_F(SubPtrFixture, GrowthFromNoEntriesMakesSubObjectsOnDemand) {
    auto* processes = dynamic_cast<CSubPtrAttr*>(operation->GetAttr("OP_PROCESS_PTR", GA_CREATE));
    ASSERT_EQ(processes->GetCount(), 0);
    processes->SetDimsText("3");
    processes->AdjustToSize(true);
    ASSERT_EQ(processes->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(processes->GetStr(i), kFlatten);
        EXPECT_EQ(processes->EntryObjs()[i], nullptr);
    }
    ASSERT_NE(processes->GetObj(2), nullptr);
    EXPECT_EQ(processes->GetObj(2)->GetName(), kFlatten);
}

TEST_F(SubPtrFixture, InsertedAndCopiedRowsCloneTheirSources) {
    CSubPtrAttr* processes = Processes();
    SetDepth(processes->GetObj(0), "3");
    processes->SetDimsText("3");  // the root grew by the row inserted
    processes->InsertValue(1, 0);
    ASSERT_EQ(processes->GetCount(), 3);
    CSubObj* inserted = processes->EntryObjs()[1];
    ASSERT_NE(inserted, nullptr);
    EXPECT_NE(inserted, processes->EntryObjs()[0]);
    EXPECT_EQ(Depth(inserted), "3");

    CSubObj* other = catalog.File("operations\\disk");
    CSubPtrAttr* copy = Processes(other);
    copy->CopyFrom(processes, false);
    ASSERT_EQ(copy->GetCount(), 3);
    ASSERT_NE(copy->EntryObjs()[0], nullptr);
    EXPECT_NE(copy->EntryObjs()[0], processes->EntryObjs()[0]);
    EXPECT_EQ(copy->EntryObjs()[0]->GetOwner(), other);
    EXPECT_EQ(Depth(copy->EntryObjs()[0]), "3");
    ASSERT_NE(copy->EntryObjs()[2], nullptr);  // the source is made on demand to be copied
    EXPECT_NE(processes->EntryObjs()[2], nullptr);
}

// A sub-object that its owner's entry holds and another attribute lists as well: how each
// road of letting go treats it. Only the owner's clear, or a clear by name, deletes it (in
// both holders); the other holder's release, its reset to the default, and its deletion only
// let go of it.
TEST_F(SubPtrFixture, ASharedSubObjectGoesOnlyWithItsOwnersClearOrAClearByName) {
    enum class Road { OwnerStoresNull, OtherStoresNull, OtherClearsByName, OtherResets, OtherIsDeleted };
    struct Case {
        Road road;
        bool deleted;
    } cases[] = {
        {Road::OwnerStoresNull, true},  {Road::OtherStoresNull, false}, {Road::OtherClearsByName, true},
        {Road::OtherResets, false},     {Road::OtherIsDeleted, false},
    };
    int n = 0;
    auto check = [&](const Case& c) {
        CSubObj* ownerFile = catalog.File("operations\\owner" + std::to_string(n));
        CSubObj* otherFile = catalog.File("operations\\other" + std::to_string(n++));
        CSubPtrAttr* processes = Processes(ownerFile);
        CSubPtrAttr* holder = Processes(otherFile, "LISTED_PROCESS_PTR");
        CSubObj* shared = processes->GetObj(0);
        SetDepth(shared, "4");
        std::shared_ptr<const bool> gone = GoneProbe::Watch(shared);
        holder->StoreObj(1, shared);
        ASSERT_EQ(shared->OwnerAttrs().GetSize(), 2);
        ASSERT_EQ(shared->GetOwnerAttr(), processes);
        switch (c.road) {
            case Road::OwnerStoresNull: processes->StoreObj(0, nullptr); break;
            case Road::OtherStoresNull: holder->StoreObj(1, nullptr); break;
            case Road::OtherClearsByName: ASSERT_EQ(holder->SetStr("", 1, 0, 70, ""), 1); break;
            case Road::OtherResets: holder->SetToDefault(-1, 0); break;
            case Road::OtherIsDeleted: holder->DeleteChildren(); break;
        }
        ASSERT_EQ(*gone, c.deleted);
        EXPECT_EQ(holder->EntryObjs()[1], nullptr) << "the other holder lets go in every road";
        if (c.deleted) {
            EXPECT_EQ(processes->EntryObjs()[0], nullptr) << "released in both holders";
            return;
        }
        EXPECT_EQ(processes->EntryObjs()[0], shared);
        ASSERT_EQ(shared->OwnerAttrs().GetSize(), 1);
        EXPECT_EQ(shared->OwnerAttrs()[0], processes);
        EXPECT_EQ(Depth(shared), "4");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.road));
        check(c);
    }
}

// One attribute holding the same sub-object twice: one entry letting go leaves the other's
// hold, so that the owner's delete still finds and clears it.
TEST_F(SubPtrFixture, AnEntryLettingGoKeepsTheHoldOfAnotherEntryOfTheSameList) {
    CSubPtrAttr* processes = Processes();
    CSubObj* other = catalog.File("operations\\disk");
    CSubPtrAttr* holder = Processes(other);
    CSubObj* shared = processes->GetObj(0);
    holder->StoreObj(0, shared);
    holder->StoreObj(1, shared);
    holder->StoreObj(0, nullptr);
    ASSERT_EQ(holder->EntryObjs()[1], shared);
    EXPECT_EQ(shared->OwnerAttrs().GetSize(), 2) << "the owner and the other entry";
    processes->StoreObj(0, nullptr);
    EXPECT_FALSE(CSubObj::IsLive(shared));
    EXPECT_EQ(holder->EntryObjs()[1], nullptr) << "no entry is left pointing at the deleted object";
}

// A combo's COMBO_CELL_PTR points back at a cell its simulation holds: deleting the combo
// leaves the cell alive, no longer held by the combo, and deletes what only the pointer held
// (as a sub-object read from a file's Sub element).
TEST_F(SubPtrFixture, ComboCellPtrLetsGoOfTheCellAndDeletesWhatOnlyItHeld) {
    CSubPtrAttr* processes = Processes();
    CSubObj* cell = processes->GetObj(0);
    auto* combo = new CSubObj(&catalog.core, "OPERATION", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    auto* backPointer = dynamic_cast<CSubPtrAttr*>(combo->GetAttr("COMBO_CELL_PTR", GA_CREATE | GA_BOUND));
    ASSERT_NE(backPointer, nullptr);
    backPointer->StoreObj(0, cell);
    CSubObj* own = backPointer->GetObj(1);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(cell->OwnerAttrs().GetSize(), 2);

    delete combo;
    EXPECT_TRUE(CSubObj::IsLive(cell));
    ASSERT_EQ(cell->OwnerAttrs().GetSize(), 1);
    EXPECT_EQ(cell->OwnerAttrs()[0], processes);
    EXPECT_EQ(processes->EntryObjs()[0], cell);
    EXPECT_FALSE(CSubObj::IsLive(own));
}

TEST_F(SubPtrFixture, WalkBeforeClosingReleasesSubObjectsSharedAcrossTheFile) {
    CSubPtrAttr* processes = Processes();
    CSubObj* other = catalog.File("operations\\disk");
    CSubPtrAttr* holder = Processes(other);
    CSubObj* shared = processes->GetObj(0);
    CSubObj* own = processes->GetObj(1);
    holder->StoreObj(1, shared);

    CStringArray visited;
    processes->WalkDependencies("operations\\elsewhere", visited);
    EXPECT_TRUE(CSubObj::IsLive(shared)) << "neither holder is in the closing file";
    other->CollectRefFiles("operations\\disk", visited);
    EXPECT_EQ(holder->EntryObjs()[1], nullptr) << "the closing file holds it no more";
    ASSERT_TRUE(CSubObj::IsLive(shared)) << "its owner, in a file that stays open, keeps it";
    EXPECT_EQ(processes->EntryObjs()[0], shared);
    ASSERT_EQ(shared->OwnerAttrs().GetSize(), 1);
    EXPECT_EQ(shared->OwnerAttrs()[0], processes);
    EXPECT_EQ(processes->EntryObjs()[1], own);
    EXPECT_TRUE(visited.IsEmpty());
}

TEST_F(SubPtrFixture, EntriesReadFromDataItemsAndSubElements) {
    CStringArray items;
    items.Add("A");
    items.Add("B");
    struct Case { int subs; int filled; } cases[] = {{1, 1}, {0, 0}, {3, 2}};
    for (const Case& c : cases) {
        CSubObj* holder = catalog.File("operations\\read" + std::to_string(c.subs));
        CSubPtrAttr& processes = *dynamic_cast<CSubPtrAttr*>(holder->GetAttr("OP_PROCESS_PTR", GA_CREATE));
        RArray<CSubObj*> filled = processes.ReadSubEntries(items, c.subs);
        // Every entry is read, also those beyond the Sub elements.
        ASSERT_EQ(processes.GetCount(), 2) << c.subs;
        EXPECT_EQ(processes.GetStr(1), "B");
        EXPECT_TRUE(processes.IsCustom());
        ASSERT_EQ(filled.GetSize(), c.filled);
        if (c.filled > 0) {
            EXPECT_EQ(processes.EntryObjs()[0], filled[0]);
        }
        EXPECT_EQ(processes.EntryObjs()[1] != nullptr, c.filled == 2);
        ASSERT_NE(processes.GetObj(1), nullptr);  // made on demand
        EXPECT_EQ(processes.GetObj(1)->GetName(), "B");
        EXPECT_EQ(processes.GetObj(0)->GetName(), "A");
    }

    CSubPtrAttr& unsaved = *dynamic_cast<CSubPtrAttr*>(operation->GetAttr("UNSAVED_PROCESS_PTR", GA_CREATE));
    EXPECT_TRUE(unsaved.ReadSubEntries(items, 2).IsEmpty());
    ASSERT_EQ(unsaved.GetCount(), 1);
    EXPECT_EQ(unsaved.GetStr(0), "");
    EXPECT_EQ(unsaved.CompareWithCatalog(3), 0);
}

/// The calculated list of a network: the element of ELEMENTS that SOURCE numbers, stored by
/// reference as a function stores the incoming elements of a routing network.
int SubPtrListSourceElement(CAttr*, CSubObj* network) {
    const int source = GetParamInt("SOURCE", network, 0, 0, kVariantInterval, nullptr);
    auto* list = dynamic_cast<CSubPtrAttr*>(GetOutputParam("INCOMING"));
    CSubObj* element = GetParamPtrAt("ELEMENTS", network, source);
    if (!list || !element || list->GetCount() < 1) return 0;
    return list->SetObj(element, 0) ? 1 : 0;
}
ORVIX_REGISTER_FN(SubPtrListSourceElement);

// NETWORK owns its elements in ELEMENTS; INCOMING, calculated, lists one of them by reference.
const char kNetworkCatalog[] = R"(
  <Objects>
    <Obj Name="NETWORK" Table="networks"/>
    <Sub Name="ELEMENT" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="NETWORK">
    <SbR Name="ELEMENTS" Default="ELEMENT" d0="2"/>
    <Choices Attr="ELEMENTS">"ELEMENT"</Choices>
    <Int Name="SOURCE" Min="0" Default="0" Max="1"/>
    <SbR Name="INCOMING" Fn="FN_LIST_SOURCE_ELEMENT"/>
    <Choices Attr="INCOMING">"ELEMENT"</Choices>
  </Obj>
  <Sub Name="ELEMENT"><Str Name="ELEMENT_NAME"/></Sub>
  <CalcFns>
    <Fn Name="FN_LIST_SOURCE_ELEMENT" Code="SubPtrListSourceElement"/>
  </CalcFns>
)";

// Each look-up of the calculated list after its input changed resets it to its default
// before the function runs again: the reset lets go of the elements it listed, which stay,
// with their values, in the list that owns them.
TEST(SubPtrCalculatedList, AResetOfTheListKeepsTheElementsItsOwnerHolds) {
    PtrCore catalog(kNetworkCatalog);
    ASSERT_TRUE(catalog.Started());
    CSubObj* network = catalog.File("networks\\site");
    ASSERT_NE(network, nullptr);
    auto* elements = dynamic_cast<CSubPtrAttr*>(network->GetAttr("ELEMENTS", GA_CREATE | GA_BOUND));
    ASSERT_NE(elements, nullptr);
    CSubObj* first = elements->GetObj(0);
    CSubObj* second = elements->GetObj(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->GetAttr("ELEMENT_NAME", GA_CREATE)->SetStr("upper", 0, 0, 70, ""), 1);
    std::shared_ptr<const bool> firstGone = GoneProbe::Watch(first);

    auto incoming = [&] { return dynamic_cast<CSubPtrAttr*>(network->GetAttr("INCOMING", GA_CREATE | GA_BOUND)); };
    ASSERT_NE(incoming(), nullptr);
    ASSERT_EQ(incoming()->GetLoadedObj(0), first);
    ASSERT_EQ(first->OwnerAttrs().GetSize(), 2);

    for (const char* source : {"1", "0", "1"}) {
        SCOPED_TRACE(source);
        CAttr* input = network->GetAttr("SOURCE", GA_CREATE | GA_BOUND);
        ASSERT_EQ(input->DoCmdSetStr(source, 0, 0, -2, nullptr), 1);
        ASSERT_NE(incoming(), nullptr);  // looked up before its queued run: reset, then run
        EXPECT_FALSE(*firstGone) << "the listed element outlives the reset";
        catalog.Engine().Run();
        EXPECT_EQ(incoming()->GetLoadedObj(0), elements->GetLoadedObj(source[0] - '0'));
        EXPECT_FALSE(*firstGone) << "the listed element outlives the reset";
        EXPECT_EQ(elements->GetLoadedObj(0), first);
        EXPECT_EQ(elements->GetLoadedObj(1), second);
        EXPECT_EQ(first->GetOwnerAttr(), elements);
        EXPECT_EQ(first->GetAttr("ELEMENT_NAME", GA_CREATE)->GetStr(0), "upper");
        EXPECT_EQ(first->OwnerAttrs().GetSize(), source[0] == '0' ? 2 : 1);
    }
}

struct SubPtrXmlFixture : SubPtrFixture {
    static std::string Xml(CSubObj* object) {
        RMemFile out;
        object->WriteXml(&out, 0x28);
        return out.GetString();
    }
};

TEST_F(SubPtrXmlFixture, EveryDataItemIsReadWhateverTheNumberOfSubElements) {
    const std::string sub = "<Sub><Str><Name>PROC_DEPTH</Name><Data>'9'</Data></Str></Sub>";
    struct Case { int subs; } cases[] = {{1}, {0}, {3}};
    for (const Case& c : cases) {
        std::string subs;
        for (int j = 0; j < c.subs; ++j) subs += sub;
        std::string text = std::string("<Obj><SbR><Name>OP_PROCESS_PTR</Name><Dims>2</Dims><Data>'") + kFlatten +
                           "' '" + kDisturb + "'</Data>" + subs + "</SbR></Obj>";
        CSubObj* holder = catalog.File("operations\\xml read" + std::to_string(c.subs));
        ASSERT_TRUE(holder->LoadXML(text, 0x8)) << c.subs;
        auto* processes = dynamic_cast<CSubPtrAttr*>(holder->FindAttr("OP_PROCESS_PTR"));
        ASSERT_NE(processes, nullptr);
        ASSERT_EQ(processes->GetCount(), 2) << c.subs;
        EXPECT_EQ(processes->GetStr(1), kDisturb);
        EXPECT_EQ(processes->GetLoadedObj(1) != nullptr, c.subs >= 2) << c.subs;
        CSubObj* first = processes->GetObj(0);
        CSubObj* second = processes->GetObj(1);  // made on demand without a Sub of its own
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetName(), kDisturb);
        EXPECT_EQ(Depth(first), c.subs > 0 ? "9" : "") << c.subs;
        EXPECT_EQ(first->GetOwner(), holder);
    }
}

TEST_F(SubPtrXmlFixture, EntryWithoutSubObjectWritesAnEmptySub) {
    CSubPtrAttr* processes = Processes();
    SetDepth(processes->GetObj(0), "4");
    ASSERT_EQ(processes->EntryObjs()[1], nullptr);
    std::string written = Xml(operation);
    EXPECT_EQ(testenv::CountOf(written, "<Sub></Sub>\n"), 1u) << written;
    EXPECT_EQ(testenv::CountOf(written, "<Sub>"), 2u);

    CSubObj* copy = catalog.File("operations\\copy");
    ASSERT_TRUE(copy->LoadXML(written, 0x8));
    auto* read = dynamic_cast<CSubPtrAttr*>(copy->FindAttr("OP_PROCESS_PTR"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetCount(), 2);
    EXPECT_EQ(Depth(read->GetObj(0)), "4");
    ASSERT_NE(read->GetObj(1), nullptr);
    EXPECT_EQ(read->GetObj(1)->GetName(), kFlatten);

    CSubObj* single = catalog.File("operations\\single");
    Processes(single, "SINGLE_PROCESS_PTR");
    EXPECT_EQ(testenv::CountOf(Xml(single), "<Sub"), 0u) << "one entry without sub-object writes no Sub";
}

TEST_F(SubPtrXmlFixture, InternalEntryHoldsACopyMadeFromObjectXml) {
    operation->GetAttr("OP_SPEED", GA_CREATE)->SetStr("5", 0, 0, 70, "");
    auto* pointer = dynamic_cast<CPtrAttr*>(operation->GetAttr("OP_MAN_PTR", GA_CREATE | GA_BOUND));
    ASSERT_NE(pointer, nullptr);
    pointer->AdjustToSize(true);
    ASSERT_EQ(pointer->GetCount(), 1);
    auto* internal = dynamic_cast<CSubPtrAttr*>(operation->GetAttr("OP_MAN_PTR:INTERNAL", GA_CREATE | GA_BOUND));
    ASSERT_NE(internal, nullptr);
    internal->AdjustToSize(true);

    const char* xml = "<Obj><Str><Name>MAN_NAME</Name><Data>'inner'</Data></Str>"
                      "<Str><Name>OP_SPEED</Name><Data>'9'</Data></Str></Obj>";
    EXPECT_EQ(internal->MakeEntryInternal(0, xml, "NO_SUCH_TYPE"), 0);
    EXPECT_EQ(internal->MakeEntryInternal(1, xml, "MANAGEMENT"), 0) << "outside the count";
    ASSERT_EQ(pointer->MakeEntryInternal(0, xml, "MANAGEMENT"), 1);
    EXPECT_EQ(pointer->GetStr(0), "#ENTRY_INTERNAL");
    CSubObj* copy = pointer->GetObj(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, internal->GetLoadedObj(0));
    EXPECT_EQ(copy->GetName(), "MANAGEMENT");
    EXPECT_EQ(copy->GetOwner(), operation);
    EXPECT_EQ(copy->GetAttr("MAN_NAME", GA_CREATE)->GetStr(0), "inner");
    EXPECT_TRUE(copy->IsSet(OBJ_LOADED));
    EXPECT_TRUE(catalog.core.LoadingStack().empty()) << "the load bracket is closed";
    EXPECT_EQ(copy->FindAttr("OP_SPEED"), nullptr) << "the owner's parameter serves";
    EXPECT_EQ(copy->GetAttr("OP_SPEED", GA_CREATE)->GetStr(0), "5");
}

}  // namespace
