// The grid clipboard's text: the checks of its lines (exported C functions under their
// historic names), the text of a copied block and the field reader of a paste, and the paste
// command that runs a visual's paste once as one undoable group.
#pragma once
#include <string>

#include "framework/api/orvix.h"
#include "framework/core/command.h"

class CAttr;
class CVisualBase;
struct CSelection;

// ClipboardVerifyLines and ClipboardCountLines are exported C functions of the library (orvix.h).

/// Whether a byte may stand in a clipboard field: printable, a blank, or any byte 0x80 to 0xFF.
bool IsClipboardFieldByte(unsigned char c);
/// The lines of a block of the attribute's values, dimension 0 from first0 to last0 and
/// dimension 1 from first1 to last1: full-precision texts separated by tabs, CR LF after
/// every line.
std::string ClipboardBlockText(CAttr* attr, int first0, int last0, int first1, int last1);
/// Reads the field at the position (a tab there belongs to it) up to the next tab, line end
/// or zero byte; the position is left on the byte that ended it.
std::string ReadClipboardField(const char*& at);
/// Passes one line end: a CR or LF, and an LF right after it.
void SkipClipboardLineEnd(const char*& at);

/// The paste of a visual as one undoable step: the first Do runs the visual's paste with its
/// own list open as the group, so that every store of the paste lands in it; a redo does the
/// group again.
class CCmdPaste : public CMultiCommand {
public:
    explicit CCmdPaste(CVisualBase* visual);
    const char* GetName() override { return "CmdPaste"; }
    const char* GetTitle() override { return m_title.c_str(); }
    bool Do() override;
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;

private:
    CVisualBase* m_visual;
    bool m_done = false;
    std::string m_title;
};
