// The catalog's numbered names, one enumeration each: parameter kinds (the element kind
// table's numbers), parameter flags, function flags, dependency bits and object-type flags.
// Kept free of includes so that every part that tests a flag can afford it.
#pragma once

/// Parameter kinds, numbered as the element kind table numbers them.
enum ListingKind : int {
    KIND_NONE = 0, KIND_BIT = 1, KIND_BOL = 2, KIND_DTE = 3, KIND_FLT = 4, KIND_LST = 5, KIND_PIC = 6,
    KIND_OBR = 7, KIND_RMT = 8, KIND_STA = 9, KIND_STR = 10, KIND_SBR = 11, KIND_OVR = 12, KIND_INT = 13,
};

/// Parameter flags.
enum ListingFlags : unsigned {
    ACF_NO_USER_SIZE = 1,
    ACF_NO_USER_EDIT = 2,
    ACF_INTEGRAL = 4,
    ACF_ALLOW_NONE = 8,
    ACF_ALLOW_CUSTOM = 16,
    ACF_NO_SET_CHANGED = 32,
    ACF_NO_NAN = 64,
    ACF_ALLOW_INTERNAL = 128,
    ACF_ALLOW_NULL = 256,
    ACF_ALLOW_COMBO_NO_FN = 512,
    ACF_COMBO_INIT = 1024,  ///< also set when the name enters the catalog's combination keys
    ACF_CHOICES_AT_RUN_TIME = 2048,  ///< choices built by the parameter's function: a stored value is kept on load
};

/// Function flags.
enum FnFlags : unsigned {
    FNF_NONE = 0,
    FNF_CONCUR = 1,
    FNF_RUN_ON_INDEX = 2,
    FNF_NORUN_RESIZE_AFFECTED = 4,
    FNF_FORCE_AUTOUPDATE = 8,
    FNF_NORUN_RESIZE_TERM = 16,
    FNF_BREAK_TERM_LOOP = 32,
    FNF_NO_RUN_INTERLOCKS = 64,
    FNF_PROMOTABLE = 128,
    FNF_INTERLOCK_NOTHROW = 256,
    FNF_DONT_ALLOW_SUBOBJ_TERMS = 512,
    FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE = 1024,
    FNF_COMBO_FN = 2048,
    FNF_REFACTOR = 4096,
    FNF_RUN_OBJ_FN_ON_SAVING = 8192,
};

/// How a function depends on a parameter (bits of its dependency map).
enum FnDepType : unsigned {
    FNDEP_LISTED = 1,
    FNDEP_WRITTEN = 2,
    FNDEP_TERM = 4,      ///< the function reads the parameter
    FNDEP_AFFECTED = 8,  ///< the function calculates the parameter
};

/// Object-type flags.
enum ObjTypeFlags : unsigned {
    OBJT_NONE = 0,
    OBJT_MODAL = 1,
    OBJT_NOSAVE = 2,
    OBJT_ISFILE = 4,
    OBJT_NOCLOSE = 8,
    OBJT_UNIQUE = 16,
    OBJT_NOCLOSE_LAZY = 32,
    OBJT_BUILTIN = OBJT_NOSAVE | OBJT_NOCLOSE | OBJT_UNIQUE,
    OBJT_INTERNAL = OBJT_BUILTIN,
};
