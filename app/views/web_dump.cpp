// The developer dump of the calculation web.
#include "app/views/web_dump.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/xml_codec.h"

namespace {

/// Every attribute value goes through the codec's XML-text mode: a name holding "'", "<" or
/// "&" keeps the file well-formed, and only entities every XML reader knows are written.
std::string Encoded(const std::string& text) {
    std::string out;
    // The pointer is copied into a string while the local buffer still exists, so it may point
    // into that buffer; a null result gives an empty value.
    const char* encoded = XMLEncodeInto(text.c_str(), &out, XML_CODEC_TEXT);
    return encoded ? std::string(encoded) : std::string();
}

// An attribute whose owner is not a CSubObj, or whose owner has no file, gives an empty name.
std::string FileNameOf(CAttr* attr) {
    CSubObj* owner = attr ? dynamic_cast<CSubObj*>(attr->GetOwner()) : nullptr;
    CSubObj* file = owner ? owner->GetFile() : nullptr;
    return file ? file->GetFilename() : std::string();
}

/// The attributes sorted by name; equal names keep their order.
std::vector<CAttr*> SortedByName(std::vector<CAttr*> attrs) {
    // The vector came in by value, so the caller's order is untouched. The comparison dereferences
    // each pointer, so nulls must be filtered out beforehand.
    std::stable_sort(attrs.begin(), attrs.end(),
                     [](CAttr* a, CAttr* b) { return a->GetName() < b->GetName(); });
    return attrs;
}

void DumpAttrList(const std::vector<CAttr*>& attrs, CSubObj* fnFile, const char* list, const char* item,
                  std::string& out) {
    // An empty list leaves no element at all, not an empty one.
    if (attrs.empty()) return;
    out += std::string("<") + list + ">\n";
    for (CAttr* attr : SortedByName(attrs)) {
        CSubObj* owner = dynamic_cast<CSubObj*>(attr->GetOwner());
        CSubObj* file = owner ? owner->GetFile() : nullptr;
        out += std::string("<") + item + " Name='" + Encoded(attr->GetName()) + "'";
        // Files are compared by pointer, and the name is written only when it differs from the
        // function's own file. A term without File therefore belongs to the same file as the
        // function.
        if (file != fnFile) out += " File='" + Encoded(FileNameOf(attr)) + "'";
        out += "/>\n";
    }
    out += std::string("</") + list + ">\n";
}

// Null functions and those without a listing are rejected here, which lets the sort and DumpFn use
// the pointers unchecked.
bool IsCalcFn(CFn* fn) {
    return fn && fn->GetListing() && fn->GetListing()->GetKind() == FN_KIND_CALC;
}

}  // namespace

// Needs a non-null function. The constant 1 lets DumpObjFns add up results as it goes.
int DumpFn(CFn* fn, std::string& out) {
    out += "<Fn Name='" + Encoded(fn->GetName()) + "'>\n";
    CSubObj* object = fn->GetObject();
    CSubObj* file = object ? object->GetFile() : nullptr;
    std::vector<CAttr*> inputs;
    fn->Inputs().ForEach([&](CAttr* attr, unsigned) {
        if (attr) inputs.push_back(attr);
    });
    std::vector<CAttr*> outputs;
    fn->Outputs().ForEach([&](const std::string&, CAttr* attr) {
        if (attr) outputs.push_back(attr);
    });
    DumpAttrList(inputs, file, "Terms", "Term", out);
    DumpAttrList(outputs, file, "Affecteds", "Affected", out);
    out += "</Fn>\n";
    return 1;
}

// Works depth first: the object's own functions, then the objects its KIND_SBR attributes hold,
// each through a recursive call. With 2 functions of its own and two sub-objects holding 3 and 0,
// it returns 5.
int DumpObjFns(CSubObj* object, std::string& out) {
    if (!object) return 0;
    const bool isFile = object->IsFile();
    const char* tag = isFile ? "Obj" : "Sub";
    out += std::string("<") + tag + " Name='" + Encoded(object->GetName()) + "'";
    if (isFile) {
        // The cast relies on IsFile() having answered true; only these objects carry the file
        // state below.
        auto* file = static_cast<CFileObj*>(object);
        out += " File='" + Encoded(file->GetFilename()) + "'";
        // Each state is written only when it holds, so a missing attribute means false.
        if (file->GetModified() != 0) out += " Modified='true'";
        if (file->IsNeverStored()) out += " Memory='true'";
        if (file->IsTemporary()) out += " Temp='true'";
        if (file->HasView()) out += " View='true'";
    }
    out += ">\n";
    // The start function is only named here and adds nothing to the count.
    if (CFn* start = object->GetStartFn()) out += "<StartFn Name='" + Encoded(start->GetName()) + "'/>\n";
    std::vector<CFn*> fns;
    object->FnInstances().ForEach([&](const std::string&, CFn* fn) {
        if (IsCalcFn(fn)) fns.push_back(fn);
    });
    std::stable_sort(fns.begin(), fns.end(), [](CFn* a, CFn* b) { return a->GetName() < b->GetName(); });
    int count = 0;
    if (fns.empty()) {
        out += "<!-- no functions in this object -->\n";
    } else {
        out += "<CalcFns>\n";
        for (CFn* fn : fns) count += DumpFn(fn, out);
        out += "</CalcFns>\n";
    }
    std::vector<CAttr*> pointers;
    object->Attrs().ForEach([&](const std::string&, CAttr* attr) {
        // Attributes without a listing are passed over, since the kind is read from it.
        if (attr && attr->GetListing() && attr->GetListing()->kind == KIND_SBR) pointers.push_back(attr);
    });
    for (CAttr* attr : SortedByName(pointers)) {
        out += "<SbR Name='" + Encoded(attr->GetName()) + "'>\n";
        // An entry without an object still gets a Sub element, named by its stored text, and
        // leaves the count as it was.
        for (int i = 0; i < attr->GetCount(); ++i) {
            if (CSubObj* entry = attr->GetObj(i))
                count += DumpObjFns(entry, out);
            else
                out += "<Sub Name='" + Encoded(attr->GetStr(i)) + "'></Sub>\n";
        }
        out += "</SbR>\n";
    }
    out += std::string("</") + tag + ">\n";
    return count;
}

int DumpFnWeb(const char* path) {
    COrvixCore* core = OrvixCore();
    if (!path || !core) return 0;
    // Sent only after the early return, so each busy begin is matched by the end below, even when
    // the file cannot be opened.
    core->Notify(NOTIFY_BUSY_BEGIN, nullptr);
    int count = 0;
    if (FILE* output = std::fopen(path, "w")) {
        CFileSys& files = core->FileSys();
        std::vector<CFileObj*> open;
        // The position starts before the first file and the loop ends at the first null.
        POSITION position = kBeforeStartPosition;
        while (CFileObj* file = files.GetNextOpenFile(position)) open.push_back(file);
        std::stable_sort(open.begin(), open.end(),
                         [](CFileObj* a, CFileObj* b) { return a->GetFilename() < b->GetFilename(); });
        std::string out = "<?xml version='1.0'?>\n<Files>\n";
        for (CFileObj* file : open) count += DumpObjFns(file, out);
        out += "</Files>\n";
        // The whole document is built in memory first and written in one call.
        std::fwrite(out.data(), 1, out.size(), output);
        std::fclose(output);
    }
    core->Notify(NOTIFY_BUSY_END, nullptr);
    return count;
}

void OnDumpFnWeb() {
    COrvixCore* core = OrvixCore();
    // Without a core the path is null, DumpFnWeb returns 0, and the message still appears with
    // that count.
    const char* path = core ? OrvixGetDirectory(core, "Session\\web.xml") : nullptr;
    const int count = DumpFnWeb(path);
    AppMessageBox("There were %s calc fns active.", std::to_string(count).c_str());
}
