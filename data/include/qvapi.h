/* qvapi.h - stand-in until the compiled programs' interface header is
 * written: the guard the preprocessor's implicit include expects. */
#ifndef QVAPI_H
#define QVAPI_H
#endif
