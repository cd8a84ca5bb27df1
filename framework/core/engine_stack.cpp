// The engine stack dump: the engine's members and its queued, done and waiting tasks,
// written as one XML document into the stack log, replacing the previous dump.
#include <algorithm>
#include <charconv>
#include <ctime>
#include <vector>

#include "framework/core/engine.h"
#include "framework/core/engine_task.h"
#include "framework/core/orvix_core.h"
#include "framework/util/session_log.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"

namespace {

// A missing message host, title table or text gives an empty string, so the metadata lines built
// from it are still written.
std::string Title(const char* key) {
    const MessageHost* host = MessageAppHost();
    if (!host || !host->titles) return {};
    const char* text = host->titles->Lookup(key, TITLE_ALL_MAPS | TITLE_NO_REPORT | TITLE_NO_TAIL_FALLBACK |
                                                     TITLE_EMPTY_IF_MISSING);
    return text ? text : "";
}

/// The time as "%H:%M:%S %a %d-%b-%Y" with English names whatever the process locale.
std::string NowText() {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // tm_wday counts from Sunday as 0 and tm_mon from January as 0, which is the order of the
    // tables above; tm_year counts from 1900, so 124 prints as 2024.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %s %02d-%s-%04d", local.tm_hour, local.tm_min, local.tm_sec,
                  days[local.tm_wday % 7], local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900);
    return text;
}

// Values are encoded, so that a user name or title holding a quote keeps the document well-formed.
std::string Meta(const char* paddedName, const std::string& content) {
    // The caller's name brings its own closing quote and, after it, the padding that lines up the
    // content column: "User'  " comes out as name='User'  content='...'. A name passed without
    // that quote would break the document.
    return std::string("<meta name='") + paddedName + "content='" + EngineXmlValue(content) + "' />\n";
}

/// The tasks in the order of the keys "name@position" compared as bytes.
void WriteTasks(std::string& out, const CEngineTaskList& list, int parts, bool onlyWithInputs) {
    std::vector<CEngineTask*> tasks;
    for (CEngineTask* task : list) tasks.push_back(task);
    std::vector<std::string> keys;
    keys.reserve(tasks.size());
    // The position is the task's index in the copy made above. It keeps tasks of equal name apart
    // and leads from a sorted key back to its task. It is compared as text, so Calc@10 comes
    // before Calc@2.
    for (size_t i = 0; i < tasks.size(); ++i) keys.push_back(tasks[i]->GetName() + "@" + std::to_string(i));
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        const char* digits = key.c_str() + key.find('@') + 1;
        // The position stays -1 when from_chars reads no number, and the range check below then
        // passes over the key.
        int position = -1;
        std::from_chars(digits, key.c_str() + key.size(), position);
        if (position < 0 || position >= static_cast<int>(tasks.size())) continue;
        CEngineTask* task = tasks[position];
        // The base task counts 0 inputs, so this filter drops tasks that do not override the count
        // as well as run-function tasks without a function or without inputs.
        if (onlyWithInputs && task->GetInputCount() <= 0) continue;
        task->WriteXml(&out, parts);
    }
}

}  // namespace

std::string EngineXmlValue(const std::string& text) {
    std::string encoded;
    const char* result = XMLEncodeInto(text.c_str(), &encoded, XML_CODEC_TEXT);
    // The text is copied into the returned string before the local buffer goes, so a result that
    // points into the buffer still arrives whole.
    return result ? result : "";
}

// Gathers the whole document in one string and turns to the log at the end. Without an engine or
// logs nothing is written; without a core the values read from it are left empty, but their lines
// stay.
void EngineStackDump(CEngineBase* engine) {
    CSessionLogs* logs = AppLogs();
    if (!engine || !logs) return;
    COrvixCore* core = engine->GetCore();
    std::string out = "<?xml version='1.0'?>\n<stack>\n<metadata>\n";
    out += Meta("Info'  ", "Stack Dump");
    out += Meta("App'   ", Title("#APPNAME") + " " + Title("#APPVERSION"));
    out += Meta("Core'  ", Title("#ORVIXNAME") + " " + Title("#ORVIXVERSION"));
    out += Meta("Date'  ", core ? core->BuildDate() : std::string());
    out += Meta("User'  ", core ? core->UserName() : std::string());
    out += Meta("Start' ", core ? core->StartTime() : std::string());
    out += Meta("Time'  ", NowText());
    out += "</metadata>\n<members>\n";
    CEngineTask* current = engine->CurTask();
    out += Meta("EngineStateFlags'       ", std::to_string(engine->Get()));
    out += Meta("m_Tasks.GetSize()'      ", std::to_string(engine->Tasks().GetSize()));
    out += Meta("m_TasksDone.GetSize()'  ", std::to_string(engine->TasksDone().GetSize()));
    out += Meta("m_pCurTask'             ", current ? current->GetName() : std::string("NULL"));
    out += Meta("m_bAutoUpdate'          ", std::to_string(engine->AutoUpdate()));
    out += Meta("m_bCalcNow'             ", std::to_string(engine->CalcNow()));
    out += Meta("m_nUpdateLock'          ", std::to_string(engine->UpdateLock()));
    out += Meta("m_nEngineError'         ", std::to_string(engine->EngineErrorState()));
    out += Meta("m_nMessageLock'         ", std::to_string(engine->MessageLock()));
    out += Meta("m_nTaskID'              ", std::to_string(engine->TaskId()));
    out += "</members>\n<tasks>\n";
    const int allParts = TASK_XML_OPEN | TASK_XML_STATE | TASK_XML_CLOSE;
    WriteTasks(out, engine->Tasks(), allParts, false);
    out += "</tasks>\n<tasks-done>\n";
    WriteTasks(out, engine->TasksDone(), allParts, false);
    out += "</tasks-done>\n<tasks-dirty>\n";
    // This section walks the queued tasks a second time and keeps those with inputs, so such a
    // task appears both here and under tasks.
    WriteTasks(out, engine->Tasks(), allParts | TASK_XML_ALT_TERMS, true);
    out += "</tasks-dirty>\n</stack>\n";

    logs->Close(LOG_STACK);
    logs->Open(LOG_STACK);
    // When the log does not open, the finished text is dropped and the caller gets no sign of it.
    if (!logs->IsOpen(LOG_STACK)) return;
    logs->Write(LOG_STACK, out);
    logs->Close(LOG_STACK);
}
