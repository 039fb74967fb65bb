/* direct.h - folders and drives. The old mkdir takes one argument; a
 * second one, as POSIX code passes it, is ignored. */
#ifndef _INC_DIRECT
#define _INC_DIRECT

#include <crtdefs.h>

#ifndef _DISKFREE_T_DEFINED
#define _DISKFREE_T_DEFINED
struct _diskfree_t {
    unsigned total_clusters;
    unsigned avail_clusters;
    unsigned sectors_per_cluster;
    unsigned bytes_per_sector;
};
#endif

int _chdir(const char *);
char *_getcwd(char *, int);
int _mkdir(const char *);
int _rmdir(const char *);
int _chdrive(int);
char *_getdcwd(int, char *, int);
int _getdrive(void);
unsigned long _getdrives(void);
unsigned _getdiskfree(unsigned, struct _diskfree_t *);
int _wchdir(const wchar_t *);
wchar_t *_wgetcwd(wchar_t *, int);
wchar_t *_wgetdcwd(int, wchar_t *, int);
int _wmkdir(const wchar_t *);
int _wrmdir(const wchar_t *);
char *getcwd(char *, int);
int chdir(const char *);
int mkdir(const char *, ...);
int rmdir(const char *);

#endif
