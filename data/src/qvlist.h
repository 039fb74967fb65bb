/* qvlist.h - what the listing module reads of a compiler context.
 *
 * The context (QVPP) has a fixed layout of 3,920 bytes; the listing module
 * allocates one, opens compilations on it with the compiler's rows and reads
 * the members below at their byte offsets. The rows of the two debugger
 * lists and the head of a symbol record have fixed layouts as well.
 */
#ifndef QVLIST_H
#define QVLIST_H

#define QVPP_SIZE           3920

/* Byte offsets of the members read. */
#define QVPP_sTable         40      /* unsigned char *: symbol records */
#define QVPP_gloVariCnt     132     /* int: debugger rows of statics */
#define QVPP_gloVariPtr     136     /* GLOBAL_VARDAT *: */
#define QVPP_headBuf        156     /* char *: head-file list */
#define QVPP_headCnt        168     /* int: entries of the system headers */
#define QVPP_lineErr        172     /* int: errors */
#define QVPP_lineNo         176     /* int: current line */
#define QVPP_Errptr         184     /* char *: diagnostics text */
#define QVPP_Errlen         188     /* int: its length */
#define QVPP_funcposPtr     192     /* TOASM_FUNC_STRUCT *: function rows */
#define QVPP_funcposCnt     196     /* int: their count */
#define QVPP_stableCnt      400     /* int: bytes of symbol records */

#define QVPP_MEMBER(edt, off, type) (*(type *)((char *)(edt) + (off)))

/* Debugger row of a static (24 bytes). */
typedef struct GLOBAL_VARDAT {
    int varParapos;     /* its record */
    int vlen;           /* size */
    int parentParapos;
    int vpos;           /* offset in the static area */
    int file_pos;       /* head-file index */
    int line_pos;
} GLOBAL_VARDAT;

/* Function row (104 bytes); the fields after locvar_buf are not read. */
typedef struct TOASM_FUNC_STRUCT {
    int function_pos;       /* code position */
    int function_len;
    int function_autolen;   /* frame size */
    int function_arglen;    /* argument bytes */
    int function_RetParapos;/* the function's record */
    int switchdata_len;
    int *db_buf;
    int db_cnt;
    int reg_head;
    int line_pos;           /* position word of the definition */
    int orgVal;
    int org_lineNo;
    int org_headCurrentNo;
    int locvar_cnt;         /* ints in locvar_buf */
    int *locvar_buf;        /* rows of 5 ints: see below */
    int rest[11];
} TOASM_FUNC_STRUCT;

/* A local row: position, name id, size, head-file index, line. The
 * position is a frame offset, with bit 31 for a parameter; with bit 30 it
 * is a static's offset in the static area. */
#define LOCAL_ROW_INTS      5
#define LOCAL_ROW_PARAM     0x80000000u
#define LOCAL_ROW_STATIC    0x40000000u
#define LOCAL_ROW_OFFSET    0x3FFFFFFFu

/* Symbol records: a 48-byte head, n bytes of member records, a length word
 * holding n + 52 and the name id. A -1 word separates scope layers. */
#define VAR_TYPEpos         0
#define VAR_BASETYPEpos     1
#define VAR_STATEpos        4
#define VAR_SIZEpos         8
#define VAR_STRUCTpos       16
#define VAR_EXDATApos       20
#define VAR_VALUEpos        24
#define VAR_FILEpos         44
#define VAR_HEAD_SIZE       48
#define VAR_BLANK_HEAD      56
#define LAYER_SEPARATOR     (-1)

/* Kinds of records. */
#define VAR_KIND_func       12
#define VAR_KIND_struct     14
#define VAR_KIND_union      15
#define VAR_KIND_class      16
#define VAR_KIND_enum       18
#define VAR_KIND_typedef    19
#define VAR_STATE_function  0x00000002u
#define VAR_STATE_static    0x00000004u

/* Position word: bits 0-12 file index, bits 13-15 line bits 16-18, upper
 * half line bits 0-15. */
#define POSWORD_FILE(w)     ((int)((unsigned int)(w) & 0x1FFF))
#define POSWORD_LINE(w)     ((int)(((unsigned int)(w) >> 16) + (((unsigned int)(w) & 0xE000) << 3)))

#endif /* QVLIST_H */
