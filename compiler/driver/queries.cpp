// Compiler queries: attributes and names of symbol records, identifier
// names, class paths, and the rendering of pre-code and declarations back
// into source text. Diagnostics build every text with these; run-time
// modules call them by name through the native-function table.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/driver.h"
#include "compiler/interfaces.h"
#include "compiler/driver/preprocessor.h"
#include "runtime/asm_module.h"

// Nesting limit of the recursive renderers (type records naming each other).
#define RENDER_MAX_DEPTH 24

/* ------------------------------------------------------------------------
 * Small text writer: a piece is written only when it fits with its
 * terminator.
 */
typedef struct TEXT_OUT {
    // Storage belongs to the caller; the writer neither allocates nor frees it.
    char *buf;
    // Capacity of buf in bytes, counting the terminator's byte when one is written. With 0 every
    // piece is refused.
    int size;
    // Bytes written so far without the terminator, so also the offset of the next piece.
    int len;
    int noTerm;     // pre-code rendering writes no terminator
} TEXT_OUT;

// With size 8 and len 5, a piece of 2 fits with its terminator (5 + 2 + 1 = 8) and a piece of 3
// does not; with noTerm set the 3 bytes fit as well.
static int out_fits(const TEXT_OUT *o, int n) { return o->len + n + (o->noTerm ? 0 : 1) <= o->size; }

static void out_put(TEXT_OUT *o, const char *s, int n)
{
    // A piece that does not fit is dropped whole rather than cut, and a shorter piece after it may
    // still be written. Zero and negative lengths write nothing.
    if (n > 0 && out_fits(o, n)) {
        memcpy(o->buf + o->len, s, (size_t)n);
        o->len += n;
        if (!o->noTerm)
            o->buf[o->len] = 0;
    }
}

static void out_str(TEXT_OUT *o, const char *s) { out_put(o, s, (int)strlen(s)); }

// Copies text at offset, cut so that offset + length + 1 fits; returns the
// new end offset.
static int copy_cut(char *buf, int offset, int size, const char *text, int len)
{
    // An offset outside the buffer comes back unchanged and nothing is written, so a chain of
    // appends can go on without testing each step.
    if (offset < 0 || offset >= size)
        return offset;
    // With size 8, offset 5 and len 4, the length becomes 2: bytes 5 and 6 are filled, the
    // terminator goes to 7, and 7 is returned. The result therefore stays below size, which lets
    // callers write a terminator at it.
    if (len > size - offset - 1)
        len = size - offset - 1;
    if (len > 0)
        memcpy(buf + offset, text, (size_t)len);
    else
        len = 0;
    buf[offset + len] = 0;
    return offset + len;
}

static int record_in_table(const QVPP *edt, int pos)
{
    // Position 0 means no record. Only the fixed head is checked to lie inside the table; extra
    // data behind it needs a check of its own, as record_name_id makes. edt is read here without a
    // test and must not be null.
    return pos > 0 && (unsigned int)pos + VAR_BLANK_HEAD <= (unsigned int)edt->qv_stable_cnt &&
           edt->qv_sTable != NULL;
}

// The rec_ readers check nothing, so record_in_table has to accept pos before either is used.
static unsigned char rec_u8(const QVPP *edt, int pos, int off) { return QV_VAR_FIELD(edt, pos, off, unsigned char); }
static int rec_i32(const QVPP *edt, int pos, int off) { return QV_VAR_FIELD(edt, pos, off, int); }

// Name id of a record, 0 for position 0 or a position beyond the table.
static int record_name_id(const QVPP *edt, int pos)
{
    if (!record_in_table(edt, pos))
        return 0;
    // The name word lies behind the record's extra data, so a wrong length would send the read
    // elsewhere. The length is therefore checked first, and a negative one or one reaching past
    // the table yields 0.
    int n = EXDATlen(edt, pos);
    if (n < 0 || (unsigned int)pos + VAR_BLANK_HEAD + (unsigned int)n > (unsigned int)edt->qv_stable_cnt)
        return 0;
    return QV_GET_PARA_NAME(edt, pos);
}

// Splits a const byte into its five levels; returns the levels in use.
static int split_const_byte(unsigned int b, int level[5])
{
    // The byte is packed as 1 + 2 + 2 + 2 + 1 bits from the low end. For 0x0B (binary 1011) the
    // levels are 1, 1, 1, 0, 0 and the result is 3. Level 0 is the const of the base type;
    // type_text uses the others as distances between const stars.
    level[0] = b & 1;
    level[1] = (b >> 1) & 3;
    level[2] = (b >> 3) & 3;
    level[3] = (b >> 5) & 3;
    level[4] = (b >> 7) & 1;
    if (level[4]) return 5;
    if (level[3]) return 4;
    if (level[2]) return 3;
    if (level[1]) return 2;
    return level[0];
}

/* ------------------------------------------------------------------------
 * Keyword texts
 */
extern "C" QV_API const char *QV_get_cname_byval(int varpos)
{
    int len;
    // The index counts from 0, without the QV_KEYW_BASE that name ids carry. An index outside the
    // list, or a keyword without text, gives an empty string, so callers need no null test.
    if (varpos < 0 || varpos >= QV_KEYWORD_COUNT)
        return "";
    const char *name = keyword_name(varpos, &len);
    return name ? name : "";
}

/* ------------------------------------------------------------------------
 * Identifier names
 */
int is_hash_name_position(QVPP *edt, int p)
{
    // This test separates positions in the name table from the other ids that share the same int,
    // such as keywords, inner functions and the small negative marks. The last 16 bytes in use do
    // not count as a name position. Call it before reading a name entry.
    return edt != NULL && edt->qv_hashptr != NULL && p > 0 && p < edt->qv_hashptr->used - 16;
}

// Declared ahead because the two functions call each other: a qualified name spells its elements,
// and an element may be a qualified name again. depth is passed along to end such a chain.
static int name_varpos_depth(QVPP *edt, int varpos, char *desbuf, int dlen, int ii, int depth);

static int vector_name_depth(QVPP *edt, int p, char *buf, int offset, int size, int depth)
{
    if (buf == NULL || size <= 0 || offset < 0 || offset >= size)
        return offset;
    HASH_TABLE *tab = edt->qv_hashptr;
    int len = QV_hashGetNamelen(tab, p);
    const char *name = QV_hashGetNamestrA(tab, p);
    // A stored length that would run past the used part of the table is treated as an empty name,
    // so the copies below stay inside it.
    if (len < 0 || p + HASH_NAME_POS + len > tab->used)
        len = 0;
    // A qualified name is stored as a count followed by that many 4-byte ids, not as text. Names
    // shorter than 4 bytes keep count 0 and are taken as text.
    int count = 0;
    if (len >= 4)
        memcpy(&count, name, 4);
    // Ordinary text is told apart by size: four letters read as an int give a number far above 31.
    // The length must also cover all ids, so a count of 3 needs at least 16 bytes. At the depth
    // limit the name is no longer expanded.
    if (count >= 1 && count < 32 && len >= 4 + 4 * count && depth < RENDER_MAX_DEPTH) {
        // A qualified name: elements joined by "::".
        for (int i = 0; i < count - 1; i++) {
            int id;
            memcpy(&id, name + 4 + 4 * i, 4);
            // The element gets a buffer shortened by 2 to keep room for the separator. With size
            // 20 an element ends at 17 at the latest, "::" fills 17 and 18, and the terminator
            // goes to 19.
            if (size - offset > 3)
                offset = name_varpos_depth(edt, id, buf, size - 2, offset, depth + 1);
            offset = copy_cut(buf, offset, size, "::", 2);
        }
        // The last element has no separator after it and may use the full buffer.
        int last;
        memcpy(&last, name + 4 + 4 * (count - 1), 4);
        return name_varpos_depth(edt, last, buf, size, offset, depth + 1);
    }
    const char *lt = (const char *)memchr(name, '<', (size_t)len);
    if (lt != NULL) {
        // A template-id name: text before '<', then the stored argument pre-code.
        offset = copy_cut(buf, offset, size, name, (int)(lt - name));
        // One byte is held back because QV_compile_pre_code writes no terminator; it is added
        // below. When there is no room, or the depth limit is reached, just the text before '<'
        // remains.
        int room = size - offset - 1;
        if (room > 0 && depth < RENDER_MAX_DEPTH) {
            int n = QV_compile_pre_code(edt, buf + offset, room, (const unsigned char *)lt,
                                        len - (int)(lt - name), 0);
            offset += n;
        }
        buf[offset] = 0;
        return offset;
    }
    return copy_cut(buf, offset, size, name, len);
}

int spell_vector_name(QVPP *edt, int hashPos, char *buf, int offset, int size)
{
    return vector_name_depth(edt, hashPos, buf, offset, size, 0);
}

// Gives a readable text to ids that have no stored name. Ids 0 to -9 pick a fixed mark by their
// negated value, so -5 gives "constructor" and -9 an empty text. Other ids are shown in hex, if
// there is room for it.
int spell_anonymous_name(int id, char *buf, int offset, int size)
{
    static const char *const marks[10] = {
        "zeroName", "laySep", "NoN", "ClassBase:", "destructor", "constructor", "ClassFriend",
        "ClassVar", "namespace", ""
    };
    char tmp[32];
    const char *text;
    if (id <= 0 && id >= -9) {
        text = marks[-id];
    } else if (size - offset > 16) {
        // Both forms are 14 characters long, which the test for more than 16 free bytes covers:
        // 0x1a2b gives "+Name000001a2b" and -10 gives "unName0000000a". The negation is done in
        // long long because the smallest int has no positive counterpart in int.
        if (id > 0)
            snprintf(tmp, sizeof tmp, "+Name0%08x", (unsigned int)id);
        else
            snprintf(tmp, sizeof tmp, "unName%08x", (unsigned int)(-(long long)id));
        text = tmp;
    } else {
        text = "unKnownName";
    }
    if (buf == NULL || size <= 0)
        return offset;
    return copy_cut(buf, offset, size, text, (int)strlen(text));
}

// assembler_name casts a table slot to this type, so the arguments and the calling convention must
// agree with the function stored there.
typedef const char *(__stdcall *ASM_NAME_FN)(qvasmCLASS *self, int id);

// Null means that no assembler module is loaded, that its slot is empty, or that it returned null
// for the id. name_varpos_depth then goes on with its own lookups.
static const char *assembler_name(int id)
{
    if (qvasm_object == NULL || qvasm_object->vtable == NULL)
        return NULL;
    ASM_NAME_FN fn = (ASM_NAME_FN)qvasm_object->vtable[QVASM_SLOT_asm_get_nameStr_varpos];
    return fn ? fn(qvasm_object, id) : NULL;
}

// Tries the sources of a name in a fixed order: name table, assembler module, keywords, the empty
// name, inner functions, and last a made-up text. The first source that answers decides, so moving
// a branch changes which text an id gets when ranges overlap.
static int name_varpos_depth(QVPP *edt, int varpos, char *desbuf, int dlen, int ii, int depth)
{
    if (desbuf == NULL || dlen <= 0 || ii < 0 || ii >= dlen)
        return ii;
    if (is_hash_name_position(edt, varpos))
        return vector_name_depth(edt, varpos, desbuf, ii, dlen, depth);
    const char *text = NULL;
    // Without an assembler module, ids from QV_KEYW_CEND up are spelled as nothing. With one
    // loaded it is asked first about every id that is not a name position, and ids it returns null
    // for fall through to the keyword test.
    if (qvasm_object != NULL) {
        text = assembler_name(varpos);
    } else if (varpos >= QV_KEYW_CEND) {
        text = "";
    }
    if (text == NULL && varpos >= QV_KEYW_BASE) {
        int len;
        // keyword_name wants a place for the length, which is not used here. Ids behind the
        // keyword list and keywords without text both become "erName".
        text = varpos < QV_KEYW_BASE + QV_KEYWORD_COUNT ? keyword_name(varpos - QV_KEYW_BASE, &len)
                                                          : "erName";
        if (text == NULL)
            text = "erName";
    }
    if (text == NULL && varpos == QV_KEYW_noName)
        text = "";
    // An empty text also ends the search here: copy_cut just terminates the buffer at ii. Only a
    // null text goes on to the inner functions.
    if (text != NULL)
        return copy_cut(desbuf, ii, dlen, text, (int)strlen(text));
    if (varpos >= QV_INNER_BASE && varpos < QV_KEYW_BASE) {
        const char *fname = QV_name_of_innerfunc(varpos);
        // An inner function is spelled through its entry in the name table. If the lookup gives no
        // usable position, its result is spelled as an anonymous id; if there is no function name
        // or no table, the original id is.
        if (fname != NULL && edt != NULL && edt->qv_hashptr != NULL) {
            int p = QV_hashFindA(edt->qv_hashptr, fname, (int)strlen(fname));
            if (is_hash_name_position(edt, p))
                return vector_name_depth(edt, p, desbuf, ii, dlen, depth);
            return spell_anonymous_name(p, desbuf, ii, dlen);
        }
    }
    return spell_anonymous_name(varpos, desbuf, ii, dlen);
}

// The last argument is the offset to write at and the result is the new end offset, not a length.
// Appending "abc" at 4 returns 7, which can be passed straight to the next call.
extern "C" QV_API int QV_compile_get_name_varpos(QVPP *edt, int varpos, char *desbuf, int dlen, int ii)
{
    return name_varpos_depth(edt, varpos, desbuf, dlen, ii, 0);
}

/* ------------------------------------------------------------------------
 * Record names, class paths, template origin
 */
extern "C" QV_API int QV_compile_get_name_parapos(QVPP *edt, int vParapos, char *desbuf, int dlen, int ii)
{
    if (desbuf == NULL || dlen <= 0 || ii < 0 || ii >= dlen)
        return ii;
    if (vParapos == 0 || !record_in_table(edt, vParapos)) {
        desbuf[ii] = 0;
        return ii;
    }
    // Constructors and destructors carry a reserved id instead of a name, so the name is taken
    // from the class that is their parent. The destructor of Foo becomes "~Foo".
    int id = record_name_id(edt, vParapos);
    if (id == QV_KEYW_CONSTRUCTOR || id == QV_KEYW_DESTRUCTOR) {
        int cls = QV_Get_STRUCT_parent(edt, vParapos);
        if (id == QV_KEYW_DESTRUCTOR)
            ii = copy_cut(desbuf, ii, dlen, "~", 1);
        // A parent that is the record itself gives no class name, and neither does one that is
        // again a constructor or destructor. Id 0 is spelled in these cases.
        int cid = cls != vParapos ? record_name_id(edt, cls) : 0;
        if (cid == QV_KEYW_CONSTRUCTOR || cid == QV_KEYW_DESTRUCTOR)
            cid = 0;
        return QV_compile_get_name_varpos(edt, cid, desbuf, dlen, ii);
    }
    return QV_compile_get_name_varpos(edt, id, desbuf, dlen, ii);
}

// Writes the path of struct_pos itself with a "::" after each name, so that a member name can
// follow directly. The chain is collected from the inside out and then written in reverse: Inner
// within Outer gives "Outer::Inner::". The result is the new end offset.
extern "C" QV_API int QV_compile_get_classename_from_para(QVPP *edt, int struct_pos, char *desbuf,
                                                          int dlen, int kk, int vParapos, int wrFlag)
{
    (void)vParapos;
    (void)wrFlag;
    if (desbuf == NULL || dlen <= 0 || kk < 0 || kk >= dlen)
        return kk;
    // At most 256 levels are collected, which also ends the climb if parent links form a ring.
    int chain[256];
    int n = 0;
    int q = struct_pos;
    while (q > 0 && record_in_table(edt, q) && n < 256) {
        chain[n++] = q;
        int id = record_name_id(edt, q);
        // The climb ends at a record to which its own name entry points back. That record is still
        // part of the path, but its parents are not added.
        if (id > 0 && is_hash_name_position(edt, id) &&
            QV_hashGetPara(edt->qv_hashptr, id) == q)
            break;
        // A record that is its own parent is the top of its chain.
        int parent = QV_Get_STRUCT_parent(edt, q);
        if (parent == q)
            break;
        q = parent;
    }
    for (int i = n - 1; i >= 0; i--) {
        int id = record_name_id(edt, chain[i]);
        // Records without an entry in the name table are passed over together with their
        // separator, so they leave no empty "::" behind.
        if (id > 0 && is_hash_name_position(edt, id)) {
            kk = spell_vector_name(edt, id, desbuf, kk, dlen);
            kk = copy_cut(desbuf, kk, dlen, "::", 2);
        }
    }
    desbuf[kk] = 0;
    return kk;
}

// Leads from an instance to the template record it was made from. A record that has no such
// origin, or whose stored position is not inside the table, is returned unchanged, so the result
// can be used without a test.
extern "C" QV_API int QV_compile_get_temp_pos(QVPP *edt, int vParapos)
{
    if (!record_in_table(edt, vParapos))
        return vParapos;
    unsigned int s = GET_PARA_STATE(edt, vParapos);
    // For records made from a template this word holds the template's position. It is checked
    // against the table here but trusted only together with one of the state flags below.
    int w = rec_i32(edt, vParapos, VAR_FILEpos);
    int wordOk = w > 0 && (unsigned int)w + VAR_BLANK_HEAD <= (unsigned int)edt->qv_stable_cnt;
    if (s & QV_VSTATE_func_from_temp)
        return wordOk ? w : vParapos;
    unsigned char base = rec_u8(edt, vParapos, VAR_BASETYPEpos);
    // The class flag counts only for records that are neither templates nor functions themselves;
    // for functions the separate flag tested above decides.
    if ((s & QV_VSTATE_class_from_temp) && base != QV_VAR_template && base != QV_VAR_func &&
        !(s & QV_VSTATE_function) && wordOk)
        return w;
    return vParapos;
}

/* ------------------------------------------------------------------------
 * Attributes of a record
 */
extern "C" QV_API void QV_compile_parapos_to_pattr(QVPP *edt, int vParapos, QV_VAR_ATTR *a)
{
    // Fills an attribute from a record so that type_text can work on records and on computed types
    // alike. For a position outside the table the type fields become zero, while varParapos keeps
    // the value passed in.
    if (a == NULL)
        return;
    a->init_i32 = 0;
    a->exp_type = QV_EXPIS_addr;
    a->varParapos = vParapos;
    if (!record_in_table(edt, vParapos)) {
        a->varType = 0;
        a->varBaseType = 0;
        a->varState = 0;
        a->varStars = 0;
        a->varfStars = 0;
        a->varConst = 0;
        a->varArypos = 0;
        a->varBaseSize = 0;
        a->varStructpos = 0;
        a->varParentpos = 0;
        return;
    }
    const VAR_HEAD *h = QV_var_head(edt, vParapos);
    a->varType = h->type;
    a->varBaseType = h->baseType;
    a->varState = h->state;
    a->varStars = h->stars;
    a->varfStars = 0;
    // For functions and arrays this is the position of the record for the return or element type;
    // type_text reads it that way.
    a->varArypos = h->funcRet;
    // The const flag of the state is merged into bit 0, which split_const_byte returns as level 0.
    // The pointer levels in the higher bits stay as stored.
    a->varConst = (unsigned char)(h->constStars | ((h->state & QV_VSTATE_constvar) ? 1 : 0));
    a->varBaseSize = h->size;
    a->varStructpos = h->structPos;
    a->varParentpos = QV_Get_STRUCT_parent(edt, vParapos);
    int sp = a->varStructpos;
    // A variable of class or enum type refers to the record of its type, which in turn holds the
    // final struct position. An enum is recognised by a plain number type combined with a struct
    // position.
    int isClass = a->varBaseType >= QV_VAR_struct && a->varBaseType <= QV_VAR_class;
    int isEnum = a->varBaseType <= QV_VAR_uint64 && sp > 0 && a->varType <= QV_VAR_typedef;
    // One more step is taken from the type's record to its own struct position, and the size is
    // read from there instead of from the variable. A record that names itself is already at the
    // end and is left alone.
    if (sp != vParapos && (isClass || isEnum) && record_in_table(edt, sp)) {
        a->varStructpos = rec_i32(edt, sp, VAR_STRUCTpos);
        if (record_in_table(edt, a->varStructpos))
            a->varBaseSize = rec_i32(edt, a->varStructpos, VAR_SIZEpos);
    }
}

/* ------------------------------------------------------------------------
 * Pre-code rendering
 */
static void trim_float_text(char *t)
{
    // The exponent is set aside first, since the zeros to be removed are those of the mantissa.
    // "1.500e+020" becomes "1.5e+020". Text without a point, such as "inf", stays unchanged.
    char *e = strchr(t, 'e');
    char tail[40] = "";
    if (e != NULL) {
        snprintf(tail, sizeof tail, "%s", e);
        *e = 0;
    }
    char *dot = strchr(t, '.');
    if (dot != NULL) {
        int n = (int)strlen(t);
        while (n > 0 && t[n - 1] == '0')
            t[--n] = 0;
        // One digit is kept after the point, so "2.000" becomes "2.0" and still reads as a
        // floating-point number. The new zero takes the place of one just removed.
        if (n > 0 && t[n - 1] == '.') {
            t[n] = '0';
            t[n + 1] = 0;
        }
    }
    strcat(t, tail);
}

// Shortest of the two fixed forms: "%.32f" for 0 and magnitudes from 1e-8 to
// 1e8, "%.32e" otherwise, trailing zeros of the mantissa removed. The
// exponent always has at least three digits.
static void format_double(double v, char *t, int size)
{
    double m = v < 0 ? -v : v;
    // Zero needs its own test because it lies below the lower limit. 0.5 gives "0.5" and 100 gives
    // "100.0".
    if (m == 0 || (m >= 1e-8 && m <= 1e8)) {
        snprintf(t, (size_t)size, "%.32f", v);
        trim_float_text(t);
        return;
    }
    snprintf(t, (size_t)size, "%.32e", v);
    char *e = strchr(t, 'e');
    if (e != NULL && (e[1] == '+' || e[1] == '-')) {
        // A two-digit exponent is padded with zeros after its sign: 1e20 is printed with "e+20",
        // widened to "e+020", and ends as "1.0e+020". The move takes digits + 1 bytes so that the
        // terminator goes along, and is skipped if the longer text would not fit.
        int digits = (int)strlen(e + 2);
        if (digits < 3 && (int)strlen(t) + 3 - digits < size) {
            memmove(e + 2 + (3 - digits), e + 2, (size_t)digits + 1);
            memset(e + 2, '0', (size_t)(3 - digits));
        }
    }
    trim_float_text(t);
}

// last_ch is 1 after a token that ended in a word. Without the blank a following word or number
// would merge with it, as in "intx" for "int x".
static void blank_first(TEXT_OUT *o, int *last_ch)
{
    if (*last_ch == 1 && o->size > 0)
        out_put(o, " ", 1);
}

// Name of an identifier token in pre-code (kind 9).
static void render_identifier(QVPP *edt, TEXT_OUT *o, int p)
{
    int id = p;
    // A name entry whose key lies in the keyword range is rendered as that keyword, not by its
    // stored text.
    if (is_hash_name_position(edt, p)) {
        int key = QV_hashGetKey(edt->qv_hashptr, p);
        if (key >= QV_KEYW_BASE && key <= QV_KEYW_BASE + 999)
            id = key;
    }
    if (id >= QV_KEYW_BASE && id < QV_KEYW_BASE + QV_KEYWORD_COUNT) {
        int len;
        const char *kw = keyword_name(id - QV_KEYW_BASE, &len);
        if (kw == NULL)
            return;
        if ((id == QV_KEYWORD_int64 || id == QV_KEYWORD_asm) && edt->code_org_pos >= QV_NO_ORIGIN)
            out_put(o, "_", 1);
        out_put(o, kw, len);
        return;
    }
    // Inner functions are turned into their name position first. If that fails, the id stays as it
    // is and the general lookup deals with it.
    if (id >= QV_INNER_BASE && id < QV_KEYW_BASE - 2) {
        const char *fname = QV_name_of_innerfunc(id);
        int found = fname != NULL && edt->qv_hashptr != NULL
                        ? QV_hashFindA(edt->qv_hashptr, fname, (int)strlen(fname)) : 0;
        if (is_hash_name_position(edt, found))
            id = found;
    }
    // The name functions terminate what they write, even for a pre-code writer, so more than one
    // free byte is needed. The terminator is not counted in len and the next piece overwrites it.
    if (o->size - o->len > 1)
        o->len = QV_compile_get_name_varpos(edt, id, o->buf, o->size, o->len);
}

// Renders one token and moves *ii past it, even when its text does not fit, so that the caller
// stays in step with the stream. The whole token must be readable at src. *last_ch carries the
// spacing state to the next token, and the result is the number of characters added.
static int render_item(QVPP *edt, TEXT_OUT *o, const unsigned char *src, int *ii, int *last_ch,
                       int linFlag)
{
    int start = o->len;
    const unsigned char *p = src + *ii;
    int kind = p[0];
    char t[128];
    switch (kind) {
    // These heads have no text. last_ch is left as it was, so two words with such a byte between
    // them still get their blank.
    case QV_HEAD_TAIL: case QV_HEAD_INVALID: case QV_HEAD_RETURN: case QV_HEAD_09: case QV_HEAD_SPACE:
        *ii += 1;
        break;
    case QV_HEAD_OA:
        // Without linFlag a line break becomes a blank, which keeps the text on one line. Either
        // way the next token needs no further separator.
        out_put(o, linFlag ? "\n" : " ", 1);
        *ii += 1;
        *last_ch = 0;
        break;
    case QV_HEAD_BYTE_INCLUDE: case QV_HEAD_BYTE_ORG: case QV_HEAD_BYTE_LINE:
        *ii += precode_token_size(p);
        break;
    case QV_HEAD_BYTE_VARIABLE:
        blank_first(o, last_ch);
        render_identifier(edt, o, precode_i32(p + 1));
        *ii += 5;
        *last_ch = 1;
        break;
    case QV_HEAD_BYTE_parapos:
        blank_first(o, last_ch);
        if (o->size - o->len > 1)
            o->len = QV_compile_get_name_parapos(edt, precode_i32(p + 1), o->buf, o->size, o->len);
        *ii += 5;
        *last_ch = 1;
        break;
    case QV_HEAD_BYTE_STRING: case QV_HEAD_BYTE_WSTRING: {
        // The token holds just an offset into the string pool, where a length is followed by the
        // bytes. *ii is advanced before the checks, so a bad offset loses the text but not the
        // position in the stream.
        int off = precode_i32(p + 1);
        *ii += 5;
        *last_ch = 0;
        // Checked in two steps: the head must lie inside the pool before the length can be read,
        // and the length must then keep the text inside it.
        if (edt->preStr_ptr == NULL || off < 0 || off + PRESTR_HEAD > edt->preStr_pos)
            break;
        int len = precode_i32(edt->preStr_ptr + off);
        if (len < 0 || off + PRESTR_HEAD + len > edt->preStr_pos)
            break;
        const char *text = (const char *)edt->preStr_ptr + off + PRESTR_HEAD;
        char *ansi = NULL;
        int alen = len;
        // Wide text is converted before it is made into a literal. The stored length is in bytes,
        // hence the division by 2 for characters; alen then holds the converted length.
        if (kind == QV_HEAD_BYTE_WSTRING) {
            ansi = QV_wideToChar(&alen, (const wchar_t *)text, len / 2);
            if (ansi == NULL)
                break;
            text = ansi;
        }
        char *lit = NULL;
        int llen = QV_Precompile_get_str_from_buffer(edt, text, alen, &lit);
        if (lit != NULL) {
            // Two extra bytes are asked for with a wide string, and the prefix and the literal are
            // written only if both fit. A lone L therefore cannot be left in the text. Both lit
            // and ansi are released here.
            int need = llen + (kind == QV_HEAD_BYTE_WSTRING ? 2 : 0);
            if (out_fits(o, need)) {
                if (kind == QV_HEAD_BYTE_WSTRING) {
                    if (*last_ch == 1) out_put(o, " ", 1);
                    out_put(o, "L", 1);
                }
                out_put(o, lit, llen);
            }
            free(lit);
        }
        free(ansi);
        break;
    }
    case QV_HEAD_BYTE_CHAR:
        if (o->size > 4) {
            blank_first(o, last_ch);
            // Printed as a signed number rather than as a character: the byte 0x41 gives 65 and
            // 0xFF gives -1.
            snprintf(t, sizeof t, "%d", (int)(signed char)p[1]);
            out_str(o, t);
        }
        *ii += 2;
        *last_ch = 0;
        break;
    case QV_HEAD_BYTE_USHORT: {
        // The operand is stored low byte first. Control characters are written in hex, so 10
        // becomes L'\xa', while the backslash and the single quote are escaped because they would
        // otherwise break the literal.
        unsigned int v = (unsigned int)p[1] | ((unsigned int)p[2] << 8);
        if (o->size > 16) {
            blank_first(o, last_ch);
            if (v < 0x20) snprintf(t, sizeof t, "L'\\x%x'", v);
            else if (v == '\\') snprintf(t, sizeof t, "L'\\\\'");
            else if (v == '\'') snprintf(t, sizeof t, "L'\\''");
            else {
                wchar_t w = (wchar_t)v;
                char a[8];
                int n = QV_wideToCharEx(a, (int)sizeof a - 1, &w, 1);
                // A character that cannot be converted is shown as '?'. The conversion gets one
                // byte less than the array so that the terminator always has a place.
                if (n <= 0) { a[0] = '?'; n = 1; }
                a[n] = 0;
                snprintf(t, sizeof t, "L'%s'", a);
            }
            out_str(o, t);
        }
        *ii += 3;
        *last_ch = 0;
        break;
    }
    case QV_HEAD_BYTE_INT: case QV_HEAD_BYTE_UINT:
        if (o->size > 16) {
            blank_first(o, last_ch);
            // Signed values are written in decimal and unsigned ones in hex, so 255 appears as 255
            // or as 0xff depending on the token.
            snprintf(t, sizeof t, kind == QV_HEAD_BYTE_INT ? "%d" : "0x%x", precode_i32(p + 1));
            out_str(o, t);
        }
        *ii += 5;
        *last_ch = 0;
        break;
    case QV_HEAD_BYTE_FLOAT: case QV_HEAD_BYTE_DOUBLE: {
        double v;
        // The operands follow the head byte without alignment, so they are copied out rather than
        // read through a pointer. A float is widened to double so that one formatter serves both.
        if (kind == QV_HEAD_BYTE_FLOAT) {
            float f;
            memcpy(&f, p + 1, 4);
            v = f;
        } else {
            memcpy(&v, p + 1, 8);
        }
        if (o->size > 64) {
            blank_first(o, last_ch);
            format_double(v, t, (int)sizeof t);
            out_str(o, t);
        }
        *ii += kind == QV_HEAD_BYTE_FLOAT ? 5 : 9;
        *last_ch = 0;
        break;
    }
    case QV_HEAD_BYTE_INT64: case QV_HEAD_BYTE_UINT64:
        if (o->size > 32) {
            blank_first(o, last_ch);
            // The low half is stored first, so the high half is read from p + 5. The value 1 gives
            // "0x0000000000000001LL"; signed and unsigned tokens look the same.
            snprintf(t, sizeof t, "0x%08x%08xLL", (unsigned int)precode_i32(p + 5),
                     (unsigned int)precode_i32(p + 1));
            out_str(o, t);
        }
        *ii += 9;
        *last_ch = 0;
        break;
    case QV_HEAD_BYTE_MACNAME: {
        static const char *const names[QV_MAC_COUNT] = {
            "__DATE__", "__TIME__", "__FILE__", "__LINE__", "__FUNCTION__", "__FUNCSIG__",
            "__VA_ARGS__", "__is_class", "__is_enum", "__is_empty", "__is_base_of",
            "__is_convertible_to", "__uuidof", "__if_exists", "__if_not_exists"
        };
        // The operand indexes the list directly, so the order of the names must follow the
        // numbering of the macros. An operand beyond the list writes nothing but is still skipped.
        if (p[1] < QV_MAC_COUNT)
            out_str(o, names[p[1]]);
        *ii += 2;
        break;
    }
    case QV_HEAD_BYTE_DEF_ARG:
        blank_first(o, last_ch);
        // An argument number is shown as a doubled letter: 0 gives "aa" and 2 gives "cc". After 26
        // numbers the letters start again.
        t[0] = t[1] = (char)('a' + (p[1] & 0x7F) % 26);
        out_put(o, t, 2);
        *ii += 2;
        *last_ch = 1;
        break;
    case QV_HEAD_BYTE_SHARP:
        out_put(o, "#", 1);
        *ii += 1;
        break;
    case QV_HEAD_BYTE_CONNECT:
        out_put(o, "##", 2);
        *ii += 1;
        break;
    default:
        // Any other byte stands for itself, such as an operator or a bracket. It separates words
        // on its own, so last_ch is cleared and "a+b" gets no blanks.
        if (o->size > 0)
            out_put(o, (const char *)p, 1);
        *ii += 1;
        *last_ch = 0;
        break;
    }
    return o->len - start;
}

extern "C" QV_API int QV_compile_pre_get_item(QVPP *edt, char *desbuf, int dlen, const unsigned char *srcbuf,
                                              int *ii, int *last_ch, int linFlag)
{
    if (srcbuf == NULL || ii == NULL || last_ch == NULL)
        return 0;
    // Without an output buffer the writer works on a dummy byte with size 0. Every write is then
    // refused, but *ii and *last_ch still move, so a caller can step over tokens without rendering
    // them.
    char none = 0;
    TEXT_OUT o = { desbuf ? desbuf : &none, desbuf && dlen > 0 ? dlen : 0, 0, 1 };
    int before = *ii;
    render_item(edt, &o, srcbuf, ii, last_ch, linFlag);
    // Guarantees progress: a token that did not move the index is skipped as one byte, otherwise
    // the loop in QV_compile_pre_code would not end.
    if (*ii == before)
        *ii += 1;
    return o.len;
}

// Renders glen bytes of pre-code and returns the length written. No terminator is added, so
// callers keep a byte free and write it themselves, as type_text does.
extern "C" QV_API int QV_compile_pre_code(QVPP *edt, char *desbuf, int dlen, const unsigned char *srcbuf,
                                          int glen, int linFlag)
{
    if (glen <= 0 || srcbuf == NULL || desbuf == NULL)
        return 0;
    int ii = 0, last_ch = 0, total = 0;
    while (ii < glen) {
        // A token cut off by the end of the range is not read.
        int k = srcbuf[ii];
        if (k >= QV_HEAD_BYTE_INCLUDE && k <= QV_HEAD_BYTE_DEF_ARG) {
            // This kind is checked for 9 available bytes before its size is asked for; the other
            // kinds in the range are compared by their size alone.
            if (k == QV_HEAD_BYTE_LINE && glen - ii < 9)
                break;
            if (precode_token_size(srcbuf + ii) > glen - ii)
                break;
        }
        // When the buffer is full the loop goes on with room 0, which reads the remaining tokens
        // but writes nothing more.
        int room = dlen - total;
        if (room < 0)
            room = 0;
        total += QV_compile_pre_get_item(edt, desbuf + total, room, srcbuf, &ii, &last_ch, linFlag);
    }
    return total;
}

/* ------------------------------------------------------------------------
 * Declaration text of a type
 */
const NAME_TREE *namespace_node_by_id(QVPP *edt, int nsId)
{
    if (edt == NULL)
        return NULL;
    // Depth-first walk with an explicit stack of (node, next child).
    const NAME_TREE *stack[64];
    int next[64];
    int top = 0;
    // The root is compared first; after that each child is compared when it is reached, before its
    // own children. The result points into the tree held by edt and must not be freed.
    stack[0] = &edt->treeNamePtr;
    next[0] = 0;
    if (stack[0]->nsID == nsId)
        return stack[0];
    while (top >= 0) {
        const NAME_TREE *n = stack[top];
        if (next[top] >= n->treeCnt || n->treePtr == NULL) {
            top--;
            continue;
        }
        const NAME_TREE *c = &n->treePtr[next[top]++];
        if (c->nsID == nsId)
            return c;
        // Nodes that would exceed the 64 levels are still compared, but their children are not
        // searched.
        if (top + 1 < 64) {
            stack[++top] = c;
            next[top] = 0;
        }
    }
    return NULL;
}

// Builds the path from the end of area towards its start, because the climb meets the innermost
// name first. For B within A and size 16, "B" goes to 14, "::" to 12 and "A" to 11, and the result
// is area + 11 with length 4. Use the returned pointer, not area.
const char *spell_namespace_path(QVPP *edt, const NAME_TREE *node, char *area, int size, int *length)
{
    if (area == NULL || size <= 0) {
        if (length) *length = 0;
        return "";
    }
    int start = size - 1;
    area[start] = 0;
    char name[1024];
    int guard = 0;
    // The counter ends the climb after 64 steps if parent links form a ring.
    while (node != NULL && guard++ < 64) {
        int n = QV_compile_get_name_varpos(edt, node->varpos, name, (int)sizeof name, 0);
        int sep = start < size - 1 ? 2 : 0;
        // When an outer name no longer fits, the path stops there and the inner part already
        // written is kept.
        if (n + sep > start)
            break;
        if (sep) {
            start -= 2;
            memcpy(area + start, "::", 2);
        }
        start -= n;
        memcpy(area + start, name, (size_t)n);
        // A parent of 0, or a node that is its own parent, marks the outermost level, so the node
        // behind parent 0 is not spelled.
        if (node->parentPos == 0 || node->parentPos == node->nsID)
            break;
        node = namespace_node_by_id(edt, node->parentPos);
    }
    if (length) *length = size - 1 - start;
    return area + start;
}

int append_array_dimensions(QVPP *edt, int vParapos, char *buf, int end, int size)
{
    if (vParapos == 0 || !record_in_table(edt, vParapos) || buf == NULL)
        return end;
    int dims = QV_ARRAY_dim(edt, vParapos);
    int ex = EXDATlen(edt, vParapos);
    const int *d = QV_ARRAY_ind(edt, vParapos);
    char t[24];
    // The dimensions are ints in the record's extra data, so the count is limited by the length of
    // that data as well. 32 free bytes are more than one "[n]" can take. Dimensions 3 and 4 append
    // "[3][4]".
    for (int i = 0; i < dims && 4 * (i + 1) <= ex && end + 32 < size; i++) {
        int n = snprintf(t, sizeof t, "[%d]", d[i]);
        memcpy(buf + end, t, (size_t)n);
        end += n;
        buf[end] = 0;
    }
    return end;
}

static void out_class_path(QVPP *edt, TEXT_OUT *o, int cls)
{
    // The name functions take and return an end offset, so their result becomes the writer's len
    // directly. At least one character and the terminator must fit. The two helpers below work the
    // same way.
    if (cls != 0 && o->size - o->len > 1)
        o->len = QV_compile_get_classename_from_para(edt, cls, o->buf, o->size, o->len, 0, 0);
}

static void out_record_name(QVPP *edt, TEXT_OUT *o, int rec)
{
    if (o->size - o->len > 1)
        o->len = QV_compile_get_name_parapos(edt, rec, o->buf, o->size, o->len);
}

static void out_id_name(QVPP *edt, TEXT_OUT *o, int id)
{
    if (o->size - o->len > 1)
        o->len = QV_compile_get_name_varpos(edt, id, o->buf, o->size, o->len);
}

static int type_text(QVPP *edt, QV_VAR_ATTR *A, char *desbuf, int dlen, int W, int depth);

// Renders a record by turning it into an attribute and calling type_text one level deeper. Return
// types, element types and parameters come through here, so this is where the nesting is counted.
// A value that is not a record position is spelled as a name id.
static int record_type_text(QVPP *edt, int rec, char *buf, int size, int W, int depth)
{
    if (rec == 0 || (unsigned int)rec > (unsigned int)edt->qv_stable_cnt || !record_in_table(edt, rec)) {
        if (buf == NULL || size <= 0)
            return 0;
        buf[0] = 0;
        return QV_compile_get_name_varpos(edt, rec, buf, size, 0);
    }
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    QV_compile_parapos_to_pattr(edt, rec, &a);
    return type_text(edt, &a, buf, size, W, depth + 1);
}

// Builds the declaration from left to right: prefix words, base type, pointers and references,
// name with parameters, suffixes, and last a template list or default value. With W at 0 class
// paths are written and return or element types are spelled out; other values shorten this, and 1
// also drops the path before a class type. The order of the steps is the order of the text, so
// they cannot be moved freely.
static int type_text(QVPP *edt, QV_VAR_ATTR *A, char *desbuf, int dlen, int W, int depth)
{
    if (desbuf == NULL || dlen <= 0)
        return 0;
    desbuf[0] = 0;
    if (A == NULL || depth > RENDER_MAX_DEPTH)
        return 0;
    TEXT_OUT o = { desbuf, dlen, 0, 0 };
    int R = A->varParapos;
    // With R at 0 only the attribute is rendered. Name, parameters and default value need a record
    // and are left out.
    if (!record_in_table(edt, R))
        R = 0;
    int N = R ? record_name_id(edt, R) : 0;
    int K = A->varType, B = A->varBaseType;
    unsigned int S = A->varState;
    int isFunc = (S & QV_VSTATE_function) != 0;
    char area[1024];

    // 2. Prefix words.
    if (K == QV_VAR_typedef) out_str(&o, "typedef ");
    if ((S & QV_VSTATE_naked) && (B == QV_VAR_func || isFunc)) out_str(&o, "asm ");
    if ((S & QV_VSTATE_noreturn) && isFunc) out_str(&o, "noreturn ");
    // The same state bit reads as "mutable" for something with a parent and as "extern" otherwise.
    if ((S & 0x800) && K != QV_VAR_typedef) out_str(&o, A->varParentpos ? "mutable " : "extern ");
    // 3. Const levels.
    int lev[5] = { 0, 0, 0, 0, 0 };
    if (A->varConst)
        split_const_byte(A->varConst, lev);
    // 4, 5.
    if (K != QV_VAR_typedef) {
        if ((S & QV_VSTATE_virtual) && isFunc && K != QV_VAR_template) out_str(&o, "virtual ");
        if (S & QV_VSTATE_static) out_str(&o, "static ");
    }
    if (K != QV_VAR_template) {
        if (S & QV_VSTATE_volatile) out_str(&o, "volatile ");
        if (lev[0] || (S & QV_VSTATE_constvar)) out_str(&o, "const ");
        if ((S & QV_VSTATE_explicit) && R && N == QV_KEYW_CONSTRUCTOR) out_str(&o, "explicit ");
    }
    // 6. Base word.
    int isEnum = B <= QV_VAR_uint64 && A->varStructpos > 0 && K <= QV_VAR_typedef;
    if (isEnum) {
        out_str(&o, "enum");
        if (record_in_table(edt, A->varStructpos) &&
            (GET_PARA_STATE(edt, A->varStructpos) & QV_VSTATE_enumclass))
            out_str(&o, " class");
    } else if (B == QV_VAR_func || B == QV_VAR_array) {
        int T = A->varArypos;
        // The name word behind the extra data is changed further down, so the record must lie in
        // the table up to and including it. A T that fails this is spelled as a name id.
        int tex = record_in_table(edt, T) ? EXDATlen(edt, T) : -1;
        if (T == 0 || tex < 0 || (unsigned int)T + VAR_BLANK_HEAD + (unsigned int)tex > (unsigned int)edt->qv_stable_cnt) {
            out_id_name(edt, &o, T);
        } else if (W != 0) {
            out_record_name(edt, &o, T);
        } else {
            // The record of the return or element type is changed for a moment: it takes the kind
            // of the outer type and a blank name, so that only its type is rendered and not its
            // own name. Both pointers lead into the record table, so the table must not move
            // before the old values are put back, and no early exit may be added in between.
            unsigned char *kindByte = QV_var_ptr(edt, T) + VAR_TYPEpos;
            int nameOff = T + VAR_HEAD_SIZE + EXDATlen(edt, T) + 4;
            int *nameWord = (int *)(edt->qv_sTable + nameOff);
            unsigned char savedKind = *kindByte;
            int savedName = *nameWord;
            *kindByte = (unsigned char)B;
            *nameWord = QV_KEYW_no_Name;
            record_type_text(edt, T, area, (int)sizeof area, 0, depth);
            *kindByte = savedKind;
            *nameWord = savedName;
            out_str(&o, area);
        }
    } else {
        int n = spell_kind_name(edt, B, area, (int)sizeof area, R, A);
        out_put(&o, area, n);
    }
    // Separates the base type from what follows. If nothing follows, the last step removes it.
    out_put(&o, " ", 1);
    // 7. Pointer count.
    int P = K == QV_VAR_classbase ? 0 : A->varStars;
    // A reference is counted among the stars but written as "&" or "&&" later. A reference to a
    // pointer with varStars 2 therefore gets one star here and ends as "*&".
    if (P > 0 && (S & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        P--;
    /* a member pointer's own level is written as "C::*" */
    if (P > 0 && (S & QV_VSTATE_elementptr))
        P--;
    // 8. Class of a class or enum type.
    if (((B >= QV_VAR_struct && B <= QV_VAR_class) || isEnum) && A->varStructpos != 0) {
        int Q = A->varStructpos;
        // For an enum the class path is taken from the struct position its record holds, while the
        // name written below still comes from the record the attribute refers to.
        if (record_in_table(edt, Q) && rec_u8(edt, Q, VAR_TYPEpos) == QV_VAR_enum)
            Q = rec_i32(edt, Q, VAR_STRUCTpos);
        int D = record_in_table(edt, Q) ? QV_Get_STRUCT_parent(edt, Q) : 0;
        // No path is written when the type has no parent or is its own parent.
        if (W != 1 && D != 0 && D != Q)
            out_class_path(edt, &o, D);
        out_record_name(edt, &o, A->varStructpos);
        out_put(&o, " ", 1);
    }
    // 9. Stars with their const levels.
    int sinceConst = 0, nextLevel = 1;
    // Each const level holds the number of stars since the previous const. A varConst of 0x04
    // gives level 1 the value 2, so two stars become "**const ". With 0x0A levels 1 and 2 are both
    // 1 and the text is "*const *const ". Levels of 0 are skipped.
    for (int i = 0; i < P; i++) {
        out_put(&o, "*", 1);
        if (A->varConst) {
            sinceConst++;
            while (nextLevel <= 4 && lev[nextLevel] == 0)
                nextLevel++;
            if (nextLevel <= 4 && sinceConst == lev[nextLevel]) {
                out_str(&o, "const ");
                sinceConst = 0;
                nextLevel++;
            }
        }
    }
    // 10-12.
    if (R && QV_ARRAY_dim(edt, R) > 0 && isFunc) out_put(&o, "(", 1);
    if (S & QV_VSTATE_2refvar) out_put(&o, "&&", 2);
    else if (S & QV_VSTATE_refvar) out_put(&o, "&", 1);
    if ((S & QV_VSTATE_moreargs) && B != QV_VAR_func && !isFunc && K != QV_VAR_typedef)
        out_put(&o, "...", 3);
    // 13.
    if (isFunc)
        o.len = append_array_dimensions(edt, R, o.buf, o.len, o.size);
    // 14. Names and parameter lists.
    if (R) {
        // E tells whether there is a name worth writing. The reserved constructor and destructor
        // ids are listed because they need not be positive.
        int E = N > 0 || N == QV_KEYW_CONSTRUCTOR || N == QV_KEYW_DESTRUCTOR;
        if (isFunc) {
            int V = R;
            QV_VAR_ATTR Fa;
            const QV_VAR_ATTR *F = A;
            // A variable of function type has the signature in another record, found through its
            // value word. From here V and F describe the signature, while R still supplies the
            // name.
            if (rec_u8(edt, R, VAR_TYPEpos) == QV_VAR_pos && (GET_PARA_STATE(edt, R) & QV_VSTATE_functype)) {
                int w = rec_i32(edt, R, VAR_VALUEpos);
                if (w > 0 && record_in_table(edt, w)) {
                    V = w;
                    memset(&Fa, 0, sizeof Fa);
                    QV_compile_parapos_to_pattr(edt, V, &Fa);
                    F = &Fa;
                }
            }
            // conv records that a calling convention was written and still needs a blank. It is
            // cleared once the blank is out, so that the blank appears once, whether or not a
            // class path follows.
            int conv = 0;
            if (out_fits(&o, 16)) {
                if (F->varfStars) {
                    out_put(&o, "&", 1);
                    if (F->varfStars == 2)
                        out_class_path(edt, &o, F->varParentpos);
                }
                if (F->varState & QV_VSTATE_fastcall) { out_str(&o, "fastcall"); conv = 1; }
                else if (F->varState & QV_VSTATE_stdcall) { out_str(&o, "stdcall"); conv = 1; }
            }
            if ((W == 0 || (S & QV_VSTATE_elementptr)) && E) {
                if (conv) { out_put(&o, " ", 1); conv = 0; }
                out_class_path(edt, &o, QV_Get_STRUCT_parent(edt, V));
            }
            if (out_fits(&o, 16)) {
                if (conv) out_put(&o, " ", 1);
                if (S & QV_VSTATE_elementptr) out_put(&o, "*", 1);
            }
            if (E) out_record_name(edt, &o, R);
            out_put(&o, "(", 1);
            int ex = EXDATlen(edt, V);
            // The parameters are complete records laid end to end in the extra data of V, so the
            // walk advances by the length of each item until that data ends.
            int pos = V + VAR_HEAD_SIZE, endp = pos + (ex > 0 ? ex : 0);
            int first = 1;
            // The buffer is on the heap because this function calls itself for nested types and 8
            // KB per level would load the stack. If the allocation fails, the parameter list stays
            // empty.
            char *param = (char *)malloc(8192);
            while (param != NULL && pos < endp && pos + VAR_BLANK_HEAD <= edt->qv_stable_cnt) {
                int plen = THIS_ITEM_LEN(edt, pos);
                int n = record_type_text(edt, pos, param, 8192, W, depth);
                if (!first) out_put(&o, ",", 1);
                out_put(&o, param, n);
                first = 0;
                // An item shorter than a record head cannot be stepped over; a length of 0 would
                // repeat the same parameter for ever.
                if (plen < VAR_BLANK_HEAD)
                    break;
                pos += plen;
            }
            free(param);
            if (GET_PARA_STATE(edt, V) & QV_VSTATE_moreargs) out_str(&o, ", ...");
            if (out_fits(&o, 2)) out_put(&o, ")", 1);
            if (F->varState & QV_VSTATE_function) {
                if (F->varState & QV_VSTATE_delete) out_str(&o, " = delete");
                if (F->varState & QV_VSTATE_func_override) out_str(&o, " override");
            }
        } else {
            if (W == 0 || (S & QV_VSTATE_elementptr))
                out_class_path(edt, &o, A->varParentpos);
            if (S & QV_VSTATE_elementptr) out_put(&o, "*", 1);
            // A constructor or destructor that is not rendered as a function is named after its
            // class. A using record is named after the record it refers to, with that record's
            // class path before it.
            int V = (N == QV_KEYW_CONSTRUCTOR || N == QV_KEYW_DESTRUCTOR) ? QV_Get_STRUCT_parent(edt, R) : R;
            if (K == QV_VAR_using) {
                V = rec_i32(edt, R, VAR_usingPos);
                if (record_in_table(edt, V)) {
                    int d = QV_Get_STRUCT_parent(edt, V);
                    if (d) out_class_path(edt, &o, d);
                } else {
                    V = 0;
                }
            }
            if (V && record_in_table(edt, V)) {
                // A namespace record has a shared reserved name, so its text is built from the
                // namespace tree by the id stored in the record.
                if (record_name_id(edt, V) == QV_KEYW_NS_Name) {
                    const NAME_TREE *node = namespace_node_by_id(edt, rec_i32(edt, V, VAR_namespacePos));
                    int n = 0;
                    const char *t = spell_namespace_path(edt, node, area, (int)sizeof area, &n);
                    out_put(&o, t, n);
                } else {
                    out_record_name(edt, &o, V == R ? R : V);
                }
            }
        }
        if ((S & QV_VSTATE_func_const) && (B == QV_VAR_func || isFunc)) out_str(&o, " const");
        if ((S & QV_VSTATE_func_volatile) && (B == QV_VAR_func || isFunc)) out_str(&o, " volatile");
        // The width is written only for number types with a length above 0, as in " : 3".
        if ((S & QV_VSTATE_bit) && B <= QV_VAR_uint64 && B != QV_VAR_func && !isFunc &&
            rec_u8(edt, R, VAR_BITLENpos) > 0) {
            char t[16];
            snprintf(t, sizeof t, " : %d", rec_u8(edt, R, VAR_BITLENpos));
            out_str(&o, t);
        }
        if (B >= QV_VAR_struct && B <= QV_VAR_class && !isFunc) {
            if (S & QV_VSTATE_final) out_str(&o, " final ");
            if (S & QV_VSTATE_sealed) out_str(&o, " sealed ");
        }
        if (isFunc && (S & QV_VSTATE_purevirtual)) out_str(&o, " = 0");
    }
    // 15, 16.
    if (!isFunc)
        o.len = append_array_dimensions(edt, R, o.buf, o.len, o.size);
    // For an enum typedef the number type was replaced by "enum" at the front, so it is added here
    // behind the name.
    if (K == QV_VAR_typedef && B <= QV_VAR_uint64 && A->varStructpos > 0 && B != QV_VAR_func && !isFunc) {
        out_str(&o, " : ");
        int n = spell_kind_name(edt, B, area, (int)sizeof area, R, A);
        out_put(&o, area, n);
    }
    // 17. Template parameter list or default value.
    if (R) {
        if (K == QV_VAR_template && rec_u8(edt, R, VAR_TEMPisFuncpos) == TEMP_IS_CLASS &&
            rec_i32(edt, R, VAR_VALUEpos) != 0) {
            // The parameter list of a class template is not kept in the record. VAR_SRCpos selects
            // a source row and VAR_VALUEpos the start in it; both are checked before use because
            // the row may have no buffer.
            int row = rec_i32(edt, R, VAR_SRCpos);
            int w = rec_i32(edt, R, VAR_VALUEpos);
            if (row >= 0 && row < edt->template_srccnt && edt->template_srcPointer != NULL) {
                SRCMEM *m = &edt->template_srcPointer[row];
                if (m->buf != NULL && w >= 0 && w < m->len) {
                    // The scan starts one byte behind the start of the list and moves endp to its
                    // end, which is then limited to the row.
                    int endp = w + 1;
                    QV_compile_skip_source_code(edt, m->buf, &endp, m->len, 2, NULL);
                    if (endp > m->len) endp = m->len;
                    // Pre-code is rendered without a terminator, so one byte is held back and the
                    // terminator is set afterwards.
                    if (endp > w && out_fits(&o, 2))
                        o.len += QV_compile_pre_code(edt, o.buf + o.len, o.size - o.len - 1, m->buf + w,
                                                     endp - w, 0);
                    o.buf[o.len] = 0;
                }
            }
        } else if (!isFunc && K != QV_VAR_template && K != QV_VAR_typedef && edt->wr_pmt == 0 &&
                   rec_i32(edt, R, VAR_FILEpos) != -1 && rec_i32(edt, R, VAR_DefaultPos) != 0) {
            int d = rec_i32(edt, R, VAR_DefaultPos);
            // A default value is stored with its length in the 4 bytes before it, hence the lower
            // limit of 4. The length is one more than the bytes rendered: with d = 100 and L = 6
            // the length is read at 96 and bytes 100 to 104 are rendered.
            if (edt->arg_defPtr != NULL && d >= 4 && d <= edt->arg_defCnt) {
                int L = precode_i32(edt->arg_defPtr + d - 4);
                if (L > 1 && d + L - 1 <= edt->arg_defCnt && out_fits(&o, 2)) {
                    out_put(&o, "=", 1);
                    o.len += QV_compile_pre_code(edt, o.buf + o.len, o.size - o.len - 1,
                                                 edt->arg_defPtr + d, L - 1, 0);
                    o.buf[o.len] = 0;
                }
            }
        }
    }
    // 18.
    if (o.len > dlen - 1) o.len = dlen - 1;
    // Several steps end with a blank for a successor that may not come; one such blank is removed
    // here.
    if (o.len > 0 && o.buf[o.len - 1] == ' ') o.len--;
    o.buf[o.len] = 0;
    return o.len;
}

extern "C" QV_API int QV_compile_typeStr_from_pattr(QVPP *edt, QV_VAR_ATTR *pnew, char *desbuf, int dlen,
                                                    int wr_class_name)
{
    return type_text(edt, pnew, desbuf, dlen, wr_class_name, 0);
}

extern "C" QV_API int QV_compile_typeStr_from_parapos(QVPP *edt, int vParapos, char *desbuf, int dlen,
                                                      int wr_class_name)
{
    if (desbuf == NULL || dlen <= 0)
        return 0;
    desbuf[0] = 0;
    // Values that are not record positions, such as keyword ids, are accepted too and spelled as
    // names.
    if (vParapos == 0 || (unsigned int)vParapos > (unsigned int)edt->qv_stable_cnt ||
        !record_in_table(edt, vParapos))
        return QV_compile_get_name_varpos(edt, vParapos, desbuf, dlen, 0);
    return record_type_text(edt, vParapos, desbuf, dlen, wr_class_name, 0);
}

/* ------------------------------------------------------------------------
 * Default values and members for run-time modules
 */
extern "C" void __stdcall QV_compile_get_default_value(QVPP *edt, int vParapos, QV_VAR_ATTR *pnew)
{
    if (pnew == NULL)
        return;
    // A position outside the table is handled like a record without a default value: d is 0 and
    // varType becomes 30.
    int d = record_in_table(edt, vParapos) ? rec_i32(edt, vParapos, VAR_DefaultPos) : 0;
    int L = 0;
    if (d >= 4 && edt->arg_defPtr != NULL && d <= edt->arg_defCnt)
        L = precode_i32(edt->arg_defPtr + d - 4);
    // Length and position are checked against the stored defaults before any byte of the value is
    // read.
    if (d == 0 || L <= 0 || d + L - 1 > edt->arg_defCnt) {
        pnew->varType = 30;
        return;
    }
    unsigned char *text = edt->arg_defPtr + d;
    if (text[0] == QV_HEAD_BYTE_STRING || text[0] == QV_HEAD_BYTE_WSTRING) {
        int off = precode_i32(text + 1);
        if (edt->preStr_ptr != NULL && off >= 0 && off + PRESTR_HEAD <= edt->preStr_pos) {
            // For a string the attribute receives the address of the text in the string pool, not
            // a copy, so it is valid only as long as the pool stays where it is. constStr is 1 for
            // narrow and 2 for wide text.
            pnew->vInt = (int)(intptr_t)(edt->preStr_ptr + off + PRESTR_HEAD);
            pnew->varBaseSize = precode_i32(edt->preStr_ptr + off);
            pnew->varType = QV_VAR_address;
            pnew->constStr = text[0] == QV_HEAD_BYTE_STRING ? 1 : 2;
            return;
        }
    }
    int pos = 0;
    int kind = QV_compile_get_const_var(edt, text, &pos, L - 1, pnew, 0);
    (void)kind;
    // An address that comes out of the evaluation is reported as 30, like a missing value. String
    // defaults have returned before this point and keep QV_VAR_address, so this test must stay
    // behind them.
    if (pnew->varType == QV_VAR_address)
        pnew->varType = 30;
}

extern "C" int __stdcall QV_get_struct_element(QVPP *edt, int *pStructPos, int varpos, int vNamepos,
                                               int *pVarbas)
{
    if (pStructPos == NULL || !record_in_table(edt, vNamepos))
        return 0;
    // Only plain objects have members to look up here; pointers and functions give 0.
    if (rec_u8(edt, vNamepos, VAR_STARpos) != 0 || (GET_PARA_STATE(edt, vNamepos) & QV_VSTATE_function))
        return 0;
    // The struct position is passed by address, and the base offset below reads it after this
    // call, so the two steps must stay in this order.
    int member = find_class_member(edt, pStructPos, varpos, 1, 0);
    if (pVarbas != NULL) {
        *pVarbas = 0;
        // As in QV_compile_parapos_to_pattr, the class is reached in two steps: from the variable
        // to the record of its type, and from there to its struct position. If this leads nowhere,
        // the offset stays 0.
        int lcls = rec_i32(edt, vNamepos, VAR_STRUCTpos);
        if (record_in_table(edt, lcls))
            lcls = rec_i32(edt, lcls, VAR_STRUCTpos);
        if (record_in_table(edt, lcls))
            *pVarbas = get_base_offset(edt, lcls, *pStructPos, 0, NULL);
    }
    return member;
}
