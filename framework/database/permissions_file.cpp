// The permissions file "Users/quelm.prm": "*" header lines, one row per record (folder, group
// and flags separated by TABs) and the signature trailer; reading, writing, importing, the
// built-in defaults and the core's start-up.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/database/permissions.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/session_log.h"
#include "framework/util/signed_file.h"
#include "framework/util/text_lines.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

constexpr const char* kFirstLine = "* Erovan2 Permissions File";
constexpr int kFileVersion = 3;
constexpr const char* kDefaultGroups[] = {"E2", "E2_VOSK"};

/// The next column of a row: leading TABs skipped, up to the next TAB (the last column runs
/// to the end of the line). Empty when the row has no more columns.
std::string NextColumn(const std::string& line, size_t& position, bool last) {
    position = line.find_first_not_of('\t', position);
    if (position == std::string::npos) {
        position = line.size();
        return {};
    }
    const size_t end = last ? line.size() : std::min(line.find('\t', position), line.size());
    std::string column = line.substr(position, end - position);
    position = end;
    return column;
}

/// A folder as a row holds it: as it is, unless reading would decode it into another folder.
std::string FolderText(const std::string& folder) {
    if (XMLTextIsDecoded(folder.c_str(), XML_CODEC_OBJECT)) return folder;
    std::string encoded;
    const char* text = XMLEncodeInto(folder.c_str(), &encoded, XML_CODEC_OBJECT | XML_CODEC_FORCE);
    return text ? text : folder;
}

/// A header value on one line: a line break in it would start a row of the signed file.
std::string HeaderValue(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

}  // namespace

std::string CPermissions::FilePath(const char* path) {
    if (path && *path) return path;
    return m_host ? m_host->FilePath() : std::string();
}

bool CPermissions::Load(const char* path) {
    if (!path || !*path || !m_host) return false;
    LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "app", "CPermissions::Load", "file='%s'>\n",
                 LogAttrText(path).c_str());
    const ReadResult result = ReadText(path);
    return result == ReadResult::Loaded || RefuseOtherForm(path, result);
}

void CPermissions::ReportRow(const char* key, int lineNumber, const char* path, const std::string& line) {
    const std::string number = std::to_string(lineNumber);
    const std::string message = std::string(TitlesFormat(key, number.c_str(), path)) + "\n" + line;
    if (CSessionLogs* logs = AppLogs()) logs->Printf(LOG_ERROR, "%s\n", message.c_str());
    AppMessageBox("%s", message.c_str(), nullptr, MSG_LAST_ERROR, 0);
    AppMessageBox("Exception in CPermissions::LoadNew()\nfile = %s", path, nullptr, 0, 1);
    AppMessageBox("ERR_PERM_TEXT_LOAD", path);
}

// The rows are read into a table of their own, which replaces the records only when every
// row reads and the signature holds: a bad row never leaves a table cut short, which the next
// save would make for good.
CPermissions::ReadResult CPermissions::ReadText(const char* path) {
    std::string bytes;
    if (!DiskFileReadNative(NativePath(path), bytes)) return ReadResult::Unreadable;
    if (bytes.compare(0, std::strlen(kFirstLine), kFirstLine) != 0) return ReadResult::OtherForm;

    CPermissions read(m_host);
    const std::string readTime = OleDateNowText(1);
    const std::vector<std::string> lines = TextSplitLines(bytes);
    for (size_t number = 1; number < lines.size(); ++number) {
        const std::string& line = lines[number];
        if (!line.empty() && (line[0] == '*' || line.compare(0, 5, "HMAC=") == 0)) continue;
        size_t position = 0;
        const std::string folder = NextColumn(line, position, false);
        const std::string group = NextColumn(line, position, false);
        const std::string flags = NextColumn(line, position, true);
        const char* error = nullptr;
        if (folder.empty() || group.empty() || flags.empty())
            error = "ERR_PERM_LOAD_COLUMNS";
        else if (!m_host->GroupNameValid(group))
            error = "ERR_PERM_LOAD_ACCESS";
        else if (flags.size() > 4 || flags.find_first_not_of("RWCD-") != std::string::npos)
            error = "ERR_PERM_LOAD_PERMS";
        if (!error) {
            CPermRecord record;
            record.Set(folder.c_str(), group, PermissionsParse(flags.c_str()), readTime.c_str());
            if (read.SetRecord(record) < 0) error = "ERR_PERM_LOAD_COLUMNS";
        }
        if (error) {
            ReportRow(error, static_cast<int>(number), path, line);
            return ReadResult::Refused;
        }
    }
    if (!SignedBytesValid(bytes)) {
        AppMessageBox("WRN_PERMS_INVALID_HASH", path);
        return ReadResult::Refused;
    }
    m_records = std::move(read.m_records);
    m_version = kFileVersion;
    m_loaded = true;
    m_modified = false;
    Sort();
    return ReadResult::Loaded;
}

// Tables older than version 3 were written as a binary archive that carries no signature:
// such a file could grant any rights, so it is refused, never read.
bool CPermissions::RefuseOtherForm(const char* path, ReadResult result) {
    if (result == ReadResult::Unreadable) {
        AppMessageBox("ERR_PERM_OPEN_FAILURE", path);
        LogScope(AppLogs(), LOG_HIST, "err", "CPermissions::LoadOld", "file='%s' />\n",
                 LogAttrText(path).c_str());
    } else if (result == ReadResult::OtherForm) {
        AppMessageBox("ERR_PERM_LOAD_FAILURE", path);
    }
    return false;
}

void CPermissions::LoadDefaults() {
    m_records.clear();
    for (const char* group : kDefaultGroups) {
        CPermRecord record;
        record.Set("", group, PERM_ALL, nullptr);
        m_records.push_back(record);
    }
    Sort();
    m_version = kFileVersion;
    m_loaded = true;
    m_modified = false;
}

std::string CPermissions::FileText() {
    std::string out = std::string(kFirstLine) + "\r\n";
    out += "* Ver=" + std::to_string(kFileVersion) + "\r\n";
    out += std::string("* Time=") + OleDateNowText(0) + "\r\n";
    out += "* User=" + HeaderValue(m_host->UserName()) + "\r\n";
    out += "* Erovan2=" + HeaderValue(m_host->ProgramVersion()) + "\r\n";
    out += "* Science=" + std::to_string(m_host->ScienceVersion()) + "\r\n";
    Sort();
    for (const CPermRecord& record : m_records)
        out += "\\" + FolderText(record.folder) + "\t" + record.group + "\t" + PermissionsText(record.flags) +
               "\r\n";
    return out;
}

bool CPermissions::Save(const char* path) {
    const std::string target = FilePath(path);
    if (target.empty() || !m_host) return false;
    LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "app", "CPermissions::Save", "file='%s'>\n",
                 LogAttrText(target).c_str());
    bool written = false;
    try {
        const std::string text = FileText();
        const std::string digest = HmacBufferHex(text.data(), static_cast<int>(text.size()));
        written = !digest.empty() && DiskFileWriteAtomic(NativePath(target), text + "HMAC=" + digest);
    } catch (const std::exception&) {
        AppMessageBox("ERR_PERM_SAVE_FAILURE", target.c_str());
        return false;
    }
    if (!written) {
        AppMessageBox("ERR_PERM_OPEN_FAILURE", target.c_str());
        LogScope(AppLogs(), LOG_HIST, "err", "CPermissions::SaveNew", "file='%s'><cause s='%s'/></err>\n",
                 LogAttrText(target).c_str(), LogAttrText(TitlesGet("STR_FAILED_TO_OPEN_FILE")).c_str());
        if (CSessionLogs* logs = AppLogs())
            logs->Printf(LOG_ERROR, "Failed to open permissions file: '%s'.\n", target.c_str());
        return false;
    }
    m_version = kFileVersion;
    m_loaded = true;
    m_modified = false;
    return true;
}

bool CPermissions::Import(const char* path) {
    if (!path || !m_host) return false;
    LogScope log(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "app", "CPermissions::Import", "file='%s'>\n",
                 LogAttrText(path).c_str());
    CPermissions other(m_host);
    if (!other.Load(path)) return false;
    // Imported rows win even when read in the same second as the table's own.
    for (const CPermRecord& record : other.m_records) Put(record, false);
    Sort();
    return Save();
}

bool PermissionsStart(CPermissions& table, CPermissionsHost* host, bool defaults) {
    table.Install(host);
    if (!defaults) return PermissionsLoad();
    PermissionsLoadDefaults();
    const std::string path = host ? host->FilePath() : std::string();
    if (AppMessageBox("QST_PERM_SAVE_DEFAULT", path.c_str(), nullptr, 0, MB_YESNO) == IDYES) table.Save();
    return true;
}

bool PermissionsLoad() {
    CPermissions* table = PermissionsLive();
    CPermissionsHost* host = table ? table->Host() : nullptr;
    if (!host) return false;
    if (table->Load(host->FilePath().c_str())) return true;
    host->ChangeLastError("-PermissionsLoad(): Failed to load permissions file.");
    return false;
}

bool PermissionsLoadDefaults() {
    CPermissions* table = PermissionsLive();
    if (!table) return false;
    LogScope(AppLogs(), LOG_HIST, "app", "CPermissions::LoadDefaults", "/>\n");
    table->LoadDefaults();
    return true;
}
