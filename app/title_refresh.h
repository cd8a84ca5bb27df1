// The main window's title reload (F5 and the reload command): the user titles, when marked
// as changed, written to the data root's "Text/en/titles_user.txt" first, then every title
// table read again for the active access group. Window-free.
#pragma once

class COrvixCore;

/// Writes the marked user titles first when saveUser; then reloads. False when the write failed.
bool ReloadTitleTables(COrvixCore& core, bool saveUser);
