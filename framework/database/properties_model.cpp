// The "Edit Object Properties" model: what the record holds, what the user may change (not on
// a read-only database, only for a group the administrator owns, only rights the folder's
// mask holds), and the store calls of OK.
#include "framework/database/properties_model.h"

#include <algorithm>

#include "framework/database/accesses.h"
#include "framework/database/db_sys.h"
#include "framework/database/db_system.h"
#include "framework/database/object_access.h"
#include "framework/database/permissions.h"
#include "framework/util/login_name.h"
#include "framework/util/text_helpers.h"

namespace {

// Index i here is index i of rights[], in the letter order of "RWCD", so Init, EnableRights and Ok
// must share this order.
constexpr unsigned kRights[4] = {PERM_READ, PERM_WRITE, PERM_CREATE, PERM_DELETE};

bool AdminOwns(const std::string& group) {
    return AccessesCanOwn(group.c_str(), AccessOwnerCode(ACCESS_OWNER_ADMIN));
}

}  // namespace

CPermDlgModel::CPermDlgModel(CDbSystem* db, std::string name, std::string folder, std::string extra)
    : m_db(db), m_name(std::move(name)), m_folder(std::move(folder)), m_extra(std::move(extra)) {
    if (m_db && m_db->store) m_db->store->GetOwnerInfo(m_name, m_folder, m_stored);
    // Four characters or more count as permissions of the record's own, so "----" does too, while
    // an empty text does not.
    m_hasOwnPermissions = m_stored.perms.size() > 3;
    m_activeUser = LoginName();
}

bool CPermDlgModel::Init() {
    if (!m_db) return false;
    m_readOnly = DbIsReadOnly(m_db, DBACCESS_GROUPS);
    const bool ownsGroup = AdminOwns(m_stored.group);
    groups.clear();
    if (ownsGroup) {
        // The empty first entry lets an owned record be set to no group.
        groups.emplace_back();
        if (CAccesses* accesses = AccessesLive())
            for (int i = 0; i < accesses->Count(); ++i)
                if (AdminOwns(accesses->NameAt(i))) groups.emplace_back(accesses->NameAt(i));
    }
    // A stored group missing from the list is still added, so the current value can be shown even
    // when the administrator doesn't own it.
    if (!m_stored.group.empty() && std::find(groups.begin(), groups.end(), m_stored.group) == groups.end())
        groups.push_back(m_stored.group);
    group = m_stored.group;
    groupEnabled = ownsGroup && !m_readOnly;

    nameText = DbDecodeName(m_name);
    ownerText = m_stored.owner;
    // Cut to four characters because PermissionsParse gives 0 for longer text. "RW--" gives 1 + 2
    // = 3, which ticks the first two boxes.
    const unsigned held = PermissionsParse(m_stored.perms.substr(0, 4).c_str());
    for (int i = 0; i < 4; ++i) rights[i].checked = (held & kRights[i]) != 0;
    permissions.checked = m_hasOwnPermissions;
    takeOwnership.checked = false;
    takeOwnership.enabled = !m_readOnly && !StrEqualNoCase(m_activeUser, m_stored.owner);

    m_mayEdit = !m_readOnly && ownsGroup;
    CPermissions* table = PermissionsLive();
    // The record's own path is looked up as if it were a folder, so the walk up to the parents
    // starts at the record itself.
    const std::string record = DbDecodeName(m_folder) + "\\" + DbDecodeName(m_name);
    const int mask = table ? table->Mask(record.c_str()) : -1;
    m_allowed = m_mayEdit ? static_cast<unsigned>(mask) & PERM_ALL : 0;
    if (!m_mayEdit) {
        permissions.enabled = false;
        takeOwnership.enabled = false;
    } else {
        permissions.enabled = true;
    }
    EnableRights();
    return true;
}

void CPermDlgModel::EnableRights() {
    // Only enabled changes here. A held right outside m_allowed stays ticked but locked, and Ok
    // still writes it: held 15 with allowed 3 is saved as "RWCD".
    for (int i = 0; i < 4; ++i) rights[i].enabled = permissions.checked && (m_allowed & kRights[i]);
}

void CPermDlgModel::ClickPermissions(bool checked) {
    if (!permissions.enabled) return;
    permissions.checked = checked;
    EnableRights();
}

// Ticking takes both the user name and the active profile's group, without consulting the groups
// list. Unticking restores the stored pair, dropping any group picked through SelectGroup.
void CPermDlgModel::ClickTakeOwnership(bool checked) {
    if (!takeOwnership.enabled) return;
    takeOwnership.checked = checked;
    if (checked) {
        ownerText = m_activeUser;
        CAccesses* accesses = AccessesLive();
        group = accesses ? accesses->ActiveName() : std::string();
    } else {
        ownerText = m_stored.owner;
        group = m_stored.group;
    }
}

void CPermDlgModel::ClickRight(int index, bool checked) {
    if (index >= 0 && index < 4 && rights[index].enabled) rights[index].checked = checked;
}

void CPermDlgModel::SelectGroup(const std::string& chosen) {
    if (groupEnabled && std::find(groups.begin(), groups.end(), chosen) != groups.end()) group = chosen;
}

// Returns true without touching the store when nothing may be edited.
bool CPermDlgModel::Ok() {
    if (!m_mayEdit || !m_db || !m_db->store) return true;
    const std::string owner = ownerText == "unknown" ? std::string() : ownerText;
    unsigned flags = 0;
    for (int i = 0; i < 4; ++i)
        if (rights[i].checked) flags |= kRights[i];
    // Unticked permissions send an empty text; ticked ones with no right chosen send "----".
    const std::string text = permissions.checked ? PermissionsText(flags) : std::string();
    bool ok = true;
    if (owner != m_stored.owner) ok = m_db->store->ChangeOwner(m_folder, m_name, owner);
    // SetPermission stands left of && so that it runs even after ChangeOwner failed; the result is
    // true only if both succeed.
    return m_db->store->SetPermission(m_folder, m_name, &group, text) && ok;
}
