/* process.h - threads and child processes.
 *
 * The start routine of _beginthread takes the default convention, that of
 * _beginthreadex is stdcall. The _exec and _spawn lists end with NULL.
 */
#ifndef _INC_PROCESS
#define _INC_PROCESS

#include <crtdefs.h>

/* Declares thread start and end and the launching of programs. A successful _exec call replaces
   the process and doesn't return; _spawn takes a mode first and returns the exit code with _P_WAIT
   or a process handle with _P_NOWAIT. In both families l means an argument list, v an array, p a
   PATH search and e an environment. */
#define _P_WAIT 0
#define _P_NOWAIT 1
#define _P_OVERLAY 2
#define _P_NOWAITO 3
#define _P_DETACH 4
#define P_WAIT _P_WAIT
#define P_NOWAIT _P_NOWAIT
#define P_OVERLAY _P_OVERLAY
#define P_NOWAITO _P_NOWAITO
#define P_DETACH _P_DETACH
#define _WAIT_CHILD 0
#define _WAIT_GRANDCHILD 1

/* Returns -1 on failure. The thread's handle is closed when the thread ends, so the caller must
   not close it and can't rely on it for waiting. */
uintptr_t _beginthread(void (*)(void *), unsigned, void *);
void _endthread(void);
/* Returns 0 on failure, not -1. The handle stays open after the thread ends, so the caller can
   wait on it and must close it. */
uintptr_t _beginthreadex(void *, unsigned, unsigned (stdcall *)(void *), void *, unsigned, unsigned *);
void _endthreadex(unsigned);
/* Runs the exit handlers and flushes streams but returns to the caller; _c_exit skips those steps. */
void _cexit(void);
void _c_exit(void);
int _getpid(void);
/* Takes a process handle from a _P_NOWAIT spawn and stores the exit code through the first
   argument. */
intptr_t _cwait(int *, intptr_t, int);
intptr_t _execl(const char *, const char *, ...);
/* The environment array follows the NULL that ends the argument list. */
intptr_t _execle(const char *, const char *, ...);
intptr_t _execlp(const char *, const char *, ...);
intptr_t _execlpe(const char *, const char *, ...);
intptr_t _execv(const char *, const char *const *);
intptr_t _execve(const char *, const char *const *, const char *const *);
intptr_t _execvp(const char *, const char *const *);
intptr_t _execvpe(const char *, const char *const *, const char *const *);
intptr_t _spawnl(int, const char *, const char *, ...);
intptr_t _spawnle(int, const char *, const char *, ...);
intptr_t _spawnlp(int, const char *, const char *, ...);
intptr_t _spawnlpe(int, const char *, const char *, ...);
intptr_t _spawnv(int, const char *, const char *const *);
intptr_t _spawnve(int, const char *, const char *const *, const char *const *);
intptr_t _spawnvp(int, const char *, const char *const *);
intptr_t _spawnvpe(int, const char *, const char *const *, const char *const *);
int system(const char *);
intptr_t _wexecl(const wchar_t *, const wchar_t *, ...);
intptr_t _wexecle(const wchar_t *, const wchar_t *, ...);
intptr_t _wexeclp(const wchar_t *, const wchar_t *, ...);
intptr_t _wexeclpe(const wchar_t *, const wchar_t *, ...);
intptr_t _wexecv(const wchar_t *, const wchar_t *const *);
intptr_t _wexecve(const wchar_t *, const wchar_t *const *, const wchar_t *const *);
intptr_t _wexecvp(const wchar_t *, const wchar_t *const *);
intptr_t _wexecvpe(const wchar_t *, const wchar_t *const *, const wchar_t *const *);
intptr_t _wspawnl(int, const wchar_t *, const wchar_t *, ...);
intptr_t _wspawnle(int, const wchar_t *, const wchar_t *, ...);
intptr_t _wspawnlp(int, const wchar_t *, const wchar_t *, ...);
intptr_t _wspawnlpe(int, const wchar_t *, const wchar_t *, ...);
intptr_t _wspawnv(int, const wchar_t *, const wchar_t *const *);
intptr_t _wspawnve(int, const wchar_t *, const wchar_t *const *, const wchar_t *const *);
intptr_t _wspawnvp(int, const wchar_t *, const wchar_t *const *);
intptr_t _wspawnvpe(int, const wchar_t *, const wchar_t *const *, const wchar_t *const *);
int _wsystem(const wchar_t *);
intptr_t _loaddll(char *);
int _unloaddll(intptr_t);
int (*_getdllprocaddr(intptr_t, char *, intptr_t))(void);

#endif
