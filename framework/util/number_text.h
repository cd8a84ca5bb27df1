// Number texts: IntNumberText and FloatNumberText print into the calling thread's number
// text, valid until the thread's next conversion. FloatNumberText accepts only a format with
// one floating conversion, so a caller's format can never read arguments that are not there.
#pragma once
#include <locale.h>

#include <string>

/// The decimal text of value; the no value -100000000 gives "NaN".
const char* IntNumberText(int value);
/// IntNumberText left-padded with "0" to at least two characters.
std::string IntNumberText2Digits(int value);
/// value printed by format ("%lf" when null); the no value -1.0e8 and values that are not
/// finite give "NaN"; a format other than IsFloatFormat accepts gives an empty text.
const char* FloatNumberText(double value, const char* format);
/// The shortest decimal text that reads back as exactly value ("3.82e-05", "1", "0.1"); "NaN"
/// as FloatNumberText gives it.
const char* RoundTripNumberText(double value);

/// True when format is literal text (with "%%") around exactly one conversion of the form
/// %[-+ #0][width][.precision][l](f|F|e|E|g|G), width and precision of at most four digits.
bool IsFloatFormat(const char* format);

/// The "C" locale, for formatting that must not follow the process locale.
locale_t CLocaleHandle();
