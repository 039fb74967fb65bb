/* qvpp.h - the compiler context QVPP, symbol records and the constant
 * families shared by every compiler subsystem.
 *
 * The layouts in this file are binding: the symbol table and several lists
 * are stored byte for byte in the compiler-state snapshot, and run-time
 * modules read QVPP members through a copy of this header. The context is
 * laid out in declaration order with the natural alignment of a 32-bit build.
 */
#pragma once

#include <stddef.h>
#include <stdio.h>
#include "qvapi.h"
#include "compiler/driver/precode.h"

/* ------------------------------------------------------------------------
 * Identifier ids
 */
#define QV_KEYW_BASE            0x0F000000
/* Ordinary keywords own base to base + 999, although the enum below fills just 69 of these ids.
   The assembler range starts where this one ends, so raising 1000 moves that range and the
   register range with it. */
#define QV_KEYW_CEND            (QV_KEYW_BASE + 1000)
#define QV_ASM_BASE             QV_KEYW_CEND
/* The assembler range is 3000 ids wide, from 0x0F0003E8 up to this value, 0x0F000FA0. Because the
   ranges touch, a plain comparison with the range starts is enough to sort an id into its family. */
#define QV_REG_BASE             (QV_KEYW_CEND + 3000)
#ifndef QV_INNER_BASE
/* Lies 10000 below QV_KEYW_BASE. A build may define its own start before including this header;
   the upper end, QV_INNER_MAXV, is derived from the keyword base and does not move with it. */
#define QV_INNER_BASE           0x0EFFD8F0
#endif
/* The four ids directly below the keyword base are reserved: 0x0EFFFFFC for QV_ALLOCA, 0x0EFFFFFD
   for this one, then the two markers ending in FE and FF. A new id here would have to go below
   QV_ALLOCA. */
#define QV_INNER_MAXV           (QV_KEYW_BASE - 3)
#define QV_ALLOCA               (QV_KEYW_BASE - 4)
/* This id and the next are written as literals, equal to base - 2 and base - 1. They do not follow
   a change of QV_KEYW_BASE, while the two derived ids above do. */
#define QV_KEYW_hasName_noDef   0x0EFFFFFE
#define QV_KEYW_noName          0x0EFFFFFF

/* Negative name ids: records without an ordinary name. */
#define QV_KEYW_LAY_SEP         (-1)
/* These ids are negative, while the keyword, assembler, register and inner ids are positive, so a
   sign test separates a special record from one with a real name id. */
#define QV_KEYW_FORCENAME       (-2)
#define QV_KEYW_CLASSBASE       (-3)
#define QV_KEYW_DESTRUCTOR      (-4)
#define QV_KEYW_CONSTRUCTOR     (-5)
#define QV_KEYW_ClassFriend     (-6)
#define QV_KEYW_ClassVar        (-7)
#define QV_KEYW_NS_Name         (-8)
/* Do not mix up the similar spellings: QV_KEYW_noName is a large positive id, QV_KEYW_no_Name is
   -9 and QV_KEYW_NO_NAME is -10. A comparison with one does not match the others. */
#define QV_KEYW_no_Name         (-9)
#define QV_KEYW_NO_NAME         (-10)

/* Rows of the sorted keyword table; the id of a keyword is base + row. */
enum {
    /* Only the first enumerator has an explicit value; the rest count up from it, so position in
       this list is the id. Inserting a keyword shifts the id of each one after it, and the keyword
       table must get its new row at the same place. The two assertions below catch a changed count
       or a moved last row. */
    QV_KEYWORD__assume = QV_KEYW_BASE, QV_KEYWORD_alignof, QV_KEYWORD_asm, QV_KEYWORD_auto,
    QV_KEYWORD_bool, QV_KEYWORD_break, QV_KEYWORD_case, QV_KEYWORD_cdecl, QV_KEYWORD_char,
    QV_KEYWORD_class, QV_KEYWORD_const, QV_KEYWORD_const_cast, QV_KEYWORD_continue,
    QV_KEYWORD_declspec, QV_KEYWORD_decltype, QV_KEYWORD_default, QV_KEYWORD_delete,
    QV_KEYWORD_do, QV_KEYWORD_double, QV_KEYWORD_dynamic_cast, QV_KEYWORD_else, QV_KEYWORD_enum,
    QV_KEYWORD_explicit, QV_KEYWORD_extern, QV_KEYWORD_false, QV_KEYWORD_fastcall,
    QV_KEYWORD_float, QV_KEYWORD_for, QV_KEYWORD_friend, QV_KEYWORD_goto, QV_KEYWORD_if,
    QV_KEYWORD_inline, QV_KEYWORD_int, QV_KEYWORD_int64, QV_KEYWORD_long, QV_KEYWORD_mutable,
    QV_KEYWORD_namespace, QV_KEYWORD_new, QV_KEYWORD_nullptr, QV_KEYWORD_operator,
    QV_KEYWORD_private, QV_KEYWORD_protected, QV_KEYWORD_public, QV_KEYWORD_register,
    QV_KEYWORD_reinterpret_cast, QV_KEYWORD_return, QV_KEYWORD_short, QV_KEYWORD_signed,
    QV_KEYWORD_sizeof, QV_KEYWORD_static, QV_KEYWORD_static_assert, QV_KEYWORD_static_cast,
    QV_KEYWORD_stdcall, QV_KEYWORD_struct, QV_KEYWORD_switch, QV_KEYWORD_template,
    QV_KEYWORD_throw, QV_KEYWORD_true, QV_KEYWORD_typedef, QV_KEYWORD_typeid,
    QV_KEYWORD_typename, QV_KEYWORD_union, QV_KEYWORD_unsigned, QV_KEYWORD_using,
    QV_KEYWORD_virtual, QV_KEYWORD_void, QV_KEYWORD_volatile, QV_KEYWORD_wchar_t,
    QV_KEYWORD_while,
    QV_KEYWORD_END
};
/* QV_KEYWORD_END takes the value after the last keyword, 0x0F000045, so the subtraction gives 0x45
   = 69. The count keeps itself up to date when rows are added before QV_KEYWORD_END. */
#define QV_KEYWORD_COUNT        (QV_KEYWORD_END - QV_KEYW_BASE)
static_assert(QV_KEYWORD_COUNT == 69, "keyword table has 69 rows");
static_assert(QV_KEYWORD_while == 0x0F000044, "while is row 68");

/* Rows of the directive table (QV_pre_keyword). */
enum {
    /* Numbering starts at 0 and follows the table row, so QV_DIRECTIVE_undef is 12 and
       QV_DIRECTIVE_COUNT is 13. Reordering these names without the table would make a directive
       select its neighbour's row. */
    QV_DIRECTIVE_define, QV_DIRECTIVE_elif, QV_DIRECTIVE_else, QV_DIRECTIVE_endif,
    QV_DIRECTIVE_error, QV_DIRECTIVE_if, QV_DIRECTIVE_ifdef, QV_DIRECTIVE_ifndef,
    QV_DIRECTIVE_include, QV_DIRECTIVE_line, QV_DIRECTIVE_org, QV_DIRECTIVE_pragma,
    QV_DIRECTIVE_undef,
    QV_DIRECTIVE_COUNT
};

/* Bucket counts of the two hash tables of a compilation. */
#define QV_HASHPTR_PRIME        39989
/* A bucket index is only meaningful for the bucket count it was computed with, so code that hashes
   a name and code that sizes the table must both use this constant. */
#define QV_HASHFUNC_PRIME       4999

/* Native-function rows: the built-in table has 928 rows; the extended table's
 * row i is native row 928 + i and enters the name table with function index
 * 929 + i. */
#define QV_BUILTIN_FUNC_ROWS    928

/* ------------------------------------------------------------------------
 * Record kinds (VAR_TYPEpos, VAR_BASETYPEpos)
 */
enum {
    /* Kinds 0 to 7 come in signed and unsigned pairs: the even number is signed and kind | 1 is
       its unsigned partner, for example QV_VAR_int = 4 and QV_VAR_uint = 5. Note that double (8)
       comes before float (9), so a larger number does not mean a wider type. */
    QV_VAR_char = 0, QV_VAR_uchar, QV_VAR_short, QV_VAR_ushort, QV_VAR_int, QV_VAR_uint,
    QV_VAR_int64, QV_VAR_uint64, QV_VAR_double, QV_VAR_float,
    QV_VAR_address = 10, QV_VAR_void = 11, QV_VAR_func = 12, QV_VAR_array = 13,
    QV_VAR_struct = 14, QV_VAR_union = 15, QV_VAR_class = 16, QV_VAR_classbase = 17,
    QV_VAR_enum = 18, QV_VAR_typedef = 19, QV_VAR_template = 20, QV_VAR_friend = 21,
    QV_VAR_typename = 22, QV_VAR_mac = 23, QV_VAR_pos = 24, QV_VAR_using = 25,
    /* QV_VAR_Ldouble stands at 28, outside the arithmetic run 0 to 9. A range test such as kind <=
       QV_VAR_float therefore misses it and needs a separate comparison. */
    QV_VAR_namespace = 26, QV_VAR_none = 27, QV_VAR_Ldouble = 28, QV_VAR_block = 29,
    QV_VAR_defspace = 30
};

/* Marks in VAR_STRUCTpos / varStructpos. */
#define QV_VTYPE_NULLptr        (-1)
/* The marks are negative because the same word otherwise holds a record position, and positions
   are greater than 0. Test for > 0 before using the word as a position. Since bool and wchar_t
   have no kind number of their own, this mark is what tells them from the plain integer kinds. */
#define QV_VTYPE_invalid        (-2)
#define QV_VTYPE_bool           (-3)
#define QV_VTYPE_wchar_t        (-4)

/* Template kinds in VAR_TEMPisFuncpos. */
#define TEMP_IS_CLASS           0
#define TEMP_IS_FUNC            1
#define TEMP_IS_USING           2

/* Table-pointer sizes in VAR_HASVIRTUALpos. */
#define QV_HASVIRTUAL_none      0
#define QV_HASVIRTUAL_table     4
#define QV_HASVIRTUAL_spare     8

/* ------------------------------------------------------------------------
 * State bits (VAR_STATEpos) with their kind-dependent aliases
 */
#define QV_VSTATE_valued            0x00000001u
#define QV_VSTATE_function          0x00000002u
#define QV_VSTATE_static            0x00000004u
/* The same bit as QV_VSTATE_static. Many bits in this list have several names, and the accessors
   below look at the bits alone, so a caller must know the kind of the record before it gives a bit
   one of its meanings. */
#define QV_VSTATE_incflag           0x00000004u
#define QV_VSTATE_referenced        0x00000008u
#define QV_VSTATE_created_structor  0x00000008u
#define QV_VSTATE_private           0x00000010u
#define QV_VSTATE_capture           0x00000010u
#define QV_VSTATE_bit               0x00000020u
#define QV_VSTATE_func_const        0x00000020u
#define QV_VSTATE_temparray         0x00000020u
#define QV_VSTATE_class_from_temp   0x00000020u
#define QV_VSTATE_moreargs          0x00000040u
#define QV_VSTATE_virtual           0x00000080u
#define QV_VSTATE_virclass          0x00000080u
#define QV_VSTATE_refvar            0x00000100u
#define QV_VSTATE_2refvar           0x00000200u
#define QV_VSTATE_protected         0x00000400u
#define QV_VSTATE_extern            0x00000800u
#define QV_VSTATE_destructor        0x00000800u
#define QV_VSTATE_mutable           0x00000800u
#define QV_VSTATE_elementptr        0x00001000u
#define QV_VSTATE_purevirtual       0x00002000u
/* Bit 0x2000 has five names: purevirtual, enumclass, pack, arg_destru and class_has_refvar.
   Setting it on a record under one name makes a test under each of the others succeed too, so
   check the record's kind first and search for the value, not the name, before reusing a bit. */
#define QV_VSTATE_enumclass         0x00002000u
#define QV_VSTATE_pack              0x00002000u
#define QV_VSTATE_arg_destru        0x00002000u
#define QV_VSTATE_class_has_refvar  0x00002000u
#define QV_VSTATE_localextern       0x00004000u
#define QV_VSTATE_tempmac           0x00004000u
#define QV_VSTATE_class_hasvir      0x00004000u
#define QV_VSTATE_naked             0x00008000u
#define QV_VSTATE_constructor       0x00008000u
#define QV_VSTATE_stdcall           0x00010000u
#define QV_VSTATE_fastcall          0x00020000u
#define QV_VSTATE_constvar          0x00040000u
#define QV_VSTATE_volatile          0x00080000u
#define QV_VSTATE_zeroarray         0x00080000u
#define QV_VSTATE_delete            0x00100000u
#define QV_VSTATE_endpack           0x00100000u
#define QV_VSTATE_final             0x00100000u
#define QV_VSTATE_is_auto           0x00100000u
#define QV_VSTATE_signed            0x00200000u
#define QV_VSTATE_temp_is_class     0x00200000u
#define QV_VSTATE_has_despos        0x00200000u
#define QV_VSTATE_class_has_base    0x00400000u
#define QV_VSTATE_temp_func         0x00400000u
#define QV_VSTATE_temp_is_struct    0x00800000u
#define QV_VSTATE_class_has_static  0x00800000u
#define QV_VSTATE_lamb_func         0x00800000u
#define QV_VSTATE_long              0x01000000u
#define QV_VSTATE_sealed            0x01000000u
#define QV_VSTATE_func_from_temp    0x02000000u
#define QV_VSTATE_noarg             0x02000000u
#define QV_VSTATE_has_viraddr       0x04000000u
#define QV_VSTATE_explicit          0x04000000u
#define QV_VSTATE_argbegin          0x04000000u
#define QV_VSTATE_gvar_valued       0x04000000u
#define QV_VSTATE_npack             0x08000000u
#define QV_VSTATE_functype          0x08000000u
#define QV_VSTATE_can_overload      0x10000000u
#define QV_VSTATE_argtemp           0x10000000u
#define QV_VSTATE_noself_structor   0x10000000u
#define QV_VSTATE_func_volatile     0x20000000u
#define QV_VSTATE_zero_array_arg    0x20000000u
#define QV_VSTATE_noself_destructor 0x20000000u  /* class record: its destructor is generated */
#define QV_VSTATE_noreturn          0x40000000u
#define QV_VSTATE_class_zeroSize    0x40000000u
/* The top bit needs the unsigned suffix: in a signed int it would be the sign, and comparisons or
   right shifts of the state word would then behave differently. The whole 32-bit word is now in
   use, so a new state has to share a bit with an existing one. */
#define QV_VSTATE_func_override     0x80000000u
#define QV_VSTATE_func_local_type   0x80000000u
#define QV_VSTATE_first_vir         0x80000000u
#define QV_VSTATE_lamb_ref          0x80000000u

/* ------------------------------------------------------------------------
 * Address classes of a value (VAR_VALUEpos)
 */
#define QV_ISVAR_GLOBAL         0x00000000u
/* The classes are told apart by leading bits: global has the top bit clear, class members start
   with binary 10, locals with 110, arguments with 11100 and code with 11110. The remaining bits
   are left for the offset within the class. */
#define QV_ISVAR_CLASS          0x80000000u
#define QV_ISVAR_LOCAL          0xC0000000u
#define QV_ISVAR_ARG            0xE0000000u
#define QV_ISVAR_CODE           0xF0000000u
/* Keeps the top five bits, enough to separate arguments (0xE0000000 to 0xE7FFFFFF) from code
   (0xF0000000 to 0xF7FFFFFF). Locals and class members span more than one value of these five
   bits, so their tests below use shorter masks. */
#define QV_ISVAR_MASK           0xF8000000u
/* As an unsigned word this is 0xFFFFFFFF. It passes none of the four class tests below: the top
   bit is set, the top two bits are 11, the top three are 111, and the top five are 11111 instead
   of 11100. */
#define QV_VAR_NOT_DEFINED      (-1)
/* The same number as QV_ISVAR_CLASS. The value word alone cannot tell the two uses apart, so look
   at the record's kind before applying QV_is_value_class. */
#define QV_FUNC_VALUE_BASE      0x80000000u

/* Result kinds of an expression level (exp_type) and exState bits. */
#define QV_EXPIS_noval          0
#define QV_EXPIS_const          1
#define QV_EXPIS_val            2
#define QV_EXPIS_addr           3

#define QV_exSTA_is_local_addr      0x01
#define QV_exSTA_has_force          0x02
#define QV_exSTA_initializer_list   0x04
#define QV_exSTA_arg_func           0x08
#define QV_exSTA_logic              0x10
#define QV_exSTA_oper_class         0x20
#define QV_exSTA_ret_fr_func        0x40
/* The eighth and last bit of exState, which is an unsigned char in QV_VAR_ATTR. A further state
   would be cut off when stored there. */
#define QV_exSTA_const_object       0x80    /* an l-value in the object of a const member function */

/* Stay flags of QV_compile_end. */
#define CPP_STAY_NONE           0
#define CPP_STAY_IN_MEM         1
#define CPP_STAY_OKERR          2
#define CPP_STAY_WRERR          3

/* No code origin (code_org_pos); values from here up mean none. */
#define QV_NO_ORIGIN            0xFFFFFFF0u

/* Operator numbers of the operator-function names. */
#define QV_OPERATOR_COUNT       48

/* ------------------------------------------------------------------------
 * Symbol records of qv_sTable
 *
 * A record is a 48-byte head, n bytes of extra data, a length word holding
 * n + 52 and the name id: n + 56 bytes. The offsets below are the head's.
 */
#define VAR_TYPEpos             0
/* Offsets 0 to 3 are single bytes, as are 32 to 34; the other head fields are 4-byte words. Read
   each with the matching type in QV_VAR_FIELD, because an int read at offset 0 would mix four
   fields. */
#define VAR_BASETYPEpos         1
#define VAR_BITpos              2
#define VAR_EDGEpos             2
#define VAR_VFUNC_pack          2
#define VAR_BITLENpos           3
#define VAR_HASVIRTUALpos       3
#define VAR_TEMPisFuncpos       3
#define VAR_STATEpos            4
#define VAR_SIZEpos             8
/* Several names for one offset are alternative uses of the same word, chosen by the kind of
   record. A write through one name destroys what was stored through another, so two of them must
   not be live in the same record. */
#define VAR_ENUMVALpos          8
#define VAR_CONSTVALpos         8
#define VAR_SRCpos              8
#define VAR_tempDefaultPos      8
#define VAR_BASE_end            8
#define VAR_STRUCTParentpos     12
#define VAR_FRIENDparaPos       12
#define VAR_STRUCTpos           16
#define VAR_argPos              16
#define VAR_FRIENDpos           16
#define VAR_outerPos            16
#define VAR_BASE_CLASSpos       16
#define VAR_EXDATApos           20
#define VAR_VALUEpos            24
#define VAR_Partpos             24
#define VAR_BASE_HERIpos        24
#define VAR_argClass            24
#define VAR_usingPos            24
#define VAR_namespacePos        24
#define VAR_class_nobodyPos     24
#define VAR_ARRAY_itemPos       24
#define VAR_LastPos             28
#define VAR_BASE_realsize       28
#define VAR_VFUNC_val           28
#define VAR_MacPos              28
#define VAR_lamb_func           28
#define VAR_Capture_ValuePos    28
#define VAR_lamb_parent         28
#define VAR_STARpos             32
#define VAR_ARRAYpos            33
#define VAR_CONSTSTARpos        34
#define VAR_TypeNumPos          34
#define VAR_classOVERpos        36
/* Word 36 is the most heavily shared one that has accessors: function position, array position and
   GUID position all go here. A record can hold one of them at a time. */
#define VAR_FuncRetPos          36
#define VAR_BASE_begin          36
#define VAR_GUIDpos             36
#define VAR_TempUsingPos        36
#define VAR_DefaultPos          40
#define VAR_nsIDpos             40
#define VAR_FILEpos             44
/* Four names share word 44 with the position word. QV_get_FILEpos and QV_get_LINEpos decode
   whatever stands here, so they give a source position only when the word was written as
   VAR_FILEpos. */
#define VAR_tempFuncpos         44
#define VAR_tempClasspos        44
#define VAR_lamb_itemSize       44
#define VAR_HEAD_SIZE           48
/* Size of a record without extra data: 48 bytes of head, 4 for the length word and 4 for the name
   id. With n = 8 bytes of extra data the record takes 64 bytes and its length word holds 60. */
#define VAR_BLANK_HEAD          56

/* Position word of a class record while the class is being defined. */
#define QV_CLASS_BEING          (-1)

/* Typed view of the same 48 bytes that the VAR_*pos offsets address. Both ways of access are in
   use, so a change here must be made in the offsets as well; the assertions below compare the two. */
typedef struct VAR_HEAD {
    unsigned char type;         /* VAR_TYPEpos: QV_VAR_* */
    unsigned char baseType;     /* VAR_BASETYPEpos */
    unsigned char bitPos;       /* VAR_BITpos / VAR_EDGEpos */
    unsigned char bitLen;       /* VAR_BITLENpos / VAR_HASVIRTUALpos */
    unsigned int  state;        /* VAR_STATEpos: QV_VSTATE_* */
    int  size;                  /* VAR_SIZEpos */
    int  structParent;          /* VAR_STRUCTParentpos */
    int  structPos;             /* VAR_STRUCTpos */
    /* Number of bytes between the head and the length word. The trailer is found through this
       field, so changing it without moving the trailer makes QV_PARA_NAME read the wrong word. */
    int  exdataLen;             /* VAR_EXDATApos */
    /* Declared signed, but the address classes use the top bits. Values of class members, locals
       and arguments are therefore negative here; convert to unsigned before comparing with
       QV_ISVAR_* constants. */
    int  value;                 /* VAR_VALUEpos */
    int  lastPos;               /* VAR_LastPos */
    unsigned char stars;        /* VAR_STARpos */
    unsigned char arrays;       /* VAR_ARRAYpos */
    unsigned char constStars;   /* VAR_CONSTSTARpos */
    /* Fills the byte at offset 35 so that funcRet starts at 36 without hidden padding. Records are
       stored byte for byte, which makes the content of this byte part of the stored data. */
    unsigned char reserved;
    /* One word for the function, array and GUID accessors below. */
    int  funcRet;               /* VAR_classOVERpos / VAR_FuncRetPos */
    int  defaultPos;            /* VAR_DefaultPos / VAR_nsIDpos */
    unsigned int filePos;       /* VAR_FILEpos: position word */
} VAR_HEAD;

/* A record seen through its head; the extra data follows, then the length
 * word and the name id. */
typedef struct VAR_RECORD {
    VAR_HEAD head;
    /* Stands for exdataLen bytes, not for one. sizeof(VAR_RECORD) is 52 after padding and is no
       record length; use THIS_ITEM_LEN for that. */
    unsigned char exdata[1];
} VAR_RECORD;

/* The size and offset checks also cover the unlisted bytes: state at 4 leaves exactly four bytes
   for the fields before it, and funcRet at 36 leaves one for reserved. */
static_assert(sizeof(VAR_HEAD) == VAR_HEAD_SIZE, "record head is 48 bytes");
static_assert(offsetof(VAR_HEAD, state) == VAR_STATEpos, "VAR_STATEpos");
static_assert(offsetof(VAR_HEAD, size) == VAR_SIZEpos, "VAR_SIZEpos");
static_assert(offsetof(VAR_HEAD, structParent) == VAR_STRUCTParentpos, "VAR_STRUCTParentpos");
static_assert(offsetof(VAR_HEAD, structPos) == VAR_STRUCTpos, "VAR_STRUCTpos");
static_assert(offsetof(VAR_HEAD, exdataLen) == VAR_EXDATApos, "VAR_EXDATApos");
static_assert(offsetof(VAR_HEAD, value) == VAR_VALUEpos, "VAR_VALUEpos");
static_assert(offsetof(VAR_HEAD, lastPos) == VAR_LastPos, "VAR_LastPos");
static_assert(offsetof(VAR_HEAD, stars) == VAR_STARpos, "VAR_STARpos");
static_assert(offsetof(VAR_HEAD, arrays) == VAR_ARRAYpos, "VAR_ARRAYpos");
static_assert(offsetof(VAR_HEAD, constStars) == VAR_CONSTSTARpos, "VAR_CONSTSTARpos");
static_assert(offsetof(VAR_HEAD, funcRet) == VAR_classOVERpos, "VAR_classOVERpos");
static_assert(offsetof(VAR_HEAD, defaultPos) == VAR_DefaultPos, "VAR_DefaultPos");
static_assert(offsetof(VAR_HEAD, filePos) == VAR_FILEpos, "VAR_FILEpos");

/* ------------------------------------------------------------------------
 * Position word: bits 0-12 file index, bits 13-15 line bits 16-18, upper
 * half line bits 0-15.
 */
static inline int QV_get_posFILE(unsigned int w) { return (int)(w & 0x1FFF); }
static inline int QV_get_posLINE(unsigned int w) { return (int)((w >> 16) + ((w & 0xE000) << 3)); }
/* Replaces the low 13 bits and leaves the line as it was. Indexes run from 0 to 8191; a larger one
   is cut by the mask, so 8192 would be stored as file 0. */
static inline unsigned int QV_set_posFILE(unsigned int w, int file)
{
    return (w & ~0x1FFFu) | ((unsigned int)file & 0x1FFF);
}
/* Replaces the line and leaves the file index as it was. A line has 19 bits, so 524287 is the
   largest that survives; 524288 would be stored as 0. */
static inline unsigned int QV_set_posLINE(unsigned int w, int line)
{
    /* The shift by 16 below can reach the top bit. Doing it in unsigned arithmetic keeps it well
       defined, where a signed shift into the sign bit would not be portable. */
    unsigned int l = (unsigned int)line;
    return (w & 0x1FFFu) | ((l & 0xFFFF) << 16) | (((l >> 16) & 7) << 13);
}
static inline unsigned int QV_make_posword(int file, int line)
{
    return QV_set_posLINE(QV_set_posFILE(0, file), line);
}

/* ------------------------------------------------------------------------
 * Records of the context's lists
 */
typedef struct STRUCTFILL { int name_pos; int mclassPos; int name_gpos; } STRUCTFILL;
/* Row of the string-literal index. */
typedef struct STR_PARA_STRUCT {
    int pos;                /* offset of the text in the pool */
    int len;                /* bytes taken, text and zero bytes */
    int file_pos;           /* head-file index of the first use */
    int line_pos;           /* its line */
    unsigned char zero;     /* zero bytes after the text */
} STR_PARA_STRUCT;
typedef struct vFuncDATA { int varParapos; int fileNo; int lineNo; } vFuncDATA;
typedef struct GLOBAL_VARDAT {
    int varParapos; int vlen; int parentParapos; int vpos; int file_pos; int line_pos;
} GLOBAL_VARDAT;
typedef struct BINPOS { int pos; int len; } BINPOS;
typedef struct QV_DECLDAT { int fTypePos; } QV_DECLDAT;
typedef struct gotoDATA { int varpos; int cmemPos; int lineNo; } gotoDATA;
/* Holds two separate lists of the same row type, each with its own pointer, count and length. The
   struct is embedded in the context by value, so adding a field here shifts each context member
   behind labelgoto. */
typedef struct QV_LABELGOTO {
    gotoDATA *labelptr; int lcnt; int lLen;
    gotoDATA *gotoptr; int gcnt; int gLen;
} QV_LABELGOTO;
typedef struct VIR_DAT {
    int varParapos; int virpos; int parPos; int parNum; int same_num; int is_virtual;
} VIR_DAT;
typedef struct QV_MACRO_DATA { int varpos; int content_pos; } QV_MACRO_DATA;
typedef struct AddrDATA { int addrPos; int varlen; int varval; } AddrDATA;
typedef struct SELFFUNC { int pos; } SELFFUNC;
typedef struct GVAR_DOUBLE { int pos; double val; } GVAR_DOUBLE;
typedef struct GVAR_FLOAT { int pos; float val; } GVAR_FLOAT;
typedef struct MEMBUF_PARA { int *ptr; int cnt; int len; } MEMBUF_PARA;
typedef struct REGVAR {
    unsigned char codetype; unsigned char isThis; unsigned char vtype; unsigned char unsignedFlag;
    int vpos;
} REGVAR;

/* A memory operand of the back end (16 bytes, 8-aligned). A 64-bit constant
 * keeps its low half in disp and its high half in factType. */
typedef struct MEM_DISP {
    /* disp64 covers disp and factType together. On the little-endian target disp is the low half,
       so writing disp64 also overwrites factType, and a negative 32-bit value must be
       sign-extended if the operand is read back as 64 bits. */
    union {
        long long disp64;
        struct {
            int disp;
            int factType;
        };
    };
    unsigned char basreg;
    unsigned char facreg;       /* highreg of a register pair */
    unsigned char factor;
    unsigned char reg_type;     /* relocation kind of disp */
    unsigned char regXmm;
} MEM_DISP;
typedef struct REG_A_OPT { unsigned char *codeptr; MEM_DISP meq; unsigned char aload; } REG_A_OPT;
/* Capacity of opa. The context embeds eight REGOPT records, so another value here changes REGOPT's
   size and moves each QVPP member after ropt. */
#define OPT_MAX 8
typedef struct REGOPT { REG_A_OPT opa[OPT_MAX]; int num; } REGOPT;

/* These three sizes depend on 8-byte alignment of long long inside structs. An ABI that aligns it
   to 4, as the 32-bit System V one does, would make REG_A_OPT 24 bytes and stop the build here
   instead of shifting the context silently. */
static_assert(sizeof(MEM_DISP) == 16, "MEM_DISP is 16 bytes");
static_assert(sizeof(REG_A_OPT) == 32, "REG_A_OPT is 32 bytes");
/* Eight rows of 32 bytes and the 4-byte count make 260, rounded up to 264 by the 8-byte alignment
   of the rows. */
static_assert(sizeof(REGOPT) == 264, "REGOPT is 264 bytes");

/* open: declared in an argument dry run, its calling convention not yet
 * chosen by a target. */
typedef struct LAMBDAT {
    unsigned char *srcptr; int ipos; int endpos; int parapos; int lineNo; int open;
    /* Indexed by calling convention in the order given, 0 to 2. */
    int adapter[3];             /* per convention (cdecl, stdcall, fastcall) */
} LAMBDAT;
typedef struct CASEDATA { int cabin; int caend; } CASEDATA;
typedef struct STRUCTTEMP { int typeName; int defPos; } STRUCTTEMP;
typedef struct SRCMEM { unsigned char *buf; int len; int flag; } SRCMEM;
typedef struct LDCPP_DATA { unsigned int codelen; unsigned int varpos; char *codeptr; } LDCPP_DATA;
typedef struct TEMPOUT_DATA { int vParapos; int dlen; int lineNo; unsigned char *srcbuf; } TEMPOUT_DATA;
typedef struct BASE_DAT { int base_bin; int base_name; int base_line; } BASE_DAT;

/* Namespace tree node. */
typedef struct NAME_TREE {
    int varpos;                 /* name id of the namespace */
    /* The children are one contiguous array of whole nodes. If growing it moves the array,
       addresses of nodes inside it go stale, while nsID and parentPos stay usable, since they are
       numbers and not addresses. */
    struct NAME_TREE *treePtr;  /* child nodes, grown 16 at a time */
    int treeCnt;
    int varParapos;             /* the namespace's record */
    int nsID;
    int parentPos;              /* parent's namespace id, 0 for file scope */
} NAME_TREE;

static_assert(sizeof(GLOBAL_VARDAT) == 24, "GLOBAL_VARDAT is 24 bytes");
static_assert(sizeof(VIR_DAT) == 24, "VIR_DAT is 24 bytes");
/* This check fails with 8-byte pointers, as do those of LDCPP_DATA and SRCMEM, so the header
   cannot be built for a 64-bit target by accident. */
static_assert(sizeof(NAME_TREE) == 24, "NAME_TREE is 24 bytes");
/* Four ints make 16 bytes, and the single zero byte is padded to a full word, which gives 20. */
static_assert(sizeof(STR_PARA_STRUCT) == 20, "STR_PARA_STRUCT is 20 bytes");
static_assert(sizeof(STRUCTFILL) == 12, "STRUCTFILL is 12 bytes");
static_assert(sizeof(LDCPP_DATA) == 12, "LDCPP_DATA is 12 bytes");
static_assert(sizeof(SRCMEM) == 12, "SRCMEM is 12 bytes");

/* Records of other subsystems, reached through the context. */
struct CLASSFUNCDAT;            /* deferred body row, 104 bytes */
struct TOASM_FUNC_STRUCT;       /* function-table row, 104 bytes */
struct VARNUM;
struct FOR_STRUCT;
struct CASE_STRUCT;
struct CPU_REGISTER;
struct TEMPWAIT;
struct ARGDATA;
/* The struct is only declared here, so sizeof cannot be applied to it in code that sees just this
   header. Such code steps through the rows with this number, which must match the real definition. */
#define QV_CLASSFUNCDAT_SIZE    104

/* ------------------------------------------------------------------------
 * Value attributes (72 bytes)
 */
typedef struct QV_VAR_ATTR {
    int varParapos;
    int varStructpos;
    int varParentpos;
    int varpos;
    union {
        /* Covers the eight bytes from varType to the padding after tempMac, so one 64-bit store of
           0 resets these seven fields together. A field added here has one spare byte left before
           the union grows. */
        long long init_int64;
        struct {
            unsigned char varType;
            unsigned char varBaseType;
            unsigned char varStars;
            unsigned char arr_num;
            unsigned char varConst;
            unsigned char varfStars;
            char tempMac;
        };
    };
    union {
        /* One store covers varState and the three expression bytes after it. init_i32 reaches only
           those three bytes and their padding, which resets them while varState stays as it is. */
        long long init_i64;
        struct {
            unsigned int varState;
            union {
                int init_i32;
                struct {
                    unsigned char constStr;
                    unsigned char exp_type;
                    unsigned char exState;
                };
            };
        };
    };
    union {
        /* Nine ints are 36 bytes, while the named fields beside them end after 28. Elements 0 to 6
           overlay vInt, vIntHigh, srcbuf, varArypos, varBaseSize, destroyVpos and bakState; 7 and
           8 lie behind them. Filling the array therefore destroys the value fields. */
        int arrtemp[9];
        struct {
            union {
                struct {
                    /* vInt, vFloat and ipos are one word, and together with vIntHigh they form
                       vDouble and vInt64, low half first. Storing a double or a 64-bit value
                       overwrites ipos and glen as well, so the reader must know which form was
                       written last. */
                    union { int vInt; float vFloat; int ipos; };
                    union { int vIntHigh; int glen; };
                };
                double vDouble;
                long long vInt64;
            };
            unsigned char *srcbuf;
            /* The same pairing as in a symbol record, where the array and function positions share
               one word. */
            union { int varArypos; int varFuncpos; };
            int varBaseSize;
            int destroyVpos;
            unsigned int bakState;
        };
    };
} QV_VAR_ATTR;

/* The array makes the last union 36 bytes; 8-byte alignment rounds it to 40, and with the 32 bytes
   before it the total is 72. The offset checks below also require 4-byte pointers, because
   varArypos follows srcbuf at a distance of 4. */
static_assert(sizeof(QV_VAR_ATTR) == 72, "QV_VAR_ATTR is 72 bytes");
static_assert(offsetof(QV_VAR_ATTR, varType) == 16, "varType");
static_assert(offsetof(QV_VAR_ATTR, varState) == 24, "varState");
static_assert(offsetof(QV_VAR_ATTR, exp_type) == 29, "exp_type");
static_assert(offsetof(QV_VAR_ATTR, vInt) == 32, "vInt");
static_assert(offsetof(QV_VAR_ATTR, srcbuf) == 40, "srcbuf");
static_assert(offsetof(QV_VAR_ATTR, varArypos) == 44, "varArypos");
static_assert(offsetof(QV_VAR_ATTR, bakState) == 56, "bakState");

/* ------------------------------------------------------------------------
 * The compiler context
 */
typedef struct QVPP {
    /* 1. class-definition work */
    STRUCTFILL *structFill_ptr;
    /* The matching structFill_len is not beside this count but in group 30, after locvar_buf. Keep
       it in step when the list is replaced or reset. */
    int structFill_cnt;
    int force_class_Parapos;
    int func_class_Parapos;
    int initvar_class_Parapos;
    /* 2. deferred bodies */
    struct CLASSFUNCDAT *classfunc_ptr;
    int classfunc_No;
    int classfunc_Len;
    /* 3. tables */
    HASH_TABLE *qv_hashfunc;
    HASH_TABLE *qv_hashptr;
    /* Records are addressed by byte offset from this pointer, not by address. An offset stays
       right if the table is moved to a larger block, while a pointer from QV_var_ptr or
       QV_var_head does not. */
    unsigned char *qv_sTable;
    /* 4. macro table */
    unsigned char *qv_Defineptr;
    int qv_Define_cnt;
    int qv_Define_len;
    /* 5. */
    int qv_GlobalVar_pos;
    int new_var_pos;
    int new_var_struct;
    int last_using_nsPos;
    /* 6. string-literal pool and its index */
    unsigned char *qv_StringVar_ptr;
    int qv_StringVar_pos;
    /* Rows of qv_string_ind refer to the pool through offsets, so the pool may move without
       touching its index. */
    int qv_StringVar_len;
    STR_PARA_STRUCT *qv_string_ind;
    int qv_string_num;
    int qv_string_Len;
    /* 7. preprocessor string pool */
    unsigned char *preStr_ptr;
    int preStr_pos;
    int preStr_len;
    /* 8. */
    int qv_vapstatic;
    int virtual_Cnt;
    int null_GuidPos;
    /* 9. virtual functions declared without a body; a row with the
     * record negated keeps a member pointer's thunk (vcall_thunks.cpp) */
    vFuncDATA *vfunc_ptr;
    int vfunc_cnt;
    int vfunc_len;
    /* 10. debugger rows of statics */
    int gloVariCnt;
    GLOBAL_VARDAT *gloVariPtr;
    /* 11. */
    const char *cpp_name;
    /* 12. files of the compile */
    char *qv_autofileBuf;
    int qv_autofileLen;
    int qv_autofileCurrentNo;
    char *qv_headBuf;
    int qv_headLen;
    int qv_headCurrentNo;
    int qv_headCnt;
    /* 13. diagnostics */
    int lineErr;
    int lineNo;
    int lineWarn;
    char *qv_Errptr;
    int qv_Errlen;
    /* 14. function tables */
    struct TOASM_FUNC_STRUCT *funcpos_ptr;
    int funcpos_cnt;
    struct VARNUM *vdat;
    int vcnt;
    int vlen;
    int switchdata_len;
    struct TOASM_FUNC_STRUCT *funcasm_ptr;
    int funcasm_cnt;
    int funcasm_len;
    /* 15. */
    int noName_cnt;
    /* 16. derived-type caches */
    QV_DECLDAT *declBuf;
    int declCnt;
    int declLen;
    QV_DECLDAT *arrBuf;
    int arrCnt;
    int arrLen;
    /* 17. jump lists of loops and switches; the macro expander uses the
     * pcase triple as its expansion stack */
    struct FOR_STRUCT *pbreak;
    int break_cnt;
    int break_tal;
    struct FOR_STRUCT *pcontinue;
    int continue_cnt;
    int continue_tal;
    /* Pointer, count and third word are each shared by the switch list and the macro expander. The
       two users cannot both hold live data here: whichever starts while the other is active has to
       save the three words first and put them back afterwards. */
    union { struct CASE_STRUCT *pcase; void *pre_redbuf; };
    union { int case_cnt; int pre_redcnt; };
    union { int case_tal; int pre_redtal; };
    /* 18. */
    QV_LABELGOTO labelgoto;
    /* 19. */
    int nowr_warn;
    int has_g_err;
    /* 20. static data */
    unsigned char *qv_staticDataPtr;
    int qv_staticDataCnt;
    int qv_staticDataLen;
    BINPOS *pDataPos;
    int DataNum;
    char *icon_file[3];
    /* 21. base-class layout */
    VIR_DAT *pvirBuf;
    int vircnt;
    int virlen;
    /* In this triple the length comes before the count, unlike most neighbouring lists. The pack
       stack below differs too, with its pointer last. Initialise and save these members by name,
       not by an assumed order. */
    int *parPtr;
    int parLen;
    int parCount;
    int *pvirfPtr;
    int virfcnt;
    int virfLen;
    /* 22. scopes and symbol-table ends */
    int qv_layer;
    int temp_layer;
    /* End of the used part of qv_sTable, as a byte offset. QV_record_fits measures against it, and
       when the last record is complete, QV_record_before applied to it gives the start of that
       record. */
    int qv_stable_cnt;
    int qv_stable_len;
    int func_stable_cnt;
    int curent_temp_stable_cnt;
    int class_func_parapos;
    int class_func_name;
    int temp_parent;
    int temp_inst_name;
    /* 23. pack stack, macro data, include depth */
    int pack_cnt;
    int pack_len;
    int *packPtr;
    QV_MACRO_DATA *marco_ptr;
    int marco_cnt;
    int marco_len;
    int PreIncDeep;
    /* 24. switch data, fix-up lists, constant pools */
    int *func_casePtr;
    int func_caseCnt;
    int func_caseLen;
    int *func_switchPtr;
    int func_switchCnt;
    int func_switchLen;
    int *innerFuncPtr;
    int innerFuncCnt;
    int innerFuncLen;
    AddrDATA *qv_addrPtr;
    int qv_addrCnt;
    int qv_addrLen;
    int *global_addrPtr;
    int global_addrCnt;
    int global_addrLen;
    int *code_addrPtr;
    int code_addrCnt;
    int code_addrLen;
    int *switch_addrPtr;
    int switch_addrCnt;
    int switch_addrLen;
    int func_max_length;
    SELFFUNC *self_func;
    int self_cnt;
    GVAR_DOUBLE *pdouble;
    int doubleCnt;
    GVAR_FLOAT *pfloat;
    int floatCnt;
    /* 25. code buffers */
    QV_BUFFER qv_CodeFunc;
    /* The buffers of this group are embedded by value, 12 bytes each, so their headers move with
       the context; a change of QV_BUFFER's size shifts each member behind them and trips the pCmem
       check. */
    QV_BUFFER pre_plusMem;
    QV_BUFFER after_plusMem;
    QV_BUFFER alloca_Mem;
    QV_BUFFER askMem;
    QV_BUFFER funcExMem;
    QV_BUFFER localDestructormem;
    QV_BUFFER globalDestructormem;
    /* A pointer among embedded buffers: it can be switched from one buffer to another without
       copying contents. Code that redirects it for a while must restore the old value, since later
       output goes wherever it points. */
    QV_BUFFER *pCmem;
    QV_BUFFER dllCmem;
    /* 26. back-end state */
    int the_alloca_vpos;
    int gautoLen;
    int entryLen;
    int regNum;
    int regCnt;
    struct CPU_REGISTER *regp;
    int var_autolen;
    int reg_autolen;
    int reg_autopos;
    int fpu_alloc_map;
    MEMBUF_PARA zmem;
    /* 27. */
    int incdec_code_head;
    int incdec_code_tail;
    int *zeroPos;
    int zeroCnt;
    int zeroLen;
    int *onePos;
    int oneCnt;
    int oneLen;
    /* 28. */
    unsigned int code_org_pos;
    /* 29. back-end register state */
    char regsta[16];
    char xmmSta[16];
    int forNest;
    REGVAR ebx;
    REGVAR edi;
    REGVAR esi;
    /* Eight records of 264 bytes, 2112 in total, from offset 832 to 2944. Their 8-byte alignment
       applies to the whole context, so members added before this array shift it in steps of 8. */
    REGOPT ropt[8];
    /* 30. */
    int locvar_cnt;
    int *locvar_buf;
    int structFill_len;
    int libName;
    int orgVal;
    int org_lineNo;
    int org_headCurrentNo;
    /* 31. one-byte flags */
    unsigned char is_pre_compiling;
    /* The block holds 68 flags in exactly 68 bytes, offsets 2972 to 3039. That is a multiple of 4,
       so codeBit follows without padding, and one more flag would push codeBit and everything
       behind it up by 4. */
    unsigned char htmlFlag;
    unsigned char asm_func_flag;
    unsigned char explicit_flag;
    unsigned char temp_posFlag;
    unsigned char is_compiling_qv_header;
    unsigned char html_flag;
    unsigned char class_init_flag;
    unsigned char del_comments_oneline;
    unsigned char del_comments_muline;
    unsigned char toasm_flag;
    unsigned char local_class_flag;
    unsigned char compile_unused;
    unsigned char noreturn_funcFlag;
    unsigned char forceflag;
    unsigned char stacksize;
    unsigned char for_cnt;
    unsigned char warn_level;
    unsigned char new_flag;
    unsigned char exe_compress_flag;
    unsigned char optimize_val;
    unsigned char func_end_flag;
    unsigned char has_alloca_flag;
    unsigned char fri_operator;
    unsigned char pre_lineflag;
    unsigned char vm_flag;
    unsigned char self_flag;
    unsigned char test_flag;
    unsigned char no_reg_opt;
    unsigned char asmCnt;
    unsigned char argFlag;
    unsigned char lamb_no_retFlag;
    unsigned char ifFlag;
    unsigned char disp_same_extern_func;
    unsigned char has_no_effect;
    unsigned char friend_outFlag;
    unsigned char is_arg_morefunc;
    unsigned char temp_arg_pos;
    unsigned char base_flag;
    unsigned char elementptr_flag;
    unsigned char label_flag;
    unsigned char wr_pmt;
    unsigned char has_lamb_run;
    unsigned char using_ecx;
    unsigned char loc_val_flag;
    unsigned char decltype_flag;
    unsigned char decltype_cnt;
    unsigned char pre_once_flag;
    unsigned char esp_flag;
    unsigned char qv_cur_layer;
    unsigned char default_flag;
    unsigned char decltype_val;
    unsigned char class_out_def_func_flag;
    unsigned char temp_no_create;
    unsigned char force_opFlag;
    unsigned char temp_no_parent;
    unsigned char is_construct_var;
    unsigned char tempvar_flag;
    unsigned char argproc_flag;
    unsigned char connect_flag;
    unsigned char path_flag;
    unsigned char isAsmFunc;
    unsigned char mmx_code_flag;
    unsigned char no_optimize;
    unsigned char has_align;
    unsigned char noh_flag;
    /* The last two bytes before codeBit. Together with noh_flag at 3037 they complete the word, so
       there is no free byte here to take over for a new flag. */
    unsigned char yold;
    unsigned char ynum;
    /* 32. */
    int codeBit;
    int reg_head;
    int existNest;
    int forvar_parapos;
    int local_stable_cnt;
    LAMBDAT *lambPos;
    int lambCnt;
    int lamb_gCnt;
    int lambLen;
    int lamb_flag;
    QV_VAR_ATTR *lambAttr;
    int *temp_funcBuf;
    int temp_funcCnt;
    int temp_funcLen;
    CASEDATA *pCaseBuf;
    int cacnt;
    int case_len;
    int qv_align;
    int packVal;
    int alignVal;
    int var_namepos;
    struct ARGDATA *decltype_Dat;
    int init_vpos;
    int esp_vpos;
    int *fun_abuf;
    int fun_acnt;
    int fun_alen;
    /* 33. namespaces and templates */
    int nsID;
    int DeepPos;
    int temp_arg_more_pos;
    int temp_funcPos;
    int templateLen;
    int templateCnt;
    STRUCTTEMP *templateName;
    SRCMEM *template_srcPointer;
    int template_srccnt;
    int template_srclen;
    int compiling_funcParapos;
    int compiling_argParapos;
    char *auto_file;
    LDCPP_DATA *loadcpp_buf;
    int loadcpp_cnt;
    struct TEMPWAIT *waitPtr;
    int wait_temp_cnt;
    int wait_temp_len;
    int *exindPtr;
    int exindCnt;
    int *exind_staticPtr;
    int exind_staticCnt;
    int reload_func_pos;
    int *class_init_ptr;
    int class_init_cnt;
    int class_init_len;
    int templateParapos;
    int template_specLine;
    unsigned char *arg_defPtr;
    int arg_defCnt;
    int arg_defLen;
    unsigned char *pos_defPtr;
    int pos_defCnt;
    int pos_defLen;
    TEMPOUT_DATA *friend_outPtr;
    int friend_outCnt;
    int friend_outLen;
    int curNS;
    int *nsBuf;
    int nsLen;
    /* Despite the name this is a node held by value, 24 bytes from 3308 to 3332, and not a
       pointer. The tree starts in it, and further nodes hang from its treePtr. */
    NAME_TREE treeNamePtr;
    /* Fixed room for 32 entries; unlike the lists around it there is no length member to grow it
       by, so an index has to stay within 0 to 31. */
    int NSname[32];
    unsigned int func_TblPos;
    /* 34. */
    int main_parapos;
    int temp_constructor;
    int dll_libpos;
    int temp_special_pos;
    BASE_DAT *pbaseBuf;
    int baseCnt;
    int baseLen;
    int pre_pos;
    int create_exp;
    unsigned char *preSrc;
    /* 35. special-name and keyword-word positions */
    int CC_KEYW_this;
    int CC_KEYW_main;
    int CC_KEYW_WinMain;
    int CC_KEYW_final;
    int CC_KEYW_sealed;
    int CC_KEYW_override;
    int CC_KEYW_naked;
    int CC_KEYW_noreturn;
    int CC_KEYW_uuid;
    int CC_KEYW__GUID;
    int CC_KEYW_align;
    int CC_KEYW_deprecated;
    int CC_KEYW_selectany;
    int CC_KEYW_dllimport;
    int CC_KEYW_dllexport;
    int CC_KEYW_nothrow;
    int CC_KEYW_noalias;
    int CC_KEYW_restrict;
    int CC_KEYW_noinline;
    int CC_KEYW_thread;
    int CC_KEYW_allocate;
    int CC_KEYW_begin;
    int CC_KEYW_end;
    int CC_KEYW_type_info;
    int CC_KEYW_npack;
    int CC_KEYW_pack;
    int CC_KEYW_endpack;
    int CC_KEYW_noarg;
    int CC_KEYW_dup;
    int CC_KEYW_malloc;
    int CC_KEYW_free;
    int KEYW_char;
    int KEYW_short;
    int KEYW_int;
    int KEYW_long;
    int KEYW_int64;
    int KEYW_double;
    int KEYW_float;
    int KEYW_void;
    int KEYW_const;
    int KEYW_volatile;
    int KEYW_signed;
    int KEYW_unsigned;
    int KEYW_wchar_t;
    int KEYW_bool;
    int KEYW_initializer_list;
    int KEYW_operator;
    int KEYW_fastcall;
    int KEYW_stdcall;
    int KEYW_decltype;
    int KEYW_nullptr;
    /* One entry for each operator number, 0 to QV_OPERATOR_COUNT - 1. The 48 ints take 192 bytes,
       from 3708 to 3900, so a new operator moves create_dll_func and the members after it. */
    int KEYW_buf_operator[QV_OPERATOR_COUNT];
    /* 36. */
    int create_dll_func;
    FILE *funcfp;
    int loc_align;
    /* Ends at 3916; the 8-byte alignment brought in by ropt pads the context to 3920. The four
       spare bytes belong to the struct, so copying by sizeof includes them. */
    int argSize;
} QVPP;

/* If a member is added, removed or retyped, the checks that fail are those at offsets after the
   change. The lowest failing offset and the highest one that still holds enclose the place. The
   numbers may be updated only together with each module that uses a copy of this layout. */
static_assert(sizeof(QVPP) == 3920, "QVPP is 3,920 bytes");
static_assert(offsetof(QVPP, ropt) == 832, "ropt");
static_assert(offsetof(QVPP, locvar_cnt) == 2944, "locvar_cnt");
static_assert(offsetof(QVPP, is_pre_compiling) == 2972, "is_pre_compiling");
static_assert(offsetof(QVPP, codeBit) == 3040, "codeBit");
static_assert(offsetof(QVPP, treeNamePtr) == 3308, "treeNamePtr");
static_assert(offsetof(QVPP, CC_KEYW_this) == 3504, "CC_KEYW_this");
static_assert(offsetof(QVPP, argSize) == 3912, "argSize");
static_assert(offsetof(QVPP, classfunc_ptr) == 20, "classfunc_ptr");
static_assert(offsetof(QVPP, qv_hashfunc) == 32, "qv_hashfunc");
static_assert(offsetof(QVPP, qv_hashptr) == 36, "qv_hashptr");
static_assert(offsetof(QVPP, qv_sTable) == 40, "qv_sTable");
static_assert(offsetof(QVPP, qv_Defineptr) == 44, "qv_Defineptr");
static_assert(offsetof(QVPP, qv_StringVar_ptr) == 72, "qv_StringVar_ptr");
static_assert(offsetof(QVPP, preStr_ptr) == 96, "preStr_ptr");
static_assert(offsetof(QVPP, cpp_name) == 140, "cpp_name");
static_assert(offsetof(QVPP, qv_headBuf) == 156, "qv_headBuf");
static_assert(offsetof(QVPP, lineErr) == 172, "lineErr");
static_assert(offsetof(QVPP, qv_Errptr) == 184, "qv_Errptr");
static_assert(offsetof(QVPP, funcpos_ptr) == 192, "funcpos_ptr");
static_assert(offsetof(QVPP, noName_cnt) == 228, "noName_cnt");
static_assert(offsetof(QVPP, pcase) == 280, "pcase");
static_assert(offsetof(QVPP, labelgoto) == 292, "labelgoto");
static_assert(offsetof(QVPP, nowr_warn) == 316, "nowr_warn");
static_assert(offsetof(QVPP, icon_file) == 344, "icon_file");
static_assert(offsetof(QVPP, qv_layer) == 392, "qv_layer");
static_assert(offsetof(QVPP, qv_stable_cnt) == 400, "qv_stable_cnt");
static_assert(offsetof(QVPP, PreIncDeep) == 456, "PreIncDeep");
static_assert(offsetof(QVPP, pCmem) == 668, "pCmem");
static_assert(offsetof(QVPP, dllCmem) == 672, "dllCmem");
static_assert(offsetof(QVPP, gautoLen) == 688, "gautoLen");
static_assert(offsetof(QVPP, zmem) == 724, "zmem");
static_assert(offsetof(QVPP, code_org_pos) == 768, "code_org_pos");
static_assert(offsetof(QVPP, regsta) == 772, "regsta");
static_assert(offsetof(QVPP, ebx) == 808, "ebx");
static_assert(offsetof(QVPP, test_flag) == 2999, "test_flag");
static_assert(offsetof(QVPP, noh_flag) == 3037, "noh_flag");
static_assert(offsetof(QVPP, nsID) == 3148, "nsID");
static_assert(offsetof(QVPP, loadcpp_buf) == 3200, "loadcpp_buf");
static_assert(offsetof(QVPP, arg_defPtr) == 3260, "arg_defPtr");
static_assert(offsetof(QVPP, NSname) == 3332, "NSname");
static_assert(offsetof(QVPP, main_parapos) == 3464, "main_parapos");
static_assert(offsetof(QVPP, preSrc) == 3500, "preSrc");
static_assert(offsetof(QVPP, KEYW_char) == 3628, "KEYW_char");
static_assert(offsetof(QVPP, KEYW_buf_operator) == 3708, "KEYW_buf_operator");
static_assert(offsetof(QVPP, create_dll_func) == 3900, "create_dll_func");

/* ------------------------------------------------------------------------
 * Accessors of the symbol table (pos is a record position)
 */
#define QV_VAR_FIELD(edt, pos, off, type) (*(type *)((edt)->qv_sTable + (pos) + (off)))

/* The address is valid as long as qv_sTable keeps its value. After a step that may enlarge the
   table, compute it again from pos instead of keeping the pointer. */
static inline unsigned char *QV_var_ptr(const QVPP *edt, int pos) { return edt->qv_sTable + pos; }
static inline VAR_HEAD *QV_var_head(const QVPP *edt, int pos) { return (VAR_HEAD *)(edt->qv_sTable + pos); }

/* 1 when a record starting at pos fits below the table end: its head and
 * trailer, or only the head for a class being defined, whose members follow
 * the head directly and which has no trailer until its body closes. */
static inline int QV_record_fits(const QVPP *edt, int pos)
{
    /* Position 0 is refused along with negative ones, which lets 0 stand for no record and the
       negative marks be passed in without a separate test. */
    if (pos <= 0 || edt->qv_sTable == NULL)
        return 0;
    /* Widening to long long keeps the sum from overflowing for a pos near the int limit, which
       would turn a huge position into a negative one that passes. With a table end of 200,
       position 144 fits and 145 does not. The extra data is not counted, so the result speaks for
       the fixed 56 bytes only. */
    if ((long long)pos + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
        return 1;
    /* The bound is tested first, because the marker is read from pos + 44 and must lie inside the
       used table. With the end at 200, a class under definition at 150 fits: 150 + 48 is 198. */
    return (long long)pos + VAR_HEAD_SIZE <= edt->qv_stable_cnt &&
           QV_VAR_FIELD(edt, pos, VAR_FILEpos, int) == QV_CLASS_BEING;
}

static inline int QV_get_FILEpos(const QVPP *edt, int pos)
{
    return QV_get_posFILE(QV_VAR_FIELD(edt, pos, VAR_FILEpos, unsigned int));
}
static inline int QV_get_LINEpos(const QVPP *edt, int pos)
{
    return QV_get_posLINE(QV_VAR_FIELD(edt, pos, VAR_FILEpos, unsigned int));
}

static inline unsigned int GET_PARA_STATE(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_STATEpos, unsigned int); }
/* True when at least one of the given bits is set. To require several at once, mask GET_PARA_STATE
   and compare the result with the mask. */
static inline int IS_PARA_STATE(const QVPP *edt, int pos, unsigned int bits) { return (GET_PARA_STATE(edt, pos) & bits) != 0; }
/* Adds bits and leaves the others alone; CLS_PARA_STATE is its counterpart. Replacing one state by
   another that uses a different bit takes a call of each. */
static inline void SET_PARA_STATE(QVPP *edt, int pos, unsigned int bits) { QV_VAR_FIELD(edt, pos, VAR_STATEpos, unsigned int) |= bits; }
static inline void CLS_PARA_STATE(QVPP *edt, int pos, unsigned int bits) { QV_VAR_FIELD(edt, pos, VAR_STATEpos, unsigned int) &= ~bits; }

/* Returns the word as a signed int, so a local at 0xC0000010 comes back negative. The
   IS_PARA_VAR_* tests cast it to unsigned before they pass it to the class tests. */
static inline int GET_PARA_VALUE(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_VALUEpos, int); }
/* Accepts 0 to 0x7FFFFFFF. A value word of 0 therefore counts as global and does not mean unset;
   that is what QV_VAR_NOT_DEFINED is for. */
static inline int QV_is_value_global(unsigned int v) { return (v & 0x80000000u) == 0; }
/* Checks three bits, so locals cover 0xC0000000 to 0xDFFFFFFF. Checking two would also accept
   arguments and code, whose top bits are 11 as well. */
static inline int QV_is_value_local(unsigned int v) { return (v & 0xE0000000u) == QV_ISVAR_LOCAL; }
/* The five-bit mask limits arguments to 0xE0000000 to 0xE7FFFFFF and keeps out code values, which
   share the first three bits. */
static inline int QV_is_value_arg(unsigned int v) { return (v & QV_ISVAR_MASK) == QV_ISVAR_ARG; }
/* Two bits decide: 10 covers 0x80000000 to 0xBFFFFFFF. Function values counted from
   QV_FUNC_VALUE_BASE fall in the same range, so the kind must be known first. */
static inline int QV_is_value_class(unsigned int v) { return (v & 0xC0000000u) == QV_ISVAR_CLASS; }
static inline int IS_PARA_VAR_GLOBAL(const QVPP *edt, int pos) { return QV_is_value_global((unsigned int)GET_PARA_VALUE(edt, pos)); }
static inline int IS_PARA_VAR_LOCAL(const QVPP *edt, int pos) { return QV_is_value_local((unsigned int)GET_PARA_VALUE(edt, pos)); }
static inline int IS_PARA_VAR_ARG(const QVPP *edt, int pos) { return QV_is_value_arg((unsigned int)GET_PARA_VALUE(edt, pos)); }
static inline int IS_PARA_VAR_CLASS(const QVPP *edt, int pos) { return QV_is_value_class((unsigned int)GET_PARA_VALUE(edt, pos)); }

static inline int QV_get_FunctionPos(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_FuncRetPos, int); }
/* Reads the same word as QV_get_FunctionPos. The two names say how the caller understands the
   word; neither checks the record's kind. */
static inline int QV_get_ArrayPos(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_FuncRetPos, int); }
static inline void QV_set_FunctionPos(QVPP *edt, int pos, int v) { QV_VAR_FIELD(edt, pos, VAR_FuncRetPos, int) = v; }
static inline void QV_set_ArrayPos(QVPP *edt, int pos, int v) { QV_VAR_FIELD(edt, pos, VAR_FuncRetPos, int) = v; }
static inline int QV_get_aryItemPos(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_ARRAY_itemPos, int); }
/* Word 24 is also the value word, so this replaces the address class and offset that
   GET_PARA_VALUE would return for the record. */
static inline void QV_set_aryItemPos(QVPP *edt, int pos, int v) { QV_VAR_FIELD(edt, pos, VAR_ARRAY_itemPos, int) = v; }
static inline int QV_get_GUIDpos(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_GUIDpos, int); }
/* Overwrites the function or array position of the record, because all three are kept in word 36. */
static inline void QV_set_GUIDpos(QVPP *edt, int pos, int v) { QV_VAR_FIELD(edt, pos, VAR_GUIDpos, int) = v; }
static inline int QV_get_nsID_pos(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_nsIDpos, int); }
/* Shares word 40 with the default position. For a class under definition that word holds its name
   id, which QV_GET_PARA_NAME reads, so setting it too early loses the name. */
static inline void QV_set_nsID_pos(QVPP *edt, int pos, int v) { QV_VAR_FIELD(edt, pos, VAR_nsIDpos, int) = v; }
static inline int QV_get_default_pos(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_DefaultPos, int); }
static inline void QV_set_default_pos(QVPP *edt, int pos, int v) { QV_VAR_FIELD(edt, pos, VAR_DefaultPos, int) = v; }
static inline int QV_get_Func_Last_pos(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_LastPos, int); }
static inline void QV_set_Func_Last_pos(QVPP *edt, int pos, int v) { QV_VAR_FIELD(edt, pos, VAR_LastPos, int) = v; }
static inline int QV_get_SIZE_pos(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_SIZEpos, int); }
static inline void QV_set_SIZE_pos(QVPP *edt, int pos, int v) { QV_VAR_FIELD(edt, pos, VAR_SIZEpos, int) = v; }

/* Declaring class; an enum record names its declaring class through the
 * record in its VAR_STRUCTpos word. */
static inline int QV_Get_STRUCT_parent(const QVPP *edt, int pos)
{
    /* The redirection goes one step: if record e is itself an enum, its own VAR_STRUCTpos is not
       followed. For an enum at 300 whose word 16 holds 200, the result is word 12 of record 200. */
    if (QV_VAR_FIELD(edt, pos, VAR_TYPEpos, unsigned char) == QV_VAR_enum) {
        int e = QV_VAR_FIELD(edt, pos, VAR_STRUCTpos, int);
        /* Zero and the negative QV_VTYPE_* marks are no positions. In that case the enum's own
           parent word is used, as for the other kinds. */
        if (e > 0)
            return QV_VAR_FIELD(edt, e, VAR_STRUCTParentpos, int);
    }
    return QV_VAR_FIELD(edt, pos, VAR_STRUCTParentpos, int);
}
static inline void QV_Set_STRUCT_parent(QVPP *edt, int pos, int parent)
{
    /* Mirrors the choice made in QV_Get_STRUCT_parent, so a parent set here is found there. Both
       must be changed together. */
    if (QV_VAR_FIELD(edt, pos, VAR_TYPEpos, unsigned char) == QV_VAR_enum) {
        int e = QV_VAR_FIELD(edt, pos, VAR_STRUCTpos, int);
        if (e > 0) {
            /* The parent goes into the referenced record, and the enum's own word 12 stays
               unchanged. Each enum record that names the same e sees the new parent at once. */
            QV_VAR_FIELD(edt, e, VAR_STRUCTParentpos, int) = parent;
            return;
        }
    }
    QV_VAR_FIELD(edt, pos, VAR_STRUCTParentpos, int) = parent;
}

static inline int EXDATlen(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_EXDATApos, int); }
/* Distance from this record to the one after it, for a forward walk through the table: pos +
   THIS_ITEM_LEN. It relies on a finished record, because a class under definition has members
   where the trailer would be. */
static inline int THIS_ITEM_LEN(const QVPP *edt, int pos) { return EXDATlen(edt, pos) + VAR_BLANK_HEAD; }
/* Dimension k of an array-type record, and the number of dimensions. */
static inline int *QV_ARRAY_ind(const QVPP *edt, int pos) { return (int *)(edt->qv_sTable + pos + VAR_HEAD_SIZE); }
/* Read this before indexing QV_ARRAY_ind, whose result is a bare pointer into the extra data and
   carries no bound. */
static inline int QV_ARRAY_dim(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_ARRAYpos, unsigned char); }
/* Name id behind the extra data; QV_GET_PARA_NAME also handles a class
 * under definition, whose name stands in VAR_DefaultPos. */
static inline int QV_PARA_NAME(const QVPP *edt, int pos) { return QV_VAR_FIELD(edt, pos, VAR_HEAD_SIZE + EXDATlen(edt, pos) + 4, int); }
static inline int QV_GET_PARA_NAME(const QVPP *edt, int pos)
{
    /* This test has to come before the trailer is read: for an unfinished class the bytes behind
       the head belong to its first member, and QV_PARA_NAME would return some part of that as a
       name. */
    if (QV_VAR_FIELD(edt, pos, VAR_FILEpos, int) == QV_CLASS_BEING)
        return QV_VAR_FIELD(edt, pos, VAR_DefaultPos, int);
    return QV_PARA_NAME(edt, pos);
}
/* Length word of the record that ends at position end (its name id lies at
 * end - 4): the record starts at end - 4 - that word. */
static inline int QV_record_before(const QVPP *edt, int end)
{
    /* The length word stands at end - 8 and holds n + 52, the record without its name id. For a
       record at 100 with n = 8 the end is 164 and the word is 60, so 164 - 4 - 60 gives 100. There
       must be a finished record before end; a backward walk has to stop at the start of the table
       by itself. */
    return end - 4 - *(int *)(edt->qv_sTable + end - 8);
}
