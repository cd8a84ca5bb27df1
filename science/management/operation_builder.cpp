// The operation builder: its apply button, which rebuilds the process list of the operation
// it belongs to (or of a management row's operation) from the listed operations, and the
// operation's button that opens a copy of the operation with its own builder.
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"

namespace {

constexpr const char* kBuilderOpPtr = "OPERATION_BUILDER_OP_PTR";
constexpr const char* kBuilderNumOps = "OPERATION_BUILDER_NUM_OPS";
constexpr const char* kOwnBuilderPtr = "OP_OPERATION_BUILDER_PTR";
/// FileOpen of a new copy of a stored object, marked as a copy (0x185), and of a temporary
/// file's copy (0x105).
constexpr int kOpenCopy = FO_REUSE | FO_TEMPORARY | FO_CLONE | FO_CLONE_8;
constexpr int kOpenTemporaryCopy = FO_REUSE | FO_TEMPORARY | FO_CLONE_8;
constexpr int kAnswerYes = 6;
constexpr unsigned kYesNo = 4;

/// One process to copy: its kind and the object XML of its sub-object.
struct ProcessCopy {
    std::string kind;
    std::string xml;
};

CSubPtrAttr* ProcessList(CSubObj* operation) {
    return dynamic_cast<CSubPtrAttr*>(OpAttr(operation, kOpProcessPtr));
}

/// The processes of every listed operation in order, read before anything changes; false,
/// with a message naming the operation, when one cannot be read.
bool CollectProcesses(CAttr* listed, std::vector<ProcessCopy>& copies, CStringArray& names) {
    for (int i = 0, n = listed->GetCount(); i < n; ++i) {
        const std::string name = listed->GetStr(i);
        // A name that is neither open nor stored would open a fresh default copy in its place.
        const bool known = (!name.empty() && name[0] == '#') || listed->CoreFindOpenFile(name) ||
                           listed->CoreIsStoredObject(name);
        CSubObj* source = known ? listed->GetObj(i) : nullptr;
        CSubPtrAttr* processes = ProcessList(source);
        if (!source || !processes) {
            AppMessageBox("MB_OP_BUILDER_CANT_READ_OP", name.c_str(), "", 0, 0);
            return false;
        }
        names.Add(name);
        for (int p = 0, count = processes->GetCount(); p < count; ++p) {
            ProcessCopy copy{processes->GetStr(p), {}};
            if (CSubObj* process = processes->GetObj(p)) process->GetXMLString(copy.xml);
            copies.push_back(std::move(copy));
        }
    }
    return true;
}

/// The operation a management row's builder rebuilds: a copy of the row's operation, which
/// the row then names; null when the row has none or no copy opens.
CSubObj* OpenRowOperation(CSubObj* management, CSubObj* builder) {
    const int row = CSubObj::IndexInOwner(builder);
    CAttr* operations = OpAttr(management, "OP_PTR");
    CSubObj* current = operations ? operations->GetObj(row) : nullptr;
    CFileSys* files = management->CoreFiles();
    if (!current || !files) return nullptr;
    const int flags = FileIsTemporary(current) ? kOpenTemporaryCopy : kOpenCopy;
    CSubObj* copy = files->FileOpen(CSubObj::GetFilename(current).c_str(), flags, nullptr);
    if (!copy) return nullptr;
    operations->SetStr(CSubObj::GetFilename(copy).c_str(), row, 0, kVariantInterval, nullptr);
    operations->SetCustom(true);
    AnnounceChange(operations);
    return copy;
}

/// Lists the operation names in a builder.
void ListInBuilder(CSubObj* builder, const CStringArray& names) {
    CAttr* listed = OpAttr(builder, kBuilderOpPtr);
    if (!listed) return;
    listed->SetDimSize(names.GetSize());
    for (int i = 0; i < names.GetSize(); ++i)
        listed->SetStr(names[i].c_str(), i, 0, kVariantInterval, nullptr);
    listed->SetCustom(true);
    AnnounceChange(listed);
}

}  // namespace

void InterlockOperationBuilderApply(CAttr*, CSubObj* builder) {
    if (!CSubObj::IsType(builder, "OPERATION_BUILDER")) return;
    auto* owner = dynamic_cast<CSubObj*>(builder->GetOwner());
    if (!owner) return;
    CEngineUpdateLock lock(builder->CoreEngine());
    CAttr* listed = OpAttr(builder, kBuilderOpPtr);
    std::vector<ProcessCopy> copies;
    CStringArray names;
    if (!listed || !CollectProcesses(listed, copies, names)) return;
    if (copies.empty()) {
        AppMessageBox("MB_OP_BUILDER_NO_PROCESSES", CSubObj::GetFilename(owner).c_str(), "", 0, 0);
        return;
    }
    CSubObj* target = CSubObj::IsType(owner, "OPERATION")    ? owner
                      : CSubObj::IsType(owner, "MANAGEMENT") ? OpenRowOperation(owner, builder)
                                                             : nullptr;
    CSubPtrAttr* processes = ProcessList(target);
    if (!processes) return;
    const int total = static_cast<int>(copies.size());
    processes->SetDimSize(total);
    for (int i = 0; i < total; ++i) PutProcess(processes, i, copies[i].kind, copies[i].xml);
    processes->SetCustom(true);
    AnnounceChange(processes);
    CAttr* ownBuilders = OpAttr(target, kOwnBuilderPtr);
    CSubObj* ownBuilder = ownBuilders ? ownBuilders->GetObj(0) : nullptr;
    if (ownBuilder) ListInBuilder(ownBuilder, names);
}

void InterlockFireOtherOpBuilder(CAttr*, CSubObj* operation) {
    CFileSys* files = operation ? operation->CoreFiles() : nullptr;
    if (!files) return;
    CEngineUpdateLock lock(operation->CoreEngine());
    const std::string name = CSubObj::GetFilename(operation);
    CSubObj* copy = files->FileOpen(name.empty() ? "operations" : name.c_str(), kOpenCopy, nullptr);
    if (!copy) return;
    CSubObj* management = operation->GetOpenedFrom();
    CAttr* pointer = operation->GetOpenedFromAttr();
    if (CSubObj::IsType(management, "MANAGEMENT") && pointer) {
        const std::string shortName = name.substr(name.find_last_of('\\') + 1);
        if (AppMessageBox("MB_WANT_REPLACE_OLD_OP_IN_MAN", management->GetTitle().c_str(), shortName.c_str(),
                          0, kYesNo) == kAnswerYes) {
            for (int i = 0, n = pointer->GetCount(); i < n; ++i)
                if (StrEqualNoCase(pointer->GetStr(i), name))
                    pointer->SetStr(CSubObj::GetFilename(copy).c_str(), i, 0, kVariantInterval, nullptr);
            AnnounceChange(pointer);
            if (!operation->GetOwner() && operation->GetView()) operation->CloseView(0);
        }
    }
    CAttr* builders = OpAttr(copy, kOwnBuilderPtr);
    CSubObj* builder = builders ? builders->GetObj(0) : nullptr;
    if (!builder) return;
    if (CAttr* count = OpAttr(builder, kBuilderNumOps); count && count->GetCount() != 1) {
        CEngineUpdateLock resize(operation->CoreEngine());
        count->SetDimSize(1);
    }
    if (CAttr* listed = OpAttr(builder, kBuilderOpPtr)) {
        listed->SetStr(name.c_str(), 0, 0, kVariantInterval, nullptr);
        AnnounceChange(listed);
    }
    copy->CoreNotify(NOTIFY_OBJ_SHOW, copy);
    copy->CoreNotify(NOTIFY_OBJ_SHOW, builder);
}
