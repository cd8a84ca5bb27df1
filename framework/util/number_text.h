// Number texts: Int2Str and Flt2Str (declared in orvix.h) print into the calling thread's
// number text, valid until the thread's next conversion. Flt2Str accepts only a format with
// one floating conversion, so a caller's format can never read arguments that are not there.
#pragma once
#include <locale.h>

/// True when format is literal text (with "%%") around exactly one conversion of the form
/// %[-+ #0][width][.precision][l](f|F|e|E|g|G), width and precision of at most four digits.
bool IsFloatFormat(const char* format);

/// The "C" locale, for formatting that must not follow the process locale.
locale_t CLocaleHandle();
