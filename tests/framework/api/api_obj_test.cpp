// The object-load bracket of the function API: the loading stack, the loaded bit, the file's
// modified flag, and refused handles.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/support/test_env.h"

namespace {

// Brackets object loads with ObjLoadBegin and its two end entries and watches the core's loading
// stack, the loaded bit, the modified flag and the clean-up calls. The objects are built directly
// on a local COrvixCore and marked as loaded, so a begin has to clear that bit visibly. Loads
// nest: the object begun last is ended first, and LoadingObj names the one on top. LastError gives
// "<null>" when no text is set, which keeps that case apart from an empty text.
std::string LastError() {
    const char* text = OrvixGetLastError(nullptr);
    return text ? text : "<null>";
}

TEST(ApiObjTest, LoadBracketNestsOnTheLoadingStack) {
    COrvixCore core;
    CSubObj file(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_LOADED);
    CSubObj part(&core, "SEG", &file, nullptr, 0, OBJC_NO_START_FN | OBJC_LOADED);
    // Set beforehand so the test can tell which of the two end entries clears the flag.
    file.SetModified(1);

    ASSERT_EQ(ObjLoadBegin(&file), 1);
    EXPECT_FALSE(file.IsSet(OBJ_LOADED));
    EXPECT_EQ(core.LoadingObj(), &file);
    ASSERT_EQ(ObjLoadBegin(&part), 1);
    EXPECT_EQ(core.LoadingObj(), &part);
    EXPECT_EQ(ObjLoadEndEx(&part, 6), 1);
    EXPECT_TRUE(part.IsSet(OBJ_LOADED));
    EXPECT_EQ(file.GetModified(), 1) << "ObjLoadEndEx leaves the modified flag";
    EXPECT_EQ(core.LoadingObj(), &file);
    EXPECT_EQ(ObjLoadEnd(&file), 1);
    EXPECT_TRUE(file.IsSet(OBJ_LOADED));
    EXPECT_EQ(file.GetModified(), 0) << "reading never leaves a file modified";
    EXPECT_EQ(core.LoadingObj(), nullptr);
    EXPECT_TRUE(core.LoadingStack().empty());

    OrvixSetLastError(nullptr, nullptr);
    // The stack is empty by now, so both ends lack a matching begin and must fail without touching
    // it.
    EXPECT_EQ(ObjLoadEndEx(&file, 0), -1);
    EXPECT_EQ(LastError(), "ObjLoadEndEx: exception.");
    EXPECT_EQ(ObjLoadEnd(&file), -1);
    EXPECT_EQ(LastError(), "ObjLoadEnd: exception.");
}

TEST(ApiObjTest, NullForeignAndClosedAreRefused) {
    COrvixCore core;
    CSubObj object(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_LOADED);
    // The array has the size and alignment of a CSubObj, so reading a field through the pointer
    // stays inside it, though no object was ever constructed there.
    alignas(CSubObj) unsigned char foreignBytes[sizeof(CSubObj)] = {};
    auto* foreign = reinterpret_cast<CSubObj*>(foreignBytes);
    OrvixSetLastError(nullptr, nullptr);
    EXPECT_EQ(ObjLoadBegin(nullptr), -1);
    EXPECT_EQ(ObjLoadEnd(nullptr), -1);
    EXPECT_EQ(ObjLoadEndEx(nullptr, 6), -1);
    EXPECT_EQ(ObjLoadBegin(foreign), -1);
    EXPECT_EQ(LastError(), "ObjLoadBegin: invalid object pointer.");
    EXPECT_EQ(ObjLoadEndEx(foreign, 6), -1);
    EXPECT_EQ(LastError(), "ObjLoadEndEx: invalid object pointer.");
    EXPECT_TRUE(core.LoadingStack().empty());

    ASSERT_EQ(ObjLoadBegin(&object), 1);
    // The core is closed in the middle of a load. It must drop the pending entry itself, because
    // the matching end is refused from then on.
    core.CloseOrvix();
    EXPECT_TRUE(core.LoadingStack().empty());
    EXPECT_EQ(ObjLoadBegin(&object), -1);
    EXPECT_EQ(ObjLoadEnd(&object), -1);
    EXPECT_EQ(core.LoadingObj(), nullptr);
}

// The clean-up is a plain function pointer with nowhere to keep a count, so the count is global.
// It is not reset, and the expected values below add up.
int slopeCleanups = 0;
void CountSlopeCleanup(CSubObj*) { ++slopeCleanups; }

TEST(ApiObjTest, TheEndOfALoadRunsTheCleanupFunctionsOfTheType) {
    COrvixCore core;
    core.FnCatalog().Register("SlopeCleanupFn", reinterpret_cast<void*>(&CountSlopeCleanup), FN_KIND_CLEANUP, 0);
    CSubObj file(&core, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_LOADED);
    CSubObj part(&core, "SLOPE", &file, nullptr, 0, OBJC_NO_START_FN | OBJC_LOADED);
    file.SetDataScienceVersion(20231213);

    ASSERT_EQ(ObjLoadBegin(&file), 1);
    ASSERT_EQ(ObjLoadEnd(&file), 1);
    EXPECT_EQ(slopeCleanups, 1) << "a slope's clean-up runs on every load";
    EXPECT_TRUE(file.IsSet(OBJ_CLEANED));
    ASSERT_EQ(ObjLoadBegin(&part), 1);
    ASSERT_EQ(ObjLoadEndEx(&part, 6), 1);
    EXPECT_EQ(slopeCleanups, 2);
    ASSERT_EQ(ObjLoadBegin(&file), 1);
    ASSERT_EQ(ObjLoadEndEx(&file, 8), 1);
    EXPECT_EQ(slopeCleanups, 2) << "a file finished by its reader runs them there";
    core.FnCatalog().Clear();
}

}  // namespace
