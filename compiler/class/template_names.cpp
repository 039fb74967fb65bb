/* template_names.cpp - template instance names: the hash key that names one
 * instance of a template, and the services that parse it back.
 *
 * A key is plain characters followed by pre-code tokens:
 *
 *     [Outer::Inner::]Name<arg,arg,...>
 *
 * the qualifiers and the name as their characters, each argument as tokens
 * (resolved-symbol tokens for entities, classes and templates, type words
 * as name tokens, constants as INT / INT64 / DOUBLE / FLOAT tokens by
 * value), so that equal argument lists give equal keys and the list can be
 * parsed back with parse_template_args. A template declared in a namespace
 * gets the vector {path..., key id} as its instance name.
 *
 * The key is assembled in a growable buffer. It must fit the hash entry's
 * 16-bit length: a longer key is refused (C1026) and the name is 0, which
 * callers take as "no instance". Vector names hold fewer than 32 ids
 * (lk_vector_of checks), so a path never exceeds 31 elements.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/expr/lookup_util.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

enum { LOC_KEY_MEMORY = 5118, LOC_KEY_HASH = 5119 };

/* Longest key a hash entry can hold (its length is a short). */
#define TEMP_KEY_MAX 32767
/* Room a spelled type can take at most: three words, two base words, 255
 * pointer levels and a member-pointer class. */
#define TEMP_TYPE_SPELL_MAX (5 * 5 + 255 + 8)

/* ------------------------------------------------------------------------
 * Growable key text
 */
typedef struct KEY_TEXT {
    unsigned char *bytes;
    int length;
    int capacity;
    int failed;                 /* 1 too long, 2 out of memory */
    unsigned char local[512];
} KEY_TEXT;

static void key_open(KEY_TEXT *k)
{
    k->bytes = k->local;
    k->length = 0;
    k->capacity = (int)sizeof k->local;
    k->failed = 0;
}

static void key_close(KEY_TEXT *k)
{
    if (k->bytes != k->local)
        free(k->bytes);
    k->bytes = NULL;
}

/* Room for n more bytes; 0 (and failed set) when the key would pass its
 * limit or the buffer cannot grow. */
static int key_room(KEY_TEXT *k, int n)
{
    if (k->failed)
        return 0;
    if (k->length + n > TEMP_KEY_MAX) {
        k->failed = 1;
        return 0;
    }
    if (k->length + n <= k->capacity)
        return 1;
    int grown = k->capacity * 2;
    if (grown < k->length + n)
        grown = k->length + n;
    if (grown > TEMP_KEY_MAX)
        grown = TEMP_KEY_MAX;
    unsigned char *moved = k->bytes == k->local ? (unsigned char *)malloc((size_t)grown)
                                                : (unsigned char *)realloc(k->bytes, (size_t)grown);
    if (!moved) {
        k->failed = 2;
        return 0;
    }
    if (k->bytes == k->local)
        memcpy(moved, k->local, (size_t)k->length);
    k->bytes = moved;
    k->capacity = grown;
    return 1;
}

static void key_bytes(KEY_TEXT *k, const void *b, int n)
{
    if (n > 0 && key_room(k, n)) {
        memcpy(k->bytes + k->length, b, (size_t)n);
        k->length += n;
    }
}

static void key_char(KEY_TEXT *k, unsigned char c) { key_bytes(k, &c, 1); }

static void key_token(KEY_TEXT *k, unsigned char kind, const void *operand, int n)
{
    if (key_room(k, 1 + n)) {
        k->bytes[k->length] = kind;
        memcpy(k->bytes + k->length + 1, operand, (size_t)n);
        k->length += 1 + n;
    }
}

static void key_i32(KEY_TEXT *k, unsigned char kind, int v) { key_token(k, kind, &v, 4); }

static void key_type(KEY_TEXT *k, QVPP *edt, QV_VAR_ATTR *attr)
{
    if (!key_room(k, TEMP_TYPE_SPELL_MAX))
        return;
    int p = spell_type_tokens(edt, k->bytes, k->length, k->capacity, attr);
    if (p >= 0)
        k->length = p;
    else
        k->failed = 1;
}

/* ------------------------------------------------------------------------
 * Names
 */
/* The characters of a plain name's hash entry (*len bytes), NULL when id
 * is no name. The pointer is valid until the next hash addition. */
static const char *name_chars(QVPP *edt, int id, int *len)
{
    *len = 0;
    if (!lk_hash_ok(edt, id))
        return NULL;
    int n = QV_hashGetNamelen(edt->qv_hashptr, id);
    if (n <= 0 || id + HASH_NAME_POS + n > edt->qv_hashptr->used)
        return NULL;
    *len = n;
    return QV_hashGetNamestrA(edt->qv_hashptr, id);
}

/* Writes the characters of id (of its last element when it is a vector). */
static void key_name(KEY_TEXT *k, QVPP *edt, int id)
{
    int len;
    const char *s = name_chars(edt, lk_last_component(edt, id), &len);
    if (s)
        key_bytes(k, s, len);
}

static int has_byte(const char *s, int len, char c) { return s && memchr(s, c, (size_t)len) != NULL; }

/* The unqualified name that stands for the template named id inside its
 * instance texts: the last element of a vector whose last element has no
 * `<`, then the part after the last `:` of the spelling. */
static int unqualified_name(QVPP *edt, int id)
{
    int v[NS_VECTOR_WORDS];
    if (lk_vector_of(edt, id, v)) {
        int len;
        const char *s = name_chars(edt, v[v[0]], &len);
        if (!has_byte(s, len, '<'))
            id = v[v[0]];
    }
    int len;
    const char *s = name_chars(edt, id, &len);
    if (!s || lk_is_vector(edt, id))
        return id;
    const char *colon = NULL;
    for (int i = 0; i < len; i++)
        if (s[i] == ':')
            colon = s + i;
    if (!colon || colon + 1 >= s + len)
        return id;
    int found = QV_hashFindA(edt->qv_hashptr, colon + 1, (int)(s + len - colon - 1));
    return found > 0 ? found : id;
}

/* 1 for the name of an operator function (its hash entry carries the
 * operator number). */
static int is_operator_name(QVPP *edt, int id) { return id > 0 && get_operator_number(edt, id) > 0; }

/* The class that directly declares the record (an enumeration through its
 * class), 0 when none. */
static int declaring_class(QVPP *edt, int rec)
{
    if (!cls_record_ok(edt, rec))
        return 0;
    int parent = QV_Get_STRUCT_parent(edt, rec);
    return cls_record_ok(edt, parent) && parent != rec ? parent : 0;
}

int count_enclosing_classes(QVPP *edt, int record)
{
    int n = 0;
    for (int c = declaring_class(edt, record); c && n < CLS_MAX_NESTING; c = declaring_class(edt, c)) {
        n++;
        int name = QV_GET_PARA_NAME(edt, c);
        if (IS_PARA_STATE(edt, c, QV_VSTATE_class_from_temp) && lk_binding(edt, name) > 0 &&
            cls_class_of(edt, lk_binding(edt, name)) == c)
            break;
    }
    return n;
}

int instance_short_name(QVPP *edt, ARGDATA *args, int count, int templateRecord)
{
    (void)args; (void)count;
    if (!cls_record_ok(edt, templateRecord))
        return 0;
    int name = QV_GET_PARA_NAME(edt, templateRecord);
    int owner = declaring_class(edt, templateRecord);
    if (is_operator_name(edt, name))
        return owner ? edt->KEYW_operator : 0;
    if (name == QV_KEYW_CONSTRUCTOR)
        return owner ? lk_last_component(edt, QV_GET_PARA_NAME(edt, owner)) : 0;
    return unqualified_name(edt, name);
}

/* ------------------------------------------------------------------------
 * Type spelling
 */
static int put_token(unsigned char *b, int p, int cap, unsigned char kind, int v)
{
    if (p < 0 || p + 5 > cap)
        return -1;
    b[p] = kind;
    precode_put_i32(b + p + 1, v);
    return p + 5;
}

static int put_chars(unsigned char *b, int p, int cap, const char *s)
{
    int n = (int)strlen(s);
    if (p < 0 || p + n > cap)
        return -1;
    memcpy(b + p, s, (size_t)n);
    return p + n;
}

static int put_word(QVPP *edt, unsigned char *b, int p, int cap, int word)
{
    (void)edt;
    return put_token(b, p, cap, QV_HEAD_BYTE_VARIABLE, word);
}

int spelled_type_record(QVPP *edt, int rec)
{
    if (!cls_record_ok(edt, rec))
        return rec;
    int fwd = GET_PARA_VALUE(edt, rec);
    if (fwd > 0 && fwd != rec && cls_record_ok(edt, fwd) && cls_kind(edt, fwd) == QV_VAR_typedef)
        return fwd;
    return rec;
}

/* State bits that are part of a function or array type as a whole. */
#define DERIVED_TYPE_STATE (QV_VSTATE_refvar | QV_VSTATE_2refvar | QV_VSTATE_elementptr | QV_VSTATE_stdcall | \
                            QV_VSTATE_fastcall | QV_VSTATE_volatile)

int derived_type_name(QVPP *edt, QV_VAR_ATTR *attr)
{
    if (!edt || !attr || attr->varArypos <= 0 || !cls_record_ok(edt, attr->varArypos))
        return 0;
    /* A type named through a typedef carries that typedef: its own type
     * record is the one behind it, as for the type written out. */
    int type = attr->varArypos;
    if (cls_kind(edt, type) == QV_VAR_typedef && cls_base_kind(edt, type) == attr->varBaseType &&
        cls_record_ok(edt, QV_get_FunctionPos(edt, type)))
        type = QV_get_FunctionPos(edt, type);
    unsigned int state = attr->varState & DERIVED_TYPE_STATE;
    char spelled[80];
    /* A digit first: no source name can meet it. */
    int n = snprintf(spelled, sizeof spelled, "0tp%d.%d.%d.%x.%d.%d", type, attr->varBaseType,
                     attr->varStars, state, attr->varConst, attr->varParentpos);
    int id = n > 0 ? QV_hashAddA(&edt->qv_hashptr, spelled, n) : 0;
    if (id <= 0)
        return 0;
    int rec = QV_hashGetKey(edt->qv_hashptr, id);
    if (cls_record_ok(edt, rec) && cls_kind(edt, rec) == QV_VAR_typedef && QV_PARA_NAME(edt, rec) == id)
        return rec;
    RECORD_SWITCH block;
    if (!switch_to_global_records(edt, &block))
        return 0;
    rec = QV_compile_create_variable(edt, id, edt->lineNo, 0, 0);
    switch_back_to_function_records(edt, &block);
    if (!cls_record_ok(edt, rec))
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->type = QV_VAR_typedef;
    h->baseType = attr->varBaseType;
    h->stars = attr->varStars;
    h->constStars = attr->varConst;
    h->state = state;
    h->funcRet = type;
    h->structPos = attr->varStructpos;
    h->structParent = attr->varParentpos;
    h->size = attr->varBaseSize;
    QV_hashSetKey(edt->qv_hashptr, id, rec);
    return rec;
}

int spell_type_tokens(QVPP *edt, unsigned char *buffer, int position, int capacity,
                      QV_VAR_ATTR *attr)
{
    int p = position;
    unsigned int st = attr->varState;
    int base = attr->varBaseType;
    int cls = attr->varStructpos;
    /* Bit 0 of the const byte is the object's const (the pointee's for a
     * pointer); the pointer levels' consts are spelled behind their `*`. */
    if (const_byte_has_level(attr->varConst, 0) || (attr->varConst && attr->varStars == 0))
        p = put_word(edt, buffer, p, capacity, edt->KEYW_const);
    if (st & QV_VSTATE_volatile)
        p = put_word(edt, buffer, p, capacity, edt->KEYW_volatile);
    if (st & QV_VSTATE_signed)
        p = put_word(edt, buffer, p, capacity, edt->KEYW_signed);
    if (base == QV_VAR_func || base == QV_VAR_array) {
        /* The whole type (levels, reference, member class) is one typedef. */
        int named = derived_type_name(edt, attr);
        if (named)
            return put_token(buffer, position, capacity, QV_HEAD_BYTE_parapos, named);
    }
    int isEnum = base <= QV_VAR_uint64 && cls > 0 && cls_record_ok(edt, cls);
    if (isEnum || cls_is_class_kind(base)) {
        p = put_token(buffer, p, capacity, QV_HEAD_BYTE_parapos, spelled_type_record(edt, cls));
    } else {
        int w1 = 0, w2 = 0;
        switch (base) {
        case QV_VAR_char: w1 = edt->KEYW_char; break;
        case QV_VAR_uchar:
            if (cls == QV_VTYPE_bool)
                w1 = edt->KEYW_bool;
            else
                w1 = edt->KEYW_unsigned, w2 = edt->KEYW_char;
            break;
        case QV_VAR_short: w1 = edt->KEYW_short; break;
        case QV_VAR_ushort:
            if (cls == QV_VTYPE_wchar_t)
                w1 = edt->KEYW_wchar_t;
            else
                w1 = edt->KEYW_unsigned, w2 = edt->KEYW_short;
            break;
        case QV_VAR_int:
            if (cls == QV_VTYPE_NULLptr)
                w1 = edt->KEYW_nullptr;
            else
                w1 = (st & QV_VSTATE_long) ? edt->KEYW_long : edt->KEYW_int;
            break;
        case QV_VAR_uint:
            w1 = edt->KEYW_unsigned;
            w2 = (st & QV_VSTATE_long) ? edt->KEYW_long : edt->KEYW_int;
            break;
        case QV_VAR_int64: w1 = edt->KEYW_int64; break;
        case QV_VAR_uint64: w1 = edt->KEYW_unsigned, w2 = edt->KEYW_int64; break;
        case QV_VAR_double:
            if (st & QV_VSTATE_long)
                w1 = edt->KEYW_long, w2 = edt->KEYW_double;
            else
                w1 = edt->KEYW_double;
            break;
        case QV_VAR_float: w1 = edt->KEYW_float; break;
        case QV_VAR_void: w1 = edt->KEYW_void; break;
        case QV_VAR_func:
        case QV_VAR_array:
            if (attr->varArypos > 0)
                p = put_token(buffer, p, capacity, QV_HEAD_BYTE_parapos, attr->varArypos);
            break;
        default: break;
        }
        if (w1)
            p = put_word(edt, buffer, p, capacity, w1);
        if (w2)
            p = put_word(edt, buffer, p, capacity, w2);
    }
    int n = attr->varStars;
    for (int i = 1; i < n; i++) {
        p = p >= 0 && p < capacity ? (buffer[p] = '*', p + 1) : -1;
        if (const_byte_has_level(attr->varConst, i))
            p = put_word(edt, buffer, p, capacity, edt->KEYW_const);
    }
    if (n > 0) {
        if (st & QV_VSTATE_2refvar)
            p = put_chars(buffer, p, capacity, "&&");
        else if (st & QV_VSTATE_refvar)
            p = put_chars(buffer, p, capacity, "&");
        else if ((st & QV_VSTATE_elementptr) && attr->varParentpos > 0) {
            p = put_token(buffer, p, capacity, QV_HEAD_BYTE_parapos, attr->varParentpos);
            p = put_chars(buffer, p, capacity, "::*");
        } else
            p = put_chars(buffer, p, capacity, "*");
        if (!(st & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) && const_byte_has_level(attr->varConst, n))
            p = put_word(edt, buffer, p, capacity, edt->KEYW_const);
    }
    return p;
}

/* ------------------------------------------------------------------------
 * Keys
 */
/* The template's parameter record at index, or 0 (a pack takes the
 * places behind it). */
static int parameter_at(QVPP *edt, int templateRecord, int index)
{
    if (!cls_record_ok(edt, templateRecord) || cls_kind(edt, templateRecord) != QV_VAR_template)
        return 0;
    int n = EXDATlen(edt, templateRecord) / TEMP_PARAM_RECORD_SIZE;
    int declared = QV_VAR_FIELD(edt, templateRecord, VAR_TypeNumPos, unsigned char);
    if (declared < n)
        n = declared;
    if (n <= 0)
        return 0;
    int first = templateRecord + VAR_HEAD_SIZE;
    if (index >= n) {
        int last = first + (n - 1) * TEMP_PARAM_RECORD_SIZE;
        return IS_PARA_STATE(edt, last, QV_VSTATE_moreargs) ? last : 0;
    }
    return first + index * TEMP_PARAM_RECORD_SIZE;
}

static void key_value(KEY_TEXT *k, QV_VAR_ATTR *a)
{
    switch (a->varType) {
    case QV_VAR_double: key_token(k, QV_HEAD_BYTE_DOUBLE, &a->vDouble, 8); break;
    case QV_VAR_float: key_token(k, QV_HEAD_BYTE_FLOAT, &a->vFloat, 4); break;
    default:
        if (a->varType < QV_VAR_int64)
            key_i32(k, QV_HEAD_BYTE_INT, a->vInt);
        else
            key_token(k, QV_HEAD_BYTE_INT64, &a->vInt64, 8);
        break;
    }
}

/* One argument's encoding; 0 when it writes nothing (and takes no `,`). */
static int key_argument(KEY_TEXT *k, QVPP *edt, ARGDATA *args, int count, int index,
                        int functionTemplate)
{
    QV_VAR_ATTR *a = &args[index].atrv;
    if (a->varType == QV_VAR_none || (a->varState & QV_VSTATE_npack))
        return 0;
    if ((a->varState & QV_VSTATE_function) && a->varType != QV_VAR_typedef) {
        int rec = a->varParapos;
        int param = functionTemplate ? parameter_at(edt, functionTemplate, index) : 0;
        if (param && cls_kind(edt, param) == QV_VAR_func) {
            int fit = match_function_template_parameter(edt, param, functionTemplate, args, count,
                                                        &args[index]);
            if (fit > 0)
                rec = fit;
        }
        key_i32(k, QV_HEAD_BYTE_parapos, rec);
        return 1;
    }
    if (a->varType == QV_VAR_template) {
        key_i32(k, QV_HEAD_BYTE_parapos, a->varParapos);
        return 1;
    }
    if (a->varType == QV_VAR_typedef) {
        key_type(k, edt, a);
        return 1;
    }
    int e = a->varStructpos;
    if (a->varBaseType <= QV_VAR_uint64 && e > 0 && a->varType < QV_VAR_template &&
        cls_record_ok(edt, e) && QV_GET_PARA_NAME(edt, e) > 0) {
        key_char(k, '(');
        key_i32(k, QV_HEAD_BYTE_parapos, e);
        key_char(k, ')');
        key_value(k, a);
        return 1;
    }
    if (a->varType == QV_VAR_func || a->varType == QV_VAR_array || a->varStars > 0 ||
        (a->varState & QV_VSTATE_elementptr)) {
        int entity = a->varParapos;
        if (entity > 0 && cls_record_ok(edt, entity)) {
            if (cls_stars(edt, entity) < a->varStars)
                key_char(k, '&');
            key_i32(k, QV_HEAD_BYTE_parapos, entity);
        } else {
            key_char(k, '(');
            key_type(k, edt, a);
            key_char(k, ')');
            key_i32(k, QV_HEAD_BYTE_INT, a->vInt);
        }
        return 1;
    }
    key_value(k, a);
    return 1;
}

/* Hash id of the key, wrapped in the path when one is given; 0 after a
 * diagnostic. */
static int enter_key(QVPP *edt, KEY_TEXT *k, const int *path, int pathCount)
{
    if (k->failed) {
        if (k->failed == 1)
            QV_compile_err(1026, edt, 0, 0, 0, 0, QV_LINE_ERR);
        else
            QV_compile_err(1111, edt, LOC_KEY_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int id = QV_hashAddA(&edt->qv_hashptr, (const char *)k->bytes, k->length);
    if (id > 0 && pathCount > 0) {
        int v[NS_VECTOR_WORDS];
        v[0] = pathCount + 1;
        memcpy(v + 1, path, (size_t)pathCount * sizeof(int));
        v[pathCount + 1] = id;
        id = QV_hashAddA(&edt->qv_hashptr, (const char *)v, 4 * (pathCount + 2));
    }
    if (id <= 0)
        QV_compile_err(1111, edt, LOC_KEY_HASH, 0, 0, 0, QV_LINE_ERR);
    return id > 0 ? id : 0;
}

/* The path of a vector name without its last element into path; its
 * length (0 for a plain name). At most NS_DEEP - 2 elements. */
static int name_path(QVPP *edt, int id, int *path)
{
    int v[NS_VECTOR_WORDS];
    if (!lk_vector_of(edt, id, v))
        return 0;
    memcpy(path, v + 1, (size_t)(v[0] - 1) * sizeof(int));
    return v[0] - 1;
}

int make_instance_name(QVPP *edt, int templateName, ARGDATA *args, int count, int owner,
                       int *shortName, int nameFlag, QV_VAR_ATTR *target, int functionTemplate)
{
    int path[NS_VECTOR_WORDS];
    int pathCount = 0;
    int shortId = 0;
    KEY_TEXT key;
    key_open(&key);

    int levels = owner ? count_enclosing_classes(edt, owner) : 0;
    if (levels > 0) {
        int chain[CLS_MAX_NESTING];
        int n = 0;
        for (int c = declaring_class(edt, owner); c && n < levels; c = declaring_class(edt, c))
            chain[n++] = c;
        for (int i = n - 1; i >= 0; i--) {
            int name = QV_GET_PARA_NAME(edt, chain[i]);
            if (name <= 0)
                continue;
            if (i == n - 1)
                pathCount = name_path(edt, name, path);
            key_name(&key, edt, name);
            key_bytes(&key, "::", 2);
        }
        if (templateName == QV_KEYW_CONSTRUCTOR && n > 0) {
            templateName = lk_last_component(edt, QV_GET_PARA_NAME(edt, chain[0]));
            shortId = templateName;
        }
    } else if (is_operator_name(edt, templateName)) {
        /* An operator template outside classes: its instances are overloads
         * of the operator function itself. */
        key_close(&key);
        if (shortName)
            *shortName = 0;
        return templateName;
    }

    if (!shortId)
        shortId = levels > 0 && is_operator_name(edt, templateName) ? edt->KEYW_operator
                                                                    : unqualified_name(edt, templateName);
    if (pathCount == 0)
        pathCount = name_path(edt, templateName, path);

    key_name(&key, edt, templateName);
    key_char(&key, '<');
    int commaLast = 0;
    /* A conversion template's instance is keyed by its target and by what
     * it deduced: `operator T()` and `operator T*()` of one class both
     * convert to int*, with T = int* and T = int. */
    if (target) {
        key_type(&key, edt, target);
        key_char(&key, ',');
        commaLast = 1;
    }
    for (int i = 0; i < count; i++) {
        if (!key_argument(&key, edt, args, count, i, functionTemplate))
            continue;
        if (nameFlag && args[i].has_more)
            key_char(&key, '.');
        key_char(&key, ',');
        commaLast = 1;
    }
    if (commaLast && !key.failed)
        key.bytes[key.length - 1] = '>';
    else
        key_char(&key, '>');

    int id = enter_key(edt, &key, path, pathCount);
    key_close(&key);
    if (shortName)
        *shortName = id ? shortId : 0;
    return id;
}

/* ------------------------------------------------------------------------
 * Argument lists parsed back, and template-ids in source
 */
/* The position of the `<` that opens the argument list of a key: the last
 * `<` at token level (qualifiers and operator names hold earlier ones, the
 * arguments none); -1 when there is none. */
static int key_list_start(const unsigned char *t, int len)
{
    int found = -1;
    for (int p = 0; p < len; p += precode_token_size(t + p) > 0 ? precode_token_size(t + p) : 1)
        if (t[p] == '<')
            found = p;
    return found;
}

/* Names each argument after the template's parameter at its place (a pack
 * takes the places behind it) and clears its pack bytes. */
static void name_arguments(QVPP *edt, int templateRecord, ARGDATA *args, int count)
{
    for (int i = 0; i < count; i++) {
        int param = parameter_at(edt, templateRecord, i);
        if (param)
            args[i].atrv.varpos = QV_PARA_NAME(edt, param);
        args[i].initpos = 0;
    }
}

int parse_instance_arguments(QVPP *edt, int instanceName, int templateRecord, ARGDATA *args)
{
    int len;
    const char *s = name_chars(edt, lk_last_component(edt, instanceName), &len);
    if (!s || !args)
        return -1;
    unsigned char *text = (unsigned char *)malloc((size_t)len + QV_PRECODE_TAIL);
    if (!text) {
        QV_compile_err(1111, edt, LOC_KEY_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    memcpy(text, s, (size_t)len);
    memset(text + len, 0, QV_PRECODE_TAIL);
    int open = key_list_start(text, len);
    if (open < 0) {
        free(text);
        return -1;
    }
    /* Pack marks (`.` before `,` or `>`) are no part of an argument. */
    for (int p = open; p + 1 < len; p += precode_token_size(text + p) > 0 ? precode_token_size(text + p) : 1)
        if (text[p] == '.' && (text[p + 1] == ',' || text[p + 1] == '>'))
            text[p] = QV_HEAD_SPACE;
    unsigned char tempvar = edt->tempvar_flag;
    int line = edt->lineNo;
    edt->tempvar_flag = 1;
    int pos = open;
    int count = parse_template_args(edt, text, &pos, len, args, QV_TMP_PARA_NUM, templateRecord, 0, 0,
                                    templateRecord, NULL);
    edt->tempvar_flag = tempvar;
    edt->lineNo = line;
    free(text);
    if (count < 0)
        return -1;
    if (count > QV_TMP_PARA_NUM)
        count = QV_TMP_PARA_NUM;
    name_arguments(edt, templateRecord, args, count);
    return count;
}

/* Parses the list at *pos for the chain of templateRecord (defaults from
 * its primary template) into args; the count, *primary the primary. */
static int parse_source_list(QVPP *edt, unsigned char *tokens, int *pos, int end, int templateRecord,
                             ARGDATA *args, int *primary)
{
    int chain = 0;
    int first = find_primary_template(edt, templateRecord, &chain);
    if (!first)
        first = templateRecord;
    /* Defaults come only from a template's parameter records. */
    if (!cls_record_ok(edt, first) || cls_kind(edt, first) != QV_VAR_template)
        first = 0;
    *primary = first;
    int count = parse_template_args(edt, tokens, pos, end, args, QV_TMP_PARA_NUM, first, 0, 0, first, NULL);
    if (count < 0)
        count = 0;
    if (count > QV_TMP_PARA_NUM)
        count = QV_TMP_PARA_NUM;
    for (int i = 0; i < count; i++)
        if (args[i].atrv.varBaseType != QV_VAR_char)
            args[i].atrv.varState &= ~QV_VSTATE_signed;
    return count;
}

int get_class_template_instance(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                int templateRecord, int nameId, int *shortName)
{
    if (shortName)
        *shortName = 0;
    ARGDATA *args = (ARGDATA *)calloc(QV_TMP_PARA_NUM, sizeof(ARGDATA));
    if (!args) {
        QV_compile_err(1111, edt, LOC_KEY_MEMORY, 0, 0, 0, QV_LINE_ERR);
        skip_template_argument_list(edt, tokens, pos, end);
        return 0;
    }
    int primary;
    int count = parse_source_list(edt, tokens, pos, end, templateRecord, args, &primary);
    int id = make_instance_name(edt, nameId, args, count, 0, shortName, 0, NULL, 0);
    free(args);
    return id;
}

int find_template_instance_member(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                  int classRecord, int *record)
{
    if (record)
        *record = 0;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    unsigned char c;
    int p = cls_next(edt, tokens, *pos, end, &c);
    int nameId = c == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, tokens, p, end) : 0;
    int q = nameId > 0 ? cls_peek(edt, tokens, p + 5, end, &c) : end;
    int cls = classRecord;
    int tmpl = cls_is_plain_name(nameId) && c == '<' && cls_record_ok(edt, classRecord)
                   ? find_class_member(edt, &cls, nameId, 1, 0) : 0;
    int found = 0;
    if (cls_record_ok(edt, tmpl) && cls_kind(edt, tmpl) == QV_VAR_template) {
        ARGDATA *args = (ARGDATA *)calloc(QV_TMP_PARA_NUM, sizeof(ARGDATA));
        if (args) {
            int primary;
            cls_next(edt, tokens, p + 5, end, &c);
            int count = parse_source_list(edt, tokens, &q, end, tmpl, args, &primary);
            int shortName;
            /* The instance is a member under its own key, or under the key
             * qualified by its class when it was made from outside. */
            for (int owner = 0; owner < 2 && !found; owner++) {
                int inst = make_instance_name(edt, nameId, args, count, owner ? tmpl : 0, &shortName, 0,
                                              NULL, 0);
                int in = classRecord;
                int m = inst > 0 ? find_class_member(edt, &in, inst, 1, 0) : 0;
                if (cls_record_ok(edt, m)) {
                    found = 1;
                    if (record)
                        *record = m;
                    *pos = q;
                }
            }
            free(args);
        }
    }
    if (!found) {
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
    }
    return found;
}
