/* orvix.h: the function API of liborvix, the one public header for clients of the library
 * (the desktop program, the automation package, outside programs). Plain C, UTF-8 byte
 * strings; no entry throws; handles are checked against the sets of live handles. */
#ifndef OROVIX_ORVIX_H
#define OROVIX_ORVIX_H

#ifdef __cplusplus
extern "C" {
#endif

#define ORVIX_API __attribute__((visibility("default")))

/* ---- Application: start, close, last error, messages ---------------------------------- */

/* ---- Number texts and dates ------------------------------------------------------------ */

/* ---- XML entity codec ------------------------------------------------------------------ */

/* ---- Registry --------------------------------------------------------------------------- */

/* ---- Titles and messages ---------------------------------------------------------------- */

/* ---- Engine ----------------------------------------------------------------------------- */

/* ---- Files ------------------------------------------------------------------------------ */

/* ---- Attributes ------------------------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif
