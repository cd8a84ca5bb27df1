// The translation of one window text through the application's title table.
#include "app/window_texts.h"

#include "framework/util/message.h"
#include "framework/util/titles.h"

std::string TranslateWindowText(const std::string& text) {
    MessageHost* host = MessageAppHost();
    if (!host || !host->titles) return text;
    const char* title = host->titles->Lookup(text.c_str(), kWindowTitleLookup);
    return title ? title : "";
}
