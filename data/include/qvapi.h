/* qvapi.h - the interface of qvapi.dll as compiled programs see it.
 *
 * Read in every compilation before the program's first line, so it holds
 * only declarations, types, constants and macros. Every function below is a
 * native-function row and binds by its name: the library's exports use the C
 * convention and are declared without a keyword; the functions reached only
 * through the table are stdcall. Rows 6 and 7 (malloc, free) come from
 * <stdlib.h>. The layouts equal those of the library's own header.
 */
#ifndef QVAPI_H
#define QVAPI_H

/* FILE; the system headers' state usually holds it already. */
#ifndef _INC_STDIO
#include <stdio.h>
#endif

#define QV_TITLE        "DU20.93"
#define QV_INNER_BASE   0x0EFFD8F0

#define MEM_MAX_SIZE    0x70000000
#define MEM_BUF_SIZE    4096

/* Kinds of QV_system. */
#define QVSYS_key_wnd       0
#define QVSYS_qvexe_wnd     1
#define QVSYS_qvexe_state   2

/* Page types and script run kinds of the web module. */
#define HTML_DIALOG     0
#define HTML_EXE        3
#define JS_build_all    1
#define JS_build_one    2
#define JS_IS_runjs     1

/* Type texts with or without the class name. */
#define QV_CLASS_NAME       0
#define QV_NO_CLASS_NAME    1

/* Stay modes of QV_compile_end. */
#define CPP_STAY_NONE   0
#define CPP_STAY_IN_MEM 1
#define CPP_STAY_OKERR  2
#define CPP_STAY_WRERR  3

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

/* Growable byte buffer; a capacity of MEM_MAX_SIZE or more marks a fixed
 * buffer of MEM_BUF_SIZE bytes. */
typedef struct QV_BUFFER {
    char *buf;
    int cnt;
    int len;
} QV_BUFFER;

/* Head of a name hash table; positions are entry offset + 4. */
typedef struct HASH_TABLE {
    int used;
    int allocated;
    int m_prime;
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

/* Appends n bytes at src to the growable buffer b (any record with
 * buf/cnt/len); a fixed buffer never grows, and bytes that do not fit are
 * not written. Needs memcpy from <string.h>. */
#define QV_ADD_CODEBUF(b, src, n) \
    do { \
        if ((b).len < (b).cnt + (int)(n) && (b).len < MEM_MAX_SIZE) \
            QV_growRealloc(&(b).buf, (b).cnt, &(b).len, (int)(n), 1, 65536); \
        if ((b).cnt + (int)(n) <= ((b).len < MEM_MAX_SIZE ? (b).len : MEM_BUF_SIZE)) { \
            memcpy((b).buf + (b).cnt, (src), (n)); \
            (b).cnt += (int)(n); \
        } \
    } while (0)

/* Native-function rows: position QV_INNER_BASE + row. func is 0 while
 * unbound and -1 after a failed lookup; hdll is 0 until the DLL is loaded. */
typedef struct FUN_DATA {
    char *str;
    int dllno;
    void *func;
} FUN_DATA;

typedef struct DLL_DATA {
    char *str;
    void *hdll;
} DLL_DATA;

/* Entry kind of an image and its program block. */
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

/* One build request and its result. */
typedef struct BUILD_DATA {
    char *exebuf;
    int exelen;
    char *qv_Errptr;
    int qv_Errlen;
    const char *srcptr;
    int srclen;
    const char *cppfile;
    long long time;
    char *outfile;
    unsigned char exp_flag;
    unsigned char test_flag;
    unsigned char vm_flag;
    int ret;
    unsigned int code_org_pos;
    unsigned int codeBit;
} BUILD_DATA;

/* Compiler and module objects, opaque here. */
typedef struct QVPP QVPP;
typedef struct QV_VAR_ATTR QV_VAR_ATTR;
typedef struct qvwebCLASS qvwebCLASS;
typedef struct qvasmCLASS qvasmCLASS;
struct BINPOS;
struct TOASM_FUNC_STRUCT;

/* Rows 0 to 130, in row order. */
void *stdcall QV_LoadLibrary(const char *src_name, const char *dll_name);
int stdcall QV_FreeLibrary(void *module);
void stdcall QV_ExpLoad(void **pBlob, void **pHandle, void **pObj);
void stdcall QV_ExpFree(void **pBlob, void **pHandle);
void *QVC_malloc(const char *filePtr, int lineNo, int memSize);
int QVC_free(const char *filePtr, int lineNo, void *memBuf);
void *stdcall QV_GetProcAddress(void *module, const char *name);
FILE *QV_stdin(void);
FILE *QV_stdout(void);
FILE *QV_stderr(void);
int QV_compress(char **pDesbuf, const void *srcbuf, int slen);
int QV_uncompress(char **pDesbuf, const void *srcbuf, int slen);
qvwebCLASS *QV_web(void);
const char *QV_path(void);
void QV_tidyPath(char *urlStr);
long long QV_jsRun(void *phtml, const wchar_t *srcbuf, int glen, wchar_t **pWide, double *pDouble);
long long QV_jsRunf(void *phtml, const wchar_t *format, ...);
void *QV_htmlLoad(const char *htmfile = 0, const char *pPost = 0, void *hwnd = 0, void *hookPage = 0,
                  void *pHookData = 0, void *pCppObject = 0, int aState = 0, int htmltype = HTML_DIALOG,
                  int aDebug = 0, void *pPara = 0);
int QV_htmlFree(void *phtml);
int QV_cppRun(const char *srcbuf, int srclen = 0, int argc = 0, char **argv = 0);
void *QV_cppLoad(const char *srcbuf, int srclen, void *pObj, int isScript = 0);
void QV_cppFree(void *handle);
int QV_cppCompile(char **pExebuf = 0, const char *srcbuf = 0, int srclen = 0, const char *cppfile = 0);
int QV_writefile(const char *filename, const void *txtbuf, int txtlen);
int QV_readfile(const char *filename, char **pTxtbuf);
HASH_TABLE *QV_hashInit(int m_prime);
int QV_hashAddA(HASH_TABLE **pHash_ptr, const char *str_buf, int str_len);
int QV_hashFindA(HASH_TABLE *hash_ptr, const char *str_buf, int str_len);
int QV_hashAddW(HASH_TABLE **pHash_ptr, const wchar_t *str_buf, int str_len);
int QV_hashFindW(HASH_TABLE *hash_ptr, const wchar_t *str_buf, int str_len);
void *QV_realloc(void *memBuf, int memSize);
void *QV_growRealloc(void *memBuf, int dcnt, int *xcnt, int addSize, int itemSize, int minSize);
int QV_ImageCreate(void *pimg, int width, int height, int colorbit = 32);
int QV_ImageLoad(void *pimg, const void *srcptr, int srclen);
int QV_ImageFree(void *pimg);
void ppoo0(const char *lptr, long long aa, long long bb, long long cc, long long dd, long long ee);
void ppoo1(const char *lptr, long long aa, long long bb, long long cc, double dd, long long ee);
void wppoo0(const wchar_t *lptr, long long aa, long long bb, long long cc, long long dd, long long ee);
void wppoo1(const wchar_t *lptr, long long aa, long long bb, long long cc, double dd, long long ee);
int QV_charToWideEx(wchar_t *desbuf, int wlen, const char *srcbuf, int glen);
int QV_wideToCharEx(char *desbuf, int dlen, const wchar_t *srcbuf, int glen);
unsigned short *QV_ansiPtr(void);
unsigned short *QV_widePtr(void);
int QV_getFile(char *desfile, int dlen, const char *srcbuf);
wchar_t *QV_charToWide(int *pLen, const char *srcbuf, int glen);
char *QV_wideToChar(int *pLen, const wchar_t *srcbuf, int glen);
char *QVC_wideToChar(const char *filePtr, int lineNo, int *pLen, const wchar_t *srcbuf, int glen);
wchar_t *QVC_charToWide(const char *filePtr, int lineNo, int *pLen, const char *srcbuf, int glen);
FILE *QVC_tmpfile(const char *filePtr, int lineNo);
FILE *QVC_fopen(const char *filePtr, int lineNo, const char *fileName, const char *mode);
FILE *QVC_wfopen(const char *filePtr, int lineNo, const wchar_t *fileName, const wchar_t *mode);
int QVC_fclose(const char *filePtr, int lineNo, FILE *fp);
void *QVC_calloc(const char *filePtr, int lineNo, int mNum, int memSize);
void *QVC_realloc(const char *filePtr, int lineNo, void *memBuf, int memSize);
void *QVC_growRealloc(const char *filePtr, int lineNo, void *memBuf, int dcnt, int *xcnt, int addSize,
                      int itemSize, int minSize);
int QVC_ImageCreate(const char *filePtr, int lineNo, void *pimg, int width, int height, int colorbit = 32);
int QVC_ImageLoad(const char *filePtr, int lineNo, void *pimg, const void *srcptr, int srclen);
int QVC_ImageFree(const char *filePtr, int lineNo, void *pimg);
int QVC_readfile(const char *filePtr, int lineNo, const char *filename, char **pTxtbuf);
int QVC_compress(const char *filePtr, int lineNo, char **pDesbuf, const void *srcbuf, int slen);
int QVC_uncompress(const char *filePtr, int lineNo, char **pDesbuf, const void *srcbuf, int slen);
void *QVC_htmlLoad(const char *filePtr, int lineNo, const char *htmfile = 0, const char *pPost = 0,
                   void *hwnd = 0, void *hookPage = 0, void *pHookData = 0, void *pCppObject = 0,
                   int aState = 0, int htmltype = HTML_DIALOG, int aDebug = 0, void *pPara = 0);
int QVC_htmlFree(const char *filePtr, int lineNo, void *phtml);
void *QVC_cppLoad(const char *filePtr, int lineNo, const char *srcbuf, int srclen, void *pObj, int isScript = 0);
int QVC_cppFree(const char *filePtr, int lineNo, void *handle);
int QVC_cppCompile(const char *filePtr, int lineNo, char **pExebuf = 0, const char *srcbuf = 0, int srclen = 0,
                   const char *filename = 0);
HASH_TABLE *QVC_hashInit(const char *filePtr, int lineNo, int m_prime);
int QVC_hashAddA(const char *filePtr, int lineNo, HASH_TABLE **pHash_ptr, const char *str_buf, int str_len);
int QVC_hashAddW(const char *filePtr, int lineNo, HASH_TABLE **pHash_ptr, const wchar_t *str_buf, int str_len);
int stdcall QV_system(int mType, int wParam, int lParam);
int stdcall QV_compile_get_asmcode_pos_frvmcode(QVPP *edt, int func_pos);
void stdcall QV_compile_close_err(QVPP *edt);
int stdcall QV_getdata(int m_type, char **pTxtbuf);
int stdcall QV_set_jsexe(char **iconFile, int js_createExe, int testflag, int stacksize, char *file_buffer,
                         int fbuf_len, char *qv_headBuf, int qv_headLen, char *URLptr, char *exe_file);
const char *QV_author(void);
void stdcall QV_makeMemRun(void *memBuf, int memSize);
int stdcall QV_run_set_code_ptr(int m_codelen, int m_funcLen, unsigned char *m_funcptr, struct BINPOS *pCodeb,
                                int segnum, unsigned char *static_vbuf, int *repos, int addrnum, int *innerpos,
                                int innernum, char *loadptr, int ld_cnt, int *main_arg_pos, int argc,
                                char **argv, char **envp, void *hInstance, void *hPrevInstance,
                                char *lpszCmdLine, int nCmdShow, QV_STATE_DATA *pdat);
void QV_compile_begin(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem, const char *cppfile, int toasmFlag,
                      int tsFlag = 0, long long cpp_time = 0, int create_exp = 0);
int QV_compile_source(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem, int line_Bin, int *pRetType,
                      int *main_arg_pos, int *pExit_pos, int *pRet_size);
void QV_compile_end(QVPP *edt, int stayFlag = CPP_STAY_NONE);
int QV_compile_typeStr_from_parapos(QVPP *edt, int vParapos, char *desbuf, int dlen,
                                    int wr_class_name = QV_CLASS_NAME);
int stdcall QV_compile_get_exeInfo(const char *exe_file);
int QV_check_exehead(const char *buf, int len, int *pVer);
int QV_compile_get_classename_from_para(QVPP *edt, int struct_pos, char *desbuf, int dlen, int kk, int vParapos,
                                        int wrFlag);
int QV_Precompile_get_str_from_buffer(QVPP *edt, const char *srcbuf, int glen, char **pPrebuf);
const char *QV_name_of_innerfunc(int func_pos);
int QV_compile_get_variablename(QVPP *edt, int *pVarpos, int searchType);
int QV_compile_pre_get_item(QVPP *edt, char *desbuf, int dlen, const unsigned char *srcbuf, int *ii, int *last_ch,
                            int linFlag);
const char *QV_get_cname_byval(int varpos);
int stdcall QV_exe_exit_prompt(int ss);
void QV_compile_parapos_to_pattr(QVPP *edt, int vParapos, QV_VAR_ATTR *a);
int QV_compile_typeStr_from_pattr(QVPP *edt, QV_VAR_ATTR *pnew, char *desbuf, int dlen, int wr_class_name);
int QV_compile_pre_code(QVPP *edt, char *desbuf, int dlen, const unsigned char *srcbuf, int glen, int linFlag = 0);
int QV_file_print(FILE *fp, const char *format, ...);
void stdcall QV_compile_function_set_extern(QVPP *edt, unsigned char *srcptr, int strFlag);
int stdcall QV_gen_set_func_state(QVPP *edt, int func_val, int addr_codepos, int m_byte);
int stdcall QV_compile_sget_nextchar(QVPP *edt, unsigned char *srcbuf, int ii, int glen, unsigned char *pUU);
void stdcall QV_gen_set_innerFunc_pos(QVPP *edt, int addr_codepos);
void stdcall QV_gen_set_call_funcpos(QVPP *edt, QV_BUFFER *pCmem, unsigned char **pCodeptr, int func_val,
                                     int offval, int is_call);
struct TOASM_FUNC_STRUCT *stdcall QV_search_asmpos_fr_vmpos(QVPP *edt, int func_val);
void stdcall QV_set_Mem_acc(QVPP *edt, QV_BUFFER *pCmem, unsigned char **pCodeptr, int code, int disp, int disph,
                            int mid, int mreg, int regbit);
void stdcall QV_new_set_regScaleDispMem(unsigned char **pCodeptr, int desreg, int mreg, int disp, int factor,
                                        int facreg, int dsp0, int dsp8, int dsp32, unsigned char code0,
                                        unsigned char code1 = 0, unsigned int code2 = 0xFFFFFFFF,
                                        int regbit = 32, int offbit = 0, int mid = 0, QVPP *edt = 0,
                                        QV_BUFFER *pCmem = 0);
void stdcall QV_set_regScaleDispMem(unsigned char **pCodeptr, int desreg, int mreg, int disp, int factor,
                                    int facreg, int dsp0, int dsp8, int dsp32, int code0, int code1 = 0,
                                    int code2 = 0);
void stdcall QV_compile_set_gotopos(QVPP *edt, int varpos, int cmemPos, int m_lineNo);
int stdcall QV_compile_create_variable(QVPP *edt, int varpos, int line_no, int expos = 0, int exSize = 0);
int stdcall QV_compile_get_const_var(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, QV_VAR_ATTR *pvarAttr,
                                     int oneFlag);
void stdcall QV_compile_err(int errNo, QVPP *edt, int firstp, int secondp, int thirdp, int fourp, int LineNo);
int stdcall QV_compile_get_defpos(QVPP *edt, int vParapos);
int stdcall QV_compile_skip_source_code(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, int end_val,
                                        unsigned char *pUU);
int stdcall QV_compile_get_namespace_element(QVPP *edt, unsigned char *srcbuf, int *pos, int glen, int varpos,
                                             unsigned char *pUU, int errFlag);
void stdcall QV_compile_set_label(QVPP *edt, int varpos, QV_BUFFER *pCmem, int old_line);
int stdcall QV_get_struct_element(QVPP *edt, int *pStructPos, int varpos, int vNamepos, int *pVarbas);
int stdcall QV_compile_set_string_position(QVPP *edt, const unsigned char *str_buf, int str_len);
void stdcall QV_gen_html_func_code(unsigned char *exeCodePos, unsigned char *codeptr, int *arg_buf, int arg_len,
                                   unsigned char *stackPtr);
void stdcall QV_run_cppLoad_exitFunc(int endFuncpos, int vm_flag, FUNC_EXEMEM *pTtst);
void stdcall QV_run_qv_end(unsigned char *codebuf, int exitFuncpos, int vm_flag);
void stdcall QV_GetMsgLine(int errNo, char *desbuf, int deslen);
void stdcall QV_compile_get_default_value(QVPP *edt, int vParapos, QV_VAR_ATTR *pnew);
int stdcall QV_set_headfile(char *head_file, char **hdBuf, int *hdLen, long long cpp_time = 0, QVPP *edt = 0,
                            int *pHeadpos = 0);
char *QV_get_headfile(const char *nptr, int fpos);
int stdcall QV_cpp_keyword(const char *text, int len);
int stdcall QV_pre_keyword(char *text, int len);
const char *stdcall QV_get_name_from_pathname(const char *cppname, const char *newname);
int QV_compile_get_name_parapos(QVPP *edt, int vParapos, char *desbuf, int dlen, int ii = 0);
int QV_compile_get_name_varpos(QVPP *edt, int varpos, char *desbuf, int dlen, int ii);
void stdcall QV_changefilename(char *desptr, int deslen, const char *dirptr, const char *srcptr,
                               const char *extptr);
int QV_cppPreCompile(QVPP *edt, char *srcbuf, int glen, char **pPrebuf, int *pDcnt, int *pXcnt);
int QV_compile_get_temp_pos(QVPP *edt, int vParapos);
void *stdcall QV_get_a_innerfunc(int func_pos);

/* Exports reached through extended rows of "qvapi.dll": the library's C++
 * stream objects cin, cout, wcin, wcout; QV_cio gives cerr (0), clog (1),
 * wcerr (2), wclog (3), the stream cells (8 to 15), the bad offset (16) and
 * the floating-point specials (17 to 28), NULL for any other number. */
void *QV_cin(void);
void *QV_cout(void);
void *QV_wcin(void);
void *QV_wcout(void);
void *QV_cio(int type);
/* Inserting into, extracting from and setting the state of those objects,
 * used by <iostream>. */
void *QV_ostream_insert(void *os, int kind, const void *value, int count);
int QV_istream_extract(void *is, int kind, void *target, int count);
int QV_ios_control(void *s, int op, int value);
void QV_test(void);
int QV_RunFunction(char *buf, int size, int argc, char **argv, char **envp, void *hInstance, void *hPrevInstance,
                   char *lpCmdLine, int nCmdShow, QV_STATE_DATA *pdat);

#endif /* QVAPI_H */

/* In test builds the allocating and file functions go to their tracked twins
 * with the caller's file and line. Blocks of the untracked allocators
 * (_strdup, _wcsdup, _fullpath and _getcwd with NULL, _tempnam) are not
 * known to the tracked free, which reports them and keeps them. Outside the
 * guard, so that a QVTEST defined before a later include still takes effect. */
#if defined(QVTEST) && !defined(QVAPI_TRACKED)
#define QVAPI_TRACKED
/* QVC_realloc takes the address of the block pointer; a copy keeps
 * realloc's result for arguments that are no lvalue. */
static void *QV_tracked_realloc(const char *f, int l, void *p, int n)
{
    return QVC_realloc(f, l, &p, n);
}
#define malloc(n)               QVC_malloc(__FILE__, __LINE__, (n))
#define calloc(m, n)            QVC_calloc(__FILE__, __LINE__, (m), (n))
#define realloc(p, n)           QV_tracked_realloc(__FILE__, __LINE__, (p), (n))
#define free(p)                 QVC_free(__FILE__, __LINE__, (p))
#define fopen(n, m)             QVC_fopen(__FILE__, __LINE__, (n), (m))
#define _wfopen(n, m)           QVC_wfopen(__FILE__, __LINE__, (n), (m))
#define tmpfile()               QVC_tmpfile(__FILE__, __LINE__)
#define fclose(f)               QVC_fclose(__FILE__, __LINE__, (f))
#define QV_growRealloc(...)     QVC_growRealloc(__FILE__, __LINE__, __VA_ARGS__)
#define QV_realloc(...)         QVC_realloc(__FILE__, __LINE__, __VA_ARGS__)
#define QV_readfile(...)        QVC_readfile(__FILE__, __LINE__, __VA_ARGS__)
#define QV_compress(...)        QVC_compress(__FILE__, __LINE__, __VA_ARGS__)
#define QV_uncompress(...)      QVC_uncompress(__FILE__, __LINE__, __VA_ARGS__)
#define QV_charToWide(...)      QVC_charToWide(__FILE__, __LINE__, __VA_ARGS__)
#define QV_wideToChar(...)      QVC_wideToChar(__FILE__, __LINE__, __VA_ARGS__)
#define QV_hashInit(...)        QVC_hashInit(__FILE__, __LINE__, __VA_ARGS__)
#define QV_hashAddA(...)        QVC_hashAddA(__FILE__, __LINE__, __VA_ARGS__)
#define QV_hashAddW(...)        QVC_hashAddW(__FILE__, __LINE__, __VA_ARGS__)
#define QV_cppLoad(...)         QVC_cppLoad(__FILE__, __LINE__, __VA_ARGS__)
#define QV_cppFree(...)         QVC_cppFree(__FILE__, __LINE__, __VA_ARGS__)
#define QV_htmlFree(...)        QVC_htmlFree(__FILE__, __LINE__, __VA_ARGS__)
#define QV_ImageCreate(...)     QVC_ImageCreate(__FILE__, __LINE__, __VA_ARGS__)
#define QV_ImageLoad(...)       QVC_ImageLoad(__FILE__, __LINE__, __VA_ARGS__)
#define QV_ImageFree(...)       QVC_ImageFree(__FILE__, __LINE__, __VA_ARGS__)
/* Every argument of these two has a default: "##" drops the comma before
 * an empty list. */
#define QV_cppCompile(...)      QVC_cppCompile(__FILE__, __LINE__, ##__VA_ARGS__)
#define QV_htmlLoad(...)        QVC_htmlLoad(__FILE__, __LINE__, ##__VA_ARGS__)
#endif
