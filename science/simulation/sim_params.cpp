// The two look-up modes of the simulation's shared operations.
#include "science/simulation/sim_params.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/catalog/fn.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/common/outputs.h"
#include "framework/util/text_helpers.h"

// Wraps parameter look-ups and stores so that null objects and missing parameters end in one
// predictable result. ParamIn chooses the look-up mode, and QuietParam and the quiet half of
// ChoiceIn build on it. QuietStores sends its stores through Param, which notes failures, and the
// counting ones continue to Counted, which notes changes and announces them. Neither flag is ever
// reset, so one QuietStores collects the outcome of a whole build.
CAttr* ParamIn(const char* name, CSubObj* object, bool record) {
    if (!object) return nullptr;
    return record ? GetParam(name, object) : GetParamEx(name, object, kGetParamFlags);
}

CAttr* QuietParam(const char* name, CSubObj* object) {
    CAttr* attr = ParamIn(name, object, false);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

std::string ChoiceIn(const char* name, CSubObj* object, bool record, int index) {
    if (!object) return {};
    // The validity check and the default choice below belong to quiet mode; record mode returns
    // what GetParamStr gives.
    if (record) return GetParamStr(name, object, index);
    CAttr* attr = ParamIn(name, object, false);
    if (!attr) return {};
    std::string text = attr->GetStr(index);
    // An invalid text is still returned as it stands when the parameter has no listing to supply a
    // default.
    if (attr->IsValidValue(text.c_str(), index, 0) || !attr->GetListing()) return text;
    return attr->GetListing()->GetDefaultChoice();
}

CSubObj* HeldObj(CAttr* pointer) {
    if (!pointer) return nullptr;
    // A sub-object pointer is asked only for what is already loaded, which keeps this look-up from
    // creating anything.
    if (auto* subs = dynamic_cast<CSubPtrAttr*>(pointer)) return subs->GetLoadedObj(0);
    return pointer->GetObj(0);
}

CSubObj* NamedObj(CAttr* pointer) {
    if (!pointer || pointer->GetCount() < 1) return nullptr;
    const std::string text = pointer->GetStr(0);
    // The text is judged before GetObj is called, so an entry that names nothing never reaches it.
    return text.empty() || IsNoneOrNull(text) ? nullptr : pointer->GetObj(0);
}

CSubObj* ValidOwner(CSubObj* object) {
    auto* owner = object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr;
    // The liveness test comes first, so IsDestroying is not called on an owner that fails it.
    return CSubObj::IsLive(owner) && !owner->IsDestroying() ? owner : nullptr;
}

bool IsNoneOrNull(const std::string& name) {
    return StrEqualNoCase(name, "#ENTRY_NONE") || StrEqualNoCase(name, "#ENTRY_NULL");
}

bool EngineRunFlag() {
    // With no calculation running the answer is false.
    const CFn* running = GetCurrentCalcFn();
    return running && running->IsPreliminary();
}

CAttr* QuietStores::Param(const char* name, CSubObj* object) {
    CAttr* attr = object ? QuietParam(name, object) : nullptr;
    // A null object counts as a failure too, but without a message; only a look-up that fails on a
    // real object is reported.
    if (!attr) failed = true;
    return attr;
}

int QuietStores::Text(const char* name, CSubObj* object, const std::string& text, int index) {
    CAttr* attr = Param(name, object);
    // A missing parameter gives 0, the same as an unchanged value; only failed tells the two
    // apart.
    return attr ? StoreChanged(attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr)) : 0;
}

int QuietStores::Number(const char* name, CSubObj* object, double value, const char* unit, int index) {
    CAttr* attr = Param(name, object);
    return attr ? StoreChanged(attr->SetFloat(value, index, 0, kVariantInterval, unit)) : 0;
}

void QuietStores::Counted(CAttr* attr, int storeResult, bool custom) {
    if (!attr) return;
    // The custom mark is set whether or not the store changed anything, so an equal value is kept
    // as well. A refused store sets neither changed nor failed.
    if (custom) attr->SetCustom(true);
    if (StoreChanged(storeResult)) {
        changed = 1;
        AnnounceChange(attr);
    }
}

void QuietStores::CountText(const char* name, CSubObj* object, const std::string& text, bool custom, int index) {
    CAttr* attr = Param(name, object);
    if (attr) Counted(attr, attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr), custom);
}

void QuietStores::CountNumber(const char* name, CSubObj* object, double value, const char* unit, bool custom,
                              int index) {
    CAttr* attr = Param(name, object);
    // The no value is stored without a unit, so that the marker is not treated as a quantity to
    // convert.
    if (attr) Counted(attr, attr->SetFloat(value, index, 0, kVariantInterval, value == kNoValueFloat ? nullptr : unit),
                      custom);
}

void QuietStores::CountFlag(const char* name, CSubObj* object, bool on) {
    CAttr* attr = Param(name, object);
    if (attr) Counted(attr, CAttr::SetIntAt(attr, on ? 1 : 0, 0, 0), false);
}
