// Macros that silence one compiler warning known to be false, put around the one function
// that sets it off, so the warning stays on everywhere else.
#pragma once

// GCC 12 reports -Wrestrict inside libstdc++'s string code when it inlines a short literal
// assigned to, inserted into or put before a std::string (GCC bug 105329); the code is right.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#define EROVAN2_FALSE_RESTRICT_OFF _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define EROVAN2_FALSE_RESTRICT_ON _Pragma("GCC diagnostic pop")
#else
#define EROVAN2_FALSE_RESTRICT_OFF
#define EROVAN2_FALSE_RESTRICT_ON
#endif
