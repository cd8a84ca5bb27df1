// The text and UTF-8 report writers: the template read whole, its lines walked with the key
// positions of the line in work, text tables, and the report written with CR LF line ends.
#include "gui/templates/report_text.h"

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"

namespace {

std::string Title(const std::string& key) {
    const char* title = TitlesGet(key.c_str());
    return title ? title : key;
}

}  // namespace

// The call is qualified because the parts of a derived class are already destroyed here, so only
// this class's Close can run.
CReportToText::~CReportToText() {
    if (IsOpen()) CReportToText::Close();
}

// Accepts every template; Open calls this virtual test, which CReportToUTF8 replaces with a real
// one.
bool CReportToText::CheckText(const char*) { return true; }

// Removes the characters from m_keyStart up to m_keyEnd and leaves both at the gap. Once they are
// equal it does nothing, so ReplaceKey and WriteTable may call it again after FindNextKey has cut
// the key.
void CReportToText::CutKey() {
    if (m_keyStart < m_keyEnd) {
        m_line.erase(m_keyStart, m_keyEnd - m_keyStart);
        m_keyEnd = m_keyStart;
    }
}

// Both positions move behind the new text, so repeated calls append in order. FindNextKey searches
// from m_keyEnd, so a "##" inside inserted text is not taken for a key.
void CReportToText::InsertText(const std::string& text) {
    m_line.insert(m_keyEnd, text);
    m_keyEnd += text.size();
    m_keyStart = m_keyEnd;
}

void CReportToText::FlushLine() {
    m_output += m_line;
    m_line.clear();
    m_keyStart = m_keyEnd = 0;
    m_currentKey.clear();
}

// m_lineEnd is the index of the line's last character, -1 before the first line. For "ab\ncd" the
// lines are 0 to 2 and 3 to 4; then from is 5, the size, and the walk ends. A last line without a
// line break still counts.
bool CReportToText::NextLine() {
    const size_t from = static_cast<size_t>(m_lineEnd + 1);
    if (from >= m_template.size()) return false;
    const size_t lf = m_template.find('\n', from);
    const size_t end = lf == std::string::npos ? m_template.size() : lf + 1;
    m_lineStart = static_cast<long>(from);
    m_lineEnd = static_cast<long>(end) - 1;
    m_line = m_template.substr(from, end - from);
    m_keyStart = m_keyEnd = 0;
    m_currentKey.clear();
    return true;
}

// Lines without a further key are flushed on the way, so the output holds the whole template only
// after this has returned false.
bool CReportToText::FindNextKey() {
    size_t at;
    while ((at = m_line.find("##", m_keyEnd)) == std::string::npos) {
        FlushLine();
        if (!NextLine()) return false;
    }
    // In "A ##X## B\n", at is 2, close is 5 and end is 7: the key is "##X##", its marks included,
    // and the line becomes "A  B\n" with both positions at 2.
    const size_t close = m_line.find("##", at + 2);
    size_t end = close == std::string::npos ? m_line.size() : close + 2;
    // A key without its closing "##" runs to the end of the line, the line break left out.
    if (close == std::string::npos && end > at && m_line[end - 1] == '\n') --end;
    m_currentKey = m_line.substr(at, end - at);
    m_keyStart = at;
    m_keyEnd = end;
    CutKey();
    return true;
}

bool CReportToText::ReplaceKey(const std::string& text) {
    CutKey();
    InsertText(text);
    return true;
}

// Drops the output made so far but keeps m_template, so the same template can be filled again from
// its first line.
void CReportToText::Rewind() {
    m_lineStart = m_lineEnd = -1;
    m_line.clear();
    m_keyStart = m_keyEnd = 0;
    m_currentKey.clear();
    m_output.clear();
}

bool CReportToText::Open(CSubObj* object, const std::string& templatePath) {
    if (!CReportBase::Open(object, templatePath)) return false;
    m_template = DiskFileReadText(templatePath.c_str());
    Rewind();
    // A template that fails the test is still used when the user answers Yes.
    if (CheckText(m_template.c_str())) return true;
    return AppMessageBox("QST_PRINT_WRONG_DOT", templatePath.c_str(), "", 0, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CReportToText::WriteTable(const std::string& key, CSubObj* object) {
    std::vector<std::string> columns;
    GetTableColumns(columns, key);
    CutKey();
    // Without an object the key just disappears from the line, which counts as success.
    if (!object) return true;
    if (columns.empty()) {
        InsertText("[]");
        FlushLine();
        return true;
    }
    std::vector<CAttr*> attrs;
    for (const std::string& column : columns) {
        std::string name = column;
        // ":ALL" asks for the unit in the heading and is no part of the attribute's name:
        // "LEN:ALL" looks up "LEN".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ":ALL") == 0) name.resize(name.size() - 4);
        CAttr* attr = object->GetAttr(name.c_str(), GA_CREATE | GA_BOUND | GA_QUIET);
        // The first column must exist because its attribute gives the number of rows. A later one
        // that is missing is kept as null and headed "[--]".
        if (attrs.empty() && !attr) {
            InsertText("--");
            return false;
        }
        attrs.push_back(attr);
    }
    // Two columns, the first with a unit and the second missing, give a heading such as "[[Length,
    // mm][--]]".
    std::string heading = "[";
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!attrs[c]) {
            heading += "[--]";
            continue;
        }
        const std::string& column = columns[c];
        const bool withUnit = column.size() > 4 && column.compare(column.size() - 4, 4, ":ALL") == 0;
        std::string title = Title(attrs[c]->GetName());
        if (withUnit) {
            const std::string unit = Title(attrs[c]->GetTemplateUnit());
            if (unit != "--") title += ", " + unit;
        }
        heading += "[" + title + "]";
    }
    InsertText(heading + "]");
    // The flush writes the rest of the template line too, so its line break ends the heading. The
    // rows then start on an empty line and bring their own breaks.
    FlushLine();
    const int rows = attrs[0]->GetCount();
    for (int r = 0; r < rows; ++r) {
        for (size_t c = 0; c < attrs.size(); ++c) {
            if (!attrs[c]) continue;
            InsertText(CellText(attrs[c], r));
            if (c + 1 < attrs.size()) InsertText("\t");
        }
        InsertText("\n");
        FlushLine();
    }
    return true;
}

// The output is kept after writing, so the report can be saved again under another path until
// Close or Rewind clears it.
bool CReportToText::Save(const std::string& path) {
    if (!IsInitialised()) return false;
    const std::string target = path.empty() ? DefaultOutputPath() : path;
    return !target.empty() && DiskFileWriteText(target.c_str(), m_output.c_str(), static_cast<int>(m_output.size()));
}

bool CReportToText::Close() {
    if (!IsInitialised()) return false;
    if (m_state & kOpen) {
        m_template.clear();
        m_output.clear();
        Rewind();
    }
    return CReportBase::Close();
}

bool CReportToText::Exit() { return CReportBase::Exit(); }

// The lead byte tells how many bytes follow: 0xC3 asks for one, and 0xA9 after it is in range.
// 0xA9 in the lead place fits no form and fails.
bool ReportTextIsUtf8(const char* text) {
    if (!text) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char lead = *p++;
        int follow;
        if (lead < 0x80) follow = 0;
        else if ((lead & 0xE0) == 0xC0) follow = 1;
        else if ((lead & 0xF0) == 0xE0) follow = 2;
        else if ((lead & 0xF8) == 0xF0) follow = 3;
        else if ((lead & 0xFC) == 0xF8) follow = 4;
        else if ((lead & 0xFE) == 0xFC) follow = 5;
        else return false;
        // The closing zero is below 0x80, so a sequence cut off at the end of the text fails here
        // before p can pass the end.
        for (int i = 0; i < follow; ++i, ++p)
            if (*p < 0x80 || *p > 0xBF) return false;
    }
    return true;
}

bool CReportToUTF8::CheckText(const char* text) { return ReportTextIsUtf8(text); }
