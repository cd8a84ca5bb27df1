// The message routine: hook, XML message form, nesting, show-once marks, type from the key,
// formatting, last error, the messages log, showing through callback code 2048 and the
// command-log record of every message.
#include "framework/util/message.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/util/orvix_thread.h"
#include "framework/util/session_log.h"
#include "framework/util/signed_file.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

// Turns a message request into a log entry, an optional message box and a button number. A host's
// hook, when set, answers in place of everything else. Otherwise HandleMessage unpacks an XML
// request, applies the nesting limit and the show-once marks, formats the text through the title
// table, logs it, asks the notification callback to show it, and logs the answer. TitlesMessageBox
// wraps this for an explicit host, while AppMessageBox uses the host registered here, which is
// borrowed and not owned.
MessageHost* g_appHost = nullptr;

constexpr size_t kLongArgument = 64;

// The text between the first "<name>" and the following "</name>", or "".
std::string ElementText(const std::string& xml, const std::string& name) {
    // Finds the bare tag, so a start tag with attributes does not match. An absent element and an
    // empty one both give "", which the caller treats as not specified.
    size_t open = xml.find("<" + name + ">");
    if (open == std::string::npos) return {};
    size_t start = open + name.size() + 2;
    size_t close = xml.find("</" + name + ">", start);
    return close == std::string::npos ? std::string() : xml.substr(start, close - start);
}

// A value that does not read as 1 clears the bit, so an XML document can also switch off an option
// the caller passed.
void SetOption(int& options, int bit, const std::string& value) {
    if (StrToBoolInt(value.c_str()) == 1) options |= bit;
    else options &= ~bit;
}

std::string XmlDecodeText(const std::string& text) {
    std::string result;
    const char* decoded = XMLDecodeInto(text.c_str(), &result, XML_CODEC_TEXT);
    return decoded ? decoded : "";
}

// Show-once marks keep a long argument as its digest, so marks stay short.
std::string ArgumentMark(const char* argument) {
    std::string text = argument ? argument : "";
    // A text of exactly 64 bytes is kept as it is; from 65 bytes on, the digest stands in for it.
    if (text.size() <= kLongArgument) return text;
    return HmacBufferHex(text.data(), static_cast<int>(text.size()));
}

// True when the mark was set before; sets it otherwise.
bool SeenBefore(CTitleTables& titles, const std::string& mark) {
    // The marks are session titles in the title table itself, so they last as long as those titles
    // do.
    const char* seen = titles.Lookup(mark.c_str(), TITLE_SHOW_ONCE_MARK);
    if (seen && std::strcmp(seen, "1") == 0) return true;
    titles.SetTitle(mark.c_str(), "1", TITLE_SESSION);
    return false;
}

unsigned TypeFromKey(const std::string& key, unsigned type) {
    // An icon chosen by the caller wins over the key's prefix.
    if ((type & MB_ICONMASK) == 0) {
        if (key.compare(0, 4, "ERR_") == 0) type |= MB_ICONSTOP;
        else if (key.compare(0, 4, "QST_") == 0) type |= MB_ICONQUESTION;
        else if (key.compare(0, 4, "INF_") == 0) type |= MB_ICONINFORMATION;
        else if (key.compare(0, 4, "WRN_") == 0) type |= MB_ICONEXCLAMATION;
    }
    // Independent of the icon: a question key still gets Yes and No buttons unless the caller
    // chose other buttons. "QST_X" with type 0 ends up with the question icon and Yes/No.
    if (key.compare(0, 4, "QST_") == 0 && (type & MB_TYPEMASK) == 0) type |= MB_YESNO;
    return type;
}

const char* TypePrefix(unsigned type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONSTOP: return "Stop:  ";
        case MB_ICONQUESTION: return "Query: ";
        case MB_ICONEXCLAMATION: return "Alert: ";
        case MB_ICONINFORMATION: return "Info:  ";
        default: return "Note:  ";
    }
}

// Raises the thread's message depth for the lifetime of the guard.
class DepthGuard {
public:
    // Holds a reference to the thread's own counter, so the destructor restores it on early
    // returns and exceptions alike.
    DepthGuard() : m_depth(ThreadGetInt("MessageAux::depth")) { ++m_depth; }
    ~DepthGuard() { --m_depth; }

private:
    int& m_depth;
};

int HandleMessage(const MessageHost& host, MessageRequest request) {
    if (host.hook)
        return host.hook(request.text, request.arg1, request.arg2, request.options, request.type, request.caption);
    if (!request.text || !*request.text) return 2;
    if (!host.titles) return 0;
    CTitleTables& titles = *host.titles;
    const std::string key = request.text;
    std::string text = key;
    std::string caption = request.caption ? request.caption : "";
    int options = request.options;

    if (key.find("<?xml") != std::string::npos || key.find("<MessageBox>") != std::string::npos) {
        std::string value = ElementText(key, "Assert");
        if (!value.empty()) SetOption(options, MSG_ASSERT, value);
        value = ElementText(key, "Caption");
        if (!value.empty() && caption.empty()) caption = XmlDecodeText(value);
        value = ElementText(key, "Silent");
        if (!value.empty()) SetOption(options, MSG_SILENT, value);
        value = ElementText(key, "Text");
        if (!value.empty()) text = XmlDecodeText(value);
    }
    if (caption.empty()) caption = titles.Lookup("DLG_MESSAGEBOX_CAPTION", TITLE_FIND);

    // Showing or formatting a message can raise another one. Depths 0, 1 and 2 go on; a fourth
    // nested message is dropped before it is logged.
    if (ThreadGetInt("MessageAux::depth") > 2) return 0;
    DepthGuard depth;

    const bool silent = (options & (MSG_SILENT | MSG_SILENT_TOO)) || host.launchedByAutomation;
    // The mark is set even when the message is silent, so a silent first occurrence uses up the
    // single showing.
    if ((options & MSG_ONCE_PER_KEY) && SeenBefore(titles, key + ":#SHOWNONCE")) return 0;
    if ((options & MSG_ONCE_PER_ARGS) &&
        SeenBefore(titles, key + ":#SHOWNONCE:" + ArgumentMark(request.arg1) + ":" + ArgumentMark(request.arg2)))
        return 0;
    // The prefix is taken from the original request, not the decoded text, so an XML document
    // starting with "<" keeps the caller's type.
    const unsigned type = TypeFromKey(key, request.type);
    const std::string formatted = titles.Format(text.c_str(), request.arg1, request.arg2);
    if ((options & MSG_LAST_ERROR) && host.setLastError) host.setLastError(formatted.c_str());
    if (host.logs) host.logs->Write(LOG_MSSG, TypePrefix(type) + formatted + "\n");

    int button = 0;
    if (!silent) {
        // The box carries pointers into the local strings, which are valid only until the callback
        // returns.
        NotifyMessageBox box{formatted.c_str(), caption.c_str(), type};
        button = NotifyHost(host, NOTIFY_MESSAGE_BOX, &box);
    }
    if (host.logs) {
        // A literal text or XML document is logged with ID '?', since it is no title key. A silent
        // message logs button 0 as "(NONE)".
        LogScope(host.logs, LOG_HIST, "user", "Message", "button='%s' ID='%s' %s><text s='%s'/>\n</user>\n",
                 MessageBoxButtonName(button), TitleLooksLikeKey(key.c_str()) ? key.c_str() : "?",
                 silent ? " silent='1'" : "", LogAttrText(formatted).c_str());
    }
    return button;
}

}  // namespace

int TitlesMessageBox(const MessageHost& host, MessageRequest request) {
    try {
        // Exceptions from the hook, the formatting or the callback end here, so reporting an error
        // cannot raise a new one in the caller.
        return HandleMessage(host, request);
    } catch (...) {
        return 0;
    }
}

void MessageSetAppHost(MessageHost* host) { g_appHost = host; }

MessageHost* MessageAppHost() { return g_appHost; }

int AppMessageBox(const char* keyOrText, const char* arg1, const char* arg2, int options, unsigned type) {
    if (!g_appHost) return 0;
    return TitlesMessageBox(*g_appHost, {keyOrText, arg1, arg2, options, type, nullptr});
}

const char* MessageBoxButtonName(int button) {
    static const char* const names[] = {"(NONE)", "OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO", "CLOSE", "HELP"};
    if (button >= 0 && button <= 9) return names[button];
    // The decimal text lives in the thread's scratch string and is overwritten by the next unnamed
    // button on that thread.
    std::string& text = ThreadGetString("MessageBoxButtonName");
    text = std::to_string(button);
    return text.c_str();
}

int NotifyHost(const MessageHost& host, int code, void* data) { return host.notify ? host.notify(code, data) : 0; }
