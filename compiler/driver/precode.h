// Pre-code: the token stream that the preprocessor writes and every later
// stage reads. Kind bytes, operand sizes, mark sub-codes, predefined-name
// codes and the records that live in pre-code pools.
#pragma once
#include <stdint.h>

// Kind bytes. 0-5 are one-byte layout, 6-22 carry an operand (8 a counted
// one), 23 and 24 are single bytes; every byte from 25 up is a character.
enum {
    QV_HEAD_TAIL = 0,
    QV_HEAD_INVALID = 1,          // second half of a CR LF pair
    QV_HEAD_OA = 2,               // line break
    QV_HEAD_RETURN = 3,           // carriage return / continuation
    QV_HEAD_09 = 4,               // tab
    QV_HEAD_SPACE = 5,            // blank; filler of a replaced span
    QV_HEAD_BYTE_INCLUDE = 6,     // i32 head-file index, i32 line
    QV_HEAD_BYTE_ORG = 7,         // u8 sub-code, i32 value
    QV_HEAD_BYTE_LINE = 8,        // i32 line, i32 n, n bytes
    QV_HEAD_BYTE_VARIABLE = 9,    // i32 hash position
    QV_HEAD_BYTE_parapos = 10,    // i32 symbol record position
    QV_HEAD_BYTE_STRING = 11,     // i32 preStr offset (narrow)
    QV_HEAD_BYTE_WSTRING = 12,    // i32 preStr offset (UTF-16)
    QV_HEAD_BYTE_CHAR = 13,       // u8
    QV_HEAD_BYTE_USHORT = 14,     // u16
    QV_HEAD_BYTE_INT = 15,        // i32
    QV_HEAD_BYTE_UINT = 16,       // u32
    QV_HEAD_BYTE_FLOAT = 17,      // float
    QV_HEAD_BYTE_DOUBLE = 18,     // double
    QV_HEAD_BYTE_INT64 = 19,      // i64
    QV_HEAD_BYTE_UINT64 = 20,     // u64
    QV_HEAD_BYTE_MACNAME = 21,    // u8 predefined-name code
    QV_HEAD_BYTE_DEF_ARG = 22,    // u8 macro parameter index (+0x80 stringized)
    QV_HEAD_BYTE_SHARP = 23,      // "#" inside macro text
    QV_HEAD_BYTE_CONNECT = 24,    // "##" inside a macro body
    QV_HEAD_operator = 24,
    QV_HEAD_BYTE_END = 25
};

// Sub-codes of QV_HEAD_BYTE_ORG.
enum {
    QV_ORG = 0,
    QV_LIB = 1,
    QV_PACK_none = 2,
    QV_PACK_push = 3,
    QV_PACK_pop = 4
};

// Predefined names (operand of QV_HEAD_BYTE_MACNAME).
enum {
    QV_MAC_DATE = 0,
    QV_MAC_TIME,
    QV_MAC_FILE,
    QV_MAC_LINE,
    QV_MAC_FUNCTION,
    QV_MAC_FUNCSIG,
    QV_MAC_VA_ARGS,
    QV_MAC_is_class,
    QV_MAC_is_enum,
    QV_MAC_is_empty,
    QV_MAC_is_base_of,
    QV_MAC_is_convertible_to,
    QV_MAC_uuidof,
    QV_MAC_if_exists,
    QV_MAC_if_not_exists,
    QV_MAC_COUNT
};

// Tag of an external-definition request offset in place of a data position.
#define QV_EXTARN_VAL 0xC0000000u

// Pre-code buffers end with this many zero bytes behind their count.
#define QV_PRECODE_TAIL 4

// Total size in bytes of the token at p (kind byte included); layout and
// characters are one byte. A line block needs its counted operand.
static inline int precode_token_size(const unsigned char *p)
{
    switch (p[0]) {
    case QV_HEAD_BYTE_INCLUDE: return 9;
    case QV_HEAD_BYTE_ORG: return 6;
    case QV_HEAD_BYTE_LINE: {
        int32_t n;
        __builtin_memcpy(&n, p + 5, 4);
        return 9 + (n > 0 ? n : 0);
    }
    case QV_HEAD_BYTE_VARIABLE:
    case QV_HEAD_BYTE_parapos:
    case QV_HEAD_BYTE_STRING:
    case QV_HEAD_BYTE_WSTRING:
    case QV_HEAD_BYTE_INT:
    case QV_HEAD_BYTE_UINT:
    case QV_HEAD_BYTE_FLOAT: return 5;
    case QV_HEAD_BYTE_CHAR:
    case QV_HEAD_BYTE_MACNAME:
    case QV_HEAD_BYTE_DEF_ARG: return 2;
    case QV_HEAD_BYTE_USHORT: return 3;
    case QV_HEAD_BYTE_DOUBLE:
    case QV_HEAD_BYTE_INT64:
    case QV_HEAD_BYTE_UINT64: return 9;
    default: return 1;
    }
}

static inline int32_t precode_i32(const unsigned char *p)
{
    int32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}

static inline void precode_put_i32(unsigned char *p, int32_t v)
{
    __builtin_memcpy(p, &v, 4);
}

// preStr pool entry: {i32 length L; u8 pad P; L bytes; P zero bytes},
// P = ((L + 4) & ~3) - L.
#define PRESTR_HEAD 5
static inline int prestr_entry_size(int len)
{
    return PRESTR_HEAD + ((len + 4) & ~3);
}

// Head-file list entry head; the name with its zero follows.
#define HEADFILE_ENTRY_HEAD 16

// Macro definition record in qv_Defineptr (body follows the head).
#define MACRO_REC_LEN 0         // i32 body length (complement when undefined)
#define MACRO_REC_POSWORD 4     // u32 position word of the definition
#define MACRO_REC_NAME 8        // i32 hash position of the name
#define MACRO_REC_PARAMS 12     // u8 255 object-like, else count (+0x80 variadic)
#define MACRO_REC_BODY 13
#define MACRO_OBJECT_LIKE 255
#define MACRO_VARIADIC 0x80

// Jump lists of one loop depth (pbreak, pcontinue).
typedef struct FOR_STRUCT {
    int *ptr;           // code positions of pending jumps
    int cnt;
    int Len;
} FOR_STRUCT;

// Lists of one nested switch (pcase; also the macro expansion stack, whose
// fifth int is the hash position of the macro name).
typedef struct CASE_STRUCT {
    int *ptr;
    int cnt;
    int Len;
    int *initptr;
    int initCnt;
    int initLen;
    int defaultpos;
} CASE_STRUCT;
static_assert(sizeof(FOR_STRUCT) == 12, "FOR_STRUCT layout");
static_assert(sizeof(CASE_STRUCT) == 28, "CASE_STRUCT layout");

// Saved state while global records are created inside a function body.
typedef struct RECORD_SWITCH {
    int funcTblPos;
    int stableCnt;
    int layer;
    int globalEnd;
} RECORD_SWITCH;
