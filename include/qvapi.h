/* qvapi.h - the exported interface of qvapi.dll.
 *
 * Plain C, read by host programs, by the library itself and by every program
 * that the system compiles. Exported functions use the C calling convention
 * and are declared without a convention keyword.
 */
#ifndef QVAPI_H
#define QVAPI_H

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QV_BUILDING_LIBRARY)
#define QV_API __declspec(dllexport)
#else
#define QV_API
#endif

/* ------------------------------------------------------------------------
 * Constants
 */
#define QV_TITLE        "DU20.93"
#define QV_INNER_BASE   0x0EFFD8F0

#define MEM_MAX_SIZE    0x70000000
#define MEM_BUF_SIZE    4096

/* Kinds of the system call (native-function row 71). */
#define QVSYS_key_wnd       0
#define QVSYS_qvexe_wnd     1
#define QVSYS_qvexe_state   2

/* Page types and script run kinds of the web module. */
#define HTML_DIALOG     0
#define HTML_EXE        3
#define JS_build_all    1
#define JS_build_one    2
#define JS_IS_runjs     1

/* ------------------------------------------------------------------------
 * Growable byte buffer. A capacity of MEM_MAX_SIZE or more marks a fixed
 * buffer of MEM_BUF_SIZE bytes that never grows.
 */
typedef struct QV_BUFFER {
    char *buf;
    int   cnt;
    int   len;
} QV_BUFFER;

/* ------------------------------------------------------------------------
 * Name hash table: one relocatable block addressed by byte offsets.
 * Positions returned by the hash functions are entry offset + 4; the
 * accessors below read the fields of an entry at a position.
 */
typedef struct HASH_TABLE {
    int used;       /* bytes in use: header, buckets, entries */
    int allocated;  /* bytes allocated for the block */
    int m_prime;    /* number of buckets */
} HASH_TABLE;

#define HASH_BIN         12
#define HASH_VARLEN_POS  0
#define HASH_FUNC_POS    2
#define HASH_MACRO_POS   4
#define HASH_VPARA_POS   8
#define HASH_KEY_POS     8
#define HASH_ASM_POS     12
#define HASH_NAME_POS    16

#define QV_HASH_FIELD(tab, pos, off, type) (*(type *)((char *)(tab) + (pos) + (off)))

#define QV_hashGetNamelen(tab, pos)     QV_HASH_FIELD(tab, pos, HASH_VARLEN_POS, short)
#define QV_hashGetNamestrA(tab, pos)    ((char *)(tab) + (pos) + HASH_NAME_POS)
#define QV_hashGetNamestrW(tab, pos)    ((wchar_t *)((char *)(tab) + (pos) + HASH_NAME_POS))
#define QV_hashGetFunc(tab, pos)        QV_HASH_FIELD(tab, pos, HASH_FUNC_POS, unsigned short)
#define QV_hashSetFunc(tab, pos, v)     (QV_HASH_FIELD(tab, pos, HASH_FUNC_POS, unsigned short) = (unsigned short)(v))
#define QV_hashGetMacro(tab, pos)       QV_HASH_FIELD(tab, pos, HASH_MACRO_POS, int)
#define QV_hashSetMacro(tab, pos, v)    (QV_HASH_FIELD(tab, pos, HASH_MACRO_POS, int) = (int)(v))
#define QV_hashGetPara(tab, pos)        QV_HASH_FIELD(tab, pos, HASH_VPARA_POS, int)
#define QV_hashSetPara(tab, pos, v)     (QV_HASH_FIELD(tab, pos, HASH_VPARA_POS, int) = (int)(v))
#define QV_hashGetKey(tab, pos)         QV_HASH_FIELD(tab, pos, HASH_KEY_POS, int)
#define QV_hashSetKey(tab, pos, v)      (QV_HASH_FIELD(tab, pos, HASH_KEY_POS, int) = (int)(v))
#define QV_hashGetAsm(tab, pos)         QV_HASH_FIELD(tab, pos, HASH_ASM_POS, int)
#define QV_hashSetAsm(tab, pos, v)      (QV_HASH_FIELD(tab, pos, HASH_ASM_POS, int) = (int)(v))

/* Appends n bytes at src to a growable byte buffer b (a QV_BUFFER or any
 * record with buf/cnt/len); a fixed buffer is never grown, and bytes that do
 * not fit (a failed growth, or past a fixed buffer's MEM_BUF_SIZE bytes) are
 * not written. */
#define QV_ADD_CODEBUF(b, src, n) \
    do { \
        if ((b).len < (b).cnt + (int)(n) && (b).len < MEM_MAX_SIZE) \
            QV_growRealloc(&(b).buf, (b).cnt, &(b).len, (int)(n), 1, 65536); \
        if ((b).cnt + (int)(n) <= ((b).len < MEM_MAX_SIZE ? (b).len : MEM_BUF_SIZE)) { \
            memcpy((b).buf + (b).cnt, (src), (n)); \
            (b).cnt += (int)(n); \
        } \
    } while (0)

/* ------------------------------------------------------------------------
 * Arrays, hash tables, text and files
 */
QV_API void *QV_growRealloc(void *memBuf, int dcnt, int *xcnt, int addSize, int itemSize, int minSize);
QV_API void *QV_realloc(void *memBuf, int memSize);
QV_API HASH_TABLE *QV_hashInit(int m_prime);
QV_API int QV_hashAddA(HASH_TABLE **pHash_ptr, const char *str_buf, int str_len);
QV_API int QV_hashAddW(HASH_TABLE **pHash_ptr, const wchar_t *str_buf, int str_len);
QV_API int QV_hashFindA(HASH_TABLE *hash_ptr, const char *str_buf, int str_len);
QV_API int QV_hashFindW(HASH_TABLE *hash_ptr, const wchar_t *str_buf, int str_len);
QV_API unsigned short *QV_widePtr(void);
QV_API unsigned short *QV_ansiPtr(void);
QV_API int QV_charToWideEx(wchar_t *desbuf, int wlen, const char *srcbuf, int glen);
QV_API wchar_t *QV_charToWide(int *pLen, const char *srcbuf, int glen);
QV_API int QV_wideToCharEx(char *desbuf, int dlen, const wchar_t *srcbuf, int glen);
QV_API char *QV_wideToChar(int *pLen, const wchar_t *srcbuf, int glen);
QV_API int QV_readfile(const char *filename, char **pTxtbuf);
QV_API int QV_writefile(const char *filename, const void *txtbuf, int txtlen);
QV_API int QV_file_print(FILE *fp, const char *format, ...);

/* ------------------------------------------------------------------------
 * Gzip codec over memory. Output blocks come from malloc; the caller frees.
 */
QV_API int QV_compress(char **pDesbuf, const void *srcbuf, int slen);
QV_API int QV_uncompress(char **pDesbuf, const void *srcbuf, int slen);

/* ------------------------------------------------------------------------
 * Standard streams and objects shared with compiled programs
 */
QV_API FILE *QV_stdin(void);
QV_API FILE *QV_stdout(void);
QV_API FILE *QV_stderr(void);
QV_API void *QV_cin(void);
QV_API void *QV_cout(void);
QV_API void *QV_wcin(void);
QV_API void *QV_wcout(void);
QV_API void *QV_cio(int type);
/* Inserting into, extracting from and setting the state of the stream
 * objects above, for the stream classes of the system headers. */
QV_API void *QV_ostream_insert(void *os, int kind, const void *value, int count);
QV_API int QV_istream_extract(void *is, int kind, void *target, int count);
QV_API int QV_ios_control(void *s, int op, int value);

/* Trace lines drawn at the top of the screen. */
QV_API void ppoo0(const char *lptr, long long aa, long long bb, long long cc, long long dd, long long ee);
QV_API void ppoo1(const char *lptr, long long aa, long long bb, long long cc, double dd, long long ee);
QV_API void wppoo0(const wchar_t *lptr, long long aa, long long bb, long long cc, long long dd, long long ee);
QV_API void wppoo1(const wchar_t *lptr, long long aa, long long bb, long long cc, double dd, long long ee);

/* ------------------------------------------------------------------------
 * Web module: interface object and forwarders
 */
typedef struct qvwebCLASS qvwebCLASS;

QV_API qvwebCLASS *QV_web(void);
#ifdef __cplusplus
QV_API void *QV_htmlLoad(const char *htmfile = NULL, const char *pPost = NULL, void *hwnd = NULL,
                         void *hookPage = NULL, void *pHookData = NULL, void *pCppObject = NULL,
                         int aState = 0, int htmltype = HTML_DIALOG, int aDebug = 0, void *pPara = NULL);
QV_API int QV_ImageCreate(void *pimg, int width, int height, int colorbit = 32);
#else
QV_API void *QV_htmlLoad(const char *htmfile, const char *pPost, void *hwnd, void *hookPage,
                         void *pHookData, void *pCppObject, int aState, int htmltype,
                         int aDebug, void *pPara);
QV_API int QV_ImageCreate(void *pimg, int width, int height, int colorbit);
#endif
QV_API int QV_htmlFree(void *phtml);
QV_API long long QV_jsRun(void *phtml, const wchar_t *srcbuf, int glen, wchar_t **pWide, double *pDouble);
QV_API long long QV_jsRunf(void *phtml, const wchar_t *format, ...);
QV_API int QV_ImageLoad(void *pimg, const void *srcptr, int srclen);
QV_API int QV_ImageFree(void *pimg);

/* ------------------------------------------------------------------------
 * Install folder and library services
 */
QV_API const char *QV_path(void);
QV_API int QV_getFile(char *desfile, int dlen, const char *srcbuf);
QV_API void QV_tidyPath(char *urlStr);
QV_API const char *QV_author(void);

/* ------------------------------------------------------------------------
 * Native-function tables. Compiled code names native function row r by the
 * position QV_INNER_BASE + r; rows 0 to 927 are built in, later rows come
 * from the extended table. func is 0 while unbound and -1 after a failed
 * lookup; hdll is 0 while the DLL is not loaded.
 */
typedef struct FUN_DATA {
    char *str;
    int   dllno;
    void *func;
} FUN_DATA;

typedef struct DLL_DATA {
    char *str;
    void *hdll;
} DLL_DATA;

/* Name of the row at native-function position func_pos, NULL when there is
 * no such row. */
QV_API const char *QV_name_of_innerfunc(int func_pos);

/* ------------------------------------------------------------------------
 * Compile, load and run
 */

/* Results of running an image and of the staleness test; 0 is success. */
enum {
    QV_RUN_EXE = 0,         /* ran, or current executable */
    QV_RUN_EXP = 1,         /* current bare image */
    QV_RUN_NOTFOUND = 2,    /* file cannot be opened */
    QV_RUN_COMPILEERR = 3,  /* compile errors */
    QV_RUN_TIMEERR = 4,     /* a listed source file changed */
    QV_RUN_VERERR = 5,      /* image format version differs */
    QV_RUN_ERR = 6,         /* not an image, or no memory */
    QV_RUN_PE = 7           /* executable without an appended image */
};

/* Entry kind of an image and its program block; memCodeptr is the handle
 * of a program kept loaded, exeCodeptr its 128-byte-aligned load address. */
typedef struct FUNC_EXEMEM {
    char dosprompt;
    unsigned char *memCodeptr;
    unsigned char *exeCodeptr;
} FUNC_EXEMEM;

/* Per-run state block (88 bytes). */
typedef struct QV_STATE_DATA {
    unsigned char *head_stkptr;
    unsigned char *tail_stkptr;
    int press_anykey_flag;
    int ver;
    union {
        struct {
            int qv_eax;
            int qv_edx;
        };
        long long qv_rax;
        double qv_dax;
    };
    FUNC_EXEMEM runTest;
    int qv_ecx;
    int longjmp_flag;
    unsigned char *longjmp_stkptr;
    int longjmp_value;
    unsigned char *longjmp_codeptr;
    int longjmp_runpos;
    unsigned char *longjmp_autostk;
    unsigned char *longjmp_argstk;
    int qv_end;
    int retsize;
    int stacksize;
    unsigned char *longjmp_oldstkptr;
} QV_STATE_DATA;

/* Runs the image in buf; pdat NULL finishes the program, (QV_STATE_DATA *)-1
 * finishes it quietly, a caller's block keeps it loaded (handle in
 * pdat->runTest.memCodeptr). Returns a QV_RUN_* code. */
QV_API int QV_RunFunction(char *buf, int size, ptrdiff_t argc, char **argv, char **envp,
                          void *hInstance, void *hPrevInstance, char *lpCmdLine, int nCmdShow,
                          QV_STATE_DATA *pdat);
/* Offset of the image header in buf (0 for a bare image) or -1; the format
 * version found (0 for none) goes to *pVer when pVer is given. */
QV_API int QV_check_exehead(const char *buf, int len, int *pVer);
/* Compile, load and run a program given as a file name (srclen 0; a name
 * without a drive is looked up in the install folder) or as a buffer of
 * source text or a compiled image. QV_cppRun returns a QV_RUN_* code and
 * shows a box for failures; QV_cppLoad keeps the program loaded and returns
 * its handle (NULL, and *pObj cleared, on failure); QV_cppCompile returns the
 * image length with the image in *pExebuf, or 0 with the diagnostics text
 * there (srclen bit 31: test build, bit 30: bare image). */
#ifdef __cplusplus
QV_API int QV_cppRun(const char *srcbuf, int srclen = 0, int argc = 0, char **argv = NULL);
QV_API int QV_cppCompile(char **pExebuf = NULL, const char *srcbuf = NULL, int srclen = 0,
                         const char *cppfile = NULL);
QV_API void *QV_cppLoad(const char *srcbuf, int srclen, void *pObj, int isScript = 0);
#else
QV_API int QV_cppRun(const char *srcbuf, int srclen, int argc, char **argv);
QV_API int QV_cppCompile(char **pExebuf, const char *srcbuf, int srclen, const char *cppfile);
QV_API void *QV_cppLoad(const char *srcbuf, int srclen, void *pObj, int isScript);
#endif
QV_API void QV_cppFree(void *handle);

/* Compile driver: one compilation on a caller-supplied context. */
typedef struct QVPP QVPP;
#ifndef CPP_STAY_NONE
#define CPP_STAY_NONE   0
#define CPP_STAY_IN_MEM 1
#define CPP_STAY_OKERR  2
#define CPP_STAY_WRERR  3
#endif
#ifdef __cplusplus
QV_API void QV_compile_begin(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem, const char *cppfile,
                             int toasmFlag, int tsFlag = 0, long long cpp_time = 0, int create_exp = 0);
QV_API void QV_compile_end(QVPP *edt, int stayFlag = CPP_STAY_NONE);
#else
QV_API void QV_compile_begin(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem, const char *cppfile,
                             int toasmFlag, int tsFlag, long long cpp_time, int create_exp);
QV_API void QV_compile_end(QVPP *edt, int stayFlag);
#endif
QV_API int QV_compile_source(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem, int line_Bin,
                             int *pRetType, int *main_arg_pos, int *pExit_pos, int *pRet_size);
QV_API char *QV_get_headfile(const char *nptr, int fpos);

/* ------------------------------------------------------------------------
 * Tracked twins (test builds) and the memory report
 */
QV_API void *QVC_malloc(const char *filePtr, int lineNo, int memSize);
QV_API void *QVC_calloc(const char *filePtr, int lineNo, int mNum, int memSize);
QV_API void *QVC_realloc(const char *filePtr, int lineNo, void *memBuf, int memSize);
QV_API void *QVC_growRealloc(const char *filePtr, int lineNo, void *memBuf, int dcnt, int *xcnt,
                             int addSize, int itemSize, int minSize);
QV_API int QVC_free(const char *filePtr, int lineNo, void *memBuf);
QV_API FILE *QVC_fopen(const char *filePtr, int lineNo, const char *fileName, const char *mode);
QV_API FILE *QVC_wfopen(const char *filePtr, int lineNo, const wchar_t *fileName, const wchar_t *mode);
QV_API FILE *QVC_tmpfile(const char *filePtr, int lineNo);
QV_API int QVC_fclose(const char *filePtr, int lineNo, FILE *fp);
QV_API int QVC_readfile(const char *filePtr, int lineNo, const char *filename, char **pTxtbuf);
QV_API int QVC_compress(const char *filePtr, int lineNo, char **pDesbuf, const void *srcbuf, int slen);
QV_API int QVC_uncompress(const char *filePtr, int lineNo, char **pDesbuf, const void *srcbuf, int slen);
QV_API wchar_t *QVC_charToWide(const char *filePtr, int lineNo, int *pLen, const char *srcbuf, int glen);
QV_API char *QVC_wideToChar(const char *filePtr, int lineNo, int *pLen, const wchar_t *srcbuf, int glen);
QV_API HASH_TABLE *QVC_hashInit(const char *filePtr, int lineNo, int m_prime);
QV_API int QVC_hashAddA(const char *filePtr, int lineNo, HASH_TABLE **pHash_ptr, const char *str_buf, int str_len);
QV_API int QVC_hashAddW(const char *filePtr, int lineNo, HASH_TABLE **pHash_ptr, const wchar_t *str_buf, int str_len);
QV_API int QVC_cppCompile(const char *filePtr, int lineNo, char **pExebuf, const char *srcbuf, int srclen, const char *filename);
QV_API void *QVC_cppLoad(const char *filePtr, int lineNo, const char *srcbuf, int srclen, void *pObj, int isScript);
QV_API int QVC_cppFree(const char *filePtr, int lineNo, void *handle);
#ifdef __cplusplus
QV_API void *QVC_htmlLoad(const char *filePtr, int lineNo, const char *htmfile = NULL, const char *pPost = NULL,
                          void *hwnd = NULL, void *hookPage = NULL, void *pHookData = NULL,
                          void *pCppObject = NULL, int aState = 0, int htmltype = HTML_DIALOG, int aDebug = 0,
                          void *pPara = NULL);
QV_API int QVC_ImageCreate(const char *filePtr, int lineNo, void *pimg, int width, int height, int colorbit = 32);
#else
QV_API void *QVC_htmlLoad(const char *filePtr, int lineNo, const char *htmfile, const char *pPost, void *hwnd,
                          void *hookPage, void *pHookData, void *pCppObject, int aState, int htmltype,
                          int aDebug, void *pPara);
QV_API int QVC_ImageCreate(const char *filePtr, int lineNo, void *pimg, int width, int height, int colorbit);
#endif
QV_API int QVC_htmlFree(const char *filePtr, int lineNo, void *phtml);
QV_API int QVC_ImageLoad(const char *filePtr, int lineNo, void *pimg, const void *srcptr, int srclen);
QV_API int QVC_ImageFree(const char *filePtr, int lineNo, void *pimg);

QV_API void QV_test(void);

#ifdef __cplusplus
}
#endif

#endif /* QVAPI_H */

/* In test builds the allocation and file functions of a compiled program go
 * to the tracked twins with the caller's file name and line. This block
 * stands outside the guard so that a later QVTEST still takes effect. */
#if defined(QVTEST) && !defined(QV_BUILDING_LIBRARY) && !defined(QVAPI_TRACKED)
#define QVAPI_TRACKED
/* The plain declarations come first: a header read after the mapping
 * would otherwise have its declarations of these names rewritten. */
#include <stdlib.h>
#include <wchar.h>
#if defined(__GNUC__)
__attribute__((unused))
#endif
static void *QV_tracked_realloc(const char *f, int l, void *p, int n) { return QVC_realloc(f, l, &p, n); }
#define malloc(n)                   QVC_malloc(__FILE__, __LINE__, (n))
#define calloc(m, n)                QVC_calloc(__FILE__, __LINE__, (m), (n))
#define realloc(p, n)               QV_tracked_realloc(__FILE__, __LINE__, (p), (n))
#define free(p)                     QVC_free(__FILE__, __LINE__, (p))
#define fopen(n, m)                 QVC_fopen(__FILE__, __LINE__, (n), (m))
#define _wfopen(n, m)               QVC_wfopen(__FILE__, __LINE__, (n), (m))
#define tmpfile()                   QVC_tmpfile(__FILE__, __LINE__)
#define fclose(f)                   QVC_fclose(__FILE__, __LINE__, (f))
#define QV_growRealloc(...)         QVC_growRealloc(__FILE__, __LINE__, __VA_ARGS__)
#define QV_realloc(...)             QVC_realloc(__FILE__, __LINE__, __VA_ARGS__)
#define QV_readfile(...)            QVC_readfile(__FILE__, __LINE__, __VA_ARGS__)
#define QV_compress(...)            QVC_compress(__FILE__, __LINE__, __VA_ARGS__)
#define QV_uncompress(...)          QVC_uncompress(__FILE__, __LINE__, __VA_ARGS__)
#define QV_charToWide(...)          QVC_charToWide(__FILE__, __LINE__, __VA_ARGS__)
#define QV_wideToChar(...)          QVC_wideToChar(__FILE__, __LINE__, __VA_ARGS__)
#define QV_hashInit(...)            QVC_hashInit(__FILE__, __LINE__, __VA_ARGS__)
#define QV_hashAddA(...)            QVC_hashAddA(__FILE__, __LINE__, __VA_ARGS__)
#define QV_hashAddW(...)            QVC_hashAddW(__FILE__, __LINE__, __VA_ARGS__)
#define QV_cppCompile(...)          QVC_cppCompile(__FILE__, __LINE__, __VA_ARGS__)
#define QV_cppLoad(...)             QVC_cppLoad(__FILE__, __LINE__, __VA_ARGS__)
#define QV_cppFree(...)             QVC_cppFree(__FILE__, __LINE__, __VA_ARGS__)
/* Every argument of QV_htmlLoad has a default: "##" drops the comma before an empty list. */
#define QV_htmlLoad(...)            QVC_htmlLoad(__FILE__, __LINE__, ##__VA_ARGS__)
#define QV_htmlFree(...)            QVC_htmlFree(__FILE__, __LINE__, __VA_ARGS__)
#define QV_ImageCreate(...)         QVC_ImageCreate(__FILE__, __LINE__, __VA_ARGS__)
#define QV_ImageLoad(...)           QVC_ImageLoad(__FILE__, __LINE__, __VA_ARGS__)
#define QV_ImageFree(...)           QVC_ImageFree(__FILE__, __LINE__, __VA_ARGS__)
#endif
