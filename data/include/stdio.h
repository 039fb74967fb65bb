/* stdio.h - streams and formatted input and output.
 *
 * stdin, stdout and stderr are the library's own C run-time streams, handed
 * out by QV_stdin, QV_stdout and QV_stderr; the stream functions act on
 * those same objects. FILE has the run time's 32-byte layout; getc and
 * putc are calls. snprintf and vsnprintf are bodies here with the standard
 * results (the run time's vsnprintf and _snprintf neither terminate on
 * overflow nor give the needed length).
 */
#ifndef _INC_STDIO
#define _INC_STDIO

#include <crtdefs.h>

#ifndef _FILE_DEFINED
#define _FILE_DEFINED
/* Declares the stream object and the narrow and wide input and output functions over it, and
   builds the two bounded formatters on run-time calls. Code gets a FILE pointer from an opening
   function or the standard stream macros and passes it back to the other calls. The run time reads
   and writes these members itself, so their order and sizes are fixed. snprintf only locates its
   variable arguments and leaves measuring, cutting and terminating to vsnprintf. */
struct _iobuf {
    char *_ptr;
    int _cnt;
    char *_base;
    int _flag;
    int _file;
    int _charbuf;
    int _bufsiz;
    char *_tmpfname;
};
typedef struct _iobuf FILE;
#endif

#ifndef _FPOS_T_DEFINED
#define _FPOS_T_DEFINED
/* A plain 64-bit integer, so a position saved by fgetpos can lie beyond the range of the long that
   ftell returns. */
typedef int64 fpos_t;
#endif

#define BUFSIZ 512
#define EOF (-1)
#define FILENAME_MAX 260
#define FOPEN_MAX 20
#define _SYS_OPEN 20
#define L_tmpnam 14
#define TMP_MAX 32767
#define _IOREAD 0x0001
#define _IOWRT 0x0002
/* The three buffering modes are arguments for setvbuf, while the names around them are bits of
   _flag. _IOLBF and _IOSTRG share 0x0040, so the value means different things in the two places. */
#define _IOFBF 0x0000
#define _IOLBF 0x0040
#define _IONBF 0x0004
#define _IOMYBUF 0x0008
#define _IOEOF 0x0010
#define _IOERR 0x0020
#define _IOSTRG 0x0040
#define _IORW 0x0080
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2

FILE *QV_stdin(void);
FILE *QV_stdout(void);
FILE *QV_stderr(void);
/* Each use is a function call, so these names cannot initialise a static object, but they can be
   passed wherever a FILE pointer is expected. */
#define stdin (QV_stdin())
#define stdout (QV_stdout())
#define stderr (QV_stderr())

void _lock_file(FILE *);
void _unlock_file(FILE *);
int _fseeki64(FILE *, int64, int);
int64 _ftelli64(FILE *);
int _filbuf(FILE *);
int _flsbuf(int, FILE *);
FILE *_fsopen(const char *, const char *, int);
void clearerr(FILE *);
int fclose(FILE *);
int _fcloseall(void);
FILE *_fdopen(int, const char *);
int feof(FILE *);
int ferror(FILE *);
int fflush(FILE *);
int fgetc(FILE *);
int _fgetchar(void);
int fgetpos(FILE *, fpos_t *);
char *fgets(char *, int, FILE *);
int _fileno(FILE *);
int _flushall(void);
FILE *fopen(const char *, const char *);
int fprintf(FILE *, const char *, ...);
int fputc(int, FILE *);
int _fputchar(int);
int fputs(const char *, FILE *);
size_t fread(void *, size_t, size_t, FILE *);
FILE *freopen(const char *, const char *, FILE *);
int fscanf(FILE *, const char *, ...);
int fsetpos(FILE *, const fpos_t *);
int fseek(FILE *, long, int);
long ftell(FILE *);
size_t fwrite(const void *, size_t, size_t, FILE *);
int getc(FILE *);
int getchar(void);
int _getmaxstdio(void);
char *gets(char *);
int _getw(FILE *);
void perror(const char *);
int _pclose(FILE *);
FILE *_popen(const char *, const char *);
int printf(const char *, ...);
int putc(int, FILE *);
int putchar(int);
int puts(const char *);
int _putw(int, FILE *);
int remove(const char *);
int rename(const char *, const char *);
int _unlink(const char *);
void rewind(FILE *);
int _rmtmp(void);
int scanf(const char *, ...);
int sscanf(const char *, const char *, ...);
int _snscanf(const char *, size_t, const char *, ...);
int wscanf(const wchar_t *, ...);
int swscanf(const wchar_t *, const wchar_t *, ...);
int _snwscanf(const wchar_t *, size_t, const wchar_t *, ...);
void setbuf(FILE *, char *);
int _setmaxstdio(int);
int setvbuf(FILE *, char *, int, size_t);
int _snprintf_s(char *, size_t, size_t, const char *, ...);
int sprintf_s(char *, size_t, const char *, ...);
FILE *tmpfile(void);
char *tmpnam(char *);
int ungetc(int, FILE *);
int vfprintf(FILE *, const char *, va_list);
int vfprintf_s(FILE *, const char *, va_list);
int vprintf(const char *, va_list);
int vprintf_s(const char *, va_list);
int _vsnprintf_s(char *, size_t, size_t, const char *, va_list);
int _snprintf(char *, size_t, const char *, ...);
int _vsnprintf(char *, size_t, const char *, va_list);
int vsprintf_s(char *, size_t, const char *, va_list);
int sprintf(char *, const char *, ...);
int vsprintf(char *, const char *, va_list);
int _vscprintf(const char *, va_list);
int _vsnprintf_c(char *, size_t, const char *, va_list);
int _printf_p(const char *, ...);
int _sprintf_p(char *, size_t, const char *, ...);
int _vfprintf_p(FILE *, const char *, va_list);
int _printf_p_l(const char *, _locale_t, ...);
int _vprintf_s_l(const char *, _locale_t, va_list);
int _vfprintf_p_l(FILE *, const char *, _locale_t, va_list);
int _vfprintf_s_l(FILE *, const char *, _locale_t, va_list);
int _sprintf_p_l(char *, size_t, const char *, _locale_t, ...);
FILE *_wfsopen(const wchar_t *, const wchar_t *, int);
wint_t fgetwc(FILE *);
wint_t fputwc(wchar_t, FILE *);
wint_t getwc(FILE *);
wint_t getwchar(void);
wint_t putwc(wchar_t, FILE *);
wint_t putwchar(wchar_t);
wint_t ungetwc(wint_t, FILE *);
wchar_t *fgetws(wchar_t *, int, FILE *);
int fputws(const wchar_t *, FILE *);
wchar_t *_getws(wchar_t *);
int _putws(const wchar_t *);
int fwprintf(FILE *, const wchar_t *, ...);
int wprintf(const wchar_t *, ...);
int vfwprintf(FILE *, const wchar_t *, va_list);
int vwprintf(const wchar_t *, va_list);
int _snwprintf(wchar_t *, size_t, const wchar_t *, ...);
int _vsnwprintf(wchar_t *, size_t, const wchar_t *, va_list);
int _swprintf(wchar_t *, const wchar_t *, ...);
int _vswprintf(wchar_t *, const wchar_t *, va_list);
wchar_t *_wtempnam(const wchar_t *, const wchar_t *);
int fwscanf(FILE *, const wchar_t *, ...);
FILE *_wfdopen(int, const wchar_t *);
FILE *_wfopen(const wchar_t *, const wchar_t *);
FILE *_wfreopen(const wchar_t *, const wchar_t *, FILE *);
FILE *_wpopen(const wchar_t *, const wchar_t *);
int _wremove(const wchar_t *);
wchar_t *_wtmpnam(wchar_t *);
char *_tempnam(const char *, const char *);
int fileno(FILE *);
FILE *fdopen(int, const char *);
int flushall(void);
int vsnprintf_s(char *, size_t, size_t, const char *, va_list);

/* Formats in two passes: the first only measures, the second writes what fits. With n = 5 and a
   10-character result, need is 10, cut becomes 4, four characters and a zero are stored, and 10 is
   returned. A return value of n or more therefore tells the caller that the text was cut. */
int vsnprintf(char *buf, size_t n, const char *fmt, va_list ap)
{
    /* ap can be used again below because va_list is a plain pointer passed by value; measuring
       does not advance this copy. */
    int need = _vscprintf(fmt, ap);
    /* With n = 0 nothing is written, so buf may be null when only the length is wanted. The test
       also keeps n - 1 from wrapping round to the largest size_t. */
    if (n > 0) {
        /* A negative need marks a failed measurement; it must become 0 before the cast, or it
           would turn into a huge length. The buffer then ends up as an empty string. */
        size_t cut = need < 0 ? 0 : (size_t)need;
        if (cut > n - 1)
            cut = n - 1;
        /* The limit passed is cut, not n, which keeps one byte free for the terminator. The call
           may leave the text unterminated when it fills the limit exactly, so the next line always
           stores the zero: for 3 characters in a buffer of 5 it goes to buf[3]. */
        _vsnprintf(buf, cut, fmt, ap);
        buf[cut] = 0;
    }
    /* The full length is returned even after cutting, without the terminator, so need + 1 bytes
       hold the whole text. */
    return need;
}

/* fmt must stay the last named parameter, since the variable arguments are found from its address:
   a 4-byte pointer gives (4 + 3) & ~3 = 4, the next stack slot. */
int snprintf(char *buf, size_t n, const char *fmt, ...)
{
    /* The arguments after fmt, as va_start finds them (stdio.h does not
     * include stdarg.h). */
    va_list ap = (va_list)&fmt + ((sizeof fmt + 3) & ~3);
    return vsnprintf(buf, n, fmt, ap);
}

#endif
