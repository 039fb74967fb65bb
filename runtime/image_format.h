// The compiled-image format QVEXE: header, body, source list and auto-file
// list, with the locators, the body checks and the writer helpers that the
// loader, the exe maker and the module cache share.
#pragma once
#include <stddef.h>
#include "qvapi.h"

// Segment rows and load-list rows of a compilation; the compiler's records
// header defines them. The run time reads them through the layout mirrors
// below.
struct BINPOS;       // {int pos; int len;}
struct LDCPP_DATA;   // {unsigned codelen; unsigned varpos; char *codeptr;}
typedef struct QVEXE_SEGROW {
    int pos;
    int len;
} QVEXE_SEGROW;
typedef struct QVEXE_LOADROW {
    unsigned int codelen;
    unsigned int varpos;
    char *codeptr;
} QVEXE_LOADROW;

// Magic: "QV18", 0x1F, "Desiged", 0x1F, "by", 0x1F, "Halvorsemink" (28
// bytes) and 4 zero bytes. Bytes 2 and 3 carry the format version.
#define QV_EXE_HEADSTR      "QV18\x1f" "Desiged\x1f" "by\x1f" "Halvorsemink"
#define QV_EXE_HEADSTR_LEN  28
#define QV_EXE_VERSION      18
#define QV_EXE_RELEASE      2093
#define QV_EXE_HEADLEN      120

// Stub sizes at which executables carry their image, and icon offsets.
#define QVW_EXE_LEN         101888
#define QVD_EXE_LEN         115712
#define QXW_EXE_LEN         409600
#define QXD_EXE_LEN         507392
#define QVW_ICON_POS        82704
#define QXW_ICON_POS        374544
#define QVD_ICON_POS        99088
#define QXD_ICON_POS        484112
#define QV_ICON_AREA_LEN    15032

// Entry kinds (doswinpos).
#define ENTER_none          0
#define ENTER_main          1
#define ENTER_WinMain       2

// testflag values.
#define QVEXE_TEST_NONE     0
#define QVEXE_TEST_BANNER   1
#define QVEXE_SCRIPT_TEXT   2
#define QVEXE_SCRIPT_NAME   3

// Flags in the top bits of a load-list word.
#define QV_CPPLD_40000000   0x40000000u
#define QV_CPPLD_80000000   0x80000000u
#define QV_CPPLD_c0000000   0xC0000000u
#define QV_CPPLD_LENMASK    0x3FFFFFFFu

// A native-function position as stored at a call site or slot.
#ifndef QV_INNER_ISNOTDLL
#define QV_INNER_ISNOTDLL   0x80000000u
#endif

typedef struct QVEXE {
    char name[32];
    int srcpos;
    int srclen;
    int org;
    int bit;
    int segnum;
    int funpos;
    int codelen;
    int addrnum;
    int addrpos;
    int argpos;
    int innernum;
    int innerpos;
    int ldpos;
    int verpos;
    int exitpos;
    int retsize;
    unsigned char doswinpos;
    unsigned char compress;
    unsigned char testflag;
    unsigned char vmflag;
    int headfilepos;
    int headfilelen;
    int autofilelen;
    int stacksize;
    int length;
} QVEXE;

static_assert(sizeof(QVEXE) == QV_EXE_HEADLEN, "QVEXE is 120 bytes");
static_assert(offsetof(QVEXE, srcpos) == 32, "srcpos at 32");
static_assert(offsetof(QVEXE, funpos) == 52, "funpos at 52");
static_assert(offsetof(QVEXE, ldpos) == 80, "ldpos at 80");
static_assert(offsetof(QVEXE, retsize) == 92, "retsize at 92");
static_assert(offsetof(QVEXE, doswinpos) == 96, "doswinpos at 96");
static_assert(offsetof(QVEXE, vmflag) == 99, "vmflag at 99");
static_assert(offsetof(QVEXE, headfilepos) == 100, "headfilepos at 100");
static_assert(offsetof(QVEXE, length) == 116, "length at 116");
static_assert(sizeof(QVEXE_SEGROW) == 8, "BINPOS rows are 8 bytes");
static_assert(sizeof(QVEXE_LOADROW) == 12, "LDCPP_DATA rows are 12 bytes");
static_assert(sizeof(FUNC_EXEMEM) == 12, "FUNC_EXEMEM is 12 bytes");
static_assert(sizeof(QV_STATE_DATA) == 88, "QV_STATE_DATA is 88 bytes");
static_assert(offsetof(QV_STATE_DATA, runTest) == 24, "runTest at 24");
static_assert(offsetof(QV_STATE_DATA, qv_end) == 68, "qv_end at 68");
static_assert(offsetof(QV_STATE_DATA, longjmp_oldstkptr) == 80, "longjmp_oldstkptr at 80");

// Record of the source and auto-file lists; the name (len bytes including
// its zero) follows the 16-byte head.
#define QVC_FILEN_LEN       0   // u16 name length with its zero
#define QVC_FILEN_ONCE      2   // u8 once flag, then u8 0
#define QVC_FILEN_HASH      4   // u32 name hash
#define QVC_FILEN_TIME      8   // u64 last-write time
#define QVC_FILEN_POS       16  // the name

// ---------------------------------------------------------------------------
// Reading

// Format version of a header: 10 * (name[2] - '0') + (name[3] - '0') when
// bytes 4 to 27 match the magic, else 0.
int qvexe_version(const QVEXE *head);
// Quick test of the module cache: 0 when buf holds an image at 0 (or behind a
// launcher stub), else QV_RUN_ERR.
int check_image_buffer(const char *buf, int len);
// Reads the header at offset off of buf into *head; false when it does not
// fit or its body lies outside the buffer.
bool qvexe_read_header(const char *buf, int len, int off, QVEXE *head);
// Checks every position of a machine-code or VM body (uncompressed, bodylen
// bytes) against the body: segment table and bytes, relocation and
// native-reference lists, load-list records, entry-argument positions; the
// segment rows and entry-argument positions against codelen; row 0 at image
// offset 0 and, for machine code, the exit function inside it.
bool qvexe_body_valid(const QVEXE *head, const unsigned char *body, int bodylen);
// Checks a script body: a start name terminated inside funpos bytes and, for
// an embedded script, codelen script bytes behind it.
bool qvexe_script_valid(const QVEXE *head, const unsigned char *body, int bodylen);

// ---------------------------------------------------------------------------
// Writing

// Clears the header and sets the magic, srcpos 120, bit 32 and verpos 2093.
void qvexe_init_header(QVEXE *head);

// The parts of a machine-code body as the link step leaves them.
typedef struct QVEXE_PARTS {
    const unsigned char *code;  // row 0: code and string pool
    int codeLen;
    const struct BINPOS *segs;         // static-data rows (image offsets), segNum rows
    int segNum;
    const unsigned char *segBytes;  // their bytes back to back
    int codelen;                // whole memory image
    const int *relocs;          // relocation words
    int relocNum;
    const int *inners;          // native-reference words
    int innerNum;
    const struct LDCPP_DATA *loads;    // load-list rows; DLL-import rows are skipped
    int loadNum;
    int argPos[4];              // entry-argument positions
} QVEXE_PARTS;

// Appends the uncompressed body to out and sets the header's segnum,
// funpos, codelen, addr*, inner*, ldpos and argpos. Returns the body length,
// 0 when the buffer cannot grow.
int qvexe_write_body(QVEXE *head, const QVEXE_PARTS *parts, QV_BUFFER *out);
// Compresses the body at out->buf + bodyPos (to the end of out) in place when
// the gzip member is shorter; sets srclen and compress.
void qvexe_compress_body(QVEXE *head, QV_BUFFER *out, int bodyPos);

// Appends a source-list record (name shortened against the install folder)
// or the folder record of folder; 0 when the buffer cannot grow.
int headlist_append(QV_BUFFER *out, const char *name, int once, unsigned hash, long long time);
int headlist_append_folder(QV_BUFFER *out, const char *folder);
// Appends the u16 0 that ends a list.
int headlist_end(QV_BUFFER *out);
// The shortened form of a name: ':' + rest under the install folder's
// "include\", the rest under the install folder, else the name.
void headlist_short_name(const char *name, char *out, int outlen);
// Walks a list: the name of the record at *pos (NULL at the terminator or a
// record that does not fit), advancing *pos.
const char *headlist_next(const char *list, int len, int *pos);
