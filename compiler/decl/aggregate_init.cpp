/* aggregate_init.cpp - braced lists, strings and embedded files for arrays
 * and class objects.
 *
 * A list is walked against the layout of its object: an array level takes
 * its elements in order, a class level its data members in declaration
 * order (a union only its first). A level opened by `{` reads up to its
 * `}` and zero-fills what no element reached; an elided level (no braces of
 * its own) takes elements until it is full, a `}` or a string, and leaves
 * the rest to the level that opened braces. Offsets are counted in bytes
 * from the start of the whole object (basePos); endMax is the highest end
 * written so far, so a zero fill covers exactly the bytes after it.
 *
 * An element of a static object that compiles to a constant is written into
 * the static data image and its code cut off; everything else becomes a
 * store at the element's address, which is pushed after the value (so the
 * store finds value and address in its order). A string for a character
 * array becomes bytes of static data, or one autocpy for other objects.
 *
 * Recursion follows the type (dimensions and member classes), never the
 * braces of the text: a text with more braces than its type is refused
 * level by level, so deep nesting in the source cannot exhaust the stack.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/decl_private.h"
#include "compiler/interfaces.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class_tokens.h"

enum {
    LOC_ARRAY_TOO_MANY = 3,
    LOC_STRUCT_TOO_MANY = 6,
    LOC_SCALAR_TOO_MANY = 2,
    LOC_ARRAY_TYPE = 111,
    LOC_MEMBER_TYPE = 222,
    LOC_ARRAY_CLOSE = 39,
    LOC_ARRAY_MISSING = 130,
    LOC_MEMBER_MISSING = 131,
    LOC_MEMBER_BRACE = 529,
    LOC_BASE_CLASS = 1,
    LOC_MEMBER_POSITION = 2,
    LOC_FILE = 22
};

/* What every level of one aggregate shares. */
typedef struct AGG {
    QVPP *edt;
    unsigned char *tokens;
    int end;
    QV_BUFFER *code;
    int basePos;                /* position word of the whole object */
    int *runPos;                /* static position written up to */
    int isStatic;
    int *frame;
    const unsigned char *piece; /* code that pushes the object's address, or null */
    int pieceLen;
    int *endMax;                /* highest offset written, from the object's start */
    int depth;                  /* class levels entered */
    int tooDeep;                /* C1026 reported */
} AGG;

/* Class levels deeper than this are refused: only a type that contains
 * itself (after an error in its definition) nests so deep. */
#define AGG_CLASS_DEPTH_MAX 256

static int is_char_kind(int kind) { return kind >= QV_VAR_char && kind <= QV_VAR_ushort; }

static void raise_end(AGG *a, long long e)
{
    if (e > *a->endMax)
        *a->endMax = e > 0x7FFFFFFF ? 0x7FFFFFFF : (int)e;
}

/* Pushes the address of the object's byte at offset. */
static void emit_element_address(AGG *a, int offset)
{
    if (a->piece) {
        emit_code_bytes(a->edt, a->code, a->piece, a->pieceLen);
        if (offset)
            emit_add_constant(a->edt, a->code, offset);
    } else if (offset && ((unsigned int)a->basePos & 0xE0000000u) == QV_ISVAR_LOCAL) {
        /* The object's slot plus the offset: an element address written as
         * a slot of its own would read to the back end as a scalar local
         * that may live in a register. */
        emit_var_address(a->edt, a->code, a->basePos);
        emit_add_constant(a->edt, a->code, offset);
    } else {
        emit_var_address(a->edt, a->code, a->basePos + offset);
    }
}

static void zero_fill(AGG *a, int from, int to)
{
    if (from < *a->endMax)
        from = *a->endMax;
    if (from >= to)
        return;
    emit_object_zero_fill(a->edt, a->code, from, to, a->basePos, a->piece, a->pieceLen, 0);
    raise_end(a, to);
}

/* The static position of the byte at offset, or -1 when the object does
 * not live in static data at a plain position. */
static int static_position(AGG *a, int offset)
{
    if (!a->isStatic || a->piece || (unsigned int)a->basePos >= QV_ISVAR_CLASS)
        return -1;
    return a->basePos + offset;
}

static void write_constant(AGG *a, QV_VAR_ATTR *target, QV_VAR_ATTR *value, int pos, int size,
                           int bitField, int fixup)
{
    if (decl_constant_is_zero(value) && !fixup && !value->constStr)
        return;
    write_static_data(a->edt, target->varType, target, value, pos, size, *a->runPos, NULL, bitField,
                      fixup == 1 ? QV_FIXUP_CODE : fixup == 2 ? QV_FIXUP_DATA : QV_FIXUP_NONE);
    if (pos + size > *a->runPos)
        *a->runPos = pos + size;
}

/* Byte count of a string-literal value: its text plus its terminator. */
static int string_value_bytes(QVPP *edt, const QV_VAR_ATTR *v, int *row)
{
    *row = -1;
    for (int k = edt->qv_string_num - 1; k >= 0; k--) {
        const STR_PARA_STRUCT *r = edt->qv_string_ind + k;
        if (r->pos == v->vInt) {
            *row = k;
            return r->len - r->zero + v->constStr;
        }
    }
    return -1;
}

/* ------------------------------------------------------------------------
 * One scalar element (or member): its value stored at offset.
 */
typedef struct ELEMENT {
    QV_VAR_ATTR *type;          /* the element's type */
    int offset;                 /* from the object's start */
    int size;                   /* bytes of the element */
    int bitField;               /* QV_BITFIELD_DESC of a bit-field member, or 0 */
    int typeLoc;                /* location of C2062 */
    int braceOk;                /* `{` value `}` allowed */
    int fileOk;                 /* a bracketed file reference fills the array from here */
} ELEMENT;

/* Reads the file named by auto_file into the object at offset (array
 * initialisers from a bracketed file reference). Returns the bytes taken. */
static int embed_named_file(AGG *a, int offset, int room)
{
    QVPP *edt = a->edt;
    char *name = edt->auto_file;
    edt->auto_file = NULL;
    char *data = NULL;
    int n = QV_readfile(name, &data);
    int taken = 0;
    if (n < 0) {
        QV_compile_err(3007, edt, (intptr_t)name, LOC_FILE, 0, 0, QV_LINE_ERR);
    } else if (n == 0) {
        QV_compile_err(1108, edt, (intptr_t)name, LOC_FILE, 0, 0, QV_LINE_ERR);
    } else {
        taken = n;
        if (room >= 0 && taken > room) {
            /* The bytes past the array's end are not written. */
            QV_compile_err(2117, edt, 0, 0, 0, 0, QV_LINE_ERR);
            taken = room;
        }
        int pos = static_position(a, offset);
        if (pos < 0) {
            QV_compile_err(4701, edt, 0, 0, 0, 0, QV_LINE_ERR);
        } else if (taken > 0) {
            write_static_data(edt, QV_VAR_uchar, NULL, NULL, pos, taken, *a->runPos, data, 0,
                              QV_FIXUP_NONE);
            *a->runPos = pos + taken;
        }
        if (!edt->is_compiling_qv_header)
            QV_set_headfile(name, &edt->qv_autofileBuf, &edt->qv_autofileLen, 0, edt,
                            &edt->qv_autofileCurrentNo);
    }
    free(data);
    free(name);
    return taken;
}

/* Compiles one value at p and stores it into the element. Returns 1 when
 * a value was read, 2 for a bracketed file reference (nothing stored, the
 * name in auto_file), 0 for no value. */
static int compile_element_value(AGG *a, int *p, ELEMENT *el)
{
    QVPP *edt = a->edt;
    QV_BUFFER *code = a->code;
    QV_VAR_ATTR *T = el->type;
    int valueStart = code->cnt;
    int braced = 0;
    unsigned char c = 0;
    int q = decl_next_token(edt, a->tokens, *p, a->end, &c);
    *p = q;
    if (c == '{' && el->braceOk) {
        braced = 1;
        *p = q + 1;
    }
    QV_VAR_ATTR V;
    memset(&V, 0, sizeof V);
    unsigned char next = 0;
    QV_VAR_ATTR *savedLamb = edt->lambAttr;
    int savedReload = edt->reload_func_pos;
    edt->lambAttr = T;
    if (T->varBaseType == QV_VAR_func && T->varStars <= 1)
        edt->reload_func_pos = T->varArypos;
    int kind = compile_assign_expression(edt, code, a->tokens, p, a->end, a->frame, &V, &next, 0);
    edt->lambAttr = savedLamb;
    edt->reload_func_pos = savedReload;
    if (braced) {
        unsigned char n = 0;
        int r = decl_next_token(edt, a->tokens, *p, a->end, &n);
        if (n == ',')
            r = decl_next_token(edt, a->tokens, r + 1, a->end, &n);
        if (n == '}') {
            *p = r + 1;
        } else {
            QV_compile_err(2440, edt, 0, (intptr_t)T, 0, LOC_MEMBER_BRACE, QV_LINE_ERR);
            *p = decl_skip_balanced_group(edt, a->tokens, q, a->end);
        }
    }
    if (edt->auto_file) {
        if (el->fileOk) {
            /* A bracketed file reference: the caller embeds the file. */
            code->cnt = valueStart;
            return 2;
        }
        free(edt->auto_file);
        edt->auto_file = NULL;
    }
    if (kind == QV_EXPIS_noval) {
        code->cnt = valueStart;
        return 0;
    }
    if (V.varType > QV_VAR_enum && V.varType != QV_VAR_Ldouble) {
        QV_compile_err(2062, edt, 0, (intptr_t)&V, el->typeLoc, 0, QV_LINE_ERR);
        code->cnt = valueStart;
        return 1;
    }
    if (T->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) {
        /* A reference member is bound: its slot receives the address. */
        int rpos = static_position(a, el->offset);
        bind_reference_argument(edt, a->frame, T, &V, code, &kind, rpos >= 0);
        int rfix = rpos >= 0 ? fold_constant_address(edt, &V, T, 1, code, valueStart, &kind) : 0;
        if (rfix) {
            QV_VAR_ATTR slot = V;
            slot.varType = QV_VAR_address;
            slot.varStars = 1;
            code->cnt = valueStart;
            write_constant(a, &slot, &V, rpos, 4, 0, rfix);
        } else {
            if (kind == QV_EXPIS_const && code->cnt == valueStart)
                emit_constant_push(edt, &V, 0, code);
            emit_element_address(a, el->offset);
            emit_op(edt, code, QV_CODE_istore);
            drop_last_push(edt, code);
        }
        raise_end(a, (long long)el->offset + 4);
        return 1;
    }
    int lambdaBytes = kind == QV_EXPIS_addr ? lambda_object_copy_size(edt, T, &V) : 0;
    if (lambdaBytes) {
        /* A lambda object: its function word and closure. */
        emit_structload(edt, code, lambdaBytes);
        emit_element_address(a, el->offset);
        emit_structstore_pop(edt, code, lambdaBytes);
        raise_end(a, (long long)el->offset + el->size);
        return 1;
    }
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, &V, code), kind = QV_EXPIS_val;
    int fixup = 0;
    int spos = static_position(a, el->offset);
    if (spos >= 0) {
        adjust_static_base_pointer(edt, code, &V, T, a->frame);
        fixup = fold_constant_address(edt, &V, T, 1, code, valueStart, &kind);
    }
    if (spos >= 0 && kind == QV_EXPIS_const && decl_constant_fits_static(&V, el->size)) {
        code->cnt = valueStart;
        write_constant(a, T, &V, spos, el->size, el->bitField, fixup);
    } else {
        if (kind == QV_EXPIS_const && code->cnt == valueStart)
            emit_constant_push(edt, &V, 0, code);
        convert_arith_value(edt, code, T, &V, a->frame);
        int addrPos = code->cnt;
        emit_element_address(a, el->offset);
        int storePos = code->cnt;
        decl_store_initial_value(edt, code, a->frame, T, &V, kind, addrPos, storePos, valueStart, 0);
        drop_last_push(edt, code);
    }
    raise_end(a, (long long)el->offset + el->size);
    return 1;
}

/* A string literal into a character array at offset (total bytes room, -1
 * unbounded). Returns the bytes the string takes, or -1 when the value at p
 * is no string for such an array (nothing consumed). */
static int compile_string_element(AGG *a, int *p, int offset, int room, int elemKind, int recForError)
{
    QVPP *edt = a->edt;
    QV_BUFFER *code = a->code;
    unsigned char c = 0;
    int q = decl_peek_token(edt, a->tokens, *p, a->end, &c);
    if (c != QV_HEAD_BYTE_STRING && c != QV_HEAD_BYTE_WSTRING)
        return -1;
    int strPos = edt->qv_StringVar_pos, strNum = edt->qv_string_num;
    int valueStart = code->cnt;
    int save = *p;
    int line = edt->lineNo;
    QV_VAR_ATTR V;
    memset(&V, 0, sizeof V);
    unsigned char next = 0;
    *p = q;
    int kind = compile_assign_expression(edt, code, a->tokens, p, a->end, a->frame, &V, &next, 0);
    int fits = kind == QV_EXPIS_const && V.constStr && V.varStars == 1 &&
               (V.varBaseType == elemKind || (V.varBaseType == QV_VAR_char && elemKind == QV_VAR_uchar) ||
                (V.varBaseType == QV_VAR_ushort && elemKind == QV_VAR_short));
    if (!fits) {
        code->cnt = valueStart;
        *p = save;
        edt->lineNo = line;
        edt->qv_StringVar_pos = strPos;
        edt->qv_string_num = strNum;
        return -1;
    }
    code->cnt = valueStart;
    int row = -1;
    int bytes = string_value_bytes(edt, &V, &row);
    if (bytes < 0)
        bytes = 0;
    int copy = bytes;
    if (room >= 0 && bytes > room) {
        /* The characters alone may fill the array exactly (C drops the
         * terminator then); anything longer overflows. */
        if (bytes - V.constStr != room)
            QV_compile_err(2117, edt, recForError, 0, 0, 0, QV_LINE_ERR);
        copy = room;
    }
    int spos = static_position(a, offset);
    if (spos >= 0) {
        if (copy > 0) {
            write_static_data(edt, QV_VAR_uchar, NULL, NULL, spos, copy, *a->runPos,
                              edt->qv_StringVar_ptr + V.vInt, 0, QV_FIXUP_NONE);
            *a->runPos = spos + copy;
        }
        if (row >= strNum) {
            /* The text lives in static data now; the pool entry goes. */
            edt->qv_StringVar_pos = strPos;
            edt->qv_string_num = strNum;
        }
    } else if (copy > 0) {
        if (a->piece)
            emit_code_bytes(edt, code, a->piece, a->pieceLen);
        else
            emit_var_address(edt, code, a->basePos);
        unsigned char ins[14];
        ins[0] = ins[13] = QV_CODE_autocpy;
        QV_vm_set_int(ins + 1, offset);
        QV_vm_set_int(ins + 5, V.vInt);
        QV_vm_set_int(ins + 9, copy);
        emit_code_bytes(edt, code, ins, 14);
    }
    raise_end(a, (long long)offset + copy);
    if (room > copy)
        zero_fill(a, offset + copy, offset + room);
    return bytes;
}

/* ------------------------------------------------------------------------
 * Levels
 */
static int array_level(AGG *a, int *pos, QV_VAR_ATTR *array, int levelOff, int depth, int *sizeOut,
                       int listMode, const int *dims, int dimCount);
static int struct_level(AGG *a, int *pos, QV_VAR_ATTR *cls, int levelOff, int noBraces, int nested);

/* Evaluates the value at p for its type only (no code, no report); 1 when
 * it is an object of the class cls. */
static int value_is_object_of(AGG *a, int p, int cls)
{
    QVPP *edt = a->edt;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int strPos = edt->qv_StringVar_pos, strNum = edt->qv_string_num;
    int saved = edt->nowr_warn;
    edt->nowr_warn = 2;
    QV_VAR_ATTR V;
    memset(&V, 0, sizeof V);
    int q = p;
    QV_compile_get_const_var(edt, a->tokens, &q, a->end, &V, 0);
    edt->nowr_warn = saved;
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    edt->qv_StringVar_pos = strPos;
    edt->qv_string_num = strNum;
    return decl_is_class_value(&V) && V.varStructpos > 0 &&
           (V.varStructpos == cls ||
            (V.varStructpos + VAR_BLANK_HEAD <= edt->qv_stable_cnt &&
             QV_VAR_FIELD(edt, V.varStructpos, VAR_STRUCTpos, int) == cls));
}

/* After an element: 1 to go on with the next element (`,` consumed), 0
 * when the level ends (`}` left at *pos), -1 after a syntax error. */
static int after_element(AGG *a, int *pos, int missingLoc, int groupStart)
{
    unsigned char c = 0;
    int q = decl_next_token(a->edt, a->tokens, *pos, a->end, &c);
    *pos = q;
    if (c == ',') {
        *pos = q + 1;
        return 1;
    }
    if (c == '}')
        return 0;
    if (q >= a->end)
        return -1;
    report_missing_before(a->edt, a->tokens, q, a->end, '}', missingLoc);
    /* Skip the rest of the group, leaving its `}` for the level. */
    int depth = 0;
    while (q < a->end) {
        q = decl_next_token(a->edt, a->tokens, q, a->end, &c);
        if (q >= a->end)
            break;
        if (c == '(' || c == '[' || c == '{')
            depth++;
        else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0 && c == '}')
                break;
            if (depth > 0)
                depth--;
        }
        q += decl_token_length(a->tokens, q, a->end);
    }
    *pos = q;
    (void)groupStart;
    return -1;
}

/* The closing `}` of a braced level at *pos (consumed; C2059 when absent). */
static void close_level(AGG *a, int *pos)
{
    unsigned char c = 0;
    int q = decl_next_token(a->edt, a->tokens, *pos, a->end, &c);
    if (c == '}') {
        *pos = q + 1;
        return;
    }
    if (q < a->end)
        QV_compile_err(2059, a->edt, 0, 0, c >= QV_HEAD_BYTE_END ? c : '}', LOC_ARRAY_CLOSE, QV_LINE_ERR);
    *pos = q;
}

/* The class behind cls has constructors (its objects are not filled in
 * as bytes). */
static int cls_has_constructor(QVPP *edt, int cls)
{
    return cls > 0 && cls + VAR_BLANK_HEAD <= edt->qv_stable_cnt &&
           IS_PARA_STATE(edt, cls, QV_VSTATE_constructor);
}

/* A class whose only constructor is the implicit one its members need,
 * without bases or virtual functions: a list fills it member by member. */
static int filled_by_members(QVPP *edt, int cls)
{
    return cls_has_constructor(edt, cls) && IS_PARA_STATE(edt, cls, QV_VSTATE_noself_structor) &&
           !IS_PARA_STATE(edt, cls, QV_VSTATE_class_has_base) &&
           QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) == 0;
}

/* A frame word holding the address of the object's byte at offset. */
static int element_address_word(AGG *a, int offset)
{
    emit_element_address(a, offset);
    return spill_int_to_temp(a->edt, a->code, a->frame);
}

/* A class element at offset here whose first token (c) is at q: a braced
 * list, an object of the class, or its members from the enclosing list
 * (braces elided); typeLoc as in ELEMENT. */
static void class_element(AGG *a, int *p, int q, unsigned char c, QV_VAR_ATTR *type, int here, int size,
                          int typeLoc)
{
    int cls = type->varStructpos;
    if (cls_has_constructor(a->edt, cls) &&
        (!filled_by_members(a->edt, cls) || (c != '{' && value_is_object_of(a, q, cls)))) {
        /* A class with constructors: the element is constructed from its
         * braced list or its expression, in place (an object of the class
         * is copied with the copies of its members). */
        int word = element_address_word(a, here);
        *p = q;
        construct_element_at(a->edt, a->tokens, p, a->end, a->code, a->frame, word, cls);
        if (*p == q)
            skip_to_list_separator(a->edt, a->tokens, p, a->end, '}');
        raise_end(a, (long long)here + size);
        return;
    }
    if (c == '{') {
        *p = q + 1;
        struct_level(a, p, type, here, 0, 1);
        close_level(a, p);
    } else if (value_is_object_of(a, q, type->varStructpos)) {
        ELEMENT el = { type, here, size, 0, typeLoc, 0, 0 };
        compile_element_value(a, p, &el);
    } else {
        int before = *p;
        struct_level(a, p, type, here, 1, 1);
        if (*p == before) {
            ELEMENT el = { type, here, size, 0, typeLoc, 0, 0 };
            compile_element_value(a, p, &el);
        }
    }
}

static int array_level(AGG *a, int *pos, QV_VAR_ATTR *array, int levelOff, int depth, int *sizeOut,
                       int listMode, const int *dims, int dimCount)
{
    QVPP *edt = a->edt;
    int arrayRec = array->varArypos;
    if (arrayRec <= 0 || arrayRec + VAR_BLANK_HEAD > edt->qv_stable_cnt ||
        QV_var_head(edt, arrayRec)->type != QV_VAR_typedef || QV_ARRAY_dim(edt, arrayRec) < 1) {
        *pos = decl_skip_to_statement_end(edt, a->tokens, *pos, a->end);
        return listMode;
    }
    QV_VAR_ATTR elem;
    memset(&elem, 0, sizeof elem);
    make_subarray_type(edt, array, arrayRec, &elem, 1);
    int nd = QV_ARRAY_dim(edt, arrayRec);
    int first = dims && dimCount > 0 ? dims[0] : QV_ARRAY_ind(edt, arrayRec)[0];
    int elemSize = type_size_align(edt, &elem, 0, NULL);
    if (elemSize < 1)
        elemSize = 1;
    int open = first < 0;
    long long totalL = open ? -1 : (long long)first * elemSize;
    /* An array above 0x7FFFFFFF bytes was reported with its type (C2118) and
     * has no storage: its list is passed over, nothing is stored or
     * constructed. */
    int tooLarge = totalL > 0x7FFFFFFF;
    int total = tooLarge ? 0 : (int)totalL;
    int subArray = elem.varType == QV_VAR_array && elem.varStars == 0 && nd > 1;
    int classElem = !subArray && elem.varStars == 0 && elem.varType >= QV_VAR_struct &&
                    elem.varType <= QV_VAR_class && !(elem.varState & QV_VSTATE_elementptr);
    int charElem = !subArray && !classElem && elem.varStars == 0 && is_char_kind(elem.varType);
    int charSub = subArray && elem.varStars == 0 && nd == 2 &&
                  is_char_kind(QV_var_head(edt, arrayRec)->baseType) &&
                  QV_var_head(edt, arrayRec)->stars == 0;
    int strBytes = -1;
    int offset = 0;             /* bytes of this level filled */
    int tooMany = tooLarge;
    int stringEnded = 0;
    int p = *pos;
    for (;;) {
        unsigned char c = 0;
        int q = decl_next_token(edt, a->tokens, p, a->end, &c);
        p = q;
        if (q >= a->end)
            break;
        if (c == '}') {
            if (listMode == INIT_LIST_BRACED)
                p = q + 1;
            break;
        }
        if (listMode != INIT_LIST_BRACED && total >= 0 && offset >= total)
            break;
        int full = total >= 0 && offset >= total;
        if (full && listMode == INIT_LIST_BRACED) {
            if (!tooMany)
                QV_compile_err(2078, edt, 0, LOC_ARRAY_TOO_MANY, 0, 0, QV_LINE_ERR);
            tooMany = 1;
            skip_to_list_separator(edt, a->tokens, &p, a->end, '}');
        } else {
            int here = levelOff + offset;
            int room = total >= 0 ? total - offset : -1;
            if (subArray) {
                int taken = 0;
                if (c == '{') {
                    unsigned char n = 0;
                    int r = decl_peek_token(edt, a->tokens, q + 1, a->end, &n);
                    if (charSub && (n == QV_HEAD_BYTE_STRING || n == QV_HEAD_BYTE_WSTRING)) {
                        /* {"text"} for a row of characters. */
                        p = r;
                        if (compile_string_element(a, &p, here, elemSize, elem.varBaseType,
                                                   array->varParapos) < 0)
                            skip_to_list_separator(edt, a->tokens, &p, a->end, '}');
                        close_level(a, &p);
                    } else {
                        p = q + 1;
                        int sub = 0;
                        array_level(a, &p, &elem, here, depth + 1, &sub, INIT_LIST_BRACED, NULL, 0);
                    }
                    taken = 1;
                } else {
                    int sub = 0;
                    int mode = array_level(a, &p, &elem, here, depth + 1, &sub, INIT_LIST_ELIDED, NULL, 0);
                    (void)mode;
                    taken = p > q;
                }
                if (!taken) {
                    skip_to_list_separator(edt, a->tokens, &p, a->end, '}');
                }
                offset += elemSize;
            } else if (classElem) {
                class_element(a, &p, q, c, &elem, here, elemSize, LOC_ARRAY_TYPE);
                offset += elemSize;
            } else if ((strBytes = charElem && listMode != INIT_LIST_BRACED &&
                                   (c == QV_HEAD_BYTE_STRING || c == QV_HEAD_BYTE_WSTRING)
                                       ? compile_string_element(a, &p, here, room, elem.varType,
                                                                array->varParapos)
                                       : -1) >= 0) {
                /* A string ends an elided level: it fills the whole row, or
                 * gives an open row its length. */
                offset = total >= 0 ? total : strBytes;
                stringEnded = 1;
            } else {
                ELEMENT el = { &elem, here, elemSize, 0, LOC_ARRAY_TYPE, 1, 1 };
                int got = compile_element_value(a, &p, &el);
                if (got == 2) {
                    int bytes = embed_named_file(a, here, room);
                    if (bytes > elemSize)
                        offset += bytes - elemSize;
                    raise_end(a, (long long)here + bytes);
                }
                if (!got && p == q)
                    skip_to_list_separator(edt, a->tokens, &p, a->end, '}');
                offset += elemSize;
            }
            if (offset < 0 || offset > 0x7FFFFFF0)
                offset = 0x7FFFFFF0;
        }
        if (stringEnded && listMode != INIT_LIST_BRACED)
            break;
        if (listMode != INIT_LIST_BRACED && total >= 0 && offset >= total)
            break;
        int go = after_element(a, &p, LOC_ARRAY_MISSING, *pos);
        if (go == 0) {
            if (listMode == INIT_LIST_BRACED)
                p++;
            break;
        }
        if (go < 0) {
            if (listMode == INIT_LIST_BRACED && decl_token_is(a->tokens, p, a->end, '}', 0))
                p++;
            break;
        }
    }
    /* From the level's start: the fill begins after the highest byte
     * written, so the tail of an elided element that its values did not
     * reach is cleared too. */
    if (listMode == INIT_LIST_BRACED && total > 0)
        zero_fill(a, levelOff, levelOff + total);
    if (classElem && listMode == INIT_LIST_BRACED && total > 0 &&
        cls_has_constructor(edt, elem.varStructpos)) {
        /* Elements the list does not reach take the default constructor;
         * beyond a few, in a loop over the element address (offsets in 64
         * bits: an element past 2 GB must not wrap). */
        long long first = ((long long)offset + elemSize - 1) / elemSize * elemSize;
        int rest = first + elemSize <= total ? (int)((total - first) / elemSize) : 0;
        if (rest > 4) {
            int word = element_address_word(a, levelOff + (int)first);
            emit_op_int(edt, a->code, QV_CODE_ipush, rest);
            int counter = spill_int_to_temp(edt, a->code, a->frame);
            int loop = a->code->cnt;
            construct_element_at(edt, NULL, NULL, 0, a->code, a->frame, word, elem.varStructpos);
            emit_array_loop_tail(edt, a->code, word, counter, elemSize, loop);
        } else {
            for (long long at = first; at + elemSize <= total; at += elemSize) {
                int word = element_address_word(a, levelOff + (int)at);
                construct_element_at(edt, NULL, NULL, 0, a->code, a->frame, word, elem.varStructpos);
            }
        }
    }
    if (depth == 1 && open) {
        int count = (offset + elemSize - 1) / elemSize;
        if (count < 1 && stringEnded)
            count = 1;
        int newRec = find_cached_array_type(edt, arrayRec, count);
        if (!newRec) {
            int *nd2 = (int *)malloc(sizeof(int) * (nd > 0 ? nd : 1));
            if (nd2) {
                memcpy(nd2, QV_ARRAY_ind(edt, arrayRec), sizeof(int) * nd);
                nd2[0] = count;
                QV_VAR_ATTR el2 = elem;
                if (nd > 1) {
                    /* The element of the full array: the innermost type. */
                    VAR_HEAD *ah = QV_var_head(edt, arrayRec);
                    memset(&el2, 0, sizeof el2);
                    el2.varType = ah->stars > 0 ? (int)QV_VAR_address : ah->baseType;
                    el2.varBaseType = ah->baseType;
                    el2.varStars = ah->stars;
                    el2.varStructpos = ah->structPos;
                    el2.varArypos = ah->funcRet;
                    el2.varState = ah->state;
                    el2.varBaseSize = ah->value;
                }
                newRec = make_array_type(edt, &el2, nd2, nd, 0);
                free(nd2);
            }
        }
        long long size = (long long)count * elemSize;
        int newSize = size > 0x7FFFFFFF ? 0x7FFFFFFF : (int)size;
        if (newRec > 0) {
            array->varArypos = newRec;
            if (array->varParapos > 0) {
                QV_set_ArrayPos(edt, array->varParapos, newRec);
                QV_set_SIZE_pos(edt, array->varParapos, newSize);
            }
        }
        array->varBaseSize = newSize;
        *sizeOut = newSize;
    } else if (total >= 0) {
        if (listMode != INIT_LIST_BRACED && dims && offset > total)
            QV_compile_err(2117, edt, array->varParapos, 0, 0, 0, QV_LINE_ERR);
        *sizeOut = total;
    }
    *pos = p;
    return stringEnded ? INIT_LIST_STRING_DONE : listMode;
}

/* The next data member record of the class after rec (0 to begin), or 0. */
static int next_data_member(QVPP *edt, int cls, int rec, int *isBase)
{
    *isBase = 0;
    int first = cls + VAR_HEAD_SIZE;
    int stop = first + EXDATlen(edt, cls);
    if (stop > edt->qv_stable_cnt)
        stop = edt->qv_stable_cnt;
    int m = rec ? rec + THIS_ITEM_LEN(edt, rec) : first;
    while (m > 0 && m + VAR_BLANK_HEAD <= stop) {
        VAR_HEAD *h = QV_var_head(edt, m);
        int len = THIS_ITEM_LEN(edt, m);
        if (len < VAR_BLANK_HEAD)
            return 0;
        if (h->type == QV_VAR_classbase) {
            *isBase = 1;
            return m;
        }
        int function = (h->state & QV_VSTATE_function) && h->type != QV_VAR_typedef;
        if (!(h->state & QV_VSTATE_static) && h->type < QV_VAR_enum && !function)
            return m;
        m += len;
    }
    return 0;
}

/* The members from member on that the list did not reach, of classes
 * with constructors (arrays of them element by element): the default
 * constructor. */
static void construct_rest_of_members(AGG *a, int record, int member, int levelOff)
{
    QVPP *edt = a->edt;
    int isBase = 0;
    for (int m = member; m > 0 && !isBase; m = next_data_member(edt, record, m, &isBase)) {
        VAR_HEAD *h = QV_var_head(edt, m);
        int mc = member_object_class(edt, m);
        if (!mc || !cls_has_constructor(edt, mc) || (unsigned int)h->value >= 0x08000000u)
            continue;
        int count = 1, elemSize = 0;
        member_elements(edt, m, mc, &count, &elemSize);
        for (int i = 0; i < count; i++) {
            int word = element_address_word(a, levelOff + h->value + i * elemSize);
            construct_element_at(edt, NULL, NULL, 0, a->code, a->frame, word, mc);
        }
    }
}

static int struct_level_in(AGG *a, int *pos, QV_VAR_ATTR *cls, int levelOff, int noBraces, int nested);

static int struct_level(AGG *a, int *pos, QV_VAR_ATTR *cls, int levelOff, int noBraces, int nested)
{
    if (a->depth >= AGG_CLASS_DEPTH_MAX) {
        if (!a->tooDeep)
            QV_compile_err(1026, a->edt, 0, 0, 0, 0, QV_LINE_ERR);
        a->tooDeep = 1;
        if (!noBraces)
            skip_to_list_separator(a->edt, a->tokens, pos, a->end, '}');
        return 0;
    }
    a->depth++;
    int taken = struct_level_in(a, pos, cls, levelOff, noBraces, nested);
    a->depth--;
    return taken;
}

static int struct_level_in(AGG *a, int *pos, QV_VAR_ATTR *cls, int levelOff, int noBraces, int nested)
{
    QVPP *edt = a->edt;
    int record = cls->varStructpos;
    if (record <= 0 || record + VAR_BLANK_HEAD > edt->qv_stable_cnt) {
        if (!noBraces)
            skip_to_list_separator(edt, a->tokens, pos, a->end, '}');
        return 0;
    }
    if (QV_VAR_FIELD(edt, record, VAR_EDGEpos, unsigned char) == 0) {
        int done = complete_class_type(edt, record);
        if (done > 0)
            record = done;
    }
    int classSize = QV_get_SIZE_pos(edt, record);
    int isUnion = QV_VAR_FIELD(edt, record, VAR_BASETYPEpos, unsigned char) == QV_VAR_union;
    if (!nested && (QV_VAR_FIELD(edt, record, VAR_HASVIRTUALpos, unsigned char) != 0 ||
                    IS_PARA_STATE(edt, record, QV_VSTATE_class_hasvir))) {
        /* an object given by its address code: through a word holding it */
        if (a->piece)
            init_vtable_pointers(edt, record, a->code, 0, element_address_word(a, levelOff));
        else
            init_vtable_pointers(edt, record, a->code, a->basePos + levelOff, 0);
    }
    int aggregate = filled_by_members(edt, record);
    /* the test construct_element_at makes again: a list it hands back is
     * filled here, never sent round once more */
    if (!class_list_fills_members(edt, cls_class_of(edt, record))) {
        /* A class with constructors: its list (or, braces elided, its one
         * value) is the argument list of a constructor of the object; the
         * closing `}` is left for the caller. */
        int open = *pos - 1;
        int braced = !noBraces && open >= 0 && a->tokens[open] == '{';
        int word = element_address_word(a, levelOff);
        int p = braced ? open : *pos;
        construct_element_at(edt, a->tokens, &p, a->end, a->code, a->frame, word, record);
        if (braced && p > *pos && a->tokens[p - 1] == '}')
            p--;
        if (p == (braced ? open : *pos))
            skip_to_list_separator(edt, a->tokens, &p, a->end, '}');
        *pos = p;
        raise_end(a, (long long)levelOff + classSize);
        return 1;
    }
    int taken = 0;
    int member = 0;
    int tooMany = 0;
    int p = *pos;
    int isBase = 0;
    member = next_data_member(edt, record, 0, &isBase);
    if (isBase) {
        unsigned char c = 0;
        decl_peek_token(edt, a->tokens, p, a->end, &c);
        if (c != '}')
            QV_compile_err(2552, edt, record, LOC_BASE_CLASS, 0, 0, QV_LINE_ERR);
        member = 0;
        tooMany = 1;
    }
    for (;;) {
        unsigned char c = 0;
        int q = decl_next_token(edt, a->tokens, p, a->end, &c);
        p = q;
        if (q >= a->end || c == '}')
            break;
        if (!member || (isUnion && taken > 0)) {
            if (noBraces)
                break;
            if (!tooMany)
                QV_compile_err(2078, edt, 0, LOC_STRUCT_TOO_MANY, 0, 0, QV_LINE_ERR);
            tooMany = 1;
            skip_to_list_separator(edt, a->tokens, &p, a->end, '}');
        } else {
            QV_VAR_ATTR T;
            memset(&T, 0, sizeof T);
            QV_compile_parapos_to_pattr(edt, member, &T);
            VAR_HEAD *mh = QV_var_head(edt, member);
            int value = mh->value;
            int anonymous = QV_PARA_NAME(edt, member) <= QV_KEYW_NO_NAME;
            int moff = (unsigned int)value >= 0x08000000u ? 0 : value;
            if ((unsigned int)value >= 0x08000000u && !anonymous)
                QV_compile_err(2552, edt, member, LOC_MEMBER_POSITION, 0, 0, QV_LINE_ERR);
            int here = anonymous ? levelOff : levelOff + moff;
            int msize = type_size_align(edt, &T, 0, NULL);
            if (mh->type == QV_VAR_array && mh->stars == 0) {
                if (c == '{') {
                    p = q + 1;
                    int sub = 0;
                    array_level(a, &p, &T, here, 2, &sub, INIT_LIST_BRACED, NULL, 0);
                } else {
                    int sub = 0;
                    array_level(a, &p, &T, here, 2, &sub, INIT_LIST_ELIDED, NULL, 0);
                    if (p == q)
                        skip_to_list_separator(edt, a->tokens, &p, a->end, '}');
                }
            } else if (mh->stars == 0 && mh->type >= QV_VAR_struct && mh->type <= QV_VAR_class &&
                       !(mh->state & QV_VSTATE_elementptr)) {
                class_element(a, &p, q, c, &T, here, msize, LOC_MEMBER_TYPE);
            } else {
                int bits = (mh->state & QV_VSTATE_bit) ? QV_BITFIELD_DESC(mh->bitPos, mh->bitLen) : 0;
                ELEMENT el = { &T, here, msize, bits, LOC_MEMBER_TYPE, 1, 0 };
                if (!compile_element_value(a, &p, &el) && p == q)
                    skip_to_list_separator(edt, a->tokens, &p, a->end, '}');
            }
            taken++;
            member = next_data_member(edt, record, member, &isBase);
            if (isBase)
                member = 0;
        }
        if (noBraces && (!member || (isUnion && taken > 0)))
            break;
        int go = after_element(a, &p, LOC_MEMBER_MISSING, *pos);
        if (go <= 0)
            break;
    }
    if (!noBraces && classSize > 0)
        zero_fill(a, levelOff, levelOff + classSize);
    else if (noBraces && isUnion && classSize > 0)
        zero_fill(a, levelOff, levelOff + classSize);
    if (aggregate && !isUnion)
        construct_rest_of_members(a, record, member, levelOff);
    *pos = p;
    return taken;
}

/* ------------------------------------------------------------------------
 * Entries
 */
int compile_array_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                              QV_VAR_ATTR *array, int basePos, int levelPos, int *runPos, int depth,
                              int *sizeOut, int isStatic, int *frame, const unsigned char *addrPiece,
                              int pieceLen, int *endMax, int listMode, const int *dims,
                              int dimCount)
{
    AGG a = { edt, tokens, end, code, basePos, runPos, isStatic, frame, addrPiece, pieceLen, endMax };
    int mode = array_level(&a, pos, array, levelPos - basePos, depth, sizeOut, listMode, dims,
                           dimCount);
    return mode;
}

int compile_struct_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end,
                               QV_BUFFER *code, QV_VAR_ATTR *cls, int basePos, int levelPos,
                               int *runPos, int *sizeOut, int isStatic, int *frame,
                               const unsigned char *addrPiece, int pieceLen, int *endMax,
                               int noBraces, int nested)
{
    AGG a = { edt, tokens, end, code, basePos, runPos, isStatic, frame, addrPiece, pieceLen, endMax };
    int taken = struct_level(&a, pos, cls, levelPos - basePos, noBraces, nested);
    if (!noBraces)
        close_level(&a, pos);
    if (sizeOut && cls->varStructpos > 0 && cls->varStructpos + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
        *sizeOut = QV_get_SIZE_pos(edt, cls->varStructpos);
    return taken;
}

/* Nested braces of a scalar's list deeper than this are skipped whole:
 * the list is error recovery (C2075 is reported), and its recursion
 * follows the text's braces. */
#define SCALAR_BRACES_MAX_DEPTH 64

/* Skips a braced group whose `{` lies before *pos, up to its `}`. */
static void skip_braced_group(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    int depth = 1;
    int q = *pos;
    while (q < end) {
        unsigned char c = 0;
        q = decl_next_token(edt, tokens, q, end, &c);
        if (q >= end)
            break;
        if (c == '{') {
            depth++;
        } else if (c == '}' && --depth == 0) {
            q++;
            break;
        }
        q += decl_token_length(tokens, q, end);
    }
    *pos = q;
}

static void scalar_braces_level(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                                QV_VAR_ATTR *target, int position, int *runPos, int isStatic,
                                int *frame, int depth)
{
    int size = type_size_align(edt, target, 0, NULL);
    int endMax = 0;
    AGG a = { edt, tokens, end, code, position, runPos, isStatic, frame, NULL, 0, &endMax };
    int p = *pos;
    long long used = 0;
    int reported = 0;
    for (int guard = 0; guard < 1 << 20; guard++) {
        unsigned char c = 0;
        int q = decl_next_token(edt, tokens, p, end, &c);
        p = q;
        if (q >= end || c == '}')
            break;
        if (c == '{') {
            p = q + 1;
            if (depth >= SCALAR_BRACES_MAX_DEPTH)
                skip_braced_group(edt, tokens, &p, end);
            else
                scalar_braces_level(edt, tokens, &p, end, code, target, position, runPos, isStatic, frame,
                                    depth + 1);
        } else {
            int start = code->cnt;
            QV_VAR_ATTR V;
            memset(&V, 0, sizeof V);
            unsigned char next = 0;
            int kind = compile_assign_expression(edt, code, tokens, &p, end, frame, &V, &next, 0);
            if (kind == QV_EXPIS_addr)
                load_lvalue(edt, &V, code), kind = QV_EXPIS_val;
            if (kind != QV_EXPIS_noval)
                check_implicit_conversion(edt, NULL, target, &V, QV_EXPIS_addr, kind);
            int spos = static_position(&a, 0);
            if (kind == QV_EXPIS_const && spos >= 0 && used == 0)
                write_constant(&a, target, &V, spos, size, 0, 0);
            code->cnt = start;
            if (kind == QV_EXPIS_noval && p == q)
                skip_to_list_separator(edt, tokens, &p, end, '}');
            used += size > 0 ? size : 1;
            if (used > size && !reported) {
                QV_compile_err(2078, edt, 0, LOC_SCALAR_TOO_MANY, 0, 0, QV_LINE_ERR);
                reported = 1;
            }
        }
        if (after_element(&a, &p, LOC_MEMBER_MISSING, *pos) <= 0)
            break;
    }
    close_level(&a, &p);
    *pos = p;
}

void compile_scalar_braces(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                           QV_VAR_ATTR *target, int position, int *runPos, int isStatic,
                           int *frame)
{
    scalar_braces_level(edt, tokens, pos, end, code, target, position, runPos, isStatic, frame, 0);
}
