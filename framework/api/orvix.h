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

/* ---- Per-thread state ----------------------------------------------------------------- */

typedef struct COrvixThread COrvixThread;
/* A state for the calling thread with the session of parent (the core's when null), replacing
 * the one it had; a worker calls it first with the state of the thread that started it.
 * Null when the core is closed. */
ORVIX_API COrvixThread* OrvixThreadNew(COrvixThread* parent);

/* ---- Number texts and dates ------------------------------------------------------------ */

/* ---- XML entity codec ------------------------------------------------------------------ */

/* ---- Registry --------------------------------------------------------------------------- */

/* ---- Titles and messages ---------------------------------------------------------------- */

/* ---- Engine ----------------------------------------------------------------------------- */

/* ---- Files ------------------------------------------------------------------------------ */

/* ---- Attributes ------------------------------------------------------------------------- */

/* ---- Science utilities ------------------------------------------------------------------ */

/* low when value < low, else high when value > high, else value. */
ORVIX_API int Clip(int value, int low, int high);

#ifdef __cplusplus
}
#endif

#endif
