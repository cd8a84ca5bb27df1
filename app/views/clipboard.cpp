// The grid clipboard's text and the paste command.
#include "app/views/clipboard.h"

#include <cctype>

#include "app/views/visual_base.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/util/titles.h"

namespace {

// Turns a block of attribute values into tab-separated lines and walks such text back field by
// field. IsClipboardFieldByte decides where a field ends, for the line check and the field reader
// alike, and the line ends are passed by SkipClipboardLineEnd. The paste command runs its visual's
// paste once inside an open command group; later runs replay what the group recorded.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool IsClipboardFieldByte(unsigned char c) { return c >= 0x80 || std::isgraph(c) || c == ' '; }

// Returns how many leading lines hold exactly the wanted number of fields. With fields 2,
// "a\tb\r\nc\r\n" gives 1, because the second line has one field.
extern "C" int ClipboardVerifyLines(const char* text, int length, int count, int fields) {
    if (length <= 0 || !text) return 0;
    // The walk below has no length check and stops only at a zero byte, so one must lie within
    // length.
    bool terminated = false;
    for (int i = 0; i < length && !terminated; ++i) terminated = text[i] == '\0';
    if (!terminated) return 0;
    const char* at = text;
    for (int line = 1; line <= count; ++line) {
        if (fields <= 0) return line - 1;
        int found = 1;
        while (IsClipboardFieldByte(static_cast<unsigned char>(*at)) || *at == '\t') {
            if (*at == '\t') ++found;
            ++at;
        }
        if (found != fields) return line - 1;
        if (*at == '\0') continue;
        if (!IsLineEnd(*at)) return line - 1;
        SkipClipboardLineEnd(at);
    }
    return count;
}

extern "C" int ClipboardCountLines(const char* text, unsigned length) {
    if (!text || length == 0 || text[0] == '\0') return 0;
    int lines = 0;
    char last = '\0';
    for (unsigned i = 0; i < length && text[i] != '\0'; ++i) {
        last = text[i];
        if (!IsLineEnd(last)) continue;
        ++lines;
        // A second line-end character belongs to the same end: "a\r\nb" counts 2 lines, not 3.
        if (i + 1 < length && IsLineEnd(text[i + 1])) last = text[++i];
    }
    if (!IsLineEnd(last)) ++lines;
    return lines;
}

std::string ClipboardBlockText(CAttr* attr, int first0, int last0, int first1, int last1) {
    std::string text;
    if (!attr) return text;
    for (int r = first0; r <= last0; ++r) {
        for (int c = first1; c <= last1; ++c) {
            if (c > first1) text += '\t';
            const int index = attr->FlatIndex(r, c);
            text += index >= 0 && index < attr->GetCount() ? attr->GetStr(index) : std::string("NaN");
        }
        text += "\r\n";
    }
    return text;
}

std::string ReadClipboardField(const char*& at) {
    // Skipping the tab the previous call stopped on lets repeated calls walk a line: "a\t\tb"
    // reads as "a", "" and "b".
    if (*at == '\t') ++at;
    const char* start = at;
    while (IsClipboardFieldByte(static_cast<unsigned char>(*at))) ++at;
    return std::string(start, at);
}

void SkipClipboardLineEnd(const char*& at) {
    if (!IsLineEnd(*at)) return;
    ++at;
    if (*at == '\n') ++at;
}

CCmdPaste::CCmdPaste(CVisualBase* visual) : m_visual(visual) {
    m_title = AppTitle("STR_PASTE", TITLE_GET | TITLE_NO_REPORT);
    if (m_title.empty() || m_title == "STR_PASTE") m_title = "Paste";
}

bool CCmdPaste::Do() {
    if (m_done) return m_list.DoAll();
    COrvixCore* core = OrvixCore();
    if (!core || !m_visual) return false;
    CEngineUpdateLock lock(&core->Engine());
    CCommandList& commands = core->Commands();
    // The group must be open before Paste runs, or its stores would miss m_list and a redo would
    // have nothing to replay.
    commands.OpenGroup(&m_list);
    const bool pasted = m_visual->Paste();
    commands.CloseGroup();
    m_done = true;
    // A redo works from m_list alone, so the visual is not kept past the first run.
    m_visual = nullptr;
    return pasted;
}

void CCmdPaste::WriteXml(std::string& out) {
    out += "<cmd name='CmdPaste'>\n";
    CMultiCommand::WriteXml(out);
    out += "</cmd>\n";
}

void CCmdPaste::WriteLog(int flags) {
    if (flags & 1) CommandLogPrint("<cmd name='CmdPaste'>\n");
    CMultiCommand::WriteLog(flags);
}
