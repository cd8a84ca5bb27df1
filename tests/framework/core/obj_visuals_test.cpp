// Which parameters an object's view shows: the visual-preference test over the preference,
// the parameter's access, type, readers and interlock function; the referenced answers kept
// in the file's cache; the passes that resolve a folder's preferences into attributes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/folder.h"
#include "tests/framework/core/file_sys_core.h"

namespace {

using testenv::CatalogCore;

/// AREA is twice LENGTH; STEEP's interlock function reads WIDTH (the test records it).
int FnVisualsArea(CAttr*, CSubObj* object) {
    // LENGTH is read through GetParam, which makes AREA one of its readers; the tests build on
    // that link. If either attribute is missing the function gives 0 and sets nothing, otherwise a
    // LENGTH of 3 gives an AREA of 6.
    CAttr* length = GetParam("LENGTH", object);
    CAttr* area = object->GetAttr("AREA", GA_CREATE);
    if (!length || !area) return 0;
    area->SetFloat(2 * length->GetFloat(0, 0, kVariantInterval, ""), 0, 0, kVariantInterval, "");
    return 1;
}
// The registered name has to match the Code text in the catalog below, as that is how the listing
// finds its function.
ORVIX_REGISTER_FN(FnVisualsArea);

// The body is empty because the tests look at the parameters recorded for the listing, not at what
// the function does.
void InterlockVisualsSteep(CAttr*, CSubObj*) {}
ORVIX_REGISTER_FN(InterlockVisualsSteep);

// WIDTH has no function and no formula reads it, so it serves as the parameter nobody needs. SAND
// belongs to another object type and serves the type test.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Flt Name="WIDTH"/>
    <Flt Name="LENGTH"/>
    <Flt Name="AREA" Fn="FN_VISUALS_AREA"/>
    <Flt Name="STEEP"/>
    <InterlockFn Attr="STEEP" Name="FN_INTERLOCK_VISUALS_STEEP" Code="InterlockVisualsSteep"/>
  </Obj>
  <Obj Name="SOIL"><Flt Name="SAND"/></Obj>
  <CalcFns><Fn Name="FN_VISUALS_AREA" Code="FnVisualsArea"/></CalcFns>
)";

/// The view of the test: the folders it answers for.
struct FakeView {
    // The pointers are not owned; they refer to the two folders of the fixture, which have to live
    // as long as the view is in use.
    CFolder* first = nullptr;
    CFolder* current = nullptr;
};

int AnswerViews(int code, void* data) {
    // Notices other than the two folder questions go on to the recorder of the base fixture, so
    // its checks still work with this callback in place.
    if (code != NOTIFY_VIEW_FIRST_FOLDER && code != NOTIFY_VIEW_CURRENT_FOLDER)
        return filesystest::RecordNotice(code, data);
    auto* request = static_cast<NotifyVisual*>(data);
    // The cast is right only because SetUp put a FakeView behind the view pointer; a real view
    // must not reach this callback.
    auto* view = static_cast<FakeView*>(request->view);
    request->answer = code == NOTIFY_VIEW_FIRST_FOLDER ? view->first : view->current;
    return 0;
}

constexpr unsigned kWhenNeeded = VPF_SHOWN_WHEN_NEEDED;

/// A visual preference of the parameter without a folder.
CVisualPref Pref(const char* name, unsigned flags, int kind) {
    CVisualPref pref(nullptr);
    pref.name = name;
    pref.Flags = flags;
    pref.CtrlType = kind;
    return pref;
}

/// Enters an own visual of the folder.
void SetOwn(CFolder& folder, const char* name, unsigned flags) {
    // The folder takes over the preference. Entering the same name again replaces the earlier
    // visual, which the tests use to change its flags.
    folder.SetVisualPref(name, std::make_unique<CVisualPref>(Pref(name, flags, 0)), false);
}

/// Enters a parameter's visual in the folder's table of the key, made when missing.
void SetInTable(CFolder& folder, const char* key, const char* name, unsigned flags) {
    // The table is looked up first, so several parameters can be entered under one key without
    // losing those already there.
    CTablePref* table = folder.FindTablePref(key);
    if (!table) table = folder.AddTablePref(key, std::make_unique<CTablePref>(folder));
    table->SetPref(name, std::make_unique<CVisualPref>(Pref(name, flags, 0)));
}
// The value is the sign bit and does not fit a positive int, so it is written unsigned and then
// cast.
constexpr int kSkipTypeTest = static_cast<int>(0x80000000u);
constexpr int kAsUnreferenced = 0x40000000;
constexpr int kNoInterlock = 0x8000000;
// Unlike the three above, this flag is passed to IsReferenced and not to NeedToDisplayVisual.
constexpr uint32_t kThroughOutputs = 0x20000000u;

struct ObjVisuals : filesystest::FileSysCore {
    ObjVisuals() : FileSysCore(kCatalog) {}
    CFolder general;
    CFolder tab;
    FakeView fakeView{&general, &tab};
    CFileObj* slope = nullptr;

    void SetUp() override {
        FileSysCore::SetUp();
        // The callback replaces the one of the base set-up, so it is set after that has run.
        core.SetNotifyCallback(AnswerViews);
        slope = files.FileOpen("profiles\\shown", 0x4001, nullptr);
        ASSERT_NE(slope, nullptr);
        // The FakeView is no CAttrView. The pointer is only carried along and handed back to
        // AnswerViews, which casts it back.
        slope->SetView(reinterpret_cast<CAttrView*>(&fakeView));
    }
    void TearDown() override {
        // The folders and the view are members of this fixture and are destroyed before those of
        // the base, so the file lets go of the view first. The live test covers a file that was
        // already deleted.
        if (CSubObj::IsLive(slope)) slope->SetView(nullptr);
        FileSysCore::TearDown();
    }
    bool Shown(const char* name, unsigned prefFlags, int kind = 0, int flags = 0) {
        // The preference lives only for this one question, so each call is judged without anything
        // left from the last.
        CVisualPref pref = Pref(name, prefFlags, kind);
        return slope->NeedToDisplayVisual(&pref, name, flags);
    }
    /// Another file points at the slope, which is then no longer shown whole.
    void Refer() { slope->Referrers().Add(CatalogCore::Attr(slope, "WIDTH")); }
    // Refer enters the slope's own WIDTH attribute as the referrer. The entry is taken out by hand
    // so that the file does not go into the tear-down with a reference to its own attribute.
    void TearDownReferrer() { slope->Referrers().RemoveAll(); }
};

}  // namespace

TEST_F(ObjVisuals, ThePreferenceTheParameterAndTheFileDecide) {
    // WIDTH is made beforehand, so the cases that hide it do so for the reason in their last
    // column and not because the attribute is missing.
    CatalogCore::Attr(slope, "WIDTH");
    struct Case {
        const char* name;
        unsigned prefFlags;
        int kind;
        int flags;
        bool shown;
        const char* why;
    } cases[] = {
        {"WIDTH", 0, 0, 0, true, "an unreferenced file shows what is not kept for need"},
        {"WIDTH", kWhenNeeded, 0, 0, false, "nobody needs it"},
        {"WIDTH", kWhenNeeded, 0, kAsUnreferenced, false, "need is asked even of an unreferenced file"},
        {"WIDTH", kWhenNeeded | VPF_ALWAYS_SHOWN, 0, 0, true, "always shown"},
        {"WIDTH", kWhenNeeded, 2, 0, true, "control kind 2"},
        {"WIDTH", kWhenNeeded, 32, 0, true, "control kind 32"},
        {"WIDTH", kWhenNeeded, 512, 0, true, "control kind 512"},
        {"WIDTH", kWhenNeeded, 8, 0, false, "a grid is no such kind"},
        {"UNLISTED", VPF_ALWAYS_SHOWN, 0, 0, false, "not in the catalog"},
        {"SAND", VPF_ALWAYS_SHOWN, 0, 0, false, "a soil's parameter"},
        {"SAND", VPF_ALWAYS_SHOWN, 0, kSkipTypeTest, true, "the type test skipped"},
        {"DAYS_IN_YEAR", VPF_ALWAYS_SHOWN, 0, 0, true, "a constant shows on any object"},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.name, c.prefFlags, c.kind, c.flags), c.shown) << c.name << ": " << c.why;

    CVisualPref pref = Pref("WIDTH", VPF_ALWAYS_SHOWN, 0);
    // Without a preference or a name the answer is no, even for a parameter that would always be
    // shown.
    EXPECT_FALSE(slope->NeedToDisplayVisual(nullptr, "WIDTH", 0));
    EXPECT_FALSE(slope->NeedToDisplayVisual(&pref, nullptr, 0));

    // From here the same question with flags 0 that was answered yes in the first case is answered
    // no, unless kAsUnreferenced asks for the file to be treated as if nobody referred to it.
    Refer();
    EXPECT_FALSE(Shown("WIDTH", 0)) << "a file others refer to shows only what is needed";
    EXPECT_TRUE(Shown("WIDTH", 0, 0, kAsUnreferenced));
    TearDownReferrer();

    // The access profile ranks above the preference: WIDTH stays hidden in spite of
    // VPF_ALWAYS_SHOWN, while LENGTH, with 1 in the same section, is shown.
    ActivateProfile("E2_VISUALS", "SLOPE=2\r\n\r\n[SLOPE]\r\nWIDTH=0\r\nLENGTH=1\r\n");
    EXPECT_FALSE(Shown("WIDTH", VPF_ALWAYS_SHOWN)) << "hidden by the access profile";
    EXPECT_TRUE(Shown("LENGTH", VPF_ALWAYS_SHOWN));
}

TEST_F(ObjVisuals, AnInputShowsWhileAShownOutputNeedsIt) {
    CAttr* length = CatalogCore::Attr(slope, "LENGTH");
    CatalogCore::Attr(slope, "AREA");  // its function reads LENGTH
    // The one dependent is AREA. Without this link the checks below would fail for lack of a
    // reader and say nothing about visuals.
    ASSERT_EQ(length->Dependents().GetCount(), 1);
    Refer();
    EXPECT_FALSE(Shown("AREA", kWhenNeeded)) << "nobody reads the output";
    EXPECT_TRUE(Shown("AREA", 0)) << "a calculated value shows unless kept for need";
    EXPECT_FALSE(Shown("LENGTH", kWhenNeeded)) << "the output has no visual on the view";

    SetOwn(tab, "AREA", 0);
    // The earlier question left its answer in the file's cache. A null attribute empties the
    // cache, and without this the changed visual would not be seen. The same holds for the calls
    // below.
    slope->CacheReferenced(nullptr, 0, 0);
    EXPECT_TRUE(Shown("LENGTH", kWhenNeeded)) << "the output is shown in the current folder";
    EXPECT_FALSE(Shown("WIDTH", kWhenNeeded));

    // Need is followed through the output: AREA is now shown only when needed, nobody reads it, so
    // it is hidden and no longer makes LENGTH needed.
    SetOwn(tab, "AREA", kWhenNeeded);
    slope->CacheReferenced(nullptr, 0, 0);
    EXPECT_FALSE(Shown("LENGTH", kWhenNeeded)) << "the output's own visual is kept for need";
    // The current folder still holds the visual kept for need, so the yes below can only come from
    // the table in the first folder.
    SetInTable(general, "1", "AREA", 0);
    slope->CacheReferenced(nullptr, 0, 0);
    EXPECT_TRUE(Shown("LENGTH", kWhenNeeded)) << "a table of the first folder is searched before the current folder";
    TearDownReferrer();
}

TEST_F(ObjVisuals, TheInterlockFunctionShowsAParameterWhoseReadParameterIsShown) {
    CatalogCore::Attr(slope, "STEEP");
    CatalogCore::Attr(slope, "WIDTH");
    CFnListing* interlock = FnCatalog().Find("FN_INTERLOCK_VISUALS_STEEP");
    ASSERT_NE(interlock, nullptr);
    // The dependency is entered by hand because the empty function reads nothing that could record
    // it.
    interlock->AddDep("WIDTH", 1);
    Refer();
    EXPECT_FALSE(Shown("STEEP", kWhenNeeded)) << "WIDTH has no visual on the view";

    // The cache is not emptied in this test; the answers reached through the interlock follow a
    // changed visual at once.
    SetOwn(general, "WIDTH", VPF_ALWAYS_SHOWN);
    EXPECT_TRUE(Shown("STEEP", kWhenNeeded)) << "WIDTH is shown, so the parameter it locks is too";
    // The flag leaves the interlock out of the decision, and since no other parameter reads STEEP,
    // nothing else shows it.
    EXPECT_FALSE(Shown("STEEP", kWhenNeeded, 0, kNoInterlock));
    slope->SetView(nullptr);
    EXPECT_FALSE(Shown("STEEP", kWhenNeeded)) << "no view, no folder to look in";
    // The view is put back so that the last check fails for WIDTH's own visual and not for want of
    // a folder.
    slope->SetView(reinterpret_cast<CAttrView*>(&fakeView));

    SetOwn(general, "WIDTH", kWhenNeeded);
    EXPECT_FALSE(Shown("STEEP", kWhenNeeded)) << "WIDTH itself is not needed";
    TearDownReferrer();
}

TEST_F(ObjVisuals, ReferencedAnswersComeFromTheFilesCacheUntilItIsEmptied) {
    CAttr* length = CatalogCore::Attr(slope, "LENGTH");
    CatalogCore::Attr(slope, "AREA");
    SetOwn(tab, "AREA", 0);
    // The cache gives -1 when it holds no answer, so a stored no stays distinct from a question
    // not yet asked. Asking IsReferenced fills the entry, which then reads 1.
    EXPECT_EQ(slope->CachedReferenced(length, kThroughOutputs), -1);
    EXPECT_TRUE(length->IsReferenced(kThroughOutputs));
    EXPECT_EQ(slope->CachedReferenced(length, kThroughOutputs), 1);

    // Both changes are needed to turn the true answer into no, and the cache is deliberately left
    // alone so that the next check meets an outdated entry.
    SetOwn(tab, "AREA", kWhenNeeded);
    Refer();  // AREA is no longer shown for a referenced file
    EXPECT_TRUE(length->IsReferenced(kThroughOutputs)) << "the cached answer";
    // An entry is valid for the flags it was asked with. Asking with one more bit works out a new
    // answer and overwrites the entry, so the question with the first flags has none left.
    EXPECT_FALSE(length->IsReferenced(kThroughOutputs | 0x10000000u)) << "other flags are asked anew";
    EXPECT_EQ(slope->CachedReferenced(length, kThroughOutputs), -1) << "...and replace the entry";
    slope->CacheReferenced(nullptr, 0, 0);
    EXPECT_FALSE(length->IsReferenced(kThroughOutputs));
    // With flags 0 it is enough that AREA reads LENGTH, whether or not AREA is shown.
    EXPECT_TRUE(length->IsReferenced(0)) << "the plain question reads the readers themselves";
    TearDownReferrer();
}

TEST_F(ObjVisuals, ResolvingTakesShownParametersPassAfterPass) {
    // LENGTH is needed only if its reader AREA has a visual on the view, so the map alone would
    // not be enough to show it.
    SetOwn(tab, "AREA", 0);
    CVisualPref area = Pref("AREA", 0, 0);
    CVisualPref length = Pref("LENGTH", kWhenNeeded, 0);
    CVisualPref width = Pref("WIDTH", kWhenNeeded, 0);
    // The map holds plain pointers to the local preferences. Entries are taken out as their
    // parameters are shown, so it goes from three to one and what remains is what was not shown.
    RMapNameToValue<CVisualPref*> prefs;
    prefs.SetAt("AREA", &area);
    prefs.SetAt("LENGTH", &length);
    prefs.SetAt("WIDTH", &width);
    // LENGTH must not exist yet, or finding it afterwards would not prove that resolving made it.
    ASSERT_EQ(slope->FindOwnAttr("LENGTH"), nullptr);

    EXPECT_EQ(slope->ResolveShownParams(prefs), 1);
    // AREA is shown and made; its function reads LENGTH, which a second pass shows.
    EXPECT_EQ(prefs.GetCount(), 1);
    EXPECT_NE(prefs.PLookup("WIDTH"), nullptr);
    ASSERT_NE(slope->FindOwnAttr("AREA"), nullptr);
    EXPECT_NE(slope->FindOwnAttr("LENGTH"), nullptr);
    EXPECT_EQ(slope->FindOwnAttr("WIDTH"), nullptr) << "not shown, not made";
    // The update lock has to be lowered again by the time the passes end.
    EXPECT_FALSE(core.Engine().IsLocked());
}
