// Copying objects through object XML.
#include "framework/core/obj_clone.h"

#include "framework/catalog/error_reports.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"

// Copies an object by writing the source as XML text and loading that text into the destination,
// provided its first tag is "Obj". Failures inside the copy, including the exception thrown here
// for a missing ">", become messages and a result of 0. Loading is then ended on the destination
// whatever the outcome.
std::string ObjXmlFirstTag(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    if (text[begin] == '<') ++begin;
    size_t end = text.find('>', begin);
    if (end == std::string::npos) {
        AppMessageBox("MB_CANT_FIND_END_TAG");
        throw CE2Exception(E2_MISSING_END_TAG, "record without an end tag");
    }
    std::string tag = text.substr(begin, end - begin);
    // Cutting at a slash as well makes "<Obj/>" and "<Obj a='1'>" both give "Obj".
    return tag.substr(0, tag.find_first_of(" \t\r\n/"));
}

namespace {

/// Options of the messages: logged only.
constexpr int kLoggedOnly = 1;

std::string FileNameOf(CSubObj* object) {
    auto* file = dynamic_cast<CFileObj*>(object->IsFile() ? object->GetFile() : nullptr);
    return file ? file->GetFullName() : object->GetName();
}

}  // namespace

int CloneXML(CSubObj* destination, CSubObj* source) {
    if (!destination || !source) return 0;
    // Held until the function returns, so it also covers the LoadEnd call.
    CEngineUpdateLock lock(destination->CoreEngine());
    // Taken before the try block because both handlers name the file in their messages.
    std::string fileName = FileNameOf(source);
    int result = 0;
    try {
        std::string text;
        source->GetXMLString(text);
        std::string tag = ObjXmlFirstTag(text);
        if (tag == "Obj")
            result = destination->LoadXML(text, 24) ? 1 : 0;
        else if (!tag.empty() || !source->IsFile())
            AppMessageBox("ERR_FILE_TAG_UNEXPECTED", tag.c_str(), nullptr, kLoggedOnly, 0);
        else
            AppMessageBox("ERR_FILE_EMPTY", fileName.c_str(), nullptr, 0, 0);
    } catch (const CException& e) {
        AppMessageBox("Exception in CloneXML();\nfile = %s;\ncause = %s", fileName.c_str(), ExceptionText(e).c_str(),
                      kLoggedOnly, 0);
        AppMessageBox("ERR_FILE_CORRUPTED", fileName.c_str(), nullptr, 0, 0);
    } catch (...) {
        AppMessageBox("Exception in CloneXML();\nfile = %s;\ncause = UNKNOWN", fileName.c_str(), nullptr, kLoggedOnly, 0);
        AppMessageBox("ERR_FILE_CORRUPTED", fileName.c_str(), nullptr, 0, 0);
    }
    // Reached after a failed or partial load too, because both handlers above swallow the
    // exception.
    CSubObj::LoadEnd(destination);
    return result;
}
