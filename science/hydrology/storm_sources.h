// The storm-sequence sources of a single-storm object: the synchronisation of its internal
// slope with the owner and the source inputs, the toggled source check, the default source
// soil and management, and the checks of the two source pointers.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The built-in storm-sequence soil and management, opened from the built-in fileset.
inline constexpr const char* kStormSourceSoilName =
    "soils\\By texture\\silt loam\\silt loam (l-m OM, m perm) storm sequence";
inline constexpr const char* kStormSourceManName = "managements\\continuous fallow storm sequence";

/// Brings the internal slope of the single-storm object into step with its owner's climate
/// and contour system and with the source management, soil, length and steepness, under the
/// engine update lock (lowered on every exit). A new climate (from any but the default
/// climate), management or soil sets the return periods back to 1 year. The OR of the
/// changed flags of its stores; 0 without an internal slope.
int SingleStormSourceSync(CSubObj* singleStorm);

/// FN_SINGLE_STORM_SOURCE_CHECK: toggles SINGLE_STORM_SOURCE_CHECK, reads the source inputs so
/// that a change of any runs it again, and synchronises the internal slope.
int FnSingleStormSourceCheck(CAttr* trigger, CSubObj* singleStorm);
/// FN_SINGLE_STORM_SOURCE_SOIL_PTR / _MAN_PTR: under the storm-sequence model, a source that
/// names no open file, or a default, none or null entry, becomes the default source.
int FnSingleStormSourceSoilPtr(CAttr* trigger, CSubObj* singleStorm);
int FnSingleStormSourceManPtr(CAttr* trigger, CSubObj* singleStorm);

/// The default source soil (management): the built-in one, the built-in fileset opened when it
/// is not open; when it still is not, the owner's own soil (management).
std::string SSDefaultSourceSoilName(CSubObj* singleStorm, CAttr* pointer);
std::string SSDefaultSourceManName(CSubObj* singleStorm, CAttr* pointer);

/// VALIDATE_SS_SOURCE_SOIL_PTR / _MAN_PTR: a text holding "default" stores the default source
/// in its place and is itself refused (a user's edit is told so); another text is accepted. A
/// new source after a default one puts a changed return period back to its default.
int ValidateSSSourceSoilPtr(CAttr* attr, const char* text, int index, int flags);
int ValidateSSSourceManPtr(CAttr* attr, const char* text, int index, int flags);
