// The core's links over the loaded catalogs: a started core answers attributes and objects
// from both built-in catalogs; when it goes, the catalogs are emptied and the links put back.
// An edit through the core's links reaches the core's engine, which runs what reads it.
#include "framework/core/core_links.h"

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
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/support/test_env.h"

namespace {

// Starts a core the way a program would, from a command line of a program name and the root
// directory. Returns what Init returns, which is the core's own address on success.
COrvixCore* Start(COrvixCore& core, const std::string& root) {
    std::vector<std::string> words = {"prog", "/DirRoot=" + root};
    std::vector<const char*> argv;
    // The pointers refer into the strings of words, so that vector must not change after this
    // loop. They are valid only until Start returns.
    for (const std::string& w : words) argv.push_back(w.c_str());
    return core.Init(static_cast<int>(argv.size()), argv.data());
}

TEST(CoreLinks, StartedCoreAnswersFromBothCatalogsUntilItGoes) {
    // Remembers the links in force before any core exists here. A started core puts its own in
    // their place, and destroying it must bring back exactly this object.
    CAttrLinks* before = &AttrLinks();
    // Held by pointer so that destruction can be triggered in mid-test, separately from closing.
    auto owned = std::make_unique<COrvixCore>();
    COrvixCore& core = *owned;
    ASSERT_EQ(Start(core, testenv::MakeDir("links-root")), &core) << OrvixGetLastError(nullptr);
    EXPECT_EQ(core.ScienceVersion(), 20231213);
    EXPECT_GT(ObjTypes().GetSize(), 100);
    EXPECT_EQ(ObjTypes()[0]->GetName(), "COEFFICIENTS");  // the shared catalog's types first
    ASSERT_NE(ObjTypeFindByName("WORKSHEET"), nullptr);

    CFnListing* index = FnCatalog().Find("FN_INDEX_FROM_ONE", 1);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetFunction(), reinterpret_cast<void*>(&FnIndexFromOne));
    EXPECT_EQ(index->flags, unsigned(FNF_FORCE_AUTOUPDATE | FNF_PROMOTABLE));

    CAttrLinks& links = AttrLinks();
    EXPECT_NE(&links, before);
    CListing* descrip = links.FindListing("OP_DESCRIP");
    ASSERT_NE(descrip, nullptr);
    EXPECT_EQ(links.ListingKind(descrip), KIND_STR);
    EXPECT_EQ(links.ListingObjTypes(descrip)[0], "OPERATION");
    CListing* pointer = links.FindListing("VEG_ROOT_RES");
    ASSERT_NE(pointer, nullptr);
    EXPECT_TRUE(links.ListingIsPointer(pointer));  // the built-in profile gives access to RESIDUE
    EXPECT_EQ(links.ListingDefaultText(pointer), "residues\\default");
    EXPECT_EQ(links.ListingUnit(links.FindListing("GUI_UNDO")), "U_NONE");
    CListing* speed = links.FindListing("OP_SPEED_MIN");
    double minimum = 0, maximum = 0;
    // The links take the listing as an argument and write both limits through references, so one
    // call brings back the whole range from 0 to 20.
    links.ListingLimits(speed, minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, 0);
    EXPECT_DOUBLE_EQ(maximum, 20);
    EXPECT_EQ(links.ListingInterlockName(speed), "");
    EXPECT_EQ(links.CallValidate(speed, nullptr, "4", 0, 0), 1);  // no validation function
    // These are output parameters. FindObjType fills them for a known type, and flags is used
    // again for FindFn, so its value is checked before the later calls.
    uint32_t flags = 0;
    std::string startFn;
    EXPECT_TRUE(links.FindObjType("GUI_ACCESS", flags, startFn));
    EXPECT_EQ(flags, unsigned(OBJT_UNIQUE));
    EXPECT_FALSE(links.FindObjType("NO_SUCH_TYPE", flags, startFn));
    int kind = 0;
    EXPECT_TRUE(links.FindFn("FN_INDEX_FROM_ZERO", flags, kind));
    EXPECT_EQ(kind, FN_KIND_CALC);

    {
        // The block ends the operation's life before the core beneath it is closed.
        CSubObj operation(&core, "OPERATION", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        CAttr* attr = operation.GetAttr("OP_DESCRIP", GA_CREATE);
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->GetListing(), descrip);
        CAttr* number = operation.GetAttr("OP_SPEED_MIN", GA_CREATE);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetListing(), speed);
        EXPECT_EQ(operation.GetAttr("NOT_IN_ANY_CATALOG", GA_CREATE | GA_QUIET), nullptr);
        CFn* fn = links.FindOrCreateFnInstance(&operation, "FN_INDEX_FROM_ONE");
        ASSERT_NE(fn, nullptr);
        // Asking again returns the instance made by the first call. A name that is not registered
        // gives null and creates nothing.
        EXPECT_EQ(links.FindOrCreateFnInstance(&operation, "FN_INDEX_FROM_ONE"), fn);
        EXPECT_EQ(links.FindOrCreateFnInstance(&operation, "FN_NOT_REGISTERED"), nullptr);
        // The instance is deleted by the test, with its operation still alive.
        delete fn;
    }

    const std::string dump = testenv::Root() + "/links-dump.xml";
    EXPECT_EQ(OrvixWriteDependencyDump(dump.c_str()), 1);
    EXPECT_NE(testenv::ReadFile(dump).find("<CalcFn Name=\"FN_INDEX_FROM_ONE\">"), std::string::npos);

    core.CloseOrvix();
    // The same call that answered 1 on the open core answers 0 once it is closed, although the
    // catalogs are still filled at that point.
    EXPECT_EQ(OrvixWriteDependencyDump(dump.c_str()), 0);
    EXPECT_NE(AttrCatalog().GetCount(), 0) << "closed, the catalogs stay while the core lives";
    owned.reset();
    // The reference core is no longer valid here, so the checks use the free functions. The old
    // links are back and the catalogs are empty.
    EXPECT_EQ(&AttrLinks(), before);
    EXPECT_EQ(ObjTypes().GetSize(), 0);
    EXPECT_EQ(AttrCatalog().GetCount(), 0);
    EXPECT_EQ(FnCatalog().GetCount(), 0);
}

// The functions of the test model catalog, read and written as the science does.
double ReadInput(CSubObj* object, const char* name) {
    CAttr* attr = object->GetAttr(name, GA_CREATE);
    // Notes the attribute as an input of the running function. The engine later uses these notes
    // to find what an edit must queue.
    FnRecordInput(attr);
    return attr->GetFloat(0, 0, kVariantInterval, "");
}
// Doubles LINKS_IN into LINKS_MID, so 2.5 becomes 5.
int FnLinksMid(CAttr*, CSubObj* object) {
    object->GetAttr("LINKS_MID", GA_CREATE)->SetFloat(2 * ReadInput(object, "LINKS_IN"), 0, 0, kVariantInterval, "");
    return 1;
}
// Adds one to LINKS_MID, so 5 becomes 6. It depends on LINKS_IN only through the other function.
int FnLinksOut(CAttr*, CSubObj* object) {
    object->GetAttr("LINKS_OUT", GA_CREATE)->SetFloat(ReadInput(object, "LINKS_MID") + 1, 0, 0, kVariantInterval, "");
    return 1;
}
ORVIX_REGISTER_FN(FnLinksMid);
ORVIX_REGISTER_FN(FnLinksOut);

/// Puts the built-in catalogs back however the test ends.
struct TestModelCatalog {
    TestModelCatalog() {
        // Replaces the text of the model catalog alone. This must happen before the core starts,
        // since starting is what loads the catalogs.
        CatalogSourceTexts().model = testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/catalog/links_model.xml");
    }
    ~TestModelCatalog() { CatalogSourceTexts().Reset(); }
};

double Value(CAttr* attr) { return attr->GetFloat(0, 0, kVariantInterval, ""); }

TEST(CoreLinks, AnEditThroughTheCoreLinksQueuesAndRunsWhatReadsIt) {
    // Declared before the core, so it is destroyed after it. The built-in texts therefore return
    // only when the core that used the test model is gone.
    TestModelCatalog catalog;
    COrvixCore core;
    ASSERT_EQ(Start(core, testenv::MakeDir("links-engine-root")), &core) << OrvixGetLastError(nullptr);
    CEngineBase* engine = OrvixGetEngine(&core);
    ASSERT_NE(engine, nullptr);
    {
        CSubObj slope(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        CAttr* in = slope.GetAttr("LINKS_IN", GA_CREATE | GA_BOUND);
        CAttr* mid = slope.GetAttr("LINKS_MID", GA_CREATE | GA_BOUND);
        CAttr* out = slope.GetAttr("LINKS_OUT", GA_CREATE | GA_BOUND);
        ASSERT_TRUE(in && mid && out);
        ASSERT_NE(mid->GetFn(), nullptr);
        // Binding ran each function once, which learnt what it reads; the links run them too.
        EXPECT_EQ(AttrLinks().RunFn(mid->GetFn(), nullptr, 0), 1);
        EXPECT_EQ(AttrLinks().RunFn(out->GetFn(), nullptr, 0), 1);
        // The input starts at 1, which gives 2 * 1 + 1 = 3.
        EXPECT_DOUBLE_EQ(Value(out), 3.0);
        // Empties the queue of anything left by the binding, so the count of two further down is
        // due to the edit alone.
        OrvixEngineRun(engine);

        ASSERT_EQ(AttrSetStr(in, "2.5", 0), 1) << OrvixGetLastError(&core);
        ASSERT_EQ(engine->Tasks().GetSize(), 2) << "both functions of the chain queued";
        EXPECT_TRUE(in->EngineBusy());
        // The lock goes through the links but acts on the core's own engine, as
        // OrvixEngineIsLocked shows. The queued tasks survive it and run afterwards.
        AttrLinks().LockUpdate();
        EXPECT_EQ(OrvixEngineIsLocked(engine), 1);
        EXPECT_FALSE(in->EngineBusy()) << "a raised lock answers not busy";
        AttrLinks().UnlockUpdate();
        EXPECT_EQ(OrvixEngineIsLocked(engine), 0);

        EXPECT_EQ(OrvixEngineRun(engine), 1);
        // LINKS_MID must be computed first: 2 * 2.5 = 5, then 5 + 1 = 6.
        EXPECT_DOUBLE_EQ(Value(mid), 5.0);
        EXPECT_DOUBLE_EQ(Value(out), 6.0);
        EXPECT_EQ(out->GetState(), 1);
        EXPECT_FALSE(in->EngineBusy());

        ASSERT_EQ(AttrSetStr(in, "4", 0), 1);
        EXPECT_EQ(engine->Tasks().GetSize(), 2);
        EXPECT_GE(engine->FindTask(MATCH_OBJ, &slope), 0);
        // Drops both queued tasks without running them, so that no task refers to the slope once
        // its block ends.
        AttrLinks().RemoveTasksOf(&slope);
        EXPECT_EQ(engine->Tasks().GetSize(), 0) << "the object's tasks go with it";
    }
    // The path is taken before the close and the file is read after it. The log writes each
    // underscore as &und;.
    const std::string logPath = core.Logs().Path(LOG_HIST);
    core.CloseOrvix();
    std::string log = testenv::ReadFile(logPath);
    EXPECT_NE(log.find("<app name='CFn::Calc' fn='FN&und;LINKS&und;MID'"), std::string::npos) << log;
}

TEST(CoreLinks, AllowedFunctionsAreTheOwnAndTheAlternatives) {
    // These links are built directly, without a started core, because the answers come from the
    // listing passed in.
    CCoreLinks links;
    CFloatListing listing;
    listing.fn = "FN_OWN";
    listing.allowedFns.SetAt("FN_OWN", 1u);
    // A stored 0 does not exclude the function, since its name is still among the two returned.
    listing.allowedFns.SetAt("FN_OTHER", 0u);
    CStringArray names = links.ListingFnNames(&listing);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_NE(names[0], names[1]);
    for (const std::string& name : names) EXPECT_TRUE(name == "FN_OWN" || name == "FN_OTHER") << name;
    // The count must agree with the list of names. FN_OWN appears in both fn and allowedFns yet
    // counts once, and a listing with neither filled counts 0.
    EXPECT_EQ(links.ListingFnCount(&listing), 2);
    CFloatListing none;
    EXPECT_EQ(links.ListingFnCount(&none), 0);
}

}  // namespace
