// The attribute commands: stores and row changes done, undone and redone under the engine
// update lock, with their command-log elements and saved forms.
#include "framework/core/attr_commands.h"

#include <algorithm>
#include <set>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"

namespace {

/// A lookup as TITLE_GET that does not report a missing title.
constexpr int kTitleQuiet = TITLE_GET | TITLE_NO_REPORT;

/// "<index n='%d'/>" for an index other than 0.
std::string IndexElement(int index) {
    return index == 0 ? std::string() : "<index n='" + std::to_string(index) + "'/>";
}

// The encoder's pointer may point into out, so the text is copied into the returned string before
// out goes away. A null result becomes empty text.
std::string Encoded(const std::string& text) {
    std::string out;
    const char* encoded = XMLEncodeInto(text.c_str(), &out, XML_CODEC_OBJECT);
    return encoded ? encoded : "";
}

/// Makes the object that owns the parameter the core's active object.
void ActivateOwnerOf(CAttr* attr) {
    // Does nothing for a null parameter or one without a core.
    if (attr && attr->GetCore()) attr->GetCore()->ActivateObj(attr->GetOwnerObj());
}

/// Marks the file object that holds the parameter (state word 1).
void MarkFileOf(CAttr* attr) {
    if (CSubObj* file = attr->GetFile()) file->SetState(1);
}

// A null parameter counts as busy, so one test covers both reasons for a command to refuse.
bool Busy(CAttr* attr) { return !attr || attr->EngineBusy(); }

}  // namespace

// The title is put together once, here, and does not follow later title changes. A parameter that
// is not shown is looked up quietly, so a missing title for it raises no report.
CCmdStore::CCmdStore(CAttr* attr, std::string oldText, std::string newText, int index)
    : m_attr(attr), m_oldText(std::move(oldText)), m_newText(std::move(newText)), m_index(index) {
    int flags = attr && attr->IsShown() ? TITLE_GET : kTitleQuiet;
    m_title =
        AppTitle("STR_EDIT", TITLE_GET) + " " + (attr ? AppTitle(attr->GetName(), flags) : std::string());
}

// Takes the text as an argument, so the same code can store either the old or the new text. Only
// -1 from SetStrAt counts as failure; any other result is success.
bool CCmdStore::Store(const std::string& text) {
    CEngineUpdateLock lock(m_attr->CoreEngine());
    if (Busy(m_attr)) return false;
    return CAttr::SetStrAt(m_attr, text.c_str(), m_index, 2, kVariantOwn, "") != -1;
}

bool CCmdStore::RefersTo(CEntity* entity) { return EntityIsWithin(m_attr, entity); }

void CCmdStore::WriteXml(std::string& out) {
    out += "<cmd name='SetStr' attr='" + m_attr->GetName() + "'><new s='" + m_newText + "'/><old s='" + m_oldText +
           "'/>" + IndexElement(m_index) + "</cmd>\n";
}

// Bit 1 writes the element's opening and contents, bit 2 its closing tag. With 3 the whole element
// is written in one call; with 1 and later 2, other output can be logged inside it.
void CCmdStore::WriteLog(int flags) {
    if (flags & 1) {
        // The element names the parameter but not its object, so the owner is made active before
        // the element is printed.
        ActivateOwnerOf(m_attr);
        CommandLogPrint("<cmd name='SetStr' attr='" + m_attr->GetName() + "'><new s='" + Encoded(m_newText) +
                        "'/><old s='" + Encoded(m_oldText) + "'/>" + IndexElement(m_index));
    }
    if (flags & 2) CommandLogPrint("</cmd>\n");
}

CCmdResizeAttr::CCmdResizeAttr(CAttr* attr, int index, bool remove, bool primary)
    : m_attr(attr), m_index(index), m_remove(remove), m_primary(primary) {}

// The texts are read before the dimension shrinks and the rows go, because InsertRow can restore
// only what was saved here.
bool CCmdResizeAttr::RemoveRow() {
    if (Busy(m_attr)) return false;
    // A remote parameter's text is not saved, and InsertRow skips the restore under the same
    // condition.
    if (!m_attr->IsRemote()) m_text = m_attr->GetStr(m_index);
    // The parameters a root dimensions lose the row with it and get no command of their own:
    // their texts are kept here so that an undo gives them back.
    m_dimensionedTexts.clear();
    // Walks everything dimensioned by the root, directly or through another parameter. If the root
    // dimensions A and A dimensions B, both A and B are visited.
    if (m_primary) {
        std::vector<CAttr*> work(m_attr->DimensionedAttrs().begin(), m_attr->DimensionedAttrs().end());
        std::set<CAttr*> seen(work.begin(), work.end());
        while (!work.empty()) {
            CAttr* attr = work.back();
            work.pop_back();
            // Saves parameters with at most one column that really have this row: with a count of
            // 4, index 3 is saved and index 4 is passed over.
            if (!attr->IsRemote() && attr->Dims().GetSize(1) <= 1 && m_index < attr->GetCount())
                m_dimensionedTexts.emplace_back(attr, attr->GetStr(m_index));
            // The insert succeeds only the first time a parameter is met, so one reached by two
            // paths is saved once and a cycle ends.
            for (CAttr* next : attr->DimensionedAttrs())
                if (seen.insert(next).second) work.push_back(next);
        }
    }
    if (m_primary) {
        int size = m_attr->GetCount() - 1;
        // The last remaining row stays: a count of 1 gives size 0, and the command fails before
        // any row or dimension has changed.
        if (size <= 0) return false;
        m_attr->Dims().SetSize(0, size);
    }
    // Runs after SetSize, so for a primary command the dimension already has its new size when the
    // rows are taken out.
    m_attr->OnRowsRemoved(m_index, 0);
    // The index stays where the row goes back on undo: up to the count, so that the
    // removal of the last row is undone at the end and not before the row above it.
    m_index = std::clamp(m_index, 0, m_attr->GetCount());
    MarkFileOf(m_attr);
    return true;
}

// With restore set, the new row gets back the texts RemoveRow saved; without it the row is just
// inserted.
bool CCmdResizeAttr::InsertRow(bool restore) {
    if (Busy(m_attr)) return false;
    if (m_primary) {
        int count = m_attr->GetCount();
        // An index equal to the count is allowed and appends: with 4 rows, index 9 becomes 4 and
        // the new row is the last.
        m_index = std::clamp(m_index, 0, count);
        m_attr->Dims().SetSize(0, count + 1);
    }
    m_attr->OnRowsInserted(m_index, 0);
    if (restore && !m_attr->IsRemote()) m_attr->SetStr(m_text.c_str(), m_index, 0, kVariantInterval, "");
    // A saved parameter may have been deleted since the removal, so its handle is checked before
    // it is used. The index is checked against the count it has now.
    if (restore)
        for (const auto& [attr, text] : m_dimensionedTexts)
            if (CAttr::IsLiveHandle(attr) && m_index < attr->GetCount())
                attr->SetStr(text.c_str(), m_index, 0, kVariantInterval, "");
    return true;
}

bool CCmdResizeAttr::Do() {
    CEngineUpdateLock lock(m_attr->CoreEngine());
    return m_remove ? RemoveRow() : InsertRow(false);
}

// Undoing an insertion goes through RemoveRow, which saves the texts afresh; undoing a removal is
// the one case that asks InsertRow to restore them.
bool CCmdResizeAttr::Undo() {
    CEngineUpdateLock lock(m_attr->CoreEngine());
    return m_remove ? InsertRow(true) : RemoveRow();
}

bool CCmdResizeAttr::RefersTo(CEntity* entity) { return EntityIsWithin(m_attr, entity); }

void CCmdResizeAttr::WriteXml(std::string& out) {
    out += std::string("<cmd name='") + GetName() + "' attr='" + m_attr->GetName() + "'>" + IndexElement(m_index) +
           "</cmd>\n";
}

void CCmdResizeAttr::WriteLog(int flags) {
    if (flags & 1) {
        ActivateOwnerOf(m_attr);
        CommandLogPrint(std::string("<cmd name='") + GetName() + "' attr='" + m_attr->GetName() + "'>" +
                        IndexElement(m_index));
    }
    if (flags & 2) CommandLogPrint("</cmd>\n");
}

CCmdResizeDim::CCmdResizeDim(CAttr* attr, int index, bool remove) : m_attr(attr), m_index(index), m_remove(remove) {}

// While the group is open on m_list, the commands issued by Remove or Insert are gathered there,
// and Undo works from that list.
bool CCmdResizeDim::Do() {
    CEngineUpdateLock lock(m_attr->CoreEngine());
    if (Busy(m_attr) || !m_attr->GetCore()) return false;
    CCommandList& commands = m_attr->GetCore()->Commands();
    // Emptied first, so that doing the command again does not add to the commands of the earlier
    // run.
    m_list.Clear();
    commands.OpenGroup(&m_list);
    int result = m_remove ? m_attr->Remove(m_index, 3) : m_attr->Insert(m_index, 3);
    // The group is closed before the result is tested, so a failed change does not leave it open.
    commands.CloseGroup();
    if (result == -1) return false;
    MarkFileOf(m_attr);
    return true;
}

// Reverts the change through the gathered commands alone, so it depends on the list that the last
// Do filled.
bool CCmdResizeDim::Undo() {
    CEngineUpdateLock lock(m_attr->CoreEngine());
    if (Busy(m_attr)) return false;
    m_list.ReverseDone();
    m_list.UndoAll();
    return true;
}

// The command's own parameter counts as used even when no gathered command touches it.
bool CCmdResizeDim::UsesAttr(CAttr* attr) { return attr == m_attr || CMultiCommand::UsesAttr(attr); }

bool CCmdResizeDim::RefersTo(CEntity* entity) {
    return EntityIsWithin(m_attr, entity) || CMultiCommand::RefersTo(entity);
}

// Leaves the element open, because the gathered commands are written inside it. Both written forms
// share it, which keeps their name, parameter and index the same.
std::string CCmdResizeDim::OpeningPart() const {
    return std::string("<cmd name='") + (m_remove ? "DimRemove" : "DimInsert") + "' attr='" + m_attr->GetName() +
           "'>" + IndexElement(m_index) + "\n";
}

void CCmdResizeDim::WriteXml(std::string& out) {
    out += OpeningPart();
    CMultiCommand::WriteXml(out);
    out += "</cmd>\n";
}

void CCmdResizeDim::WriteLog(int flags) {
    if (flags & 1) {
        ActivateOwnerOf(m_attr);
        CommandLogPrint(OpeningPart());
    }
    // The flags go on unchanged, so the base class handles the gathered commands for the same
    // parts of the element.
    CMultiCommand::WriteLog(flags);
}
