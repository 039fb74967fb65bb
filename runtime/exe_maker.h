// The exe maker, the support file "qv.ah", the module cache and the
// compile/load/run entry points: the record of one build request and the
// operations they share.
#pragma once
#include "qvapi.h"

// One build request and its result.
typedef struct BUILD_DATA {
    char *exebuf;               // out: the image (heap, caller frees), NULL on errors
    int exelen;                 // out: its length, stub included
    char *qv_Errptr;            // out: the diagnostics text (heap, caller frees)
    int qv_Errlen;
    const char *srcptr;         // in: the source text, rewritten in place by the compiler
    int srclen;
    const char *cppfile;        // in: the source's file name ("" for a buffer)
    long long time;             // in: last-write time of the main file, 0 for none
    char *outfile;              // in: output file of the listing module
    unsigned char exp_flag;     // in: 1 bare image; 100 to 103 listing requests
    unsigned char test_flag;    // in: 1 test build
    unsigned char vm_flag;
    int ret;                    // out: 1 without errors
    unsigned int code_org_pos;
    unsigned int codeBit;
} BUILD_DATA;

// Records of "qv.ah".
#define QVAH_GUI_STUB       0
#define QVAH_CONSOLE_STUB   1
#define QVAH_SELF_STUB      2
#define QVAH_LAST_RECORD    9

// Cache folder under the install folder.
#define QV_PATHwww          "www\\"

// Runs one build; the compilation's error count (0: success).
int build_image(BUILD_DATA *bd);
// The image of a compiled and linked context (between QV_compile_source
// and QV_compile_end): raw for an origin build without QVEXP, else header
// and body behind the stub the context asks for (none with create_exp).
// NULL after a diagnostic (C4908, C4912, C1104, C1106) or without memory.
// Moves the context's static-data rows behind the code.
char *write_compiled_image(QVPP *edt, int entryKind, const int argPos[4], int exitPos, int retSize, int *outLen);
// Copies the 15,032 icon bytes of stub '0', '1' or '2' to dest; nothing when
// the record cannot be read.
void copy_stub_icons(unsigned char *dest, char stub);
// Packs the entries of a head-file list from index first on into the source
// list format (names shortened against the install folder), its terminator
// included; *out gets the heap block. Returns the packed length, 0 when no
// memory.
int pack_headfile_list(const char *list, int len, int first, char **out);

// Row 74: record n of "qv.ah" unpacked into *pTxtbuf (heap); its length, 0
// (and NULL) when there is no such record.
extern "C" QV_API int __stdcall QV_getdata(int m_type, char **pTxtbuf);
// Row 75: writes a script executable (see the exe maker).
extern "C" QV_API int __stdcall QV_set_jsexe(char **iconFile, int js_createExe, int testflag, int stacksize,
                                             char *file_buffer, int fbuf_len, char *qv_headBuf, int qv_headLen,
                                             char *URLptr, char *exe_file);
// Row 83: QV_RUN_EXE / QV_RUN_EXP when the executable or bare image is
// current, else QV_RUN_NOTFOUND, _TIMEERR, _VERERR, _ERR or _PE.
extern "C" QV_API int __stdcall QV_compile_get_exeInfo(const char *exe_file);

// The cache file name of a source path (install folder + "www\" + turned
// name + ".exp"), desbuf holding MAX_PATH bytes.
void module_cache_name(char *desbuf, int deslen, const char *path);
// True when the image's source list names path as its main file.
bool image_built_from(const char *image, int len, const char *path);

// Writes the text to the install folder's "y.err", frees it and clears both.
void write_error_file(char **pText, int *pLen);
// buf itself when len is 0, else a heap copy of len bytes and a zero (NULL
// when none can be made): the compiler rewrites its source in place.
char *writable_source_copy(const char *buf, int len);
