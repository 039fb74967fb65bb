/* static_members.cpp - static data members defined outside their class,
 * and the scan that tells whether an initialiser text is made only of
 * constants.
 *
 * A static member's initialiser is a stored text (arg_defPtr entry: length
 * word, text, ';'). A constant initialiser is deferred: a deferred-body row
 * of kind CFD_KIND_STATIC_MEMBER keeps it, and the compile of deferred
 * bodies places and compiles the member later. Any other initialiser is
 * compiled now, into the start-up code, on a copy of the text (the pool may
 * move while it is compiled).
 *
 * The constant scan never compiles: it classifies tokens. A name is
 * constant when it is a named constant, an enumerator standing alone, a
 * function whose address is taken (not called), sizeof/alignof with their
 * operand, or a member of an enumeration or class reached through `::`.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/decl_private.h"

// Decides whether a static data member with a stored initialiser can wait as a deferred row or
// must be placed and compiled at once. define_class_static_members walks the member records of a
// class and its nested classes and hands static data members that have a stored text to
// define_static_member. That measures the type, fetches a copy of the text and asks
// is_constant_initializer for a verdict and, for an array without a bound, an element count. The
// scan keeps its text and limits in a CSCAN and moves one position through is_constant_name and
// scan_constant_group. The scan and define_static_member both put lineNo and qv_headCurrentNo back
// before they return.
enum {
    LOC_STATIC_COPY = 5301
};

/* ------------------------------------------------------------------------
 * Constant scan
 */
typedef struct CSCAN {
    QVPP *edt;
    unsigned char *tokens;
    int end;
    int firstToken;             /* position of the first token of the text */
    int functionSeen;           /* a function whose value is not placed yet */
} CSCAN;

static int is_string_kind(int c) { return c == QV_HEAD_BYTE_STRING || c == QV_HEAD_BYTE_WSTRING; }

// Relies on the literal kind bytes from QV_HEAD_BYTE_CHAR to QV_HEAD_BYTE_UINT64 being
// consecutive; a new kind placed inside that range counts as a literal here.
static int is_literal_kind(int c)
{
    return (c >= QV_HEAD_BYTE_CHAR && c <= QV_HEAD_BYTE_UINT64) || c == QV_HEAD_BYTE_MACNAME;
}

/* 1 when the name token at *pp is a constant; *pp is moved behind what it
 * took (an operand of sizeof, a member after `::`). */
static int is_constant_name(CSCAN *s, int *pp)
{
    QVPP *edt = s->edt;
    int p = *pp;
    int id = decl_token_name_id(edt, s->tokens, p, s->end);
    int rec = 0;
    // This kind of token carries the record itself in its four bytes after the kind byte, so the
    // name lookup below is skipped.
    if (s->tokens[p] == QV_HEAD_BYTE_parapos)
        rec = precode_i32(s->tokens + p + 1);
    // A name token takes five bytes: the kind byte and a 32-bit word. From here p is behind the
    // token, and c is the token that follows, which decides several of the cases below.
    p += 5;
    unsigned char c = 0;
    int q = decl_peek_token(edt, s->tokens, p, s->end, &c);
    if (id == QV_KEYWORD_sizeof || id == QV_KEYWORD_alignof) {
        if (c == '(') {
            p = decl_skip_balanced_group(edt, s->tokens, q, s->end);
        } else {
            /* sizeof operand without parentheses: one name or literal. */
            p = q + decl_token_length(s->tokens, q, s->end);
        }
        *pp = p;
        return 1;
    }
    // Keywords such as type names in a cast do not spoil a constant; `new` does, because it needs
    // code at run time.
    if (id >= QV_KEYW_BASE && id < QV_KEYW_BASE + 1000) {
        *pp = p;
        return id != QV_KEYWORD_new;
    }
    if (!rec) {
        int vp = id;
        rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
        if (vp == QV_KEYW_hasName_noDef || rec <= 0)
            return 0;
    }
    // The record may come straight from the token, without a lookup, so its whole header must lie
    // inside the symbol table before it is read.
    if (rec <= 0 || rec + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    *pp = p;
    // p - 5 is the name's own position. So `RED;` passes, while `RED + 1;` fails on the next token
    // and `{RED}` fails because the first token of the text is the brace.
    if (h->type == QV_VAR_enum) {
        /* An enumerator only as the whole value. */
        return s->firstToken == p - 5 && (c == ')' || c == ',' || c == ';');
    }
    if (h->state & QV_VSTATE_constvar)
        return 1;
    // A function name followed by `(` is a call and needs code; without it only the address is
    // used. A typedef of a function type is excluded, since it names no function.
    if ((h->state & QV_VSTATE_function) && h->type != QV_VAR_typedef) {
        if (c == '(')
            return 0;
        if (h->value == QV_VAR_NOT_DEFINED)
            s->functionSeen = 1;
        return 1;
    }
    // A typedef record tells an enumeration from a class by its base kind: a kind up to
    // QV_VAR_uint64 with structPos set is taken as an enumeration, and one from QV_VAR_struct to
    // QV_VAR_class as a class.
    int enumType = h->baseType <= QV_VAR_uint64 && h->structPos > 0 && h->type == QV_VAR_typedef;
    int classType = h->type == QV_VAR_typedef && h->baseType >= QV_VAR_struct &&
                    h->baseType <= QV_VAR_class;
    if ((enumType || classType) && c == ':' && decl_token_is(s->tokens, q, s->end, ':', ':')) {
        unsigned char n = 0;
        int r = decl_peek_token(edt, s->tokens, q + 2, s->end, &n);
        if (n != QV_HEAD_BYTE_VARIABLE)
            return 0;
        int member = decl_token_name_id(edt, s->tokens, r, s->end);
        // A typedef of a class leads through structPos to the class whose members are searched;
        // without one the record itself is searched.
        int cls = h->structPos > 0 ? h->structPos : rec;
        int found = find_class_member(edt, &cls, member, 1, 1);
        if (found <= 0)
            return 0;
        VAR_HEAD *m = QV_var_head(edt, found);
        *pp = r + 5;
        // An enumerator reached through `::` need not stand alone: `T::RED + 1` gets past this
        // name, while a bare `RED + 1` does not.
        return m->type == QV_VAR_enum || (m->state & QV_VSTATE_constvar) ||
               ((m->state & QV_VSTATE_function) && m->type != QV_VAR_typedef);
    }
    // What is left, such as an ordinary variable or a type name not followed by `::`, makes the
    // whole text non-constant, and the member is then compiled at once.
    return 0;
}

/* A parenthesised group at the `(` at *pp: 1 when its content is constant;
 * *pp behind it. */
static int scan_constant_group(CSCAN *s, int *pp)
{
    QVPP *edt = s->edt;
    int open = *pp;
    unsigned char c = 0;
    /* An abstract function-pointer declarator followed by `(` is a cast. */
    int after = match_pointer_declarator_group(edt, s->tokens, open, s->end, &c);
    if (after > 0 && c == '(') {
        *pp = after;
        return 1;
    }
    int p = open + 1;
    // The opening parenthesis is already counted. Nested groups are followed by this depth rather
    // than by recursion, so `((1 + 2) * 3)` goes 1, 2, 1, 0 and the loop leaves behind the last
    // `)`.
    int depth = 1;
    while (p < s->end) {
        p = decl_next_token(edt, s->tokens, p, s->end, &c);
        if (p >= s->end)
            return 0;
        if (c == '(') {
            depth++;
            p++;
        } else if (c == ')') {
            p++;
            if (--depth == 0)
                break;
        } else if (c == '[' || c == ']' || c == '{' || c == '}' || c == ';') {
            return 0;
        } else if (is_string_kind(c)) {
            p += 5;
            unsigned char n = 0;
            decl_peek_token(edt, s->tokens, p, s->end, &n);
            // Arithmetic or indexing on a string literal works on its address or reads from it, so
            // the group is not accepted as a constant.
            if (n == '+' || n == '-' || n == '[')
                return 0;
        } else if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos) {
            if (!is_constant_name(s, &p))
                return 0;
        } else {
            p += decl_token_length(s->tokens, p, s->end);
        }
    }
    // The text ran out before the group was closed.
    if (depth != 0)
        return 0;
    unsigned char n = 0;
    decl_peek_token(edt, s->tokens, p, s->end, &n);
    // A group followed by `(` is a call through an expression, and one followed by `[` is an
    // element access; neither is a constant.
    if (n == '(' || n == '[')
        return 0;
    *pp = p;
    return 1;
}

// Returns 1 only when the scan meets a `,` or `;` outside all braces with nothing rejected before
// it; a text that runs out first gives 0. count may be null; otherwise it receives the elements of
// the outermost list or the characters of a string, or -1 when listFlag is set and the elements
// cannot be counted. The count can be set even when the result is 0, so callers must test the
// result first.
int is_constant_initializer(QVPP *edt, unsigned char *tokens, int start, int end, int *count,
                            int listFlag, int stringMode, int stringFlag)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    CSCAN s = { edt, tokens, end, 0, 0 };
    unsigned char c = 0;
    int p = decl_next_token(edt, tokens, start, end, &c);
    s.firstToken = p;
    int result = 0;
    int depth = 0;
    int items = 0;
    int pendingItem = 0;        /* an element of the outermost list has begun */
    int afterComma = 0;
    if (count)
        *count = 0;
    if (c == '{' && stringMode && count) {
        unsigned char n = 0;
        int q = decl_peek_token(edt, tokens, p + 1, end, &n);
        if (is_string_kind(n)) {
            // The count is in characters: a wide string of 6 bytes gives 3. The result stays 0 on
            // this path, so a braced string is not treated as a constant initialiser.
            int bytes = decl_string_token_bytes(edt, tokens, q, end);
            *count = bytes < 0 ? 0 : n == QV_HEAD_BYTE_WSTRING ? bytes / 2 : bytes;
            goto done;
        }
    }
    while (p < end) {
        p = decl_next_token(edt, tokens, p, end, &c);
        if (p >= end)
            break;
        // With listFlag each element of the outer list should have its own braces. In `{ {1, 2}, 3
        // }` the 3 may be only part of an element, so the count becomes -1; items is made negative
        // too, which stops further counting and keeps the code at done from replacing the -1.
        if (depth == 1 && afterComma && listFlag && count) {
            if (c != '{' && c != '}' && !(stringFlag && is_string_kind(c)))
                *count = -1, items = -1;
        }
        afterComma = 0;
        // Elements are counted when they end, not when they start. For `{1, 2, }` the first comma
        // makes items 1, the second makes it 2 and clears pendingItem, and the `}` then adds 0,
        // leaving 2.
        if (depth == 1 && c != ',' && c != '}')
            pendingItem = 1;
        if (c == '{') {
            depth++;
            p++;
        } else if (c == '}') {
            // A `}` with no open brace belongs to something outside the initialiser, so the text
            // is rejected.
            if (depth == 0)
                goto done;
            if (depth == 1 && items >= 0)
                items += pendingItem;
            depth--;
            p++;
        } else if (c == ',' || c == ';') {
            // Outside all braces a `,` starts the next declarator and a `;` ends the declaration,
            // so the whole initialiser has been accepted.
            if (depth == 0) {
                result = 1;
                goto done;
            }
            if (depth == 1 && c == ',') {
                /* A trailing `,` before `}` adds no element. */
                if (items >= 0)
                    items += pendingItem;
                pendingItem = 0;
                afterComma = 1;
            }
            p++;
        } else if (c == '(') {
            if (!scan_constant_group(&s, &p))
                goto done;
        } else if (is_string_kind(c)) {
            int bytes = decl_string_token_bytes(edt, tokens, p, end);
            p += 5;
            unsigned char n = 0;
            decl_peek_token(edt, tokens, p, end, &n);
            if (n == '+' || n == '-' || n == '[')
                goto done;
            // Only a string outside braces sets the count here; inside a list it is just one
            // element. A negative length leaves the count alone.
            if (depth == 0 && count && bytes >= 0)
                *count = c == QV_HEAD_BYTE_WSTRING ? bytes / 2 : bytes;
        } else if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos) {
            if (!is_constant_name(&s, &p))
                goto done;
        } else if (is_literal_kind(c) || (c >= QV_HEAD_BYTE_INCLUDE && c <= QV_HEAD_BYTE_LINE)) {
            p += decl_token_length(tokens, p, end);
        } else if (c == '-' && decl_token_is(tokens, p, end, '-', '>')) {
            // The name after `->` or `.` is a member name, so it is stepped over here instead of
            // being looked up as a variable by is_constant_name.
            p += 2;
            unsigned char n = 0;
            int q = decl_peek_token(edt, tokens, p, end, &n);
            if (n == QV_HEAD_BYTE_VARIABLE)
                p = q + 5;
        } else if (c == '.') {
            p++;
            unsigned char n = 0;
            int q = decl_peek_token(edt, tokens, p, end, &n);
            if (n == QV_HEAD_BYTE_VARIABLE)
                p = q + 5;
        } else if (c == '[') {
            goto done;
        } else {
            p += decl_token_length(tokens, p, end);
        }
    }
done:
    // A length taken from a string or the -1 mark has priority over the number of list elements.
    if (count && items > 0 && *count == 0)
        *count = items;
    // Every exit comes through here, so the scan leaves the caller's line and file as they were.
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return result;
}

/* ------------------------------------------------------------------------
 * Static data members
 */
static void member_size_align(QVPP *edt, int member, int *size, int *align)
{
    VAR_HEAD *h = QV_var_head(edt, member);
    QV_VAR_ATTR T;
    memset(&T, 0, sizeof T);
    QV_compile_parapos_to_pattr(edt, member, &T);
    if (h->state & QV_VSTATE_elementptr) {
        *size = 4;
        *align = 4;
        // An array of such pointers takes four bytes per element whatever it points to. With a
        // size of 48 and an element size of 12 there are 4 elements, so 16 bytes. The product is
        // formed in 64 bits and clamped to the int range.
        if (h->type == QV_VAR_array && h->funcRet > 0) {
            VAR_HEAD *a = QV_var_head(edt, h->funcRet);
            int elem = a->value > 0 ? a->value : 4;
            long long n = (long long)a->size / elem * 4;
            *size = n > 0x7FFFFFFF ? 0x7FFFFFFF : n < 0 ? 0 : (int)n;
        }
        return;
    }
    if (h->stars > 0) {
        *size = 4;
        *align = 4;
        return;
    }
    if (h->type >= QV_VAR_struct && h->type <= QV_VAR_class && h->structPos > 0) {
        *size = get_class_size(edt, member);
        // The alignment is a byte stored in the class record; 0 is read as 1 so that placement
        // never gets a zero alignment.
        int a = QV_VAR_FIELD(edt, h->structPos, VAR_EDGEpos, unsigned char);
        *align = a > 0 ? a : 1;
        return;
    }
    if (h->type == QV_VAR_array && h->funcRet > 0) {
        VAR_HEAD *a = QV_var_head(edt, h->funcRet);
        // A negative first dimension marks an array written without a bound. Its size is 0 until
        // the initialiser supplies the count, but its alignment is already known.
        int open = QV_ARRAY_dim(edt, h->funcRet) > 0 && QV_ARRAY_ind(edt, h->funcRet)[0] < 0;
        *size = open || a->size < 0 ? 0 : a->size;
        *align = a->bitPos > 0 ? a->bitPos : 1;
        return;
    }
    // Scalars are aligned to their own size, up to 8.
    int s = type_size_align(edt, &T, 0, NULL);
    *size = s;
    *align = s > 0 ? (s > 8 ? 8 : s) : 1;
}

static int array_is_open(QVPP *edt, int member)
{
    VAR_HEAD *h = QV_var_head(edt, member);
    return h->type == QV_VAR_array && h->funcRet > 0 && QV_ARRAY_dim(edt, h->funcRet) > 0 &&
           QV_ARRAY_ind(edt, h->funcRet)[0] < 0;
}

// Does nothing when the record or text offset is out of range or the stored text is empty. With a
// constant text only a deferred row is added and the member gets no static position here;
// otherwise its storage is reserved and compile_initializer runs at once. frame may be null.
void define_static_member(QVPP *edt, int member, int classRecord, int textOffset, int *frame)
{
    if (textOffset <= 0 || member <= 0 || member + VAR_BLANK_HEAD > edt->qv_stable_cnt ||
        !edt->arg_defPtr || textOffset < 4 || textOffset >= edt->arg_defCnt)
        return;
    int savedLine = edt->lineNo, savedFile = edt->qv_headCurrentNo;
    // Work on the initialiser is attributed to the member's own declaration, and the deferred row
    // below records this line and file.
    edt->lineNo = QV_get_LINEpos(edt, member);
    edt->qv_headCurrentNo = QV_get_FILEpos(edt, member);
    int size = 0, align = 1;
    member_size_align(edt, member, &size, &align);
    VAR_HEAD *h = QV_var_head(edt, member);
    int cls = h->type >= QV_VAR_struct && h->type <= QV_VAR_class && h->stars == 0 ? h->structPos : 0;
    int elemCls = 0;
    if (h->type == QV_VAR_array && h->funcRet > 0) {
        VAR_HEAD *a = QV_var_head(edt, h->funcRet);
        if (a->stars == 0 && a->baseType >= QV_VAR_struct && a->baseType <= QV_VAR_class)
            elemCls = a->structPos;
    }
    // A class with a constructor or destructor needs code to run, so the scan is skipped and the
    // member takes the compile path even when its text holds only constants. A pointer to such a
    // class has cls 0 and is not affected.
    int construct = cls > 0 && (IS_PARA_STATE(edt, cls, QV_VSTATE_constructor) ||
                                IS_PARA_STATE(edt, cls, QV_VSTATE_destructor));
    unsigned char local[256];
    unsigned char *text = NULL;
    int offset = textOffset;
    int len = fetch_stored_text(edt, &offset, &text, local, (int)sizeof local);
    // Both paths read the text from index 1, so a length of 1 or less holds no initialiser.
    if (len <= 1 || !text) {
        edt->lineNo = savedLine;
        edt->qv_headCurrentNo = savedFile;
        return;
    }
    int constant = 0, count = 0;
    if (!construct) {
        int open = array_is_open(edt, member);
        // Unbraced elements can be counted one by one only for a one-dimensional array of
        // non-class elements; for other open arrays the scan must insist on braces around each
        // element.
        int listFlag = open && (QV_ARRAY_dim(edt, QV_var_head(edt, member)->funcRet) > 1 || elemCls > 0);
        constant = is_constant_initializer(edt, text, 1, len, &count, listFlag, open, 1);
    }
    if (constant) {
        if (array_is_open(edt, member) && count > 0) {
            int arr = QV_var_head(edt, member)->funcRet;
            // The open array type is not changed in place; the member is moved to another array
            // record with the same element type and a real first dimension. For `int a[] = {1, 2,
            // 3}` that dimension is 3 and the size goes from 0 to 12 bytes.
            int newRec = find_cached_array_type(edt, arr, count);
            if (!newRec) {
                int nd = QV_ARRAY_dim(edt, arr);
                int *dims = (int *)malloc(sizeof(int) * nd);
                if (dims) {
                    memcpy(dims, QV_ARRAY_ind(edt, arr), sizeof(int) * nd);
                    dims[0] = count;
                    VAR_HEAD *ah = QV_var_head(edt, arr);
                    QV_VAR_ATTR el;
                    memset(&el, 0, sizeof el);
                    // The element attribute is rebuilt from the old array record; an element with
                    // pointer levels has the address kind, and its base type is kept separately.
                    el.varType = ah->stars > 0 ? (int)QV_VAR_address : ah->baseType;
                    el.varBaseType = ah->baseType;
                    el.varStars = ah->stars;
                    el.varStructpos = ah->structPos;
                    el.varArypos = ah->funcRet;
                    el.varBaseSize = ah->value;
                    newRec = make_array_type(edt, &el, dims, nd, 0);
                    free(dims);
                }
            }
            if (newRec > 0) {
                QV_set_ArrayPos(edt, member, newRec);
                QV_set_SIZE_pos(edt, member, QV_get_SIZE_pos(edt, newRec));
            }
            // The size measured earlier was that of the open array, and the deferred row needs the
            // completed one.
            member_size_align(edt, member, &size, &align);
        }
        CLASSFUNCDAT *row = add_class_function_row(edt, member, edt->lineNo, 0);
        if (row) {
            VAR_HEAD *mh = QV_var_head(edt, member);
            int levels[5] = { 0, 0, 0, 0, 0 };
            int n = decode_const_byte(levels, mh->constStars);
            row->yParapos = member;
            row->ypos = textOffset;
            // Despite its name this is an end position, not a length: a text at offset 100 with
            // len 8 gives 107.
            row->ylen = textOffset + len - 1;
            row->volen = size;
            row->lineNo = edt->lineNo;
            row->fileNo = (short)edt->qv_headCurrentNo;
            row->class_init_flag = CFD_KIND_STATIC_MEMBER;
            row->srcFlag = CFD_SRC_COPY;
            row->varModifier = QV_SPEC_static;
            row->struct_pos = mh->structPos;
            row->cctype = mh->baseType;
            row->def_type = mh->type;
            row->def_star = mh->stars;
            row->const_cnt = (unsigned char)n;
            for (int k = 0; k < 5; k++)
                row->const_star[k] = (unsigned char)levels[k];
            row->m_align = align;
            row->func_class_Parapos = classRecord;
            // The context may have moved on when the deferred bodies are compiled, so the
            // namespace state and the current extent of the symbol table are kept in the row.
            row->last_using_nsPos = edt->last_using_nsPos;
            row->nsID = classRecord > 0 ? QV_get_nsID_pos(edt, classRecord) : edt->curNS;
            row->func_stable_cnt = edt->qv_stable_cnt;
        }
    } else {
        int p = 1;
        scan_group_types(edt, text, &p, len, GROUP_TO_SEMICOLON);
        // Must be read before the member is placed: it records where static data ended before this
        // member.
        int prevEnd = edt->qv_vapstatic;
        int pos = decl_place_static_object(edt, size, align);
        // The member now has storage of its own, so its record takes the static position and stops
        // being marked extern.
        QV_var_head(edt, member)->value = pos;
        CLS_PARA_STATE(edt, member, QV_VSTATE_extern);
        int savedNs = -1;
        int area[NS_VECTOR_WORDS];
        // Names in the initialiser are looked up from the namespace of the class, not from where
        // the compile happens to stand. The matching leave call below depends on the same
        // classRecord test.
        if (classRecord > 0)
            enter_declaring_namespace(edt, classRecord, &savedNs, area);
        INIT_DECL d;
        memset(&d, 0, sizeof d);
        VAR_HEAD *mh = QV_var_head(edt, member);
        int levels[5] = { 0, 0, 0, 0, 0 };
        d.constCount = decode_const_byte(levels, mh->constStars);
        for (int k = 0; k < 5; k++)
            d.constLevels[k] = (unsigned char)levels[k];
        d.record = member;
        d.size = size;
        // This is the class of the member's value or of its array elements. The class that
        // contains the member goes into func_class_Parapos instead.
        d.classRecord = cls > 0 ? cls : elemCls;
        d.specLow = QV_SPEC_static;
        d.importName = -1;
        d.mode = STMT_MODE_FILE;
        d.kind = mh->type;
        d.stars = mh->stars;
        d.line = edt->lineNo;
        d.staticPos = pos;
        d.prevStaticEnd = prevEnd;
        d.isStatic = 1;
        int savedCls = edt->func_class_Parapos;
        edt->func_class_Parapos = classRecord;
        // scan_group_types has moved p through the text, so the initialiser starts again from the
        // first token.
        p = 1;
        int dummy = 0;
        if (edt->pCmem)
            compile_initializer(edt, text, &p, len, edt->pCmem, frame ? frame : &dummy, &d, NULL);
        edt->func_class_Parapos = savedCls;
        if (classRecord > 0)
            leave_declaring_namespace(edt, savedNs, area);
    }
    // text is the local buffer or a heap block, and only a heap block may be freed.
    if (text != local)
        free(text);
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
}

// Visits the records in [first, end) one after another. end is fixed on entry, so records appended
// to the table while members are defined are not visited.
void define_class_static_members(QVPP *edt, int first, int end, int classRecord, int *frame)
{
    if (first <= 0 || end > edt->qv_stable_cnt)
        end = edt->qv_stable_cnt;
    int savedCls = edt->func_class_Parapos;
    for (int m = first, guard = 0; m > 0 && m + VAR_BLANK_HEAD <= end && guard < 1 << 20; guard++) {
        VAR_HEAD *h = QV_var_head(edt, m);
        int len = THIS_ITEM_LEN(edt, m);
        // A length shorter than a header cannot lead to the next record, and a zero length would
        // keep the loop in place.
        if (len < VAR_BLANK_HEAD)
            break;
        // structPos equal to the record itself marks the definition of a nested class, as opposed
        // to a typedef that names a class defined elsewhere. Its member records lie right behind
        // its header, so they are walked by recursion with the nested class as the owner.
        if (h->type == QV_VAR_typedef && h->baseType >= QV_VAR_struct && h->baseType <= QV_VAR_class &&
            h->structPos == m && m != classRecord && IS_PARA_STATE(edt, m, QV_VSTATE_class_has_static)) {
            define_class_static_members(edt, m + VAR_HEAD_SIZE, m + VAR_HEAD_SIZE + EXDATlen(edt, m), m,
                                        frame);
        } else if ((h->state & QV_VSTATE_static) && !(h->state & QV_VSTATE_function) &&
                   h->type < QV_VAR_typedef && h->defaultPos > 0) {
            edt->func_class_Parapos = classRecord;
            define_static_member(edt, m, classRecord, h->defaultPos, frame);
            edt->func_class_Parapos = savedCls;
        }
        // The length was read before the calls above, so the step does not depend on h still being
        // valid after them.
        m += len;
    }
    edt->func_class_Parapos = savedCls;
}
