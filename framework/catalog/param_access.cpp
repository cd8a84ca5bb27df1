// Parameter access for calculation functions: look-ups with and without input recording,
// the running function's outputs, the typed getters, and the split and strip of remote names.
// A look-up that finds nothing records an input on the name; a recorded read of an output
// whose function waits in the queue runs that function first.
// A parameter the object already holds bound is found by one hash look-up of the name,
// without building any text; only first reads, creation and redirection take the full lookup.
#include "framework/catalog/param_access.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr std::string_view kRemotePrefix = "#RD:";
constexpr std::string_view kInternalMark = ":INTERNAL";
/// Set by these calls so the lookup knows who asked; not interpreted there.
constexpr int kParamLayerFlag = 0x1000;

/// The running function whose output GetOutputParam is finding or creating; null otherwise.
CFn* g_outputLookupFn = nullptr;

/// The index found by the last RemoteNameSplit.
int g_remoteIndex = 0;

/// After "#RD:", the position of the ':' that ends the pointer name: the first ':', or the
/// one after ":INTERNAL" (also ":INTERNAL[index]"), which the pointer name keeps. npos when
/// no ':' follows.
size_t PointerEnd(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return colon;
    std::string_view tail = text.substr(colon);
    if (tail.size() > kInternalMark.size() && tail.starts_with(kInternalMark) &&
        (tail[kInternalMark.size()] == ':' || tail[kInternalMark.size()] == '['))
        return text.find(':', colon + kInternalMark.size());
    return colon;
}

/// Splits after the prefix into pointer (index cut off) and rest; false for another form.
bool SplitRemote(std::string_view name, std::string_view& pointer, std::string_view& rest, int& index) {
    index = 0;
    if (!name.starts_with(kRemotePrefix)) return false;
    std::string_view text = name.substr(kRemotePrefix.size());
    size_t end = PointerEnd(text);
    if (end == std::string_view::npos) return false;
    pointer = text.substr(0, end);
    rest = text.substr(end + 1);
    size_t bracket = pointer.find('[');
    if (bracket != std::string_view::npos) {
        index = TextToInt(pointer.substr(bracket + 1));
        pointer = pointer.substr(0, bracket);
    }
    return true;
}

/// The bound attribute the object itself holds under the name, when the full lookup with
/// these flags would answer exactly it; else null.
CAttr* FindHeldBound(CSubObj* object, const char* name, int flags) {
    if (name[0] == '#' || (flags & (GA_ASK_OWNER | GA_CREATE_HERE)) || !(flags & GA_BOUND)) return nullptr;
    CAttr* const* found = object->Attrs().PLookup(std::string_view(name));
    if (!found) return nullptr;
    CAttr* attr = *found;
    if (attr->GetState() != 1 || attr->GetOwner() != object || !attr->GetListing() ||
        attr->IsSet(ASF_CREATED_ON_DEMAND))
        return nullptr;
    // A refactor copy is attached by the full lookup.
    if ((flags & (GA_REFACT_AFFECTED | GA_REFACT_TERM)) && attr->GetFn() && attr->GetFn()->HasFlag(FNF_REFACTOR))
        return nullptr;
    return attr;
}

CAttr* Lookup(const char* name, CSubObj* object, int flags) {
    if (CAttr* attr = FindHeldBound(object, name, flags)) return attr;
    return object->GetAttr(name, flags);
}

/// While a function runs, a look-up that finds nothing is an input on the name: each pointer
/// parameter of a remote name that is there is read as an input, and the parameter missing
/// at the end is recorded on its object, so that its coming queues the function.
void RecordAbsent(const char* name, CSubObj* object) {
    if (!GetCurrentCalcFn()) return;
    std::string_view rest(name);
    for (int depth = 0; object && depth < 16; ++depth) {
        std::string_view pointer, remainder;
        int index = 0;
        if (!HasRemoteNamePrefix(rest.data())) {
            const std::string plain(rest);
            if (!object->GetAttr(plain.c_str(), GA_FIND_ONLY | GA_QUIET)) FnRecordAbsent(object, plain);
            return;
        }
        if (!SplitRemote(rest, pointer, remainder, index)) return;
        const std::string pointerName(pointer);
        CAttr* pointerAttr = object->GetAttr(pointerName.c_str(), GA_FIND_ONLY | GA_QUIET);
        if (!pointerAttr) {
            FnRecordAbsent(object, pointerName);
            return;
        }
        FnRecordInput(pointerAttr);
        object = pointerAttr->GetObj(index);
        rest = remainder;
    }
}

/// A recorded read, in an engine task, of an output whose function waits in the queue: that
/// function runs first, so that no result rests on a value that changes later in the same
/// calculation.
void BringUpToDate(CAttr* attr) {
    CFn* writer = attr->GetFn();
    if (!writer || writer->QueuedTasks() == 0 || writer->IsRunning()) return;
    if (CEngine* engine = AppEngine()) engine->RunPendingTaskOf(writer);
}

void ReportNotFound(const char* name) { AppMessageBox(kParamNotFoundMessage, name, nullptr, 0, 0); }

/// Records what a remote attribute reads: its targets, and the root of its first dimension.
void RecordRemoteInputs(CAttr* remote, CSubObj* object) {
    for (int i = 0, size = remote->GetSize(); i < size; ++i) {
        CAttr* target = remote->ResolveAttr(i, 3);
        if (target && target != remote && target->GetOwnerObj())
            GetParam(target->GetName().c_str(), target->GetOwnerObj());
    }
    const std::string& dim = remote->Dims().Text(0);
    if (!dim.empty() && !(dim[0] >= '0' && dim[0] <= '9')) GetParam(dim.c_str(), object);
}

/// Binds an output of the running function to its dimension roots and sizes its values; the
/// full Bind would run the function again for an output without stored values.
void BindDimensions(CAttr* attr) {
    CDimensions& dims = attr->Dims();
    for (int d = 0; d < 2; ++d)  // the root lookup records the attribute with its root
        if (!dims.Text(d).empty() && !dims.IsFixed(d)) dims.Root(d);
    if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
}

/// A double as an int, truncated toward zero; the no value for what has no int form.
int TruncateToInt(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0)) return kNoValueInt;
    return static_cast<int>(value);
}

}  // namespace

CAttr* GetParam(const char* name, CSubObj* object) {
    if (!name || !*name || !object) return nullptr;
    CAttr* attr = Lookup(name, object, kGetParamFlags);
    if (!attr) {
        if (!HasRemoteNamePrefix(name)) ReportNotFound(name);
        RecordAbsent(name, object);
        return nullptr;
    }
    if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    if (!attr->CoreCurrentFn()) return attr;
    if (attr->GetListing() && attr->GetListing()->IsRemote()) {
        RecordRemoteInputs(attr, object);
    } else {
        BringUpToDate(attr);
        FnRecordInput(attr);
    }
    return attr;
}

CAttr* GetParamEx(const char* name, CSubObj* object, int flags) {
    if (!name || !*name || !object) return nullptr;
    CAttr* attr = Lookup(name, object, flags | kParamLayerFlag);
    if (attr) return attr;
    if (!HasRemoteNamePrefix(name) && !(flags & GA_QUIET)) ReportNotFound(name);
    RecordAbsent(name, object);
    return nullptr;
}

CAttr* GetOutputParam(const char* name) {
    CFn* fn = GetCurrentCalcFn();
    if (!fn || !name) return nullptr;
    if (*name) {
        if (CAttr* const* output = fn->Outputs().PLookup(std::string_view(name))) {
            if (!(*output)->IsBound()) BindDimensions(*output);
            return *output;
        }
    }
    CSubObj* object = fn->GetObject();
    if (!object || !*name) return nullptr;
    CFn* const outer = g_outputLookupFn;
    g_outputLookupFn = fn;
    CAttr* attr = Lookup(name, object, kGetOutputParamFlags);
    g_outputLookupFn = outer;
    if (!attr && !HasRemoteNamePrefix(name)) ReportNotFound(name);
    return attr;
}

CFn* OutputLookupFn() { return g_outputLookupFn; }

double GetParamFloat(const char* name, CSubObj* object, int col, int row, int variant, const char* unit) {
    CAttr* attr = GetParam(name, object);
    return attr ? attr->GetFloat(col, row, variant, unit) : 0.0;
}

int GetParamInt(const char* name, CSubObj* object, int col, int row, int, const char* unit) {
    CAttr* attr = GetParam(name, object);
    return attr ? TruncateToInt(attr->GetFloat(col, row, kVariantInterval, unit)) : 0;
}

std::string GetParamStr(const char* name, CSubObj* object, int index) {
    CAttr* attr = GetParam(name, object);
    if (!attr) return {};
    std::string text = attr->GetStr(index);
    if (attr->IsValidValue(text.c_str(), index, 0) || !attr->GetListing()) return text;
    return attr->GetListing()->GetDefaultChoice();
}

std::string GetParamStrAt(const char* name, CSubObj* object, int col, int, int record) {
    CAttr* attr = record ? GetParam(name, object) : GetParamEx(name, object, GA_CREATE | GA_BOUND);
    return attr ? attr->GetStr(attr->FlatIndex(col, 0)) : std::string();
}

int GetParamBool(const char* name, CSubObj* object, int index) {
    CAttr* attr = GetParam(name, object);
    return attr ? attr->GetInt(index, 0) : -1;
}

int GetParamDate(const char* name, CSubObj* object) {
    CAttr* attr = GetParam(name, object);
    return attr ? attr->GetIntAt(0, 0) : 0;
}

CSubObj* GetParamPtr(const char* name, CSubObj* object) {
    CAttr* attr = GetParam(name, object);
    return attr ? attr->GetObj(0) : nullptr;
}

CSubObj* GetParamPtrAt(const char* name, CSubObj* object, int index) {
    CAttr* attr = GetParam(name, object);
    return attr ? attr->GetObj(index) : nullptr;
}

int GetParamSize(const char* name, CSubObj* object) {
    CAttr* attr = GetParam(name, object);
    return attr ? attr->GetSize() : 0;
}

bool HasRemoteNamePrefix(const char* name) {
    return name && name[0] == '#' && name[1] == 'R' && name[2] && name[3] == ':';
}

bool RemoteNameSplitTo(const char* name, std::string& pointer, std::string& rest, int* index) {
    std::string_view pointerPart, restPart;
    int found = 0;
    if (!name || !SplitRemote(name, pointerPart, restPart, found)) return false;
    pointer.assign(pointerPart);
    rest.assign(restPart);
    if (index) *index = found;
    return true;
}

std::string RemoteNamePrefix(const char* name) {
    if (!name || name[0] != '#') return {};
    std::string_view text(name);
    size_t colon = text.rfind(':');
    return colon == std::string_view::npos ? std::string() : std::string(text.substr(0, colon + 1));
}

bool ParamIsListed(const char* name, CObjType* type) {
    if (!name || (type && !ObjTypes().Holds(type))) return false;
    const char* stripped = StripRemoteNamePrefix(name);
    CListing* listing = stripped ? AttrCatalog().Find(stripped) : nullptr;
    return listing && (!type || listing->HasObjType(type->GetName()));
}

const char* StripRemoteNamePrefix(const char* name) {
    if (!HasRemoteNamePrefix(name)) return name;
    std::string_view rest(name);
    do {
        if (!rest.starts_with(kRemotePrefix)) return nullptr;
        rest.remove_prefix(kRemotePrefix.size());
        size_t end = PointerEnd(rest);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    } while (rest.starts_with('#'));
    return rest.data();
}

int RemoteNameSplit(const char* name, char* pointer, char* rest, int** index) {
    if (!name || !pointer || !rest) return 0;
    g_remoteIndex = 0;
    if (index) *index = &g_remoteIndex;
    std::string_view pointerPart, restPart;
    if (!SplitRemote(name, pointerPart, restPart, g_remoteIndex)) return 0;
    std::memcpy(pointer, pointerPart.data(), pointerPart.size());
    pointer[pointerPart.size()] = '\0';
    std::memcpy(rest, restPart.data(), restPart.size());
    rest[restPart.size()] = '\0';
    return 1;
}
