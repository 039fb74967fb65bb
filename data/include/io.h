/* io.h - low-level files and file searches.
 *
 * _findfirst returns a long handle; the finddata layouts carry 32-bit
 * times.
 */
#ifndef _INC_IO
#define _INC_IO

#include <crtdefs.h>

/* Declares file access through integer descriptors, together with directory searches. A search
   starts with _findfirst, passes the returned handle to _findnext until that gives -1, and ends
   with _findclose to release the handle. The i64 forms follow the same order but need their own
   structure, because the size member is wider. */
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

#ifndef _FSIZE_T_DEFINED
#define _FSIZE_T_DEFINED
typedef unsigned long _fsize_t;
#endif

struct _finddata_t {
    /* A combination of _A_ bits; _A_NORMAL is zero, so it needs a comparison, not &. */
    unsigned attrib;
    time_t time_create;
    time_t time_access;
    time_t time_write;
    _fsize_t size;
    /* Holds the bare name without its folder, so the caller must add the search path before
       opening it. */
    char name[260];
};
struct _finddatai64_t {
    unsigned attrib;
    time_t time_create;
    time_t time_access;
    time_t time_write;
    /* Sizes of 4 GB and above do not fit the 32-bit _fsize_t of the other structure. */
    int64 size;
    char name[260];
};

/* Returns 0 when access is allowed and -1 otherwise, so success tests as false. */
int _access(const char *, int);
int _chmod(const char *, int);
int _chsize(int, long);
int _close(int);
int _commit(int);
int _creat(const char *, int);
int _dup(int);
int _dup2(int, int);
int _eof(int);
long _filelength(int);
int64 _filelengthi64(int);
intptr_t _findfirst(const char *, struct _finddata_t *);
int _findnext(intptr_t, struct _finddata_t *);
intptr_t _findfirsti64(const char *, struct _finddatai64_t *);
int _findnexti64(intptr_t, struct _finddatai64_t *);
int _findclose(intptr_t);
int _isatty(int);
int _locking(int, int, long);
long _lseek(int, long, int);
/* Writes the unique name over the template, so the argument must be a writable buffer, not a
   literal. */
char *_mktemp(char *);
/* The variable argument is the permission mode, needed when the flags contain _O_CREAT. */
int _open(const char *, int, ...);
int _pipe(int *, unsigned int, int);
/* May return fewer bytes than asked; 0 means end of file and -1 an error. */
int _read(int, void *, unsigned int);
int _setmode(int, int);
int _sopen(const char *, int, int, ...);
long _tell(int);
int _umask(int);
int _write(int, const void *, unsigned int);
int64 _lseeki64(int, int64, int);
int64 _telli64(int);
int _waccess(const wchar_t *, int);
int _wchmod(const wchar_t *, int);
int _wcreat(const wchar_t *, int);
int _wunlink(const wchar_t *);
int _wrename(const wchar_t *, const wchar_t *);
int _wopen(const wchar_t *, int, ...);
int _wsopen(const wchar_t *, int, int, ...);
wchar_t *_wmktemp(wchar_t *);
intptr_t _get_osfhandle(int);
/* The new descriptor takes over the system handle: _close on it closes the handle too. */
int _open_osfhandle(intptr_t, int);
int _unlink(const char *);
int lseek(int, long, int);
int setmode(int, int);
int open(const char *, int, ...);
int dup2(int, int);
int dup(int);
int access(const char *, int);
int chsize(int, long);
int chmod(const char *, int);
int umask(int);
int write(int, const void *, unsigned int);
int read(int, void *, unsigned int);
int close(int);
int unlink(const char *);
int isatty(int);
long filelength(int);

#endif
