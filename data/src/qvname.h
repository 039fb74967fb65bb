/* qvname.h - names shared by the web module and the inline assembler.
 *
 * The modules of this install folder define their names themselves; the
 * file is present so that the header generator qvdat.cpp is not run before
 * they load.
 */
#ifndef QVNAME_H
#define QVNAME_H
#endif
