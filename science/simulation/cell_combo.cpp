// Pointing a cell at its combination: the combination of the cell's key text is opened or made,
// the one of the old name closed, and the combination linked back to its cell.
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_params.h"

namespace {

/// The null or empty entry, which names no combination. A key text holds "#ENTRY_NULL" as the
/// value of every null pointer among its items, so only the whole text may be compared.
bool NamesNoCombo(const std::string& name) { return name.empty() || IsNoneOrNull(name); }

}  // namespace

int ComboCellLinkSet(CSubObj* combo, CSubObj* cell, bool always) {
    if (!combo) return 0;
    auto* back = dynamic_cast<CSubPtrAttr*>(combo->GetAttr("COMBO_CELL_PTR", GA_CREATE | GA_BOUND));
    if (!always && back && back->GetCount() > 0 && back->GetLoadedObj(0) == cell) return 0;
    if (back) {
        if (back->GetCount() < 1) back->SetDimSize(1);
        back->StoreObj(0, cell);
    }
    CAttr* cellName = GetParamEx("CELL_NAME", cell, kGetParamFlags);
    if (CAttr* comboCellName = combo->GetAttr("COMBO_CELL_NAME", GA_CREATE | GA_BOUND))
        comboCellName->SetStr(cellName ? cellName->GetStr(0).c_str() : "", 0, 0, kVariantInterval, nullptr);
    return 1;
}

int CellComboPtrSet(CAttr* pointers, CSubObj* cell, const std::string& name) {
    CFileSys* files = cell ? cell->CoreFiles() : nullptr;
    if (!pointers || !files) return 0;
    int result = 0;
    for (int j = 0; j < pointers->GetCount(); ++j) {
        const std::string old = pointers->GetStr(j);
        if (old == name) continue;
        if (!NamesNoCombo(name)) files->OpenByRefName(name.c_str());
        // Renaming an empty old text would rename every empty pointer.
        if (!NamesNoCombo(old)) {
            files->MarkFiles(old.c_str(), name.c_str());
            CFileObj* previous = files->FindOpenFile(old.c_str());
            if (previous && !StrEqualNoCase(old, name)) files->DeleteFile(previous, CF_FORCE);
        }
        // The renaming may have stored the name already; the entry changed all the same.
        pointers->SetStr(name.c_str(), j, 0, kVariantInterval, nullptr);
        result = 1;
        if (!NamesNoCombo(name)) ComboCellLinkSet(pointers->GetObj(j), cell, true);
    }
    if (result) AnnounceChange(pointers);
    return result;
}
