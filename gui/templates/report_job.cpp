// The report job: object check, template choice through the notification callback's file
// dialog request with the last choice kept per object type, and the writer's six steps.
#include "gui/templates/report_job.h"

#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/file_elements.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"
#include "gui/templates/report_docx.h"
#include "gui/templates/report_text.h"
#include "platform/message_box/message_box.h"

namespace {

// The open dialog's flags: hide read-only, keep the folder, path and file must exist,
// overwrite prompt.
constexpr unsigned kOfnOverwritePrompt = 0x2;
constexpr unsigned kOfnHideReadOnly = 0x4;
constexpr unsigned kOfnNoChangeDir = 0x8;
constexpr unsigned kOfnPathMustExist = 0x800;
constexpr unsigned kOfnFileMustExist = 0x1000;

// Falls back to the key itself when no title is found, so callers can pass the result on without a
// null check.
std::string Title(const std::string& key) {
    const char* title = TitlesGet(key.c_str());
    return title ? title : key;
}

/// The text after the last "." of a path; empty when none or a separator follows it.
std::string TemplateExtension(const std::string& path) {
    // Only the last "." counts: "Printing\a.abc.txt" gives "txt". In "set.1/report" a separator
    // follows the dot, which belongs to a folder name, so the result is empty.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("\\/", dot) != std::string::npos) return {};
    return path.substr(dot + 1);
}

// Returns false after showing the message, so that each failed step in Run can report and leave in
// one statement.
bool Fail(const char* key) {
    AppMessageBox(key, "STR_EROVAN2_ERROR", "", MSG_ASSERT);
    return false;
}

}  // namespace

// The order decides which writer WriterFor finds first and the place of each writer's entry in the
// template dialog's filter list.
CReportJob::CReportJob() {
    m_writers.push_back(std::make_unique<CReportToWord>());
    m_writers.push_back(std::make_unique<CReportToText>());
    m_writers.push_back(std::make_unique<CReportToUTF8>());
}

CReportJob::~CReportJob() = default;

// m_object changes only when the object is accepted; a refused one leaves the earlier object in
// place. The pointer is borrowed, so the object must outlive its use by this job.
bool CReportJob::SetObject(CSubObj* object) {
    if (!object || !object->HasObjType()) return false;
    CObjType* type = ObjTypeFindByName(object->GetName());
    if (!type) return false;
    // Tested before OBJT_ISFILE, so a type with both flags is still refused as modal.
    if (type->HasFlags(OBJT_MODAL)) {
        AppMessageBox("WRN_PRINT_MODAL_OBJ", Title(object->GetName()).c_str(), "");
        return false;
    }
    if (type->HasFlags(OBJT_ISFILE)) {
        m_object = object;
        return true;
    }
    // The nearest owner that is a file object is sought only to name it in the message; owners of
    // unregistered types are passed over.
    std::string fileType = "(unknown)";
    for (CEntity* owner = object->GetOwner(); owner; owner = owner->GetOwner()) {
        CObjType* ownerType = ObjTypeFindByName(owner->GetName());
        if (ownerType && ownerType->HasFlags(OBJT_ISFILE)) {
            fileType = owner->GetName();
            break;
        }
    }
    AppMessageBox("WRN_PRINT_NONFILE_OBJ", Title(object->GetName()).c_str(), Title(fileType).c_str());
    return false;
}

bool CReportJob::ChooseTemplate(const std::string& typeName) {
    CObjType* type = ObjTypeFindByName(typeName);
    if (!type || !m_object) return false;
    COrvixCore* core = m_object->GetCore();
    const std::string ext = type->GetExt();
    CStringArray found;
    // A template's name carries the object type's extension and then the writer's: for the
    // extension "abc", "x.abc.txt" matches "*.abc.*".
    const char* pattern = core->GetPath(("Printing\\*." + ext + ".*").c_str());
    if (pattern) DiskFileList(DFL_EMPTY_FIRST, found, pattern);
    const bool haveTemplates = found.GetSize() > 0;
    if (!haveTemplates && AppMessageBox("QST_PRINT_NO_DOT", Title(typeName).c_str(), "", 0,
                                        MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The filter is a run of "name|pattern|" pairs. The first two are fixed, so the writers'
    // entries start at index 3. The +3 and -3 below hold only while each TemplateFilter gives
    // exactly one pair.
    std::string filter = "All Files (*.*)|*.*|All Report Templates (*." + ext + ".*)|*." + ext + ".*|";
    for (const auto& writer : m_writers) filter += writer->TemplateFilter(ext);
    filter += "|";

    const char* printing = core->GetPath("Printing");
    std::string folder = printing ? printing : "";
    std::string file;
    const std::string lastKey = "LastReport\\" + typeName;
    const std::string last = core->RegistryRead(lastKey.c_str());
    if (!last.empty()) {
        // The path the dialog gave: native or backslash separators.
        const size_t split = last.find_last_of("\\/");
        // Folder and file are restored separately: when the last template is gone but its folder
        // remains, the dialog still starts there with no file preset. "C:\T\a.txt" splits into
        // "C:\T" and "a.txt".
        const std::string lastFolder = split == std::string::npos ? std::string() : last.substr(0, split);
        if (!lastFolder.empty() && DiskFileIsFolder(lastFolder.c_str())) folder = lastFolder;
        if (DiskFileExists(last.c_str())) file = last.substr(split == std::string::npos ? 0 : split + 1);
    }
    // The kind is kept by name and not by index, so it still finds its entry after AddWriterFirst
    // has shifted the writers.
    const std::string lastKind = core->RegistryRead((lastKey + ":Type").c_str());
    // Without a remembered kind, the first writer's entry is selected when templates were found,
    // otherwise "All Files".
    int selected = haveTemplates ? 3 : 1;
    for (size_t i = 0; i < m_writers.size(); ++i)
        if (!lastKind.empty() && lastKind == m_writers[i]->KindName()) selected = static_cast<int>(i) + 3;

    const std::string title = Title("STR_TITLE_PRINT_TEMPLATE_OPEN");
    // The request holds bare pointers into title, filter, folder and file, so these strings must
    // stay alive and unchanged until Notify returns.
    NotifyFileDialog request;
    request.title = title.c_str();
    request.filter = filter.c_str();
    request.defaultExt = "";
    request.folder = folder.c_str();
    request.file = file.c_str();
    request.filterIndex = selected;
    request.flags = kOfnHideReadOnly | kOfnNoChangeDir | kOfnPathMustExist | kOfnFileMustExist | kOfnOverwritePrompt;
    const int answer = core->Notify(NOTIFY_FILE_DIALOG, &request);
    // A negative answer is a dialog error, whose code goes out in a second notification. Every
    // answer other than 1 leaves the registry and m_templatePath untouched.
    if (answer < 0) {
        unsigned error = request.error;
        core->Notify(NOTIFY_COMMDLG_ERROR, &error);
        return false;
    }
    if (answer != 1 || !request.path || !*request.path) return false;
    const std::string path = request.path;
    core->RegistryWrite(lastKey.c_str(), path);
    // filterIndex is read back after the dialog: 4 gives writer 1, while 1 and 2 give negative
    // numbers, so choosing a general entry keeps the kind remembered before.
    const int writer = request.filterIndex - 3;
    if (writer >= 0 && writer < static_cast<int>(m_writers.size()))
        core->RegistryWrite((lastKey + ":Type").c_str(), m_writers[writer]->KindName());
    m_templatePath = path;
    return true;
}

// This shows the dialog each time it is called. When the chosen file does not exist,
// m_templatePath and the registry already hold the new choice.
bool CReportJob::TemplateExists() {
    if (!m_object || !ChooseTemplate(m_object->GetName())) return false;
    return DiskFileExists(m_templatePath.c_str());
}

// The first writer in the list wins. A path without an extension matches none, and the returned
// writer stays owned by m_writers.
CReportBase* CReportJob::WriterFor(const std::string& templatePath) const {
    const std::string ext = TemplateExtension(templatePath);
    for (const auto& writer : m_writers)
        if (!ext.empty() && writer->TemplateExt() == ext) return writer.get();
    return nullptr;
}

// The steps depend on each other in this order, and the first that fails ends the run with its own
// message. SetObject and a template path must come first, or it returns false silently.
bool CReportJob::Run() {
    if (!m_object || !m_object->HasObjType() || m_templatePath.empty()) return false;
    CReportBase* writer = WriterFor(m_templatePath);
    // Asked only when no writer takes the extension, so a writer for "dot" put in with
    // AddWriterFirst would be used instead of this message.
    if (!writer && TemplateExtension(m_templatePath) == "dot") {
        AppMessageBox(kWordBinaryTemplateMessage, m_templatePath.c_str(), m_templatePath.c_str(), 0, MB_ICONSTOP);
        return false;
    }
    if (!writer) {
        AppMessageBox("Printing:\nThe report format extension (%s) is not recognized.\nNo report will be generated.",
                      TemplateExtension(m_templatePath).c_str(), "", 0, MB_ICONSTOP);
        return false;
    }
    if (!writer->Init()) return Fail("ERR_PRINT_REPORT_INITIALIZATION");
    if (!writer->IsAvailable(true)) return Fail("ERR_PRINT_REPORT_PERMISSION");
    if (!writer->Open(m_object, m_templatePath)) return Fail("ERR_PRINT_REPORT_OPEN_FILE");
    if (!writer->Write()) return Fail("ERR_PRINT_REPORT_PRINT");
    // The empty path leaves the choice of the output file to the writer; the text writers then use
    // DefaultOutputPath.
    if (!writer->Save("")) return Fail("ERR_PRINT_REPORT_SAVE");
    if (!writer->Close()) return Fail("ERR_PRINT_REPORT_CLOSE");
    return true;
}
