/* setjmp.h - non-local jumps.
 *
 * The compiler gives _setjmp and longjmp routines of its own; they keep
 * esp, ebp, esi, edi, ebx and the return address. setjmp is a macro: there
 * is no function of that name.
 */
#ifndef _INC_SETJMP
#define _INC_SETJMP

#define _JBLEN 16
typedef int jmp_buf[_JBLEN];

int _setjmp(jmp_buf);
void longjmp(jmp_buf, int);
#define setjmp(b) _setjmp(b)

#endif
