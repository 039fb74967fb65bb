/* stat.h (sys/stat.h) - file status.
 *
 * Four layouts, by the widths of size and times: _stat (= _stat32),
 * _stati64, _stat64i32 and _stat64 (= __stat64); 64-bit members are 8-byte
 * aligned. struct stat is the _stat layout, and stat and fstat are bodies
 * over _stat and _fstat.
 */
#ifndef _INC_STAT
#define _INC_STAT

#include <crtdefs.h>
#include <types.h>

/* Defines the mode bits and the status records that the file queries fill in. A caller passes a
   path or an open descriptor together with a record of the layout belonging to that function,
   checks the int result, then tests st_mode with the masks or the S_IS macros. stat and fstat only
   forward through a pointer cast, so they depend on two of the structs staying identical. */
#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFIFO 0x1000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040
#define S_IFMT _S_IFMT
#define S_IFDIR _S_IFDIR
#define S_IFCHR _S_IFCHR
#define S_IFREG _S_IFREG
#define S_IREAD _S_IREAD
#define S_IWRITE _S_IWRITE
#define S_IEXEC _S_IEXEC
/* Compares the whole type field instead of testing one bit: 0x81B6 & 0xF000 gives 0x8000, a
   regular file, whatever the permission bits hold. */
#define S_ISDIR(m) (((m) & _S_IFMT) == _S_IFDIR)
#define S_ISREG(m) (((m) & _S_IFMT) == _S_IFREG)
#define S_ISCHR(m) (((m) & _S_IFMT) == _S_IFCHR)

struct _stat32 {
    _dev_t st_dev;
    _ino_t st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    _dev_t st_rdev;
    _off_t st_size;
    __time32_t st_atime;
    __time32_t st_mtime;
    __time32_t st_ctime;
};
struct _stat {
    _dev_t st_dev;
    _ino_t st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    _dev_t st_rdev;
    _off_t st_size;
    time_t st_atime;
    time_t st_mtime;
    time_t st_ctime;
};
/* Must keep the members, types and order of struct _stat, because stat and fstat hand a pointer to
   this struct to functions that write the other. */
struct stat {
    _dev_t st_dev;
    _ino_t st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    _dev_t st_rdev;
    _off_t st_size;
    time_t st_atime;
    time_t st_mtime;
    time_t st_ctime;
};
struct _stati64 {
    _dev_t st_dev;
    _ino_t st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    _dev_t st_rdev;
    int64 st_size;
    time_t st_atime;
    time_t st_mtime;
    time_t st_ctime;
};
struct _stat64i32 {
    _dev_t st_dev;
    _ino_t st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    _dev_t st_rdev;
    _off_t st_size;
    __time64_t st_atime;
    __time64_t st_mtime;
    __time64_t st_ctime;
};
struct _stat64 {
    _dev_t st_dev;
    _ino_t st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    _dev_t st_rdev;
    int64 st_size;
    __time64_t st_atime;
    __time64_t st_mtime;
    __time64_t st_ctime;
};
/* A textual alias, so struct __stat64 and struct _stat64 are one type and need no cast between
   them. */
#define __stat64 _stat64

int _fstat32(int, struct _stat32 *);
int _stat32(const char *, struct _stat32 *);
int _wstat32(const wchar_t *, struct _stat32 *);
int _fstat64i32(int, struct _stat64i32 *);
int _fstat64(int, struct _stat64 *);
int _stat64i32(const char *, struct _stat64i32 *);
int _stat64(const char *, struct _stat64 *);
int _wstat64i32(const wchar_t *, struct _stat64i32 *);
int _wstat64(const wchar_t *, struct _stat64 *);
int _fstat(int, struct _stat *);
int _fstati64(int, struct _stati64 *);
int _stat(const char *, struct _stat *);
int _stati64(const char *, struct _stati64 *);
int _wstat(const wchar_t *, struct _stat *);
int _wstati64(const wchar_t *, struct _stati64 *);

/* The function and the struct share a name, so the type must be written with its struct keyword. */
int stat(const char *name, struct stat *st)
{
    return _stat(name, (struct _stat *)st);
}

int fstat(int fd, struct stat *st)
{
    return _fstat(fd, (struct _stat *)st);
}

#endif
