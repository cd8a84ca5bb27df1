// The translation of window texts: every dialog caption, label and button text is a title
// key, looked up the one way all window texts are (remote prefixes removed, the text and then
// what follows each ":" tried, first line only, a missing key-like text reported silently
// once); a text that has no title stays as it is.
#pragma once
#include <string>

/// The title lookup of window, frame and table titles.
inline constexpr int kWindowTitleLookup = 0x573;

/// The translation of one window text; the text itself without a title table.
std::string TranslateWindowText(const std::string& text);
