// The single-storm object that every profile, worksheet, plan and simulation control owns: the
// lookup of the one that governs an object of a simulation, and the object's own functions.
#pragma once

class CAttr;
class CSubObj;

/// The SINGLE_STORM_EROSIVITY_OBJ of the top-most owner of the object: through the
/// SINGLE_STORM_EROSIVITY_PTR of a WORKSHEET, SLOPE or PLAN, or for a MAN_SET_OBJ through the
/// SIM_CNTRL_STORM_SEQUENCE_PTR of the simulation control its MAN_SET_SIM_CNTRL_OBJ_PTR names.
/// The pointers are read as inputs of the running function; null for any other owner.
CSubObj* GetRootSingleStormObj(CSubObj* object);

/// The object's owner while it is alive; null without one.
CSubObj* LiveOwnerOf(CSubObj* object);
/// The target at the index of a pointer read as an input of the running function; null when
/// the object does not list the pointer.
CSubObj* ListedTarget(const char* pointer, CSubObj* object, int index = 0);

/// The slope whose coefficients give the storm sequence's lambda: the owner, or a worksheet's
/// (a plan's worksheet's) alternative slope; null for other owners. broken tells a worksheet or
/// plan chain that does not end in a slope.
CSubObj* SSCoefficientSlope(CSubObj* owner, bool& broken);
/// The initial-abstraction coefficient lambda of the storm sequence by owner: a simulation
/// control's own, a slope's (reached as SSCoefficientSlope does) model coefficient, else 0.
double SSLambdaOf(CSubObj* owner, bool& broken);

/// Start function: the storm-sequence source inputs are editable only under the storm-sequence
/// model choice; -1 without the object or its owner.
int FnSingleStormObj(CAttr* trigger, CSubObj* singleStorm);
/// Keeps the stored model choice and lets its dependants run again; returns 1.
int FnSingleStormModelChoice(CAttr* trigger, CSubObj* singleStorm);
