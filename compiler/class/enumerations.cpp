/* enumerations.cpp - `enum`, `enum class` and `enum struct`: the underlying
 * type, the enumeration record and its enumerators.
 *
 * A plain enumeration is a typedef record of its underlying kind over
 * itself; its enumerators are kind-18 records of the enclosing scope that
 * follow it directly. A scoped enumeration is opened like a class being
 * defined, so its enumerators become its extra data and are found only
 * through it. Values are 64-bit: a constant is widened by its own kind (sign
 * for char, short and int, zero for the unsigned kinds) and, with an
 * explicit underlying type narrower than 64 bits, checked against that
 * type's range (C4369). An enumerator that could not be declared takes no
 * value, so the next one continues from the last good one.
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

// These codes tell apart places that report the same message. 2059 goes out with LOC_BAD_ITEM,
// LOC_EMPTY_ITEM, LOC_ENUM_TEMPLATE or LOC_ENUM_NO_NAME, and 2371 with LOC_ITEM_EXISTS or
// LOC_KIND_DIFFERS. LOC_ENUM_CLOSE is handed to close_class_scope instead.
enum {
    LOC_ENUM_CLOSE = 32883,
    LOC_EMPTY_ITEM = 21,
    LOC_BAD_ITEM = 822,
    LOC_KEYWORD_ITEM = 444,
    LOC_KIND_DIFFERS = 2103,
    LOC_ITEM_EXISTS = 2104,
    LOC_ENUM_VALUE = 2105,
    LOC_ENUM_NO_NAME = 2106,
    LOC_ENUM_TEMPLATE = 2107
};

/* 1 when value fits the underlying kind (64-bit kinds are not checked). */
static int fits_kind(long long v, int kind)
{
    // The test runs on the full 64-bit value before any narrowing, so for unsigned char both 256
    // and -1 fail, although their low bytes would fit.
    switch (kind) {
    case QV_VAR_char: return v >= -128 && v <= 127;
    case QV_VAR_uchar: return v >= 0 && v <= 255;
    case QV_VAR_short: return v >= -32768 && v <= 32767;
    case QV_VAR_ushort: return v >= 0 && v <= 65535;
    case QV_VAR_int: return v >= -2147483648LL && v <= 2147483647LL;
    case QV_VAR_uint: return v >= 0 && v <= 4294967295LL;
    // The unsigned 64-bit kind lands here too, so -1 passes for it and is kept as its bit pattern.
    default: return 1;
    }
}

/* The constant of an attribute widened to 64 bits by its kind. */
static long long widen_constant(const QV_VAR_ATTR *a)
{
    // The same stored bits give different results by kind: a vInt of 255 becomes -1 as char but
    // stays 255 as unsigned char, and 0xFFFFFFFF becomes -1 as int but 4294967295 as unsigned int.
    switch (a->varType) {
    case QV_VAR_char: return (signed char)a->vInt;
    case QV_VAR_uchar: return (unsigned char)a->vInt;
    case QV_VAR_short: return (short)a->vInt;
    case QV_VAR_ushort: return (unsigned short)a->vInt;
    case QV_VAR_int: return a->vInt;
    case QV_VAR_uint: return (unsigned int)a->vInt;
    default: return a->vInt64;
    }
}

/* Skips the rest of a bad item up to its `,`, the list's `}` or a `;` that
 * shows the list was never closed. */
static int skip_item(QVPP *edt, unsigned char *t, int p, int end)
{
    unsigned char c;
    while ((p = cls_next(edt, t, p, end, &c)) < end && c != ',' && c != '}' && c != ';') {
        // A bracketed group is stepped over whole, so the comma in `f(1, 2)` does not end the item
        // early.
        if (c == '(' || c == '[' || c == '{')
            p = cls_skip_group(edt, t, p, end);
        else
            p += cls_token_size(t, p, end);
    }
    // The stopping token is left unread, and the result may be end. The callers step over a `,`
    // themselves and let their loop deal with `}` and `;`.
    return p;
}

/* The record named nameId that already exists in the scope the enumerators
 * go to, or 0; *declared the name a new enumerator is declared under. */
static int existing_in_scope(QVPP *edt, int nameId, int scoped, int *declared)
{
    *declared = nameId;
    // A scoped enumeration keeps its enumerators in its own record, so the namespace plays no part
    // and *declared stays the plain name.
    if (!scoped) {
        int rec = cls_namespace_lookup(edt, nameId, declared);
        // A changed *declared means the enumerator goes into a namespace under another name. The
        // result is then final even when it is 0, because a record under the plain name would be
        // no clash.
        if (rec || *declared != nameId)
            return rec;
    }
    int varpos = nameId;
    // varpos carries the name in and the outcome of the search back, so cls_not_found has to test
    // it before rec can be used.
    int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_LOCAL);
    return !cls_not_found(varpos) && cls_record_ok(edt, rec) ? rec : 0;
}

/* The kind named by a run of built-in type words at *pos (char, short,
 * int, long, int64, signed, unsigned, bool, wchar_t), moving past them; -1
 * when the type is not written that way. */
static int read_builtin_type(QVPP *edt, unsigned char *t, int *pos, int end)
{
    // The words are counted, not matched in sequence, so their order is free: `long unsigned long`
    // ends with longs 2 and isUnsigned 1 and gives the unsigned 64-bit kind.
    int isChar = 0, isShort = 0, isInt = 0, longs = 0, is64 = 0, isUnsigned = 0, isSigned = 0;
    int isBool = 0, isWchar = 0, words = 0;
    unsigned char c;
    int p = *pos;
    for (;;) {
        // The token that ends the run is read only to be rejected. Putting this line number back
        // lets the caller read it again without counting the line breaks before it twice.
        int line = edt->lineNo;
        int q = cls_next(edt, t, p, end, &c);
        int id = c == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, t, q, end) : QV_KEYW_noName;
        switch (id) {
        case QV_KEYWORD_char: isChar++; break;
        case QV_KEYWORD_short: isShort++; break;
        case QV_KEYWORD_int: isInt++; break;
        case QV_KEYWORD_long: longs++; break;
        case QV_KEYWORD_int64: is64++; break;
        case QV_KEYWORD_unsigned: isUnsigned++; break;
        case QV_KEYWORD_signed: isSigned++; break;
        case QV_KEYWORD_bool: isBool++; break;
        case QV_KEYWORD_wchar_t: isWchar++; break;
        case QV_KEYWORD_const: case QV_KEYWORD_volatile: break;
        default:
            edt->lineNo = line;
            // With no type word read, *pos is untouched and the caller can try the same place as
            // an ordinary operand.
            if (!words)
                return -1;
            *pos = p;
            // The order of the tests matters, since `short int` sets two counters and has to be
            // caught as short before the final line. That line takes what is left: `int`,
            // `signed`, `unsigned` and a single `long`, which is 32 bits wide here.
            if (isBool) return QV_VAR_uchar;
            if (isWchar) return QV_VAR_ushort;
            if (isChar) return isUnsigned ? QV_VAR_uchar : QV_VAR_char;
            if (isShort) return isUnsigned ? QV_VAR_ushort : QV_VAR_short;
            if (is64 || longs >= 2) return isUnsigned ? QV_VAR_uint64 : QV_VAR_int64;
            (void)isInt; (void)isSigned;
            return isUnsigned ? QV_VAR_uint : QV_VAR_int;
        }
        words++;
        // A word token takes five bytes. p moves only behind accepted words, so the final *pos
        // excludes the token that ended the run.
        p = q + 5;
    }
}

// Expects pos just behind the `{`. Returns the position behind the `}`, that of a `;` that cut the
// list short, or end when the tokens run out or a record can't be created. Errors in single items
// are reported and the list goes on.
int compile_enumerator_list(QVPP *edt, unsigned char *tokens, int pos, int end, int enumRecord,
                            int baseKind, int explicitType, int scoped)
{
    // Used only for the range message, to choose whether the value is shown as unsigned.
    int unsignedKind = baseKind == QV_VAR_uchar || baseKind == QV_VAR_ushort ||
                       baseKind == QV_VAR_uint || baseKind == QV_VAR_uint64;
    // Holds the value the next enumerator gets without an `=`: `A, B = 5, C` gives 0, 5 and 6.
    long long value = 0;
    unsigned char c;
    int p = pos;
    for (;;) {
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end)
            return end;
        // The closing brace is consumed here only, so an empty list and a trailing comma, as in
        // `{A, B,}`, both end without an error.
        if (c == '}')
            return p + 1;
        // The `;` is not consumed, so the caller resumes at the end of the statement.
        if (c == ';') {
            QV_compile_err(2059, edt, 0, 0, ';', LOC_BAD_ITEM, QV_LINE_ERR);
            return p;
        }
        // An empty item leaves value alone: in `{A,,B}` the second comma is reported and B is
        // still 1.
        if (c == ',') {
            QV_compile_err(2059, edt, 0, 0, ',', LOC_EMPTY_ITEM, QV_LINE_ERR);
            p++;
            continue;
        }
        if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos) {
            report_token_error(2059, edt, tokens, &p, end, LOC_BAD_ITEM, QV_LINE_ERR);
            p = skip_item(edt, tokens, p, end);
            // The comma belongs to the item just skipped. Left in place, the next pass would
            // report it again as an empty item.
            if (p < end && tokens[p] == ',')
                p++;
            continue;
        }
        int line = edt->lineNo;
        int id = cls_token_id(edt, tokens, p, end);
        // A negative id refers to a record by position, so the name is fetched from that record
        // before the checks below, which work on names.
        if (id < 0 && cls_record_ok(edt, -id))
            id = QV_PARA_NAME(edt, -id);
        p += 5;
        int usable = 1, declaredId = id;
        // A name that can't be declared is reported, but the item is still read through its value
        // so that parsing resumes at the right comma. usable then keeps it from creating a record
        // or advancing value.
        if (cls_is_keyword(id) || (id >= QV_INNER_BASE && id < QV_KEYW_hasName_noDef) ||
            !cls_is_plain_name(id)) {
            QV_compile_err(2062, edt, id, 0, LOC_KEYWORD_ITEM, 0, QV_LINE_ERR);
            usable = 0;
        } else {
            int old = existing_in_scope(edt, id, scoped, &declaredId);
            if (old) {
                QV_compile_err(2371, edt, old, LOC_ITEM_EXISTS, 0, 0, QV_LINE_ERR);
                usable = 0;
            }
        }
        // Works on a copy, so value changes only once the enumerator has been declared.
        long long itemValue = value;
        int q = cls_peek(edt, tokens, p, end, &c);
        if (c == '=') {
            p = q + 1;
            QV_VAR_ATTR attr;
            memset(&attr, 0, sizeof attr);
            int start = p;
            int kind = QV_compile_get_const_var(edt, tokens, &p, end, &attr, 0);
            // No progress means there was no expression after the `=`, so the item is skipped by
            // hand. In the next two error cases the expression has been passed already and no
            // skipping is needed.
            if (p <= start) {
                QV_compile_err(2057, edt, LOC_ENUM_VALUE, 0, 0, 0, QV_LINE_ERR);
                p = skip_item(edt, tokens, start, end);
            } else if (kind != QV_EXPIS_const) {
                QV_compile_err(2057, edt, LOC_ENUM_VALUE, 0, 0, 0, QV_LINE_ERR);
            } else if (attr.varType > QV_VAR_uint64 || attr.varStars != 0) {
                // Only integer kinds without pointer levels can be values. After any of these
                // errors itemValue keeps the implicit value, so in `{A, B = f(), C}` with a
                // non-constant `f()` B is 1 and C is 2.
                QV_compile_err(2058, edt, LOC_ENUM_VALUE, 0, 0, 0, QV_LINE_ERR);
            } else {
                itemValue = widen_constant(&attr);
            }
        }
        if (usable) {
            // The line was taken at the name, because the value expression may have run on to
            // later lines.
            int rec = QV_compile_create_variable(edt, declaredId, line, 0, 0);
            if (!rec)
                return end;
            VAR_HEAD *h = QV_var_head(edt, rec);
            h->type = QV_VAR_enum;
            h->baseType = (unsigned char)baseKind;
            h->structPos = enumRecord;
            h->state |= QV_VSTATE_referenced;
            // The full 64 bits are stored whatever baseKind is, so a value outside the underlying
            // range is kept unnarrowed.
            memcpy(edt->qv_sTable + rec + VAR_ENUMVALpos, &itemValue, 8);
            // Implicit values are checked as well. With `: unsigned char { A = 255, B }` B becomes
            // 256 and is reported, yet it stays declared and the next enumerator would be 257.
            if (explicitType && !fits_kind(itemValue, baseKind)) {
                long long shown = itemValue;
                QV_compile_err(4369, edt, (intptr_t)&shown, id, baseKind,
                               unsignedKind && shown >= 0, QV_LINE_ERR);
            }
            value = itemValue + 1;
        }
        // Only a separator or the end may follow an item. A `}` is left for the top of the loop.
        // In `A B, C` the B is reported, the rest up to the comma is skipped and C is read
        // normally.
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end)
            return end;
        if (c == ',') {
            p++;
        } else if (c == ';') {
            QV_compile_err(2059, edt, 0, 0, ';', LOC_BAD_ITEM, QV_LINE_ERR);
            return p;
        } else if (c != '}') {
            report_token_error(2059, edt, tokens, &p, end, LOC_BAD_ITEM, QV_LINE_ERR);
            p = skip_item(edt, tokens, p, end);
            if (p < end && tokens[p] == ',')
                p++;
        }
    }
}

// Returns the enumeration's record, or 0 when nothing usable was read. *sizeOut is the byte size
// after a definition and CLASS_SIZE_EXISTING after a mention or forward declaration. *bodyRead is
// only ever set to 1 here, so the caller has to clear it beforehand.
int compile_enum_specifier(QVPP *edt, unsigned char *tokens, int *pos, int end, int *typeWord,
                           int *sizeOut, int *alignOut, int enumMode, int callerMode,
                           int specFlags, int *bodyRead)
{
    (void)callerMode;
    int scoped = (specFlags & CLASS_SPEC_SCOPED_ENUM) != 0;
    int baseKind = QV_VAR_int, size = 4, explicitType = 0;
    *sizeOut = CLASS_SIZE_NOTHING;
    *alignOut = 0;
    unsigned char c;
    int guid = 0;
    if (!parse_uuid(edt, tokens, pos, end, &guid))
        return 0;
    int nameId = QV_KEYW_noName, line = edt->lineNo;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    /* `enum class` / `enum struct` handed over with the key still to read. */
    if (c == QV_HEAD_BYTE_VARIABLE && enumMode != CLASS_ENUM_INNER) {
        int key = cls_token_id(edt, tokens, p, end);
        if (key == QV_KEYWORD_class || key == QV_KEYWORD_struct) {
            scoped = 1;
            cls_next(edt, tokens, *pos, end, &c);
            *pos = p + 5;
            p = cls_peek(edt, tokens, *pos, end, &c);
        }
    }
    if (enumMode != CLASS_ENUM_INNER && (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos)) {
        // The name was only peeked at so far. Reading it with cls_next brings edt->lineNo to the
        // name before line is taken from it.
        cls_next(edt, tokens, *pos, end, &c);
        line = edt->lineNo;
        int id = cls_token_id(edt, tokens, p, end);
        if (id < 0 && cls_record_ok(edt, -id))
            id = QV_PARA_NAME(edt, -id);
        *pos = p + 5;
        // After the error the braces are skipped too, otherwise the enumerators would be read as
        // statements.
        if (cls_is_keyword(id) || (id >= QV_INNER_BASE && id < QV_KEYW_hasName_noDef)) {
            QV_compile_err(2628, edt, id, QV_VAR_enum, 0, 0, QV_LINE_ERR);
            int q = cls_peek(edt, tokens, *pos, end, &c);
            if (c == '{')
                *pos = cls_skip_group(edt, tokens, cls_next(edt, tokens, q, end, &c), end);
            return 0;
        }
        nameId = id;
    }
    /* `: type`: the underlying type, read as one operand; the built-in type
     * words are read here, whatever the operand compiler makes of them. */
    p = cls_peek(edt, tokens, *pos, end, &c);
    // A single `:` introduces the underlying type. The scope test keeps a `::` from being taken
    // for one.
    if (c == ':' && !cls_is_scope(tokens, p, end)) {
        int q = cls_next(edt, tokens, *pos, end, &c) + 1;
        int kind = read_builtin_type(edt, tokens, &q, end);
        int start = q;
        QV_VAR_ATTR attr;
        memset(&attr, 0, sizeof attr);
        // Any other spelling has to evaluate to a type whose base kind is an integer kind and
        // which has no pointer levels.
        if (kind < 0) {
            QV_compile_get_const_var(edt, tokens, &q, end, &attr, 1);
            kind = attr.varType == QV_VAR_typedef ? attr.varBaseType : QV_VAR_none;
            if (attr.varStars != 0)
                kind = QV_VAR_none;
        }
        if (kind >= 0 && kind <= QV_VAR_uint64) {
            baseKind = kind;
            size = cls_kind_size(kind);
            explicitType = 1;
        } else {
            // After a bad type the defaults stay: int, 4 bytes and explicitType 0, so the
            // enumerators are not range-checked. If the operand reader made no progress, the
            // tokens up to `{` or `;` are skipped so that the body can still be read.
            QV_compile_err(3168, edt, (intptr_t)&attr, 0, 0, 0, QV_LINE_ERR);
            if (q <= start)
                while ((q = cls_next(edt, tokens, q, end, &c)) < end && c != '{' && c != ';')
                    q += cls_token_size(tokens, q, end);
        }
        *pos = q;
    }

    // In this mode the enumeration is the record already open in edt->DeepPos. Only the type and
    // the list are read, no name is taken, and no scope is opened or closed.
    if (enumMode == CLASS_ENUM_INNER) {
        int rec = edt->DeepPos;
        p = cls_next(edt, tokens, *pos, end, &c);
        if (c != '{' || !cls_record_ok(edt, rec))
            return 0;
        *pos = compile_enumerator_list(edt, tokens, p + 1, end, rec, baseKind, explicitType, 1);
        *bodyRead = 1;
        *sizeOut = size;
        *alignOut = baseKind;
        return rec;
    }

    p = cls_peek(edt, tokens, *pos, end, &c);
    int hasBody = c == '{';
    int found = 0;
    if (cls_is_plain_name(nameId)) {
        // With `{`, `;` or `:` next, the statement declares the name, so an enumeration of an
        // outer scope must not be picked up. Anything else, as in `enum E x;`, is a use and
        // searches outwards.
        int search = (c == '{' || c == ';' || c == ':') ? QV_SEARCH_LOCAL : QV_SEARCH_ALL;
        int declared = nameId;
        found = cls_namespace_lookup(edt, nameId, &declared);
        // If the namespace lookup turned the name into another one, a declaration stops there. A
        // global `E` would otherwise be taken for the `E` about to be declared in the namespace.
        if (!found && (search == QV_SEARCH_ALL || declared == nameId)) {
            int varpos = nameId;
            int rec = QV_compile_get_variablename(edt, &varpos, search | QV_SEARCH_TYPES);
            if (!cls_not_found(varpos) && cls_record_ok(edt, rec))
                found = rec;
        }
        if (!found)
            nameId = declared;
    }
    if (c == '<' && found && cls_kind(edt, found) == QV_VAR_template) {
        /* No enumeration is a template: the argument list is an error. */
        QV_compile_err(2059, edt, 0, 0, '<', LOC_ENUM_TEMPLATE, QV_LINE_ERR);
        p = cls_next(edt, tokens, *pos, end, &c);
        *pos = cls_skip_group(edt, tokens, p, end);
        return 0;
    }

    if (found) {
        int existingScoped = IS_PARA_STATE(edt, found, QV_VSTATE_enumclass);
        int isEnum = cls_kind(edt, found) == QV_VAR_typedef && cls_base_kind(edt, found) <= QV_VAR_uint64;
        if (!hasBody) {
            if (cls_kind(edt, found) != QV_VAR_typedef) {
                QV_compile_err(2028, edt, found, found, 0, 0, QV_LINE_ERR);
                return 0;
            }
            *typeWord = nameId;
            *sizeOut = CLASS_SIZE_EXISTING;
            *alignOut = isEnum ? cls_base_kind(edt, found) : QV_VAR_FIELD(edt, found, VAR_EDGEpos, unsigned char);
            return found;
        }
        // The checks below look at the record the type points to, or at found itself when that
        // link is not valid.
        int target = cls_struct(edt, found);
        if (!cls_record_ok(edt, target))
            target = found;
        // A nonzero edge byte counts as already defined, but only a definition in the same
        // enclosing record is a redefinition. One from another scope goes on to the next test and
        // may get a new record.
        if (isEnum && QV_VAR_FIELD(edt, target, VAR_EDGEpos, unsigned char) != 0 &&
            QV_Get_STRUCT_parent(edt, target) == edt->DeepPos) {
            QV_compile_err(2011, edt, target, 1, 0, 0, QV_LINE_ERR);
            p = cls_next(edt, tokens, *pos, end, &c);
            *pos = cls_skip_group(edt, tokens, p, end);
            *bodyRead = 1;
            return 0;
        }
        // The underlying kinds are compared only if the earlier declaration was scoped: `enum
        // class E : char;` followed by `enum class E { A };` has char against int and is refused.
        if (!isEnum || (existingScoped && cls_base_kind(edt, found) != baseKind &&
                        !(!scoped && edt->argproc_flag))) {
            QV_compile_err(2371, edt, found, LOC_KIND_DIFFERS, 0, 0, QV_LINE_ERR);
            p = cls_next(edt, tokens, *pos, end, &c);
            *pos = cls_skip_group(edt, tokens, p, end);
            *bodyRead = 1;
            return 0;
        }
    }

    if (!hasBody) {
        if (!cls_is_plain_name(nameId)) {
            QV_compile_err(2059, edt, 0, 0, c > 31 ? c : 0, LOC_ENUM_NO_NAME, QV_LINE_ERR);
            return 0;
        }
        int rec = declare_forward_class(edt, nameId, baseKind, size, scoped, line);
        if (!rec)
            return 0;
        // A forward declaration inside a class belongs to that class. Only the `;` form does so;
        // `enum E x;` leaves the parent as declare_forward_class set it.
        if (edt->DeepPos && c == ';')
            QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) = edt->DeepPos;
        resolve_struct_fill(edt, nameId, rec, 1);
        *typeWord = nameId;
        *sizeOut = CLASS_SIZE_EXISTING;
        *alignOut = baseKind;
        return rec;
    }

    int open = cls_next(edt, tokens, *pos, end, &c);
    *bodyRead = 1;
    // Only a scoped enumeration opens another level, so only it has to pass the depth check.
    if (scoped && cls_too_deep(edt, edt->DeepPos)) {
        *pos = cls_skip_group(edt, tokens, open, end);
        return 0;
    }
    if (nameId == QV_KEYW_noName) {
        nameId = make_anon_name(edt, 0);
        if (nameId == 0)
            nameId = edt->noName_cnt--;
    }
    int raise = 0;
    // At layer 0 a name may already be bound to a record in the table. The layer is then raised
    // for the creation alone and lowered right after, so the enumerators are declared at the
    // normal layer.
    if (edt->qv_layer == 0 && cls_is_plain_name(nameId) && edt->qv_hashptr &&
        nameId < edt->qv_hashptr->used) {
        int bound = QV_hashGetKey(edt->qv_hashptr, nameId);
        raise = bound > 0 && bound < edt->qv_stable_cnt;
    }
    if (raise)
        edt->qv_layer++;
    int rec = QV_compile_create_variable(edt, nameId, line, 0, 0);
    if (raise)
        edt->qv_layer--;
    if (!rec) {
        *pos = cls_skip_group(edt, tokens, open, end);
        return 0;
    }
    // The record is completed before the list is compiled, because the enumerators point back to
    // it through structPos.
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->type = QV_VAR_typedef;
    h->baseType = (unsigned char)baseKind;
    h->structPos = rec;
    h->size = size;
    h->bitPos = (unsigned char)cls_kind_align(baseKind);
    h->structParent = edt->DeepPos;
    resolve_struct_fill(edt, nameId, rec, 0);
    if (scoped) {
        h->state |= QV_VSTATE_enumclass;
        // The file position and the layer are saved before the scope is opened. close_class_scope
        // needs the first, and the second is put back after it.
        unsigned int posWord = h->filePos;
        int layer = edt->qv_layer;
        int savedDeep = edt->DeepPos;
        open_class_scope(edt, rec, nameId);
        // New records go under DeepPos, so it has to name the enumeration while its list is read
        // and be restored before the scope is closed.
        edt->DeepPos = rec;
        *pos = compile_enumerator_list(edt, tokens, open + 1, end, rec, baseKind, explicitType, 1);
        edt->DeepPos = savedDeep;
        close_class_scope(edt, rec, nameId, posWord, LOC_ENUM_CLOSE);
        edt->qv_layer = layer;
    } else {
        // No scope is opened here and DeepPos is unchanged, which is what places the enumerators
        // in the enclosing scope.
        h->state |= QV_VSTATE_valued;
        *pos = compile_enumerator_list(edt, tokens, open + 1, end, rec, baseKind, explicitType, 0);
    }
    *typeWord = nameId;
    *sizeOut = size;
    *alignOut = baseKind;
    return rec;
}
