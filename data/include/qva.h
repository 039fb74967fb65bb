/* qva.h - the default header.
 *
 * Never read by a program's compile: the compiler starts every compile
 * (without QVNOH or an origin) from the state this file and the headers it
 * includes leave behind, stored as the snapshot in "qv.ah" by the build.
 * Everything below is visible in every compile whether the program includes
 * the header or not, so these headers hold declarations, types, macros and
 * inline bodies only: no objects with storage, no string literals or code
 * at file scope, no DLL import blocks. Editing any of them needs a new
 * "qv.ah".
 */
#ifndef _QVA_H
#define _QVA_H

#include <crtdefs.h>
#include <stddef.h>
#include <stdarg.h>
#include <stdio.h>

#endif
