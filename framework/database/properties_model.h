// The state and enable rules of the "Edit Object Properties" dialog (dialog 12026) without a
// window: the owner, group and permission text of one record, which boxes may change, and
// what OK writes back. The dialog of the database explorer shows this model.
#pragma once
#include <string>
#include <vector>

#include "framework/database/obj_store.h"

class CDbSystem;

/// The control ids of the dialog.
enum PermDlgControl : int {
    PERMDLG_NAME = 1001,
    PERMDLG_READ = 6403,  ///< "&Read (R)"; "&Write (W)", "&Create (C)", "&Delete (D)" follow
    PERMDLG_WRITE = 6404,
    PERMDLG_CREATE = 6405,
    PERMDLG_DELETE = 6406,
    PERMDLG_GROUP = 12040,
    PERMDLG_TAKE_OWNERSHIP = 12042,
    PERMDLG_OWNER = 12044,
    PERMDLG_PERMISSIONS = 12066,  ///< "&Permissions": the record has its own
};

class CPermDlgModel {
public:
    struct Box {
        bool checked = false;
        bool enabled = false;
    };

    /// Reads the record's owner information; the name and folder path are the store's forms,
    /// the further text of the explorer is kept unused.
    CPermDlgModel(CDbSystem* db, std::string name, std::string folder, std::string extra = {});

    /// Fills the controls; false when there is no database (the dialog cancels).
    bool Init();
    /// "&Permissions" clicked.
    void ClickPermissions(bool checked);
    /// "&Take ownership" clicked: the active user and group, or the stored ones.
    void ClickTakeOwnership(bool checked);
    /// A right's box (0 R, 1 W, 2 C, 3 D) clicked; ignored while it is disabled.
    void ClickRight(int index, bool checked);
    /// A group chosen in the combo box; ignored while it is disabled or lists no such entry.
    void SelectGroup(const std::string& group);
    /// OK: with may edit, a changed owner and the group and permission text are written.
    /// False when a store call fails.
    bool Ok();

    const std::string& Extra() const { return m_extra; }
    bool ReadOnly() const { return m_readOnly; }
    bool MayEdit() const { return m_mayEdit; }

    std::vector<std::string> groups;  ///< the combo box's entries
    std::string group;                ///< its selection
    bool groupEnabled = false;
    std::string nameText;
    std::string ownerText;
    Box rights[4];
    Box permissions;
    Box takeOwnership;

private:
    /// Each right's box enabled when "&Permissions" is checked and the right may be set.
    void EnableRights();

    CDbSystem* m_db;
    std::string m_name;
    std::string m_folder;
    std::string m_extra;
    DbUserInfo m_stored;
    bool m_hasOwnPermissions = false;
    std::string m_activeUser;
    bool m_readOnly = true;
    bool m_mayEdit = false;
    unsigned m_allowed = 0;  ///< the rights that may be set
};
