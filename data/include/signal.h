/* signal.h - signals; handlers take the default calling convention. */
#ifndef _INC_SIGNAL
#define _INC_SIGNAL

/* Declares signal registration and raising; handlers are pointers to functions taking the signal
   number, and 0, 1 and -1 are reserved as special handler values. */
typedef int sig_atomic_t;
typedef void (*__p_sig_fn_t)(int);

#define NSIG 23
#define SIGINT 2
#define SIGILL 4
#define SIGFPE 8
#define SIGSEGV 11
#define SIGTERM 15
#define SIGBREAK 21
#define SIGABRT 22
#define SIG_DFL ((__p_sig_fn_t)0)
#define SIG_IGN ((__p_sig_fn_t)1)
#define SIG_ERR ((__p_sig_fn_t)-1)

__p_sig_fn_t signal(int, __p_sig_fn_t);
int raise(int);

#endif
