// The catalogs of a started core: attributes and objects read both built-in catalogs; when
// the core goes, its catalogs go with it. An edit reaches the core's engine, which runs what
// reads it; pointers open, clone and save the files of the core's file system.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/ptr_attr.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/disk_file.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::StartCore;

// The core sits in a unique_ptr so that the test decides when it is destroyed. Closing and
// destroying are checked as two separate stages, and the second happens at owned.reset().
TEST(CoreCatalogs, StartedCoreAnswersFromBothCatalogsUntilItGoes) {
    auto owned = std::make_unique<COrvixCore>();
    COrvixCore& core = *owned;
    // StartCore answers the address of the core it was given on success. Nothing later makes sense
    // without a started core, so a failure ends the test here with the last error text.
    ASSERT_EQ(StartCore(core, testenv::MakeDir("links-root")), &core) << OrvixGetLastError(nullptr);
    EXPECT_EQ(core.ScienceVersion(), 20231213);
    EXPECT_GT(core.ObjTypes().GetSize(), 100);
    EXPECT_EQ(core.ObjTypes()[0]->GetName(), "COEFFICIENTS");  // the shared catalog's types first
    ASSERT_NE(ObjTypeFindByName("WORKSHEET"), nullptr);

    CFnListing* index = core.FnCatalog().Find("FN_INDEX_FROM_ONE", 1);
    ASSERT_NE(index, nullptr);
    // Comparing addresses shows that the listing is bound to the compiled function itself and not
    // merely present under the right name.
    EXPECT_EQ(index->GetFunction(), reinterpret_cast<void*>(&FnIndexFromOne));
    EXPECT_EQ(index->flags, unsigned(FNF_FORCE_AUTOUPDATE | FNF_PROMOTABLE));

    CAttrCatalog& listings = core.AttrCatalog();
    CListing* descrip = listings.Find("OP_DESCRIP");
    ASSERT_NE(descrip, nullptr);
    EXPECT_EQ(descrip->kind, KIND_STR);
    EXPECT_EQ(descrip->objTypes[0], "OPERATION");
    CListing* pointer = listings.Find("VEG_ROOT_RES");
    ASSERT_NE(pointer, nullptr);
    EXPECT_TRUE(pointer->IsPointer());  // the built-in profile gives access to RESIDUE
    EXPECT_EQ(pointer->GetDefaultText(), "residues\\default");
    EXPECT_EQ(listings.Find("GUI_UNDO")->UnitName(), "U_NONE");
    CListing* speed = listings.Find("OP_SPEED_MIN");
    ASSERT_NE(speed, nullptr);
    double minimum = 0, maximum = 0;
    speed->Limits(minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, 0);
    EXPECT_DOUBLE_EQ(maximum, 20);
    EXPECT_EQ(speed->interlockName, "");
    // The object argument can be null here because the listing has no validation function to pass
    // it to, and a value without one is accepted with 1.
    EXPECT_EQ(speed->Validate(nullptr, "4", 0, 0), 1);  // no validation function
    CObjType* access = ObjTypeFindByName("GUI_ACCESS");
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->GetFlags(), unsigned(OBJT_UNIQUE));
    EXPECT_EQ(ObjTypeFindByName("NO_SUCH_TYPE"), nullptr);
    CFnListing* fromZero = core.FnCatalog().Find("FN_INDEX_FROM_ZERO", 1);
    ASSERT_NE(fromZero, nullptr);
    EXPECT_EQ(fromZero->GetKind(), FN_KIND_CALC);

    {
        // The operation is built over the core, so the enclosing block destroys it before the core
        // is closed and freed below.
        CSubObj operation(&core, "OPERATION", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        CAttr* attr = operation.GetAttr("OP_DESCRIP", GA_CREATE);
        ASSERT_NE(attr, nullptr);
        // The attribute refers to the very listing the catalog answered above, so both look-ups
        // share one CListing rather than equal copies.
        EXPECT_EQ(attr->GetListing(), descrip);
        CAttr* number = operation.GetAttr("OP_SPEED_MIN", GA_CREATE);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetListing(), speed);
        // GA_CREATE creates an attribute only for a name that a catalog lists. An unknown name
        // answers null even with the flag set.
        EXPECT_EQ(operation.GetAttr("NOT_IN_ANY_CATALOG", GA_CREATE | GA_QUIET), nullptr);
        CFn* fn = operation.FnInstances().FindOrCreate("FN_INDEX_FROM_ONE");
        ASSERT_NE(fn, nullptr);
        // The first call creates the instance and the second finds it, so one object has at most
        // one instance under this name. An unregistered name gives null instead of an empty
        // instance.
        EXPECT_EQ(operation.FnInstances().FindOrCreate("FN_INDEX_FROM_ONE"), fn);
        EXPECT_EQ(operation.FnInstances().FindOrCreate("FN_NOT_REGISTERED"), nullptr);
        // The test deletes the instance itself, while the operation whose list produced it is
        // still alive.
        delete fn;
    }

    // The dump is written once with the core open, which answers 1, and tried again after the
    // close, which answers 0. The text is therefore read back before the core closes.
    const std::string dump = testenv::Root() + "/links-dump.xml";
    EXPECT_EQ(OrvixWriteDependencyDump(dump.c_str()), 1);
    EXPECT_NE(testenv::ReadFile(dump).find("<CalcFn Name=\"FN_INDEX_FROM_ONE\">"), std::string::npos);

    core.CloseOrvix();
    EXPECT_EQ(OrvixWriteDependencyDump(dump.c_str()), 0);
    EXPECT_NE(core.AttrCatalog().GetCount(), 0) << "closed, the catalogs stay while the core lives";
    // From here on the reference core is dangling, so the last checks go through the free
    // look-ups, which answer empty catalogs when no core is alive.
    owned.reset();
    EXPECT_EQ(ObjTypes().GetSize(), 0);
    EXPECT_EQ(AttrCatalog().GetCount(), 0);
    EXPECT_EQ(FnCatalog().GetCount(), 0);
}

// The functions of the test model catalog, read and written as the science does.
double ReadInput(CSubObj* object, const char* name) {
    CAttr* attr = object->GetAttr(name, GA_CREATE);
    // Recording comes with each read, because the recorded inputs tell the engine which functions
    // an edit must queue. A read without it would leave the function out of the chain when that
    // input changes.
    FnRecordInput(attr);
    return attr->GetFloat(0, 0, kVariantInterval, "");
}
// Writes twice LINKS_IN to LINKS_MID, so an input of 2.5 gives 5. The attribute parameter is
// unused, as the function finds its parameters by name on the object.
int FnLinksMid(CAttr*, CSubObj* object) {
    object->GetAttr("LINKS_MID", GA_CREATE)
        ->SetFloat(2 * ReadInput(object, "LINKS_IN"), 0, 0, kVariantInterval, "");
    return 1;
}
// Writes LINKS_MID plus one to LINKS_OUT. It never reads LINKS_IN, so an edit of that input
// reaches it only by way of FnLinksMid.
int FnLinksOut(CAttr*, CSubObj* object) {
    object->GetAttr("LINKS_OUT", GA_CREATE)
        ->SetFloat(ReadInput(object, "LINKS_MID") + 1, 0, 0, kVariantInterval, "");
    return 1;
}
// Registration stands at namespace scope, outside any one test. The catalog side knows this
// function as FN_LINKS_MID, the name that the log check further down looks for.
ORVIX_REGISTER_FN(FnLinksMid);
ORVIX_REGISTER_FN(FnLinksOut);

// Reads entry 0 as ReadInput does but records nothing, so looking at a result from a test adds no
// dependency.
double Value(CAttr* attr) {
    return attr->GetFloat(0, 0, kVariantInterval, "");
}

TEST(CoreCatalogs, TheSharedCatalogBindsTheFunctionsOfItsOwnCalculatedParameters) {
    // A model catalog that declares none of them: the shared catalog's own Fn elements bind them.
    testenv::CatalogCore catalog{"<Obj Name=\"SLOPE\"><Flt Name=\"CORE_CATALOGS_PLAIN\"/></Obj>"};
    ASSERT_TRUE(catalog.Started());
    for (const char* name : {"FN_MONTHS", "FN_HALF_MONTH", "FN_MAN_GRAPHIC", "FN_SOIL_GRAPHIC"}) {
        CFnListing* listing = FnCatalog().Find(name, 1);
        // A missing listing has to end the test, since the next line dereferences it. The name in
        // the message tells which round of the loop failed.
        ASSERT_NE(listing, nullptr) << name;
        EXPECT_EQ(listing->GetKind(), FN_KIND_CALC) << name;
    }
    CAttr* months = testenv::CatalogCore::Attr(catalog.Obj("CONSTANTS"), "MONTHS");
    ASSERT_NE(months, nullptr);
    // Entries count from zero, so the twelve months occupy 0 to 11. Checking both ends shows that
    // the list is filled to its last entry.
    EXPECT_EQ(months->GetStr(0), "JAN");
    EXPECT_EQ(months->GetStr(11), "DEC");
}

// Follows one edit through the engine: setting LINKS_IN queues the functions that depend on it, a
// run computes them in order, and a purge drops queued work without running it. The chain is
// LINKS_IN to LINKS_MID to LINKS_OUT.
TEST(CoreCatalogs, AnEditQueuesAndRunsWhatReadsIt) {
    testenv::CatalogCore catalog(testenv::CatalogFixture("links_model.xml"));
    ASSERT_TRUE(catalog.Started());
    COrvixCore& core = catalog.core;
    CEngineBase* engine = OrvixGetEngine(&core);
    ASSERT_NE(engine, nullptr);
    {
        // The slope lives in a block of its own so that it is gone before the core closes.
        CSubObj slope(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        CAttr* in = slope.GetAttr("LINKS_IN", GA_CREATE | GA_BOUND);
        CAttr* mid = slope.GetAttr("LINKS_MID", GA_CREATE | GA_BOUND);
        CAttr* out = slope.GetAttr("LINKS_OUT", GA_CREATE | GA_BOUND);
        ASSERT_TRUE(in && mid && out);
        ASSERT_NE(mid->GetFn(), nullptr);
        // Binding ran each function once, which learnt what it reads; they run again alike.
        EXPECT_EQ(mid->GetFn()->Calc(nullptr, 0), 1);
        EXPECT_EQ(out->GetFn()->Calc(nullptr, 0), 1);
        // The untouched input is 1, so the chain gives 2 * 1 = 2 for LINKS_MID and 2 + 1 = 3 for
        // LINKS_OUT.
        EXPECT_DOUBLE_EQ(Value(out), 3.0);
        // Runs whatever the binding left in the queue, so that the task count after the edit
        // belongs to that edit alone.
        OrvixEngineRun(engine);

        ASSERT_EQ(AttrSetStr(in, "2.5", 0, 0, ""), 1) << OrvixGetLastError(&core);
        // Only FnLinksMid reads LINKS_IN directly. A count of two shows that the edit also queues
        // FnLinksOut at once, without waiting for LINKS_MID to change.
        ASSERT_EQ(engine->Tasks().GetSize(), 2) << "both functions of the chain queued";
        EXPECT_TRUE(in->EngineBusy());
        // The lock changes the answer of EngineBusy but does not drop the queue: the two tasks are
        // still there for the run after UnlockUpdate.
        core.Engine().LockUpdate();
        EXPECT_EQ(OrvixEngineIsLocked(engine), 1);
        EXPECT_FALSE(in->EngineBusy()) << "a raised lock answers not busy";
        core.Engine().UnlockUpdate();
        EXPECT_EQ(OrvixEngineIsLocked(engine), 0);

        EXPECT_EQ(OrvixEngineRun(engine), 1);
        // 2 * 2.5 = 5, then 5 + 1 = 6. The order matters, because LINKS_OUT computed from the old
        // LINKS_MID of 2 would have stayed at 3.
        EXPECT_DOUBLE_EQ(Value(mid), 5.0);
        EXPECT_DOUBLE_EQ(Value(out), 6.0);
        EXPECT_EQ(out->GetState(), 1);
        EXPECT_FALSE(in->EngineBusy());

        ASSERT_EQ(AttrSetStr(in, "4", 0, 0, ""), 1);
        EXPECT_EQ(engine->Tasks().GetSize(), 2);
        // FindTask answers an index, so zero is a valid find and a negative number means that no
        // task matches.
        EXPECT_GE(engine->FindTask(MATCH_OBJ, &slope), 0);
        // Purging by object removes both tasks without running them, so none still refers to the
        // slope when it leaves its scope.
        core.Engine().PurgeTasks(MATCH_OBJ, &slope);
        EXPECT_EQ(engine->Tasks().GetSize(), 0) << "the object's tasks go";
    }
    // The path is asked for while the core is open, and the file is read only after the close has
    // finished with the log. In its text an underscore is written as &und;, which is why the name
    // searched for looks as it does.
    const std::string logPath = core.Logs().Path(LOG_HIST);
    core.CloseOrvix();
    std::string log = testenv::ReadFile(logPath);
    EXPECT_NE(log.find("<app name='CFn::Calc' fn='FN&und;LINKS&und;MID'"), std::string::npos) << log;
}

// Works on listings built by hand, so no core is started. The own function stands both in fn and
// in allowedFns but must be listed once, which gives two names and not three.
TEST(CoreCatalogs, AllowedFunctionsAreTheOwnAndTheAlternatives) {
    CFloatListing listing;
    listing.fn = "FN_OWN";
    listing.allowedFns.SetAt("FN_OWN", 1u);
    // The stored number does not decide whether a function is allowed: FN_OTHER is entered with 0
    // and is accepted all the same. Being in the map is what counts.
    listing.allowedFns.SetAt("FN_OTHER", 0u);
    CStringArray names = listing.FnNames();
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_NE(names[0], names[1]);
    for (const std::string& name : names) EXPECT_TRUE(name == "FN_OWN" || name == "FN_OTHER") << name;
    EXPECT_EQ(names[0], "FN_OWN") << "the own function first";
    EXPECT_TRUE(listing.AllowsFn("FN_OTHER"));
    EXPECT_FALSE(listing.AllowsFn("FN_ELSE"));
    CFloatListing none;
    EXPECT_EQ(none.FnNames().GetSize(), 0);
}

/// A started core on the pointer test catalog whose file system holds an in-memory store.
struct PointerFilesFixture : ::testing::Test {
    // Members are initialised in the order they are declared. The catalog must stay first, because
    // core refers into it and files refers into core.
    testenv::CatalogCore catalog{testenv::CatalogFixture("pointers_model.xml")};
    COrvixCore& core = catalog.core;
    CFileSys& files = core.FileSys();
    CMemoryStore* store = nullptr;

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test here runs on a
        // core that did not start. The store is fetched only after this point, hence its null
        // initial value.
        ASSERT_TRUE(catalog.Started());
        store = &catalog.Store();
        for (const char* name : {"profiles\\field", "managements\\corn", "managements\\wheat",
                                 "operations\\disk", "soils\\silt"})
            ASSERT_NE(DbSysNewNode(store, PathFirstPart(name).c_str(), name, 0, "<Obj>\n</Obj>\n"), nullptr)
                << name;
    }
    CFileObj* Open(const char* name) {
        CFileObj* file = files.FileOpen(name, FO_REUSE, nullptr);
        // GoogleTest's fatal assertions need a function that returns void, so this one records the
        // failure and still hands back the null. Callers assert on the result before using it.
        EXPECT_NE(file, nullptr) << name;
        return file;
    }
    static CPtrAttr* Pointer(CSubObj* object, const char* name) {
        // The cast gives null both when the attribute is missing and when it is not a pointer
        // attribute, so one check covers the two cases.
        auto* attr = dynamic_cast<CPtrAttr*>(object->GetAttr(name, GA_CREATE | GA_BOUND));
        EXPECT_NE(attr, nullptr) << name;
        return attr;
    }
};

TEST_F(PointerFilesFixture, PointersOpenStoredFilesAndKeepTheirBagsOfReferrers) {
    CFileObj* field = Open("profiles\\field");
    ASSERT_NE(field, nullptr);
    CPtrAttr* man = Pointer(field, "MAN_PTR");
    // SetStr has three answers in these tests: 1 when the entry changed, 0 when the text names the
    // file it already holds, and -1 when the value is refused.
    ASSERT_EQ(man->SetStr("managements\\corn", 0, 0, 70, ""), 1);
    auto* corn = dynamic_cast<CFileObj*>(man->GetObj(0));
    ASSERT_NE(corn, nullptr);
    EXPECT_EQ(corn, files.FindOpenFile("managements\\corn")) << "opened through the file system";
    // The bag counts entries rather than attributes. One entry of man gives 1 here, the inserted
    // row makes it 2, and pointing that row at another file brings it back to 1.
    EXPECT_EQ(corn->Referrers().Count(man), 1u);
    EXPECT_FALSE(corn->IsUnreferenced());
    EXPECT_EQ(man->SetStr("MANAGEMENTS\\CORN", 0, 0, 70, ""), 0) << "the same file in another case";

    man->InsertValue(1, 0);  // the new row shares the object
    EXPECT_EQ(man->GetObj(1), corn);
    EXPECT_EQ(corn->Referrers().Count(man), 2u);

    CFileObj* disk = Open("operations\\disk");
    ASSERT_NE(disk, nullptr);
    CPtrAttr* back = Pointer(disk, "OP_MAN_PTR");
    EXPECT_TRUE(back->IsUpward());
    // An upward pointer resolves to the same open file but adds no count. It is still known to the
    // file in one respect: deleting the file clears this entry as well.
    ASSERT_EQ(back->SetStr("managements\\corn", 0, 0, 70, ""), 1);
    EXPECT_EQ(back->GetObj(0), corn);
    EXPECT_EQ(corn->Referrers().Count(back), 0u) << "an upward pointer stays out of the bag";

    {
        testenv::MessageCapture messages;
        // The file is in the store, so the refusal comes from its type and is reported in one
        // message. Refused values leave entry 0 on corn, which the count after the next edits
        // depends on.
        EXPECT_EQ(man->SetStr("soils\\silt", 0, 0, 70, ""), -1);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_NE(messages.asked[0].text.find("wrong object type"), std::string::npos)
            << messages.asked[0].text;
        EXPECT_EQ(messages.asked[0].options, 0x19);
    }
    EXPECT_EQ(man->SetStr("managements\\nowhere", 0, 0, 70, ""), -1) << "neither open nor stored";

    ASSERT_EQ(man->SetStr("managements\\wheat", 1, 0, 70, ""), 1);
    EXPECT_EQ(corn->Referrers().Count(man), 1u);
    // Closes the open object but leaves the record in the store, which is why the file can be
    // opened again below. The pointer corn must not be used after this line.
    files.DeleteFile(corn, 2);
    EXPECT_EQ(files.FindOpenFile("managements\\corn"), nullptr);
    // EntryObjs shows the held pointers as they are. GetObj would open the file again from the
    // entry's text and hide that the entry had been cleared.
    EXPECT_EQ(man->EntryObjs()[0], nullptr) << "closing the file cleared the entries that held it";
    EXPECT_EQ(back->EntryObjs()[0], nullptr);
    EXPECT_EQ(man->GetStr(0), "managements\\corn");
    CSubObj* reopened = man->GetObj(0);
    ASSERT_NE(reopened, nullptr) << "opened again from the store";
    EXPECT_EQ(dynamic_cast<CFileObj*>(reopened)->Referrers().Count(man), 1u);
}

// Loading XML with an empty Data element must empty the pointer that the object already holds, not
// put a new one in its place. The entry's count in the file's bag has to go too, or corn would
// still seem referenced.
TEST_F(PointerFilesFixture, APointerStoredWithoutEntriesReadsIntoTheHeldOne) {
    CFileObj* field = Open("profiles\\field");
    ASSERT_NE(field, nullptr);
    CPtrAttr* man = Pointer(field, "MAN_PTR");
    ASSERT_EQ(man->SetStr("managements\\corn", 0, 0, 70, ""), 1);
    auto* corn = dynamic_cast<CFileObj*>(man->GetObj(0));
    ASSERT_NE(corn, nullptr);
    testenv::MessageCapture messages;
    ASSERT_TRUE(field->LoadXML(
        "<Obj><ObR><Name>MAN_PTR</Name><Data></Data><Type>MANAGEMENT</Type></ObR></Obj>", 0x28));
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(field->FindAttr("MAN_PTR"), man) << "the held pointer stays";
    EXPECT_EQ(man->GetCount(), 0);
    EXPECT_EQ(corn->Referrers().Count(man), 0u);
}

TEST_F(PointerFilesFixture, UniquePointersCloneFilesOfTheFileSystem) {
    CFileObj* field = Open("profiles\\field");
    ASSERT_NE(field, nullptr);
    CPtrAttr* soil = Pointer(field, "SLOPE_SOIL_PTR");
    ASSERT_EQ(soil->SetStr("soils\\silt", 0, 0, 70, ""), 1);
    CSubObj* silt = soil->GetObj(0);
    // Row 0 already holds this file and the pointer is unique, so row 1 cannot share it. It
    // receives a temporary clone instead.
    ASSERT_EQ(soil->SetStr("soils\\silt", 1, 0, 70, ""), 1);
    auto* clone = dynamic_cast<CFileObj*>(soil->GetObj(1));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, silt);
    EXPECT_TRUE(clone->IsTemporary());
    // The text of an entry and the name of its object can differ. Row 1 still reads soils\silt,
    // while the clone is registered in the file system under its own full name.
    EXPECT_EQ(soil->GetStr(1), "soils\\silt") << "the entry keeps the requested text";
    EXPECT_EQ(clone->Referrers().Count(soil), 1u);

    soil->InsertValue(2, 0);  // a clone of the row's clone under the next numbered name
    auto* copy = dynamic_cast<CFileObj*>(soil->GetObj(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, clone);
    EXPECT_TRUE(EntryNameIsNumbered(soil->GetStr(2).c_str())) << soil->GetStr(2);
    EXPECT_TRUE(copy->IsTemporary());
    // The origin is the object copied from, which is the clone in row 1 and not the stored file in
    // row 0.
    EXPECT_EQ(copy->GetOriginName(), clone->GetFullName());
    EXPECT_EQ(files.FindOpenFile(copy->GetFullName().c_str()), copy);
    EXPECT_EQ(files.FindOpenFile(clone->GetFullName().c_str()), clone) << "both clones stay registered";
    EXPECT_NE(copy->GetFullName(), clone->GetFullName());
}

TEST_F(PointerFilesFixture, SavingAsksOnceToSaveTheTemporaryFilesItPointsAt) {
    CFileObj* field = Open("profiles\\field");
    ASSERT_NE(field, nullptr);
    CPtrAttr* man = Pointer(field, "MAN_PTR");
    ASSERT_EQ(man->SetStr("managements\\corn", 0, 0, 70, ""), 1);
    ASSERT_EQ(man->SetStr("managements\\wheat", 1, 0, 70, ""), 1);
    // Only temporary files raise the question, so both targets are marked before the first save.
    for (int i = 0; i < 2; ++i) dynamic_cast<CFileObj*>(man->GetObj(i))->SetTemporary(true);
    auto questions = [] {
        std::vector<testenv::MessageCapture::Asked> found;
        // The captured messages are static members, so this lambda can read them without capturing
        // anything. It filters by text because a save may put other messages in the same list.
        for (const auto& asked : testenv::MessageCapture::asked)
            if (asked.text == "WRN_FILE_SAVE_TEMP") found.push_back(asked);
        return found;
    };
    auto endsWith = [](const std::string& text, const std::string& tail) {
        // The size is tested first because the subtraction is unsigned and would wrap for a text
        // shorter than the tail.
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    struct Case {
        int flags;
        std::vector<int> answers;
        size_t asked;
    } cases[] = {
        {SF_STORED, {7}, 1},     // No: the other temporary file is not asked about
        {SF_STORED, {6, 7}, 2},  // Yes (its save cancelled): the next one is asked too
        {0, {}, 0},              // a save that does not store the name walks nothing
    };
    for (const Case& c : cases) {
        testenv::MessageCapture messages;
        // Answers are used in order, so {6, 7} says Yes for corn and No for wheat. Neither case
        // leaves corn saved, so it is still temporary when the next case starts.
        testenv::MessageCapture::answers = c.answers;
        // The save of field succeeds whatever is answered about the files it points at.
        EXPECT_TRUE(files.SaveFile(field, "profiles\\field", c.flags));
        auto asked = questions();
        ASSERT_EQ(asked.size(), c.asked) << c.flags;
        // The case without questions has no first element, so the checks on asked[0] must be
        // skipped.
        if (asked.empty()) continue;
        EXPECT_TRUE(endsWith(asked[0].arg1, ":  profiles\\field")) << asked[0].arg1;
        EXPECT_TRUE(endsWith(asked[0].arg2, ":  managements\\corn")) << asked[0].arg2;
        EXPECT_EQ(asked[0].type, 4u);
    }
}

// LoadFromFile replaces an owned sub-object with a copy of a stored one. The test takes it through
// a failed load, a good load, a load from an edited open file, a cancelled dialog and an index out
// of range.
TEST_F(PointerFilesFixture, ASubObjectIsReplacedByACopyOfAStoredObject) {
    ASSERT_NE(DbSysNewNode(store, "managements", "managements\\named", 0,
                           "<Obj><Str><Name>MAN_NAME</Name><Data>'north field'</Data></Str></Obj>"),
              nullptr);
    CFileObj* field = Open("profiles\\field");
    ASSERT_NE(field, nullptr);
    auto* own = dynamic_cast<CSubPtrAttr*>(field->GetAttr("SLOPE_OWN_MAN", GA_CREATE | GA_BOUND));
    ASSERT_NE(own, nullptr);
    CSubObj* before = own->GetObj(0);
    ASSERT_NE(before, nullptr);
    auto manName = [](CSubObj* object) {
        CAttr* attr = object ? object->FindAttr("MAN_NAME") : nullptr;
        return attr ? attr->GetStr(0) : std::string("<none>");
    };

    {
        testenv::MessageCapture messages;
        EXPECT_EQ(own->LoadFromFile(0, "managements\\nowhere"), 0);
        EXPECT_EQ(own->GetObj(0), before) << "a failed load keeps the sub-object in place";
    }
    EXPECT_EQ(own->LoadFromFile(0, "managements\\named"), 1);
    CSubObj* loaded = own->GetObj(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, before);
    // The copy belongs to the profile that holds the pointer, not to the managements file it was
    // read from.
    EXPECT_EQ(loaded->GetOwner(), field);
    EXPECT_EQ(manName(loaded), "north field");
    EXPECT_TRUE(field->GetModified());
    CFileObj* named = files.FindOpenFile("managements\\named");
    ASSERT_NE(named, nullptr) << "the stored object is opened to be copied";
    // Changes the open file without saving it. The store still says north field, so reading south
    // field after the next load proves that the open object was the source.
    ASSERT_EQ(named->GetAttr("MAN_NAME", GA_CREATE | GA_BOUND)->SetStr("south field", 0, 0, 70, ""), 1);
    EXPECT_EQ(own->LoadFromFile(0, "managements\\named"), 1);
    loaded = own->GetObj(0);
    EXPECT_EQ(manName(loaded), "south field") << "the open copy, with its changes";

    int asked = 0;
    // Stands in for the user: the first call picks a name that cannot be loaded, the second
    // returns an empty string, which counts as cancelling.
    files.SetDialog([&](DbDialogRequest& request) {
        ++asked;
        EXPECT_EQ(request.kind, DbDialogRequest::OPEN);
        return asked == 1 ? std::string("managements\\nowhere") : std::string();
    });
    // A null name makes LoadFromFile ask through the dialog. A choice that fails to load asks
    // again rather than giving up, so the dialog is called twice before the cancel ends it with 0.
    EXPECT_EQ(own->LoadFromFile(0, nullptr), 0) << "a chosen name that does not load, then a cancel";
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(own->GetObj(0), loaded);
    EXPECT_EQ(own->LoadFromFile(1, "managements\\named"), 0) << "outside the count";

    const std::string logPath = core.Logs().Path(LOG_HIST);
    // The log is closed before it is read, while the core itself stays open.
    core.Logs().Close(LOG_HIST);
    const std::string log = testenv::ReadFile(logPath);
    EXPECT_NE(log.find("<user name='SubPtrLoadFromFile' >\n<attrfile s='profiles\\field'/>\n<attr "
                       "s='SLOPE&und;OWN&und;MAN'/>"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("<!-- Loading was canceled or had an error -->"), std::string::npos) << log;
    EXPECT_NE(log.find("<newfile s='managements\\named'/>\n"), std::string::npos) << log;
}

TEST_F(PointerFilesFixture, AnInsertedSubObjectRowIsACopyOfTheRowBefore) {
    CFileObj* field = Open("profiles\\field");
    ASSERT_NE(field, nullptr);
    auto* layers = dynamic_cast<CSubPtrAttr*>(field->GetAttr("SLOPE_LAYERS", GA_CREATE | GA_BOUND));
    ASSERT_NE(layers, nullptr);
    CSubObj* first = layers->GetObj(0);
    ASSERT_NE(first, nullptr);
    CAttr* firstDepth = first->GetAttr("LAYER_DEPTH", GA_CREATE | GA_BOUND);
    ASSERT_EQ(firstDepth->SetStr("deep", 0, 0, 70, ""), 1);
    firstDepth->SetCustom(true);  // as an edit leaves it

    // Row 1 is filled from row 0. A plain pointer would share the object here, but a sub-object
    // has a single owning row and is therefore copied.
    layers->InsertValue(1, 0);
    CSubObj* copy = layers->GetObj(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(copy->GetOwner(), field);
    CAttr* depth = copy->FindAttr("LAYER_DEPTH");
    ASSERT_NE(depth, nullptr) << "the copy has the row's values";
    EXPECT_EQ(depth->GetStr(0), "deep");
    // The copied attribute must name the new sub-object as its owner. One still tied to first
    // would lead changes in the copy back to the wrong row.
    EXPECT_EQ(depth->GetOwner(), copy);
}

}  // namespace
