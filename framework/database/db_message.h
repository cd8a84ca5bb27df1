// The messages of the database layer: shown through the message routine with the layer's
// own captions.
#pragma once
#include <string>

inline constexpr const char* kDbCaption = "ORVIX (Dorvel)";
inline constexpr const char* kDbErrorCaption = "Dorvel Error";

/// Shows a message whose pattern takes up to two texts for "%s"; the button pressed, 0 when
/// nothing was shown.
int DbMessage(const char* pattern, const char* arg1, const char* arg2, unsigned type,
              const char* caption = kDbCaption);
/// Replaces the calling thread's last-error text of the function API (through the host the
/// core installs; nothing without one).
void DbSetLastError(const char* text);

/// Shows a stop message about a location that does not open (its pattern takes the location
/// for "%s"), keeps the text as the calling thread's open refusal and makes it the function
/// API's last-error text.
void DbRefuseLocation(const char* pattern, const std::string& location);
/// Why the calling thread's latest open of a location was refused; empty when it was not
/// (the caller clears it before an open).
std::string& DbOpenRefusal();

/// The message of a location that does not exist and was not asked to be created.
inline constexpr const char* kDbNoSuchDatabase = "%s: no such database.";
/// The message of a location that is neither a regular file nor a folder (a pipe, a device).
inline constexpr const char* kDbNotAFileOrFolder =
    "%s is neither a regular file nor a folder, so it cannot be a database.";
