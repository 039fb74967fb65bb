/* declaration_words.cpp - the declaration-specifier word of the statement
 * loop: specifier keywords with their conflict masks, const levels, typedef
 * names taken as type specifiers, the base kind and size a word gives, and
 * the type attribute of a type-id.
 *
 * A specifier keyword first tests its conflict mask against the word; on a
 * hit the earlier specifier is named (C2632, C2151 for the calling
 * conventions) and its bits are cleared, then the keyword's own bits are set
 * in every case, so `int int x;` still declares an int.
 *
 * Const levels: entry 0 is 1 when `const` stands before any `*` (the base
 * type is const); each further entry counts the stars written since the
 * previous recorded const. A typedef taken as the type contributes its own
 * pointer levels and const byte, so that `PI *p` with `typedef int *PI`
 * reads as two levels.
 */
#include <stddef.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/decl/statement_private.h"

/* Location numbers of the specifier reports. */
enum {
    LOC_SPEC_CONFLICT = 1929,
    LOC_CONST_TWICE = 4101
};

typedef struct SPEC_RULE {
    int keyword;
    unsigned int mask;          /* conflict mask (low word) */
    unsigned int set;           /* bits set (low word) */
} SPEC_RULE;

/* Keep in the order of the specifier table of the statement loop; the
 * special cases (signed, short, long, int, int64, float, typedef, static)
 * are handled in apply_specifier_keyword. */
static const SPEC_RULE spec_rules[] = {
    { QV_KEYWORD_virtual, 0x80000u, QV_SPEC_virtual },
    { QV_KEYWORD_typedef, 0x8100001u, QV_SPEC_typedef },
    { QV_KEYWORD_register, 0x4040001u, QV_SPEC_register },
    { QV_KEYWORD_explicit, 0x24000000u, QV_SPEC_explicit },
    { QV_KEYWORD_static, 0x8140001u, QV_SPEC_static },
    { QV_KEYWORD_mutable, 0x4400000u, QV_SPEC_mutable },
    { QV_KEYWORD_auto, 0x800400FEu, QV_SPEC_auto },
    { QV_KEYWORD_extern, 0x8100001u, QV_SPEC_extern },
    { QV_KEYWORD_volatile, 0x4004000u, QV_SPEC_volatile },
    { QV_KEYWORD_cdecl, 0x30000u, QV_SPEC_cdecl },
    { QV_KEYWORD_fastcall, 0x18000u, QV_SPEC_fastcall },
    { QV_KEYWORD_stdcall, 0x28000u, QV_SPEC_stdcall },
    { QV_KEYWORD_unsigned, 0x4200002u, QV_SPEC_unsigned },
    { QV_KEYWORD_signed, 0x4200062u, QV_SPEC_signed },
    { QV_KEYWORD_bool, 0x52000FEu, QV_SPEC_bool },
    { QV_KEYWORD_wchar_t, 0x52000FEu, QV_SPEC_wchar_t },
    { QV_KEYWORD_short, 0x50000F8u, QV_SPEC_short },
    { QV_KEYWORD_long, 0x40000D8u, QV_SPEC_long },
    { QV_KEYWORD_int, 0x40000ECu, QV_SPEC_int },
    { QV_KEYWORD_char, 0x50000FCu, QV_SPEC_char },
    { QV_KEYWORD_int64, 0x50000FCu, QV_SPEC_int64 },
    { QV_KEYWORD_float, 0x42000FEu, QV_SPEC_float },
    { QV_KEYWORD_double, 0x42000FEu, QV_SPEC_double },
    { QV_KEYWORD_void, 0x40000FCu, QV_SPEC_void },
};

static const SPEC_RULE *find_rule(int keyword)
{
    for (size_t i = 0; i < sizeof spec_rules / sizeof spec_rules[0]; i++)
        if (spec_rules[i].keyword == keyword)
            return &spec_rules[i];
    return NULL;
}

static int is_calling_convention(int keyword)
{
    return keyword == QV_KEYWORD_cdecl || keyword == QV_KEYWORD_fastcall ||
           keyword == QV_KEYWORD_stdcall;
}

/* Names the earlier specifier of a conflict and clears its bits. */
static void report_conflict(QVPP *edt, STATEMENT_STATE *st, int keyword, unsigned int hitLow,
                            unsigned int hitHigh)
{
    if (is_calling_convention(keyword)) {
        QV_compile_err(2151, edt, 0, 0, 0, 0, QV_LINE_ERR);
    } else {
        unsigned int words[2] = { hitLow, hitHigh };
        int width = 0;
        report_bad_specifier_pair(edt, keyword, &width, words, 0, 0);
    }
    st->specLow &= ~hitLow;
    st->specHigh &= ~hitHigh;
}

int apply_specifier_keyword(QVPP *edt, STATEMENT_STATE *st, int keyword)
{
    if (keyword == QV_KEYWORD_inline) {
        if (st->specHigh & QV_SPEC2_inline)
            report_conflict(edt, st, keyword, 0, QV_SPEC2_inline);
        st->specHigh |= QV_SPEC2_inline;
        return 1;
    }
    if (keyword == QV_KEYWORD_friend) {
        if (st->specHigh & QV_SPEC2_friend)
            report_conflict(edt, st, keyword, 0, QV_SPEC2_friend);
        st->specHigh |= QV_SPEC2_friend;
        return 1;
    }
    if (keyword == QV_KEYWORD_typename) {
        st->specHigh |= QV_SPEC2_typename;
        return 1;
    }
    const SPEC_RULE *rule = find_rule(keyword);
    if (rule == NULL)
        return 0;
    if (keyword == QV_KEYWORD_typedef && st->mode == STMT_MODE_PARAMS) {
        QV_compile_err(2012, edt, 0, 0, 0, 0, QV_LINE_ERR);
        return 1;
    }
    if (keyword == QV_KEYWORD_static && st->mode == STMT_MODE_PARAMS)
        return 1;
    unsigned int mask = rule->mask;
    /* `long long`: the second long is not a conflict. */
    if (keyword == QV_KEYWORD_long && (st->specLow & QV_SPEC_long) && !(st->specLow & 0x80u)) {
        st->specLow &= ~QV_SPEC_long;
        st->specLow |= QV_SPEC_int64;
        return 1;
    }
    unsigned int hit = st->specLow & mask;
    if (hit)
        report_conflict(edt, st, keyword, hit, 0);
    switch (keyword) {
    case QV_KEYWORD_signed:
        if (!(st->specLow & 0x94u))
            st->specLow |= QV_SPEC_signed;
        break;
    case QV_KEYWORD_short:
    case QV_KEYWORD_int:
    case QV_KEYWORD_int64:
        st->specLow &= ~QV_SPEC_signed;
        st->specLow |= rule->set;
        break;
    case QV_KEYWORD_float:
        /* `long float` reads as double. */
        st->specLow |= (st->specLow & QV_SPEC_long) ? QV_SPEC_double : QV_SPEC_float;
        break;
    default:
        st->specLow |= rule->set;
        break;
    }
    return 1;
}

/* ------------------------------------------------------------------------
 * Const levels
 */
static int const_stars_recorded(const STATEMENT_STATE *st)
{
    int n = 0;
    for (int i = 1; i < st->constCount; i++)
        n += st->constLevels[i];
    return n;
}

void record_const_level(QVPP *edt, STATEMENT_STATE *st)
{
    if (st->starCount == 0) {
        if (st->constCount == 0) {
            st->constLevels[0] = 1;
            st->constCount = 1;
        } else {
            st->constLevels[0] = 1;
        }
        return;
    }
    if (st->constCount == 0) {
        st->constLevels[0] = 0;
        st->constLevels[1] = (unsigned char)(st->starCount > 255 ? 255 : st->starCount);
        st->constCount = 2;
        return;
    }
    int distance = st->starCount - const_stars_recorded(st);
    if (distance <= 0)
        return;
    if (st->constCount >= QV_CONST_LEVELS_MAX || distance > QV_CONST_DISTANCE_MAX) {
        QV_compile_err(4114, edt, QV_KEYWORD_const, LOC_CONST_TWICE, 0, 0, QV_LINE_ERR);
        return;
    }
    st->constLevels[st->constCount++] = (unsigned char)distance;
}

/* ------------------------------------------------------------------------
 * Typedef, class and enum names as type specifiers
 */
/* The pointer levels, const byte and reference of a scalar or pointer
 * typedef taken as the type belong to every declarator of the
 * declaration. */
static void apply_typedef_levels(QVPP *edt, STATEMENT_STATE *st, int record)
{
    if (record <= 0 || record >= edt->qv_stable_cnt)
        return;
    const VAR_HEAD *h = QV_var_head(edt, record);
    if (h->type == QV_VAR_typedef && (h->state & QV_VSTATE_elementptr) && h->structParent > 0) {
        /* A pointer-to-member typedef: its declarators are member pointers. */
        st->specHigh |= QV_SPEC2_member_ptr;
        st->memberClass = h->structParent;
    }
    if (h->type != QV_VAR_typedef || h->baseType == QV_VAR_func || h->baseType == QV_VAR_array ||
        h->structPos == record)
        return;
    int baseConst = st->constCount > 0 && st->constLevels[0];
    if (h->stars > 0 && baseConst) {
        /* `const PI p`: the const qualifies the pointer itself, which is not
         * kept (as for `int * const p`) */
        baseConst = 0;
        st->constCount = 0;
        st->constLevels[0] = 0;
    }
    if (h->constStars && st->constCount <= 1) {
        int levels[QV_CONST_LEVELS_MAX] = { 0, 0, 0, 0, 0 };
        int n = decode_const_byte(levels, h->constStars);
        if (n > QV_CONST_LEVELS_MAX)
            n = QV_CONST_LEVELS_MAX;
        for (int i = 0; i < n; i++)
            st->constLevels[i] = (unsigned char)levels[i];
        if (baseConst)
            st->constLevels[0] = 1;
        st->constCount = n > 0 ? n : st->constCount;
    }
    st->starCount += h->stars;
    /* A reference typedef: its last level is the reference. */
    if (h->state & QV_VSTATE_2refvar)
        st->specLow |= QV_SPEC_rref;
    else if (h->state & QV_VSTATE_refvar)
        st->specLow |= QV_SPEC_ref;
}

void apply_named_type_specifier(QVPP *edt, STATEMENT_STATE *st, int record)
{
    if (record <= 0)
        return;
    const VAR_HEAD *h = QV_var_head(edt, record);
    unsigned int state = h->state;
    int base = h->baseType;
    /* `typename` announced this name; the name is the type now. */
    st->specHigh &= ~QV_SPEC2_typename;
    st->namedType = record;
    st->typeSource = record;
    if (h->structPos != 0 && base <= QV_VAR_uint64) {
        /* enum, bool or wchar_t typedef: the record names the type */
        st->specLow |= QV_SPEC_named;
        if (state & QV_VSTATE_long)
            st->specLow |= QV_SPEC_long;
    } else {
        switch (base) {
        case QV_VAR_char:
            st->specLow |= QV_SPEC_char | ((state & QV_VSTATE_signed) ? QV_SPEC_signed : 0);
            break;
        case QV_VAR_uchar: st->specLow |= QV_SPEC_char | QV_SPEC_unsigned; break;
        case QV_VAR_short: st->specLow |= QV_SPEC_short; break;
        case QV_VAR_ushort: st->specLow |= QV_SPEC_short | QV_SPEC_unsigned; break;
        case QV_VAR_int:
            st->specLow |= QV_SPEC_int | ((state & QV_VSTATE_long) ? QV_SPEC_long : 0);
            break;
        case QV_VAR_uint:
            st->specLow |= QV_SPEC_int | QV_SPEC_unsigned |
                           ((state & QV_VSTATE_long) ? QV_SPEC_long : 0);
            break;
        case QV_VAR_int64: st->specLow |= QV_SPEC_int64; break;
        case QV_VAR_uint64: st->specLow |= QV_SPEC_int64 | QV_SPEC_unsigned; break;
        case QV_VAR_double:
            st->specLow |= QV_SPEC_double | ((state & QV_VSTATE_long) ? QV_SPEC_long : 0);
            break;
        case QV_VAR_float: st->specLow |= QV_SPEC_float; break;
        case QV_VAR_void: st->specLow |= QV_SPEC_void; break;
        case QV_VAR_func:
            st->specHigh |= QV_SPEC2_func_typedef;
            st->typedefRecord = record;
            break;
        case QV_VAR_array:
            st->specHigh |= QV_SPEC2_array_typedef;
            st->typedefRecord = record;
            break;
        case QV_VAR_struct:
        case QV_VAR_union:
        case QV_VAR_class:
            st->specLow |= QV_SPEC_named;
            if (h->structPos > 0)
                st->namedType = h->structPos;
            break;
        default:
            /* an address typedef keeps its record as the named type */
            st->specLow |= QV_SPEC_named;
            break;
        }
    }
    apply_typedef_levels(edt, st, record);
}

/* ------------------------------------------------------------------------
 * Base kind and size
 */
/* The size of a class type as far as it is known: a pointer to a class
 * instance that is only declared must not compile the instance. */
static int known_class_size(QVPP *edt, int record, int pointer)
{
    if (!pointer)
        return get_class_size(edt, record);
    int cls = QV_var_head(edt, record)->structPos;
    int size = QV_get_SIZE_pos(edt, record);
    if (size <= 0 && cls > 0 && cls < edt->qv_stable_cnt)
        size = QV_get_SIZE_pos(edt, cls);
    return size;
}

static int named_type_kind(QVPP *edt, int record, int *size, int pointer)
{
    if (record <= 0) {
        *size = 4;
        return QV_VAR_int;
    }
    const VAR_HEAD *h = QV_var_head(edt, record);
    int base = h->baseType;
    if (h->structPos == QV_VTYPE_bool) {
        *size = 1;
        return QV_VAR_uchar;
    }
    if (h->structPos == QV_VTYPE_wchar_t) {
        *size = 2;
        return QV_VAR_ushort;
    }
    if (base >= QV_VAR_struct && base <= QV_VAR_class) {
        *size = known_class_size(edt, record, pointer);
        return base;
    }
    *size = h->size > 0 ? h->size : 4;
    return base;
}

int statement_base_kind(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned int lo = st->specLow, hi = st->specHigh;
    int kind = QV_VAR_none, size = 0;
    if (hi & QV_SPEC2_func_typedef) {
        kind = QV_VAR_func;
        size = 4;
    } else if (hi & QV_SPEC2_array_typedef) {
        kind = QV_VAR_array;
        size = st->typedefRecord > 0 ? QV_get_SIZE_pos(edt, st->typedefRecord) : 0;
    } else if (lo & (QV_SPEC_bool | QV_SPEC_char)) {
        size = 1;
        kind = (lo & (QV_SPEC_bool | QV_SPEC_unsigned)) ? QV_VAR_uchar : QV_VAR_char;
    } else if (lo & (QV_SPEC_wchar_t | QV_SPEC_short)) {
        size = 2;
        kind = (lo & (QV_SPEC_wchar_t | QV_SPEC_unsigned)) ? QV_VAR_ushort : QV_VAR_short;
    } else if (lo & QV_SPEC_int) {
        size = 4;
        kind = (lo & QV_SPEC_unsigned) ? QV_VAR_uint : QV_VAR_int;
    } else if (lo & QV_SPEC_double) {
        kind = QV_VAR_double;
        size = 8;
    } else if (lo & QV_SPEC_float) {
        kind = QV_VAR_float;
        size = 4;
    } else if (lo & QV_SPEC_int64) {
        size = 8;
        kind = (lo & QV_SPEC_unsigned) ? QV_VAR_uint64 : QV_VAR_int64;
    } else if (lo & QV_SPEC_unsigned) {
        kind = QV_VAR_uint;
        size = 4;
    } else if (lo & (QV_SPEC_struct | QV_SPEC_union | QV_SPEC_class)) {
        kind = (lo & QV_SPEC_struct) ? QV_VAR_struct : (lo & QV_SPEC_class) ? QV_VAR_class
                                                                              : QV_VAR_union;
        size = st->namedType > 0 ? known_class_size(edt, st->namedType, st->starCount > 0) : st->baseSize;
    } else if (lo & QV_SPEC_named) {
        kind = named_type_kind(edt, st->namedType, &size, st->starCount > 0);
    } else if ((lo & (QV_SPEC_void | QV_SPEC_auto)) || (hi & QV_SPEC2_empty_pack)) {
        kind = QV_VAR_void;
        size = 0;
    } else if (hi & QV_SPEC2_typename) {
        /* the kind of the dependent name is found by the declaration path */
        kind = st->baseKind;
        size = st->baseSize;
    } else if ((lo & QV_SPEC_IMPLICIT_INT1) || (hi & QV_SPEC2_noreturn) ||
               (lo & QV_SPEC_IMPLICIT_INT2) || (lo & QV_SPEC_long) || (lo & QV_SPEC_signed) ||
               (st->constCount == 1 && st->next == '=')) {
        kind = QV_VAR_int;
        size = 4;
    }
    st->baseKind = kind;
    st->baseSize = size;
    return kind;
}

/* ------------------------------------------------------------------------
 * Type-id attribute, reset and restore
 */
void fill_statement_type_attr(QVPP *edt, STATEMENT_STATE *st, QV_VAR_ATTR *attr)
{
    if (attr == NULL)
        return;
    int kind = statement_base_kind(edt, st);
    memset(attr, 0, sizeof *attr);
    if (st->specHigh & QV_SPEC2_member_ptr) {
        attr->varParentpos = st->memberClass;
        attr->varState |= QV_VSTATE_elementptr;
    }
    if (kind == QV_VAR_func || kind == QV_VAR_array) {
        /* As a declaration takes it: the derived-type record behind the
         * typedef name, and the name's own pointer levels with those
         * written (`typedef int (*op)(int);` then `op *`). */
        QV_compile_parapos_to_pattr(edt, st->typedefRecord, attr);
        attr->varParapos = 0;
        attr->varType = QV_VAR_typedef;
        attr->varArypos = derived_type_record(edt, st->typedefRecord);
        int stars = st->starCount + (st->typedefRecord ? QV_var_head(edt, st->typedefRecord)->stars : 0);
        attr->varStars = (unsigned char)(stars > 255 ? 255 : stars);
    } else {
        int typeRecord = 0;
        /* A typedef name, or the class a `struct`, `union` or `class`
         * head named (it sets its kind bit, not QV_SPEC_named). */
        if (st->namedType > 0 &&
            ((st->specLow & QV_SPEC_named) ||
             (kind >= QV_VAR_struct && kind <= QV_VAR_class &&
              (st->specLow & (QV_SPEC_struct | QV_SPEC_union | QV_SPEC_class))))) {
            const VAR_HEAD *h = QV_var_head(edt, st->namedType);
            typeRecord = h->structPos != 0 ? h->structPos : st->namedType;
        }
        attr->varStructpos = typeRecord;
        attr->varType = (unsigned char)(st->starCount > 0 ? QV_VAR_address : kind);
        attr->varBaseType = (unsigned char)kind;
        attr->varStars = (unsigned char)st->starCount;
        int levels[QV_CONST_LEVELS_MAX] = { 0, 0, 0, 0, 0 };
        for (int i = 0; i < st->constCount && i < QV_CONST_LEVELS_MAX; i++)
            levels[i] = st->constLevels[i];
        attr->varConst = (unsigned char)encode_const_byte(levels, st->constCount);
        attr->varBaseSize = st->baseSize;
    }
    if (st->specLow & QV_SPEC_bool) {
        attr->varStructpos = QV_VTYPE_bool;
        if (st->starCount == 0)
            attr->varType = QV_VAR_uchar;
        attr->varBaseType = QV_VAR_uchar;
        attr->varBaseSize = 1;
    } else if (st->specLow & QV_SPEC_wchar_t) {
        attr->varStructpos = QV_VTYPE_wchar_t;
    }
    if (st->specLow & QV_SPEC_ref)
        attr->varState |= QV_VSTATE_refvar;
    if (st->specLow & QV_SPEC_rref)
        attr->varState |= QV_VSTATE_2refvar;
    if (st->specLow & QV_SPEC_signed)
        attr->varState |= QV_VSTATE_signed;
    if (st->specLow & QV_SPEC_long)
        attr->varState |= QV_VSTATE_long;
    if (st->specHigh & QV_SPEC2_pack)
        attr->varState |= QV_VSTATE_pack;
}

void reset_statement_specifiers(STATEMENT_STATE *st)
{
    st->specLow = 0;
    st->specHigh = 0;
    st->starCount = 0;
    st->starsWritten = 0;
    st->constCount = 0;
    memset(st->constLevels, 0, sizeof st->constLevels);
    st->baseKind = QV_VAR_none;
    st->baseSize = 0;
    st->namedType = 0;
    st->typeSource = 0;
    st->typedefRecord = 0;
    st->memberClass = 0;
    st->classBodyClosed = 0;
    st->nameSeen = 0;
    st->friendPos = 0;
    st->friendLine = 0;
    /* The entries are read only below count: the head alone is cleared. */
    memset(&st->skip, 0, offsetof(SKIP_TABLE, key));
    st->skip.baseKind = SKIP_TABLE_EMPTY;
}

void restore_statement_specifiers(STATEMENT_STATE *st)
{
    QVPP *edt = st->edt;
    if (st->skip.baseKind != SKIP_TABLE_EMPTY) {
        st->specLow = st->skip.specLow;
        st->specHigh = st->skip.specHigh;
        st->baseKind = st->skip.baseKind;
    }
    st->specLow &= ~(QV_SPEC_ref | QV_SPEC_rref);
    /* `C::*` belongs to one declarator (a typedef's is applied again) */
    st->specHigh &= ~QV_SPEC2_member_ptr;
    st->memberClass = 0;
    st->starCount = 0;
    st->starsWritten = 0;
    st->nameSeen = 0;
    /* the base const stays; the pointer levels were the declarator's */
    st->constCount = st->constCount && st->constLevels[0] ? 1 : 0;
    memset(st->constLevels + 1, 0, sizeof st->constLevels - 1);
    apply_typedef_levels(edt, st, st->typeSource);
}
