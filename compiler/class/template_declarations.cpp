/* template_declarations.cpp - template declarations: the records and stored
 * texts a `template` declaration leaves, and friend templates.
 *
 * A template is not compiled where it stands. Its parameter list is parsed
 * into 56-byte parameter records behind a gap reserved at the end of the
 * symbol table; the template record created afterwards (at the table's old
 * end) copies them as its extra data and keeps the declaration's token text
 * in a SRCMEM row. Class templates chain their partial specializations
 * newest first through VAR_LastPos down to the primary; function templates
 * chain through the overloads of their name. Explicit specializations and
 * instantiations (explicit_instances.cpp) and out-of-class member
 * definitions (member_definitions.cpp) are dispatched from here.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/lookup.h"

// Turns the tokens after `template` into either a new template record or an update of an earlier
// one. compile_template_declaration sends `template name` and `template<>` to the
// explicit-template code; for the rest it parses the parameter list behind the gap and passes a
// TEMPLATE_DECL to the class, function or friend path. Each path reads the head and looks for an
// earlier declaration with the table's end lowered to gapBase, so that gap and parameters stay
// hidden. The paths share the table's end (qv_stable_cnt), the current line and a token buffer
// they may blank in place. The gap must be closed before a new record is created, and the
// parameter records must be used before anything else grows the table over them.
enum {
    LOC_TEMPLATE = 34103,
    LOC_GAP = 34104,
    LOC_NO_NAME = 34105,
    LOC_MISSING_SEMICOLON = 34106,
    LOC_REDEFINED = 34107,
    LOC_HEAD_REPEAT = 34108,
    LOC_HEAD_STORAGE = 34109,
    LOC_PARTIAL = 34110,
    LOC_MEMBER = 34111,
    LOC_EXPLICIT = 34112,
    LOC_CONVERSION = 34113
};

/* State bit of a constructor template (the stdcall bit of a function). */
#define TEMP_STATE_CONSTRUCTOR  0x00010000u

/* One declaration being read. */
typedef struct TEMPLATE_DECL {
    // Written to as well as read: qualifiers and a `friend` keyword are overwritten with blanks
    // here before the text is stored.
    unsigned char *tokens;
    int end;
    int gapBase;                /* qv_stable_cnt before the gap */
    // The template's own records come first, then a member template's inner list, then the
    // function's parameters, in one unbroken block that is copied whole into the template record.
    int params;                 /* first parameter record, behind the gap */
    int paramBytes;             /* bytes of the template's own list */
    // Leaves out the inner list of a member template, whose size is known only through innerBytes.
    int count;                  /* its parameters */
    int innerBytes;             /* bytes of a member template's inner list */
    int hasDefault;
    unsigned int listState;
    int pack;                   /* first pack followed by further parameters */
    // Origin of the offsets kept in records: the stored text begins here, so a position p in the
    // buffer is p - textStart in the stored row.
    int textStart;              /* first token behind the list's `>` */
    int line;                   /* line of the declared name */
    int closed;                 /* the gap was given back */
    int noNamespace;            /* names stay out of the namespace name vector */
} TEMPLATE_DECL;

/* ------------------------------------------------------------------------
 * Small helpers
 */
static int is_name_token(unsigned char c)
{
    // Both forms take five bytes, the kind byte and a 4-byte number, which is why the callers step
    // over a name with `+ 5`.
    return c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos;
}

int template_token_name(QVPP *edt, unsigned char *t, int p, int end)
{
    // A negative id is a reference to the table record at -id, and that record's name is the
    // answer. If the record is not valid, the negative id is returned unchanged, and reserved_name
    // later refuses it.
    int id = cls_token_id(edt, t, p, end);
    if (id < 0 && cls_record_ok(edt, -id))
        return QV_PARA_NAME(edt, -id);
    return id;
}

int template_newlines(const unsigned char *t, int from, int to)
{
    // Counts the line tokens in [from, to), stepping by whole tokens so that a byte inside a
    // token's number is not mistaken for one.
    int n = 0;
    for (int i = from; i < to;) {
        if (t[i] == QV_HEAD_OA)
            n++;
        // A size of zero or less still advances by one byte, otherwise the loop would not end.
        int size = precode_token_size(t + i);
        i += size > 0 ? size : 1;
    }
    return n;
}

static int reserved_name(int id)
{
    // Ids that cannot name a template: the no-name marker, the inner range, and zero or below,
    // which covers a record reference that could not be resolved.
    return id == QV_KEYW_noName || id >= QV_INNER_BASE || id <= 0;
}

// Looks a name up as if the table ended at limit; a limit of 0 searches the whole table. Callers
// pass gapBase so that a template parameter or the gap's dummy record does not hide an earlier
// declaration. Returns 0 when nothing is found, otherwise the record that cls_using_target gives
// for the hit.
int template_lookup(QVPP *edt, int nameId, int search, int limit)
{
    if (!cls_is_plain_name(nameId))
        return 0;
    int saved = edt->qv_stable_cnt;
    // The end is only ever lowered, and it is put back straight after the search, before any
    // return, because later records are appended there.
    if (limit > 0 && limit < saved)
        edt->qv_stable_cnt = limit;
    int varpos = nameId;
    int rec = QV_compile_get_variablename(edt, &varpos, search);
    edt->qv_stable_cnt = saved;
    // The position is tested against limit again, so a hit at or above it counts as not found.
    if (cls_not_found(varpos) || !cls_record_ok(edt, rec) || (limit > 0 && rec >= limit))
        return 0;
    return cls_using_target(edt, rec);
}

static int is_template(QVPP *edt, int rec)
{
    // Tests validity before reading the kind, so it may be called with 0 or a failed lookup's
    // result.
    return cls_record_ok(edt, rec) && cls_kind(edt, rec) == QV_VAR_template;
}

static int temp_kind(QVPP *edt, int rec)
{
    // Has a meaning only for template records; each caller tests the record's kind first.
    return QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char);
}

/* Skips to behind the `;` that ends the declaration (for error recovery). */
static int skip_to_semicolon(QVPP *edt, unsigned char *t, int p, int end)
{
    return cls_skip_declaration(edt, t, p, end);
}

/* The text of a declaration [from, to) as a SRCMEM row; -1 on failure. */
static int keep_text(QVPP *edt, unsigned char *t, int from, int to)
{
    // A reversed range is stored as an empty text instead of passing a negative length on.
    if (to < from)
        to = from;
    return store_template_text(edt, t + from, to - from);
}

void template_blank_tokens(unsigned char *t, int from, int to)
{
    // Replaces tokens by the same number of blanks: a five-byte name becomes five spaces, so
    // offsets already taken from textStart stay right. Line tokens are left alone, which keeps the
    // line count of the stored text.
    for (int i = from; i < to;) {
        int size = precode_token_size(t + i);
        if (size < 1)
            size = 1;
        if (t[i] != QV_HEAD_OA)
            memset(t + i, QV_HEAD_SPACE, (size_t)size);
        i += size;
    }
}

// Follows VAR_LastPos from record to the first function or alias template, or to the class
// template whose value is 0. A partial specialization stores the offset of its `<` there, which is
// not 0, so it is passed over. Records of other kinds on the chain are skipped without being
// counted. With two partial specializations in front of the primary, a start at the newest gives
// *count = 3. Returns 0, with *count untouched, when the chain ends first.
int find_primary_template(QVPP *edt, int record, int *count)
{
    int n = 0;
    for (int rec = record, guard = 0; cls_record_ok(edt, rec) && guard < 100000; guard++) {
        if (cls_kind(edt, rec) == QV_VAR_template) {
            n++;
            if (temp_kind(edt, rec) != TEMP_IS_CLASS || GET_PARA_VALUE(edt, rec) == 0) {
                if (count)
                    *count = n;
                return rec;
            }
        }
        int next = QV_VAR_FIELD(edt, rec, VAR_LastPos, int);
        // A record linked to itself would loop, so it ends the walk like a missing link; the guard
        // bounds longer cycles.
        if (next == rec)
            break;
        rec = next;
    }
    return 0;
}

/* ------------------------------------------------------------------------
 * The parameter scope gap
 */
/* Reserves the gap as one dummy record and moves the table's end behind
 * it; 0 after C1111. */
static int open_parameter_gap(QVPP *edt, TEMPLATE_DECL *td)
{
    // Position 0 means "no record" throughout, so the table starts at 4 at the earliest.
    td->gapBase = edt->qv_stable_cnt < 4 ? 4 : edt->qv_stable_cnt;
    // Asks for the gap plus 65536 bytes of room for the parameter records that will be parsed
    // behind it.
    if (!cls_reserve_table(edt, TEMP_PARAM_GAP_BYTES + 65536, LOC_GAP))
        return 0;
    if (edt->qv_stable_cnt < 4)
        edt->qv_stable_cnt = 4;
    // The pointer is formed after the reserve call, so it holds even if that call moved the table.
    unsigned char *g = edt->qv_sTable + td->gapBase;
    // Clears the dummy's head; the bytes between the head and the last eight keep whatever they
    // held.
    memset(g, 0, VAR_HEAD_SIZE);
    VAR_HEAD *h = (VAR_HEAD *)g;
    // Makes the dummy exactly TEMP_PARAM_GAP_BYTES long: VAR_BLANK_HEAD plus this extra length.
    h->exdataLen = TEMP_PARAM_GAP_BYTES - VAR_BLANK_HEAD;
    h->value = -1;
    // The last eight bytes of the gap close the dummy record: the distance TEMP_PARAM_GAP_BYTES -
    // 4, then a zero word.
    precode_put_i32(g + TEMP_PARAM_GAP_BYTES - 8, TEMP_PARAM_GAP_BYTES - 4);
    precode_put_i32(g + TEMP_PARAM_GAP_BYTES - 4, 0);
    edt->qv_stable_cnt = td->gapBase + TEMP_PARAM_GAP_BYTES;
    // The next record made is the first template parameter, directly behind the gap.
    td->params = edt->qv_stable_cnt;
    return 1;
}

/* Gives the gap back (once: records made afterwards stay). */
static void close_parameter_gap(QVPP *edt, TEMPLATE_DECL *td)
{
    // Callers close freely on every way out. Without this test, the last close in
    // compile_template_declaration would set the end back to gapBase and cut off the template
    // record just created there.
    if (td->closed)
        return;
    td->closed = 1;
    // Nothing is erased: the parameter records still lie above the new end and can be copied from
    // until the table grows over them.
    edt->qv_stable_cnt = td->gapBase;
}

/* ------------------------------------------------------------------------
 * Records
 */
/* The owner class of a record made here (see the data model). */
static void set_owner(QVPP *edt, int rec, int qualifiedClass)
{
    // The first matching case wins. In a friend operator the class being compiled becomes the
    // owner and the record is marked static.
    if (edt->fri_operator && edt->func_class_Parapos) {
        QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) = edt->func_class_Parapos;
        SET_PARA_STATE(edt, rec, QV_VSTATE_static);
        return;
    }
    if (qualifiedClass) {
        QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) = qualifiedClass;
        return;
    }
    // Fills in the enclosing class only where no owner is set, so a record rewritten in place
    // keeps the one it has.
    if (QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) == 0 && edt->DeepPos)
        QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) = edt->DeepPos;
}

// What fill_record writes into a template record, gathered first because a new record and a
// rewritten one take the same values. Callers clear it with memset, so a field they leave out is
// 0.
typedef struct RECORD_FILL {
    int tempKind;               /* TEMP_IS_* */
    int textRow;
    // Meaning depends on the kind: 0 for a primary class template or an alias, the offset of `<`
    // for a partial specialization, the offset of the declarator's name for a function template.
    // The offsets count from the start of the stored text.
    int value;                  /* VAR_VALUEpos */
    int last;                   /* VAR_LastPos */
    int defined;
    int isConst;
    unsigned int state;         /* list and head state bits */
    int count;                  /* template parameters */
    int qualifiedClass;
} RECORD_FILL;

static void fill_record(QVPP *edt, int rec, const RECORD_FILL *f, int isNew)
{
    // Writes the head of a template record and leaves the parameter records behind it alone. The
    // link, text row and value are overwritten in every case, so a caller rewriting a record must
    // first put the old link into f->last.
    VAR_HEAD *h = QV_var_head(edt, rec);
    // The namespace is recorded at the first declaration and is not changed by a later definition.
    if (isNew)
        h->defaultPos = edt->curNS;
    h->type = h->baseType = QV_VAR_template;
    h->bitLen = (unsigned char)f->tempKind;
    h->size = f->textRow;
    h->value = f->value;
    h->funcRet = edt->last_using_nsPos;
    // A link to the record itself is stored as 0, the end of the chain.
    h->lastPos = f->last == rec ? 0 : f->last;
    // One byte holds the count, so 300 parameters are stored as 255; same_function_template
    // applies the same cap before it compares.
    h->constStars = (unsigned char)(f->count > 255 ? 255 : f->count);
    if (f->isConst)
        h->state |= QV_VSTATE_func_const;
    // The old class or struct bit goes before f->state is added. A forward `struct A` followed by
    // the definition `class A {...}` thus ends with the class bit alone. A bitPos of 1 is what the
    // redefinition tests look for.
    if (f->defined) {
        h->state &= ~(QV_VSTATE_temp_is_class | QV_VSTATE_temp_is_struct);
        h->state |= QV_VSTATE_valued;
        h->bitPos = 1;
    }
    // State bits are added, not replaced, so whatever the first declaration set stays set.
    h->state |= f->state;
    set_owner(edt, rec, f->qualifiedClass);
}

/* A new template record over the parameter records at params (bytes of
 * extra data); the table's end must be back before the gap. Records that
 * outgrew the gap could be overwritten by the record itself: C1111. */
static int create_template_record(QVPP *edt, int nameId, int line, int params, int bytes)
{
    // The new record runs from gapBase to gapBase + VAR_BLANK_HEAD + bytes, and its source starts
    // at gapBase + TEMP_PARAM_GAP_BYTES. This limit keeps the copy below its source. The sum in
    // the second test is made in 64 bits so that it cannot wrap.
    if (bytes > TEMP_PARAM_GAP_BYTES - VAR_BLANK_HEAD ||
        (long long)edt->qv_stable_cnt + bytes + VAR_BLANK_HEAD >= edt->qv_stable_len) {
        QV_compile_err(1111, edt, LOC_GAP, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    return QV_compile_create_variable(edt, nameId, line, params, bytes);
}

/* Rewrites rec in place: its parameter records become the ones at params
 * (same length), with the old defaults kept where the new ones have none. */
static void replace_parameter_records(QVPP *edt, int rec, int params, int bytes)
{
    // Never writes past the extra data the old record was created with.
    if (EXDATlen(edt, rec) < bytes)
        bytes = EXDATlen(edt, rec);
    int old = rec + VAR_HEAD_SIZE;
    for (int off = 0; off + TEMP_PARAM_RECORD_SIZE <= bytes; off += TEMP_PARAM_RECORD_SIZE) {
        // Defaults are merged into the new records first, because the copy below overwrites the
        // old ones completely. A default written on both declarations is taken from the new one.
        int defOld = QV_VAR_FIELD(edt, old + off, VAR_DefaultPos, int);
        int defNew = QV_VAR_FIELD(edt, params + off, VAR_DefaultPos, int);
        if (defNew == 0 && defOld != 0)
            QV_VAR_FIELD(edt, params + off, VAR_DefaultPos, int) = defOld;
    }
    // This word of the first parameter record belongs to the record being rewritten, so it is
    // saved across the copy and put back.
    int rows = QV_VAR_FIELD(edt, old, VAR_tempDefaultPos, int);
    memmove(edt->qv_sTable + old, edt->qv_sTable + params, (size_t)bytes);
    if (bytes >= TEMP_PARAM_RECORD_SIZE)
        QV_VAR_FIELD(edt, old, VAR_tempDefaultPos, int) = rows;
}

static void update_position_word(QVPP *edt, int rec, int line)
{
    // Moves the record's position to the current file and the given line, so that a definition
    // replaces the place of the forward declaration.
    QV_VAR_FIELD(edt, rec, VAR_FILEpos, unsigned int) = QV_make_posword(edt->qv_headCurrentNo, line);
}

/* ------------------------------------------------------------------------
 * Function-template heads
 */
/* The class a qualifier record names (a typedef of a class gives the
 * class), 0 when none. */
static int qualifier_class(QVPP *edt, int rec)
{
    // A namespace or any other record that is not a typedef gives 0, so after `N::f` no class is
    // left and the caller treats the qualifier as a namespace.
    if (!cls_record_ok(edt, rec) || cls_kind(edt, rec) != QV_VAR_typedef)
        return 0;
    int cls = cls_class_of(edt, rec);
    return cls_record_ok(edt, cls) && cls_is_class_kind(cls_base_kind(edt, cls)) ? cls : 0;
}

static int is_parameter_name(QVPP *edt, int nameId, int params, int count)
{
    // Steps through the records by their fixed size; count may include a member template's inner
    // list when the caller passes it.
    for (int i = 0; i < count; i++)
        if (QV_PARA_NAME(edt, params + i * TEMP_PARAM_RECORD_SIZE) == nameId)
            return 1;
    return 0;
}

// Returns 1 when a function head was read, with *pos on its `(`, and 2 for anything else, with
// *pos where the scan stopped. *classRecord is the class qualifying the name, or 0; *tableCount is
// the number of template-ids such as `A<T>::` in that qualifier; *kindByte is the last byte read.
// The output pointers other than pos may be null.
static int read_function_head(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nameId,
                              int *classRecord, unsigned char *kindByte, unsigned int *stateBits,
                              int params, int paramCount, int *namePos, int *nameLine,
                              int *tableCount, int *qualifierStart);

// For callers that have no use for the qualifier's position, which goes into a local and is
// dropped.
int parse_function_template_head(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nameId,
                                 int *classRecord, unsigned char *kindByte, unsigned int *stateBits,
                                 int params, int paramCount, int *namePos, int *nameLine,
                                 int *tableCount)
{
    int qualifier = -1;
    return read_function_head(edt, tokens, pos, end, nameId, classRecord, kindByte, stateBits, params,
                              paramCount, namePos, nameLine, tableCount, &qualifier);
}

/* The same; *qualifierStart the first token of the qualifier written
 * before the declarator's name (-1 when it has none). */
static int read_function_head(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nameId,
                              int *classRecord, unsigned char *kindByte, unsigned int *stateBits,
                              int params, int paramCount, int *namePos, int *nameLine,
                              int *tableCount, int *qualifierStart)
{
    // The scan cannot know at first whether a qualifier belongs to the return type or to the
    // declarator, so qualStart, cls, qualifiedByTemplate and *tableCount describe the latest one
    // and are cleared when it proves to be a type's. In `N::T A<T>::f(`, N sets qualStart, T is
    // followed by a name and clears everything, `A<T>::` sets it again with *tableCount 1, and f
    // before `(` ends the scan.
    int qualStart = -1;
    unsigned char c = 0;
    unsigned int state = 0;
    int seenStatic = 0, seenExplicit = 0, seenInline = 0, seenVolatile = 0;
    // Kept as flags because their errors depend on the name, which is not known until the scan is
    // over.
    int isVirtual = 0, isMutable = 0, isExplicit = 0;
    int cls = 0, qualifiedByTemplate = 0, name = QV_KEYW_noName, at = -1, line = edt->lineNo;
    int p = *pos;
    int result = 2;
    if (nameId) *nameId = QV_KEYW_noName;
    if (classRecord) *classRecord = 0;
    if (tableCount) *tableCount = 0;
    for (int guard = 0; guard < 4096; guard++) {
        p = cls_next(edt, tokens, p, end, &c);
        if (p >= end || c == 0)
            break;
        if (c == '*' || c == '&') {
            /* `S::*`: the qualifier made a member pointer, not the name's */
            qualStart = -1;
            qualifiedByTemplate = 0;
            cls = 0;
            if (tableCount) *tableCount = 0;
            p++;
            continue;
        }
        // A `::` left in front of a name is stepped over; the names themselves decide what is a
        // qualifier.
        if (cls_is_scope(tokens, p, end)) {
            p += 2;
            continue;
        }
        // The name position is that of the `~`, so the stored offset covers the whole destructor
        // name. Without a name behind it, the scan ends with result 2.
        if (c == '~') {
            int q = cls_next(edt, tokens, p + 1, end, &c);
            if (!is_name_token(c))
                break;
            at = p;
            line = edt->lineNo;
            name = QV_KEYW_DESTRUCTOR;
            p = cls_next(edt, tokens, q + 5, end, &c);
            result = c == '(' ? 1 : 2;
            break;
        }
        if (!is_name_token(c))
            break;
        int id = cls_token_id(edt, tokens, p, end);
        if (cls_is_keyword(id)) {
            const char *repeated = NULL;
            if (id == QV_KEYWORD_static) {
                // The counter is tested before it is raised, so the second `static` is the first
                // to be reported; the scan then goes on. The other specifiers below work the same
                // way.
                if (seenStatic++) repeated = "static";
                state |= QV_VSTATE_static;
            } else if (id == QV_KEYWORD_explicit) {
                if (seenExplicit++) repeated = "explicit";
                state |= QV_VSTATE_explicit;
                isExplicit = 1;
            } else if (id == QV_KEYWORD_volatile) {
                if (seenVolatile++) repeated = "volatile";
                state |= QV_VSTATE_volatile;
            } else if (id == QV_KEYWORD_inline) {
                // Checked for repetition only; no state bit is recorded for it.
                if (seenInline++) repeated = "inline";
            } else if (id == QV_KEYWORD_mutable) {
                isMutable = 1;
            } else if (id == QV_KEYWORD_virtual) {
                isVirtual = 1;
            } else if (id == QV_KEYWORD_declspec || id == QV_KEYWORD_decltype) {
                // `declspec(...)` and `decltype(...)` are passed over with their parentheses,
                // otherwise that `(` would be taken for a parameter list.
                int q = cls_next(edt, tokens, p + 5, end, &c);
                p = c == '(' ? cls_skip_group(edt, tokens, q, end) : q;
                continue;
            } else if (id == QV_KEYWORD_operator) {
                at = p;
                line = edt->lineNo;
                int q = p + 5;
                // An op of 0 with a name behind it leads to the conversion case below. An operator
                // that is not recognised leaves the no-name marker and result 2.
                int op = parse_operator_name(edt, tokens, &q, end, cls == 0, &c, OPNAME_SKIP_TEMPLATE);
                if (op == 0 && cls_peek(edt, tokens, q, end, &c) < end && is_name_token(c)) {
                    /* `operator T()`: a conversion template; its type runs
                     * to the parameter list. */
                    int r = q;
                    for (int g = 0; g < 4096; g++) {
                        r = cls_next(edt, tokens, r, end, &c);
                        if (r >= end || c == 0 || c == '(' || c == ';' || c == '{')
                            break;
                        // A `<...>` is skipped as one group, so in `operator F<void(int)>()` the
                        // inner `(` does not end the type.
                        r = c == '<' ? cls_skip_group(edt, tokens, r, end)
                                     : r + cls_token_size(tokens, r, end);
                    }
                    if (c == '(') {
                        q = r;
                        // Every conversion template gets this one operator name whatever its type;
                        // same_conversion_type later tells them apart by their text.
                        op = edt->KEYW_buf_operator[QV_OPERATOR_COUNT - 2];
                    }
                }
                // The name alone is not enough: without a `(` behind it the result is 2.
                name = op > 0 ? op : QV_KEYW_noName;
                p = cls_next(edt, tokens, q, end, &c);
                result = c == '(' && op > 0 ? 1 : 2;
                break;
            }
            if (repeated)
                QV_compile_err(2632, edt, (intptr_t)repeated, id, 0, LOC_HEAD_REPEAT, QV_LINE_ERR);
            p += 5;
            continue;
        }
        /* A name: a qualifier, a type name or the declarator's name. */
        int nm = template_token_name(edt, tokens, p, end);
        // From here the token behind the name decides what the name was: `<`, `::`, `(`, another
        // name or a `*` or `&`.
        int q = cls_next(edt, tokens, p + 5, end, &c);
        // What follows the closing `>` decides: `A<T>::` is a qualifier, while `A<T> f` is a type.
        if (c == '<') {
            int g = cls_skip_group(edt, tokens, q, end);
            int r = cls_peek(edt, tokens, g, end, &c);
            if (cls_is_scope(tokens, r, end)) {
                if (qualStart < 0)
                    qualStart = p;
                qualifiedByTemplate = 1;
                cls = 0;
                // A count above 0 makes compile_function_template hand the declaration over as a
                // member of a class template.
                if (tableCount) (*tableCount)++;
                p = r + 2;
            } else {
                /* A template-id type: what qualified it was no declarator's. */
                qualStart = -1;
                qualifiedByTemplate = 0;
                cls = 0;
                if (tableCount) *tableCount = 0;
                p = g;
            }
            continue;
        }
        if (cls_is_scope(tokens, q, end)) {
            if (qualStart < 0)
                qualStart = p;
            // `T::` with T a template parameter names nothing that can be looked up yet, so no
            // class is recorded and later parts of the qualifier are not looked up either.
            if (is_parameter_name(edt, nm, params, paramCount)) {
                qualifiedByTemplate = 1;
                cls = 0;
            } else if (!qualifiedByTemplate) {
                // The first part of a qualifier is searched in the table below the parameter
                // records, a later part as a member of the class found so far. In `A::B::f`, A
                // comes from the table and B from A.
                int rec = cls ? 0 : template_lookup(edt, nm, QV_SEARCH_ALL, params > 0 ? params : 0);
                int found = cls;
                if (cls) {
                    int k = cls;
                    found = find_class_member(edt, &k, nm, 0, 1);
                    rec = found;
                }
                cls = qualifier_class(edt, rec);
            }
            p = q + 2;
            continue;
        }
        // A name directly before `(` is the declarator's.
        if (c == '(') {
            at = p;
            line = edt->lineNo;
            name = nm;
            result = 1;
            p = q;
            break;
        }
        // `T f`, `T *f` and `T &f` all end up here at T.
        if (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos || c == '*' || c == '&' ||
            cls_is_scope(tokens, q, end)) {
            /* A type name: its qualifiers were the type's. */
            qualStart = -1;
            qualifiedByTemplate = 0;
            cls = 0;
            if (tableCount) *tableCount = 0;
            p = q;
            continue;
        }
        /* The declarator of something that is not a function. */
        at = p;
        // The line is taken at the name, since reading on moves edt->lineNo.
        line = edt->lineNo;
        name = nm;
        result = 2;
        p = q;
        break;
    }
    // Replaces a class's own name by the constructor name, so that constructors are found and
    // chained under one id.
    if (result == 1 && cls_is_plain_name(name)) {
        int deep = edt->DeepPos;
        // Inside a class body: an unqualified function with the name of the enclosing class.
        if (cls == 0 && !qualifiedByTemplate && deep && QV_GET_PARA_NAME(edt, deep) == name) {
            state |= TEMP_STATE_CONSTRUCTOR;
            name = QV_KEYW_CONSTRUCTOR;
            // The class is marked as having a constructor as soon as the head has been read.
            SET_PARA_STATE(edt, deep, QV_VSTATE_constructor);
        } else if (cls && IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp)) {
            // For a class made from a template, the source spells the template's name while the
            // class has a name of its own. The spelled name is compared with the template's.
            int tmpl = QV_VAR_FIELD(edt, cls, VAR_tempClasspos, int);
            if (is_template(edt, tmpl) && QV_PARA_NAME(edt, tmpl) == name) {
                // Puts the class's own name into the token, so that the stored text names this
                // class and not its template.
                int own = QV_GET_PARA_NAME(edt, cls);
                if (tokens[at] == QV_HEAD_BYTE_VARIABLE)
                    precode_put_i32(tokens + at + 1, own);
                state |= TEMP_STATE_CONSTRUCTOR;
                name = QV_KEYW_CONSTRUCTOR;
                SET_PARA_STATE(edt, cls, QV_VSTATE_constructor);
            }
        }
    }
    // These errors do not change the result; the head is still returned as a function.
    if (result == 1) {
        if (isVirtual)
            QV_compile_err(2898, edt, name, 0, 0, 0, QV_LINE_ERR);
        if (edt->DeepPos && isMutable)
            QV_compile_err(2071, edt, QV_KEYW_hasName_noDef, name, LOC_HEAD_STORAGE, 0, QV_LINE_ERR);
        // `explicit` is accepted on constructors and on names that have an operator number; other
        // functions in a class body get C2071.
        if (edt->DeepPos && isExplicit && name != QV_KEYW_CONSTRUCTOR &&
            get_operator_number(edt, name) == 0)
            QV_compile_err(2071, edt, QV_KEYW_hasName_noDef, name, LOC_HEAD_STORAGE, 0, QV_LINE_ERR);
    }
    if (nameId) *nameId = name;
    // A qualifier that depends on a template reports no class.
    if (classRecord) *classRecord = qualifiedByTemplate ? 0 : cls;
    if (kindByte) *kindByte = c;
    if (stateBits) *stateBits = state;
    if (namePos) *namePos = at;
    if (nameLine) *nameLine = line;
    if (qualifierStart) *qualifierStart = qualStart;
    *pos = p;
    return result;
}

/* ------------------------------------------------------------------------
 * Class and alias templates
 */
/* The end of a class or alias template declaration at p: a body (`{`) or
 * an alias's `= type` defines it, else `;` is required. *defined set; the
 * position behind the text (the `}`, or the `;`); -1 after C2143. */
static int class_declaration_end(QVPP *edt, unsigned char *t, int p, int end, int alias,
                                 int *defined, int *after)
{
    // On -1, *after is still set to a place behind the faulty declaration, so the caller can
    // continue from there.
    unsigned char c;
    int q = cls_next(edt, t, p, end, &c);
    *defined = 0;
    // A single `:` opens a base clause; an alias has none, so it falls through to the missing `;`
    // error.
    if (c == ':' && !cls_is_scope(t, q, end) && !alias) {
        /* A base clause runs to the body. */
        int r = q + 1;
        for (int guard = 0; guard < 100000 && r < end; guard++) {
            r = cls_next(edt, t, r, end, &c);
            if (c == '{' || c == ';' || r >= end)
                break;
            // Groups are stepped over whole, so a `{` or `;` inside template arguments or
            // parentheses does not end the base clause.
            if (c == '(' || c == '<' || c == '[')
                r = cls_skip_group(edt, t, r, end);
            else
                r += cls_token_size(t, r, end);
        }
        q = r;
    }
    if (c == '{') {
        // The text ends behind the closing brace; the `;` after a class body is not part of it and
        // stays unread.
        int g = q + 1;
        scan_template_text(edt, t, &g, end);
        *defined = 1;
        *after = g;
        return g;
    }
    if (alias && c == '=') {
        // An alias is defined by its type, so its text runs through the `;` and it counts as
        // defined.
        int r = skip_to_semicolon(edt, t, q + 1, end);
        *defined = 1;
        *after = r;
        return r;
    }
    if (c == ';') {
        *after = q + 1;
        return q + 1;
    }
    cls_report_missing(edt, t, q, end, ';', LOC_MISSING_SEMICOLON);
    *after = skip_to_semicolon(edt, t, q, end);
    return -1;
}

// Reads a class, struct, union or alias template from its name on. Returns 0 when the declaration
// was dropped or no record could be made, and 1 when it was read to its end, even if a
// redeclaration error was reported. *pos is moved behind the declaration in both cases. The order
// is: name and qualifier, earlier declaration, partial arguments, end of the text, then rewrite or
// create.
static int compile_class_template(QVPP *edt, TEMPLATE_DECL *td, int *pos, int keyword, int namePos)
{
    unsigned char *t = td->tokens;
    int end = td->end;
    unsigned char c;
    int alias = keyword == QV_KEYWORD_using;
    int p = namePos;
    int nameId = template_token_name(edt, t, p, end);
    if (cls_is_keyword(nameId) || reserved_name(nameId)) {
        QV_compile_err(2115, edt, nameId, LOC_NO_NAME, 0, 0, QV_LINE_ERR);
        *pos = skip_to_semicolon(edt, t, p, end);
        return 0;
    }
    // Taken before the rest of the head is read, because the tokens that follow may lie on later
    // lines.
    td->line = edt->lineNo;
    p += 5;
    int trailNext = 0;
    parse_trailing_specifiers(edt, t, &p, end, &trailNext, 1);
    int q = cls_peek(edt, t, p, end, &c);
    int qualifiedFound = 0;
    if (cls_is_scope(t, q, end)) {
        /* `Outer::Inner` or `N::Inner`: a template declared in its class or
         * namespace, defined here; its text loses the qualifier (instances
         * are compiled as members of the owner class, or in the namespace). */
        int s = namePos, saved = edt->qv_stable_cnt;
        unsigned char nc = 0;
        // resolve_qualified_name has no limit argument, so the table's end is lowered by hand; a
        // parameter could otherwise be taken for the outer name.
        edt->qv_stable_cnt = td->gapBase;
        int r = resolve_qualified_name(edt, t, &s, end, &nc, QNAME_NO_INSTANCE, 0);
        edt->qv_stable_cnt = saved;
        // Finds the start of the last name in the qualified one. For `Outer::Inner` without spaces
        // that is namePos + 7: five bytes of name and two of `::`.
        int last = -1;
        for (int i = namePos; i < s;) {
            if (t[i] == QV_HEAD_BYTE_VARIABLE || t[i] == QV_HEAD_BYTE_parapos)
                last = i;
            int size = precode_token_size(t + i);
            i += size > 0 ? size : 1;
        }
        // The name must lead to a template of the same sort, class or alias, that belongs to a
        // class or a namespace.
        if (r <= 0 || !is_template(edt, r) || last < 0 ||
            temp_kind(edt, r) != (alias ? TEMP_IS_USING : TEMP_IS_CLASS) ||
            (QV_VAR_FIELD(edt, r, VAR_STRUCTParentpos, int) == 0 &&
             QV_VAR_FIELD(edt, r, VAR_nsIDpos, int) == 0)) {
            /* The qualified name names no class template of that class or
             * namespace. */
            int named = nameId;
            // Picks the last name written, so that the message names the member and not its outer
            // class.
            for (int i = namePos; i < end;) {
                if (t[i] == QV_HEAD_BYTE_VARIABLE || t[i] == QV_HEAD_BYTE_parapos)
                    named = template_token_name(edt, t, i, end);
                else if (!cls_is_scope(t, i, end) && t[i] > QV_HEAD_SPACE)
                    break;
                int size = cls_is_scope(t, i, end) ? 2 : precode_token_size(t + i);
                i += size > 0 ? size : 1;
            }
            QV_compile_err(2988, edt, named, LOC_TEMPLATE, 0, 0, QV_LINE_ERR);
            *pos = skip_to_semicolon(edt, t, q, end);
            return 0;
        }
        // Blanks everything before the last name and keeps that name, so the text reads like an
        // unqualified definition.
        template_blank_tokens(t, namePos, last);
        nameId = QV_PARA_NAME(edt, r);
        qualifiedFound = find_primary_template(edt, r, NULL);
        // Continues behind the whole qualified name, where a base clause, a body or `<` may
        // follow.
        p = s;
        parse_trailing_specifiers(edt, t, &p, end, &trailNext, 1);
        q = cls_peek(edt, t, p, end, &c);
    }
    // A `<` behind the name means a partial specialization or, if `::` follows the arguments, a
    // member's definition.
    int partial = c == '<';
    int declaredName = nameId;
    int found = qualifiedFound;
    if (qualifiedFound) {
        /* found above */
    } else if (!partial) {
        // A new template may shadow one of an outer scope, so only the namespace and the local
        // scope are searched. When the namespace lookup has changed declaredName without finding a
        // record, the plain lookup is skipped and the new record takes the changed name.
        found = td->noNamespace ? 0 : cls_namespace_lookup(edt, nameId, &declaredName);
        if (!found && declaredName == nameId)
            found = template_lookup(edt, nameId, QV_SEARCH_LOCAL, td->gapBase);
    } else {
        // The primary template may be visible from an outer scope, so all scopes are searched. The
        // new record takes the found record's name, which keeps both under one name.
        int vector = nameId;
        found = cls_namespace_lookup(edt, nameId, &vector);
        if (!found)
            found = template_lookup(edt, nameId, QV_SEARCH_ALL, td->gapBase);
        else
            declaredName = QV_PARA_NAME(edt, found);
    }

    RECORD_FILL f;
    memset(&f, 0, sizeof f);
    f.tempKind = alias ? TEMP_IS_USING : TEMP_IS_CLASS;
    f.count = td->count;
    // A union sets neither bit.
    f.state = keyword == QV_KEYWORD_class ? QV_VSTATE_temp_is_class
            : keyword == QV_KEYWORD_struct ? QV_VSTATE_temp_is_struct : 0;
    // The moreargs bit of the template's list is dropped; in a function template that bit
    // describes the function's own parameters.
    f.state |= td->listState & ~QV_VSTATE_moreargs;

    if (!partial) {
        // A pack followed by further parameters is reported on a primary class template, but not
        // on a partial specialization or an alias.
        if (!alias && td->pack) {
            QV_compile_err(3525, edt, td->pack, 0, 0, 0, QV_LINE_ERR);
        }
        // The lookup may give a partial specialization; a redeclaration has to be compared with
        // the primary.
        if (is_template(edt, found) && temp_kind(edt, found) == f.tempKind)
            found = find_primary_template(edt, found, NULL);
    } else {
        if (!is_template(edt, found)) {
            cls_report_missing(edt, t, q, end, ';', LOC_PARTIAL);
            *pos = skip_to_semicolon(edt, t, q, end);
            return 0;
        }
        int primary = find_primary_template(edt, found, NULL);
        int g = cls_skip_group(edt, t, q, end);
        int r = cls_peek(edt, t, g, end, &c);
        // `A<T*>::f` is no specialization but the definition of a member, so reading starts again
        // from textStart in the member code.
        if (cls_is_scope(t, r, end)) {
            int mp = td->textStart;
            int ok = compile_member_definition(edt, t, &mp, end, td->textStart, td->params, td->count,
                                               0, 0);
            *pos = mp;
            return ok;
        }
        // Defaults on a partial specialization are reported and the declaration is still
        // processed.
        if (td->hasDefault)
            QV_compile_err(2756, edt, found, 0, 0, 0, QV_LINE_ERR);
        // Taken from the heap and released after the head check, which still reads the arguments,
        // and before either outcome is handled.
        ARGDATA *args = (ARGDATA *)calloc(QV_TMP_PARA_NUM, sizeof(ARGDATA));
        if (!args) {
            QV_compile_err(1111, edt, LOC_PARTIAL, 0, 0, 0, QV_LINE_ERR);
            *pos = skip_to_semicolon(edt, t, q, end);
            return 0;
        }
        int ap = q;
        // A negative n means the arguments could not be read; the check below is then not called.
        int n = parse_template_args(edt, t, &ap, end, args, QV_TMP_PARA_NUM, primary, td->params,
                                    td->count, primary, NULL);
        int accepted = n >= 0 && check_partial_specialization_head(edt, t, found, primary, args, n,
                                                                   td->params, td->count);
        free(args);
        if (!accepted) {
            *pos = skip_to_semicolon(edt, t, ap, end);
            return 0;
        }
        // The new specialization goes in front of the record the lookup gave, which becomes the
        // next one on the chain.
        f.last = found;
        // For `struct A<T*>` without spaces this is 10: five bytes for the keyword and five for
        // the name. The name always stands before the `<`, so the offset is above 0, and that is
        // how find_primary_template tells a specialization from a primary.
        f.value = q - td->textStart;
        p = ap;
        // Cleared so that the redeclaration branch is passed over and a new record is made.
        found = 0;
    }

    int defined = 0, after = p;
    int textEnd = class_declaration_end(edt, t, p, end, alias, &defined, &after);
    if (textEnd < 0) {
        *pos = after;
        return 0;
    }
    *pos = after;
    f.defined = defined;

    if (found && !partial) {
        if (alias) {
            QV_compile_err(2386, edt, found, 0, 0, LOC_REDEFINED, QV_LINE_ERR);
            return 1;
        }
        // Equal extra lengths mean the same number of parameter records; a difference is reported
        // as another kind of declaration.
        if (!is_template(edt, found) || temp_kind(edt, found) != TEMP_IS_CLASS ||
            EXDATlen(edt, found) != td->paramBytes) {
            QV_compile_err(2097, edt, found, LOC_REDEFINED, 0, 0, QV_LINE_ERR);
            return 1;
        }
        if (defined && QV_VAR_FIELD(edt, found, VAR_BITpos, unsigned char) == 1) {
            QV_compile_err(2953, edt, found, LOC_REDEFINED, 0, 0, QV_LINE_ERR);
            return 1;
        }
        compare_template_parameters(edt, found, td->paramBytes, t, td->params, defined ? 1 : 0);
        // A repeated forward declaration is compared and then leaves text, position and link as
        // they are. A definition is written into the existing record, so links and instances that
        // refer to its position stay valid.
        if (defined) {
            int row = keep_text(edt, t, td->textStart, textEnd);
            update_position_word(edt, found, td->line);
            f.textRow = row;
            // fill_record overwrites the link, so the old one is passed through.
            f.last = QV_VAR_FIELD(edt, found, VAR_LastPos, int);
            fill_record(edt, found, &f, 0);
        }
        return 1;
    }
    int row = keep_text(edt, t, td->textStart, textEnd);
    if (row < 0)
        f.value = 0;
    f.textRow = row;
    // Closed only now: the lookups and the text storage are done, and the record must start at
    // gapBase. The create call reads the parameters from above the table's end.
    close_parameter_gap(edt, td);
    int rec = create_template_record(edt, declaredName, td->line, td->params, td->paramBytes);
    if (!rec)
        return 0;
    fill_record(edt, rec, &f, 1);
    return 1;
}

/* ------------------------------------------------------------------------
 * Function templates
 */

/* Same declaration: same extra length and count, equal parameter records,
 * same const-ness (and, unqualified, the same text before the name). */
/* The length of the type of a conversion template's `operator type (`,
 * from the token behind `operator`; -1 when the text is no such head. */
static int conversion_type_length(QVPP *edt, unsigned char *t, int at, int end)
{
    // Counts the bytes between the five-byte `operator` token and the `(`. Without spaces,
    // `operator T(` gives 5 and `operator T*(` gives 6.
    unsigned char c;
    if (cls_token_id(edt, t, at, end) != QV_KEYWORD_operator)
        return -1;
    int r = at + 5;
    for (int g = 0; g < 4096; g++) {
        r = cls_next(edt, t, r, end, &c);
        if (r >= end || c == 0 || c == ';' || c == '{')
            return -1;
        if (c == '(')
            return r - (at + 5);
        // Template arguments are skipped whole, so a `(` inside them does not end the type.
        r = c == '<' ? cls_skip_group(edt, t, r, end) : r + cls_token_size(t, r, end);
    }
    return -1;
}

/* Two conversion templates are one only when they convert to the same
 * type: `operator T*()` is not `operator T()`. */
int conversion_template_type(QVPP *edt, int tmpl, unsigned char **text, int *start, int *length)
{
    // Finds the type in the stored text through the record's value, the offset of the `operator`
    // token. *text points into the stored row and is not a copy, so the caller must not release
    // it. Returns 0 when there is no stored text, the offset does not fit or no type can be read
    // there.
    int row = QV_VAR_FIELD(edt, tmpl, VAR_SRCpos, int);
    if (row < 0 || row >= edt->template_srccnt || !edt->template_srcPointer[row].buf)
        return 0;
    int len = edt->template_srcPointer[row].len;
    int at = GET_PARA_VALUE(edt, tmpl);
    // The whole five-byte `operator` token must lie inside the text before the type behind it is
    // read.
    if (at < 0 || at + 5 > len)
        return 0;
    *text = edt->template_srcPointer[row].buf;
    *start = at + 5;
    *length = conversion_type_length(edt, *text, at, len);
    return *length >= 0;
}

static int same_conversion_type(QVPP *edt, int rec, TEMPLATE_DECL *td, int namePos)
{
    // Other names carry no type, so there is nothing to tell apart.
    if (QV_PARA_NAME(edt, rec) != edt->KEYW_buf_operator[QV_OPERATOR_COUNT - 2])
        return 1;
    unsigned char *old = NULL;
    int oldStart = 0, oldLen = -1;
    int newLen = conversion_type_length(edt, td->tokens, namePos, td->end);
    // When a type cannot be read on one side, the two match only if it cannot be read on the other
    // side either; oldLen keeps its -1 if there was no stored text.
    if (!conversion_template_type(edt, rec, &old, &oldStart, &oldLen) || newLen < 0)
        return newLen < 0 && oldLen < 0;
    return compare_token_texts(edt, td->tokens + namePos + 5, newLen, old + oldStart, oldLen, rec,
                               td->params) == 0;
}

static int same_function_template(QVPP *edt, int rec, TEMPLATE_DECL *td, int bytes, int isConst,
                                  int nameOffset, int compareText)
{
    // Overload chains also hold ordinary functions, which never match.
    if (!is_template(edt, rec) || temp_kind(edt, rec) != TEMP_IS_FUNC)
        return 0;
    // Length alone is not enough: `template<class T, class U> f(T)` and `template<class T> f(T,
    // T)` both have three records, 168 bytes, but counts of 2 and 1.
    if (EXDATlen(edt, rec) != bytes ||
        QV_VAR_FIELD(edt, rec, VAR_TypeNumPos, unsigned char) != (td->count > 255 ? 255 : td->count))
        return 0;
    // Both sides are reduced to 0 or 1, as the state bit and isConst need not have the same value.
    if (((GET_PARA_STATE(edt, rec) & QV_VSTATE_func_const) != 0) != (isConst != 0))
        return 0;
    if (!compare_template_parameters(edt, rec, bytes, td->tokens, td->params, -1))
        return 0;
    // With compareText 0, equal parameters are enough. Members defined outside their class use
    // this, since their text holds a qualifier that the declaration in the class does not.
    if (!compareText)
        return 1;
    int row = QV_VAR_FIELD(edt, rec, VAR_SRCpos, int);
    if (row < 0 || row >= edt->template_srccnt || !edt->template_srcPointer[row].buf)
        return 0;
    // The value is the offset of the name, so it is also the length of the text before the name.
    // That text holds the return type, and templates that differ in it stay separate overloads.
    int oldLen = GET_PARA_VALUE(edt, rec);
    if (oldLen < 0 || oldLen > edt->template_srcPointer[row].len)
        return 0;
    return compare_token_texts(edt, td->tokens + td->textStart, nameOffset,
                               edt->template_srcPointer[row].buf, oldLen, 0, 0) == 0;
}

static int next_overload(QVPP *edt, int rec)
{
    // Ends the chain with 0 at a missing or invalid link and at a record linked to itself.
    int n = QV_VAR_FIELD(edt, rec, VAR_LastPos, int);
    return n != rec && cls_record_ok(edt, n) ? n : 0;
}

// Compiles a function template from headPos, which lies behind the inner list for a member
// template, while the stored text starts at textStart. It parses the function's parameters behind
// the template's, finds the end of the declaration, searches the overloads for the same template,
// and then rewrites that record or adds a new one to the chain. Returns 1 also after redefinition
// errors.
static int compile_function_template(QVPP *edt, TEMPLATE_DECL *td, int *pos, int headPos)
{
    unsigned char *t = td->tokens;
    int end = td->end;
    unsigned char c;
    int p = headPos;
    int nameId = 0, cls = 0, namePos = -1, nameLine = 0, tables = 0;
    unsigned char kindByte = 0;
    unsigned int headState = 0;
    int params = td->params, count = td->count;
    // Counts the inner list as well, so that a qualifier using an inner parameter is recognised
    // too.
    int named = (td->paramBytes + td->innerBytes) / TEMP_PARAM_RECORD_SIZE;
    int qualStart = -1;
    int head = read_function_head(edt, t, &p, end, &nameId, &cls, &kindByte, &headState, params, named,
                                  &namePos, &nameLine, &tables, &qualStart);
    if (head != 1 || tables > 0) {
        /* Not a function, or a member of a class template named through
         * its template-id (`A<T>::f`): kept as a member-definition row,
         * compiled for each instance that needs it. */
        int mp = td->textStart;
        int ok = compile_member_definition(edt, t, &mp, end, td->textStart, td->params, td->count,
                                           0, 1);
        *pos = mp;
        return ok;
    }
    td->line = nameLine;
    /* The function parameters follow the template's (and a member
     * template's inner) records. */
    int savedClass = edt->func_class_Parapos;
    // While the parameters are parsed, the qualifying class is the current function class; the old
    // value is put back right after, before any return.
    edt->func_class_Parapos = cls;
    unsigned char ob = 0;
    int fd = 0;
    unsigned int fstate = 0;
    // read_function_head stopped on the `(`, so the list starts one byte further.
    int fp = p + 1;
    int funcStart = edt->qv_stable_cnt;
    parse_template_parameter_list(edt, t, &fp, end, &ob, &fd, &fstate, ')', params, named);
    edt->func_class_Parapos = savedClass;
    int funcBytes = edt->qv_stable_cnt - funcStart;
    if (funcBytes < 0)
        funcBytes = 0;
    // Size of the whole block at td->params. `template<class T> void f(T, int)` has one template
    // and two function parameters, so three records of 56 bytes, 168 in all.
    int bytes = td->paramBytes + td->innerBytes + funcBytes;

    p = cls_next(edt, t, fp, end, &c);
    if (c == '[')
        p = cls_next(edt, t, cls_skip_group(edt, t, p, end), end, &c);
    int trail = 0, trailNext = 0;
    if (c == QV_HEAD_BYTE_VARIABLE)
        trail = parse_trailing_specifiers(edt, t, &p, end, &trailNext, 0);
    // Part of the template's identity: a const and a non-const member with equal parameters are
    // two overloads.
    int isConst = (trail & TRAIL_CONST) != 0;
    p = cls_next(edt, t, p, end, &c);
    int defined = 0, textEnd = -1, after = p;
    // Each round either finds the end at `{` or `;`, or steps over one part that may stand before
    // it. textEnd stays -1 when neither is reached.
    for (int guard = 0; guard < 4096 && p < end; guard++) {
        if (c == '{') {
            int g = p + 1;
            scan_template_text(edt, t, &g, end);
            // Only a body makes a definition; a declaration ending in `;`, `= delete` included,
            // leaves defined at 0.
            defined = 1;
            textEnd = after = g;
            break;
        }
        if (c == ';') {
            textEnd = after = p + 1;
            break;
        }
        if (c == '=') {
            /* `= delete` (and `= default`) end at the `;`. */
            int r = cls_next(edt, t, p + 1, end, &c);
            if (c == QV_HEAD_BYTE_VARIABLE && (cls_token_id(edt, t, r, end) == QV_KEYWORD_delete ||
                                              cls_token_id(edt, t, r, end) == QV_KEYWORD_default)) {
                p = cls_next(edt, t, r + 5, end, &c);
                continue;
            }
            // A `=` followed by anything other than `delete` or `default` ends in the missing `;`
            // error.
            break;
        }
        if ((c == '-' && p + 1 < end && t[p + 1] == '>') || c == ':') {
            /* A trailing return type or a constructor's initializer list
             * runs to the body or the `;`. */
            int r = p + 1;
            unsigned char d;
            for (int g2 = 0; g2 < 100000 && r < end; g2++) {
                r = cls_next(edt, t, r, end, &d);
                if (d == '{' || d == ';' || r >= end)
                    break;
                // Groups are skipped whole, so braces and semicolons within initializer arguments
                // do not end the search.
                if (d == '(' || d == '[' || d == '<')
                    r = cls_skip_group(edt, t, r, end);
                else
                    r += cls_token_size(t, r, end);
            }
            p = cls_next(edt, t, r, end, &c);
            continue;
        }
        break;
    }
    if (textEnd < 0) {
        cls_report_missing(edt, t, p, end, ';', LOC_MISSING_SEMICOLON);
        *pos = skip_to_semicolon(edt, t, p, end);
        // Closed here although the entry point closes again; the second call does nothing.
        close_parameter_gap(edt, td);
        return 0;
    }
    *pos = after;

    RECORD_FILL f;
    memset(&f, 0, sizeof f);
    f.tempKind = TEMP_IS_FUNC;
    f.count = count;
    f.defined = defined;
    f.isConst = isConst;
    // Here moreargs comes from the function's own parameter list, and the template list's bit is
    // masked out.
    f.state = headState | (td->listState & ~QV_VSTATE_moreargs) | (fstate & QV_VSTATE_moreargs);
    f.value = namePos - td->textStart;
    f.qualifiedClass = cls;
    int nameOffset = namePos - td->textStart;

    // target is the earlier declaration of this same template, to be rewritten; chain is the
    // newest overload, to be linked behind a new record.
    int target = 0;
    int chain = 0;
    int declared = nameId;
    if (cls) {
        // find_class_member gets a copy because it takes the class by address, and cls is needed
        // unchanged later.
        int k = cls;
        int member = find_class_member(edt, &k, nameId, 0, 1);
        for (int r = member, guard = 0; r && guard < 100000; r = next_overload(edt, r), guard++) {
            if (same_function_template(edt, r, td, bytes, isConst, nameOffset, 0) &&
                same_conversion_type(edt, r, td, namePos)) {
                target = r;
                break;
            }
        }
        if (target) {
            // A second body for the same member is reported as C2995 and the first one stays.
            if (QV_VAR_FIELD(edt, target, VAR_BITpos, unsigned char) == 1 && defined) {
                QV_compile_err(2995, edt, target, 0, 0, 0, QV_LINE_ERR);
                close_parameter_gap(edt, td);
                return 1;
            }
        } else if (!member) {
            // C2039 when the class has no member of that name, C2244 when it has some but none
            // with these parameters.
            QV_compile_err(2039, edt, nameId, cls, LOC_MEMBER, 0, QV_LINE_ERR);
        } else {
            int spelled = member;
            QV_compile_err(2244, edt, spelled, 0, 0, 0, QV_LINE_ERR);
        }
    } else {
        int found = 0;
        if (cls_is_plain_name(nameId) || nameId == QV_KEYW_CONSTRUCTOR) {
            // Constructors share one name across classes, so only the current layer is searched,
            // not the outer scopes.
            if (nameId == QV_KEYW_CONSTRUCTOR && edt->DeepPos) {
                /* The constructors declared so far in the class body. */
                int saved = edt->qv_stable_cnt;
                // With the end at gapBase the current layer is the class body and not the
                // parameter scope behind the gap.
                edt->qv_stable_cnt = td->gapBase;
                found = find_name_in_current_layer(edt, QV_KEYW_CONSTRUCTOR);
                edt->qv_stable_cnt = saved;
                if (!cls_record_ok(edt, found) || found >= td->gapBase)
                    found = 0;
            } else if (qualStart >= 0 && qualStart < namePos) {
                /* `N::f`: the declaration in the namespace. */
                int s2 = qualStart, saved = edt->qv_stable_cnt;
                unsigned char nc = 0;
                edt->qv_stable_cnt = td->gapBase;
                int r = resolve_qualified_name(edt, t, &s2, end, &nc, QNAME_NO_INSTANCE, 0);
                edt->qv_stable_cnt = saved;
                found = cls_record_ok(edt, r) && r < td->gapBase ? r : 0;
                if (found) {
                    // The record's own name is used for the new overload, so it joins the
                    // namespace's declarations.
                    declared = QV_PARA_NAME(edt, found);
                    /* Instances are compiled inside the template's
                     * namespace: the qualifier leaves the text (lines kept). */
                    template_blank_tokens(t, qualStart, namePos);
                }
            } else {
                // Same rule as for class templates: a name changed by the namespace lookup is not
                // searched for again.
                found = td->noNamespace ? 0 : cls_namespace_lookup(edt, nameId, &declared);
                if (!found && declared == nameId)
                    found = template_lookup(edt, nameId, QV_SEARCH_LOCAL, td->gapBase);
            }
        } else if (nameId > 0) {
            // Operator names are not plain names and skip the namespace lookup.
            found = template_lookup(edt, nameId, QV_SEARCH_LOCAL, td->gapBase);
        }
        /* A namespace qualifier is not part of the text before the name. */
        int before = qualStart >= 0 && qualStart < namePos ? qualStart - td->textStart : nameOffset;
        for (int r = found, guard = 0; r && guard < 100000; r = next_overload(edt, r), guard++) {
            if (same_function_template(edt, r, td, bytes, isConst, before, 1) &&
                same_conversion_type(edt, r, td, namePos)) {
                target = r;
                break;
            }
        }
        if (target) {
            // Inside a class body even a repeated declaration without a body is an error.
            if (edt->DeepPos) {
                QV_compile_err(2953, edt, target, LOC_REDEFINED, 0, 0, QV_LINE_ERR);
                close_parameter_gap(edt, td);
                return 1;
            }
            // Outside a class, declaring the same template again is allowed and changes nothing.
            if (!defined) {
                close_parameter_gap(edt, td);
                return 1;
            }
            if (QV_VAR_FIELD(edt, target, VAR_BITpos, unsigned char) == 1) {
                QV_compile_err(2953, edt, target, LOC_REDEFINED, 0, 0, QV_LINE_ERR);
                close_parameter_gap(edt, td);
                return 1;
            }
        } else if (found) {
            // Same name but another template: the new record is linked in front as a further
            // overload. A name that is neither a function, a function template nor a using
            // declaration is reported.
            chain = found;
            int fk = cls_kind(edt, found);
            if (!(fk == QV_VAR_template && temp_kind(edt, found) == TEMP_IS_FUNC) &&
                !cls_is_function(edt, found) && fk != QV_VAR_using)
                QV_compile_err(2097, edt, found, LOC_REDEFINED, 0, 0, QV_LINE_ERR);
        }
    }

    // Done after the comparisons and before the text is stored. Blanks take the same room, so
    // f.value still points at the name.
    if (cls && qualStart >= 0 && qualStart < namePos)
        template_blank_tokens(t, qualStart, namePos);
    int row = keep_text(edt, t, td->textStart, textEnd);
    // Without a stored text the offset of the name would refer to nothing.
    if (row < 0)
        f.value = 0;
    f.textRow = row;
    if (target) {
        // The gap is still open here, so the new parameter records are below the table's end while
        // they are copied into the old record.
        replace_parameter_records(edt, target, td->params, bytes);
        update_position_word(edt, target, td->line);
        // Keeps the record's place in the overload chain, since fill_record writes the link again.
        f.last = QV_VAR_FIELD(edt, target, VAR_LastPos, int);
        fill_record(edt, target, &f, 0);
        close_parameter_gap(edt, td);
        return 1;
    }
    f.last = chain;
    close_parameter_gap(edt, td);
    int rec = create_template_record(edt, declared, td->line, td->params, bytes);
    if (!rec)
        return 0;
    fill_record(edt, rec, &f, 1);
    // These two rules need the finished record for their message: C2270 for const outside a class,
    // C2801 for a conversion operator that is no member.
    if (isConst && !edt->DeepPos && !cls)
        QV_compile_err(2270, edt, rec, 0, 0, 0, QV_LINE_ERR);
    if (!edt->DeepPos && !cls && nameId == edt->KEYW_buf_operator[QV_OPERATOR_COUNT - 2])
        QV_compile_err(2801, edt, rec, LOC_CONVERSION, 0, 0, QV_LINE_ERR);
    return 1;
}

/* ------------------------------------------------------------------------
 * Friend templates
 */
static int compile_friend_template(QVPP *edt, TEMPLATE_DECL *td, int *pos, int friendAt, int namePos,
                                   int templatePos)
{
    // Handles the three friend forms: a class template, which is recorded by name; a function
    // template with a body, which is deferred; and a function declaration, which is recorded with
    // any earlier declaration that is found.
    unsigned char *t = td->tokens;
    int end = td->end;
    unsigned char c;
    int id = cls_token_id(edt, t, namePos, end);
    if (id == QV_KEYWORD_class || id == QV_KEYWORD_struct || id == QV_KEYWORD_union) {
        int p = namePos + 5;
        int q = cls_next(edt, t, p, end, &c);
        // A friend class without a name gets the marker, and no friend record is made for it.
        int name = is_name_token(c) ? template_token_name(edt, t, q, end) : QV_KEYW_noName;
        int rec = 0;
        p = q + (is_name_token(c) ? 5 : 0);
        int r = cls_peek(edt, t, p, end, &c);
        if (cls_is_scope(t, r, end)) {
            int s = q;
            unsigned char nc;
            rec = resolve_qualified_name(edt, t, &s, end, &nc, QNAME_NO_INSTANCE, 0);
            if (rec > 0) {
                name = QV_PARA_NAME(edt, rec);
                p = s;
            } else {
                rec = 0;
            }
        } else {
            // The limit hides this declaration's own parameters, so `template<class T> friend
            // class T2` is not matched against its list.
            rec = template_lookup(edt, name, QV_SEARCH_ALL, td->gapBase);
        }
        // Must come before the friend record is added: closing afterwards would drop it from the
        // table.
        close_parameter_gap(edt, td);
        if (edt->DeepPos && name != QV_KEYW_noName)
            add_friend_record(edt, name, rec, edt->lineNo);
        *pos = skip_to_semicolon(edt, t, p, end);
        return 1;
    }
    /* A function template. */
    int p = namePos;
    int nameId = 0, cls = 0, at = -1, line = 0, tables = 0;
    unsigned char kb = 0;
    unsigned int st = 0;
    int head = parse_function_template_head(edt, t, &p, end, &nameId, &cls, &kb, &st, td->params,
                                            td->count, &at, &line, &tables);
    // Anything that is not a function head is skipped without a friend record and still counts as
    // handled.
    if (head != 1) {
        close_parameter_gap(edt, td);
        *pos = skip_to_semicolon(edt, t, p, end);
        return 1;
    }
    // The parameters are stepped over here and not parsed into records; the friend entry takes a
    // name, a record and a line.
    int q = cls_skip_group(edt, t, p, end);
    int trailNext = 0;
    parse_trailing_specifiers(edt, t, &q, end, &trailNext, 0);
    int r = cls_peek(edt, t, q, end, &c);
    close_parameter_gap(edt, td);
    // A body in a class needs the start of the whole declaration, `template` included, because the
    // kept text is compiled later as a declaration of its own.
    if (c == '{' && edt->DeepPos && templatePos >= 0) {
        /* Blanked, the kept text is an ordinary template definition. */
        if (friendAt >= 0 && friendAt + 5 <= end)
            memset(t + friendAt, QV_HEAD_SPACE, 5);
        int b = r;
        defer_friend_definition(edt, t, &b, end, templatePos, edt->lineNo);
        *pos = b;
        return 1;
    }
    if (edt->DeepPos && nameId != QV_KEYW_noName) {
        // The gap is already closed, so no limit is needed to keep the parameters out of the
        // search.
        int rec = cls ? 0 : template_lookup(edt, nameId, QV_SEARCH_ALL, 0);
        if (cls) {
            int k = cls;
            rec = find_class_member(edt, &k, nameId, 0, 1);
        }
        add_friend_record(edt, nameId, rec, line);
    }
    // A body that was not deferred is skipped to its closing brace, as there is no `;` behind it
    // to look for.
    if (c == '{') {
        *pos = cls_skip_group(edt, t, r, end);
        return 1;
    }
    *pos = skip_to_semicolon(edt, t, q, end);
    return 1;
}

// Adds a friend record for an existing template named at *pos. Returns 0 with *pos unchanged when
// the name leads to no template or the record cannot be made, so the caller can try another
// reading.
int add_template_friend(QVPP *edt, unsigned char *tokens, int *pos, int end, int nameId,
                        int templateRecord)
{
    unsigned char c;
    int p = cls_next(edt, tokens, *pos, end, &c);
    if (is_name_token(c)) {
        // A name given by the caller wins; the token is stepped over either way.
        if (nameId <= 0 || nameId == QV_KEYW_noName)
            nameId = template_token_name(edt, tokens, p, end);
        p = cls_next(edt, tokens, p + 5, end, &c);
    }
    int rec = templateRecord;
    if (!is_template(edt, rec))
        rec = template_lookup(edt, nameId, QV_SEARCH_ALL, 0);
    if (!is_template(edt, rec))
        return 0;
    if (c == '<') {
        int q = p;
        // Called without an argument array, just to get behind the closing `>`.
        parse_template_args(edt, tokens, &q, end, NULL, 0, 0, 0, 0, 0, NULL);
        p = q;
    }
    int r = QV_compile_create_variable(edt, QV_KEYW_ClassFriend, edt->lineNo, 0, 0);
    if (!r)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, r);
    h->type = h->baseType = QV_VAR_friend;
    // Both the name and the record are kept, so the friend can be matched by either.
    QV_VAR_FIELD(edt, r, VAR_FRIENDpos, int) = QV_PARA_NAME(edt, rec);
    QV_VAR_FIELD(edt, r, VAR_FRIENDparaPos, int) = rec;
    *pos = p;
    return 1;
}

/* ------------------------------------------------------------------------
 * Entry
 */
int compile_template_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nameOut,
                                 int noNamespace, int *kindOut, int *templateOut, int friendPos,
                                 int friendLine)
{
    (void)friendLine;
    // Cleared first, so the early error returns leave zeros in the outputs.
    if (nameOut) *nameOut = 0;
    if (kindOut) *kindOut = 0;
    if (templateOut) *templateOut = 0;
    unsigned char c;
    int entry = *pos;
    // If the token directly before the entry is the `template` keyword, the declaration starts
    // there; otherwise the caller's friendPos is used. A deferred friend definition needs this
    // start.
    int templatePos = entry >= 5 && tokens[entry - 5] == QV_HEAD_BYTE_VARIABLE &&
                      cls_token_id(edt, tokens, entry - 5, end) == QV_KEYWORD_template
                    ? entry - 5 : friendPos;
    int p = cls_next(edt, tokens, entry, end, &c);
    // A name right behind `template` is an explicit instantiation, as in `template class A<int>;`,
    // passed on as form 2.
    if (is_name_token(c)) {
        *pos = p;
        return compile_explicit_template(edt, tokens, pos, end, 2, nameOut, kindOut, templateOut);
    }
    if (c != '<') {
        QV_compile_err(2988, edt, QV_KEYW_noName, LOC_TEMPLATE, 0, 0, QV_LINE_ERR);
        *pos = skip_to_semicolon(edt, tokens, p, end);
        return 0;
    }
    int open = p;
    int q = cls_next(edt, tokens, open + 1, end, &c);
    // An empty list is an explicit specialization, passed on as form 1 from the name behind `<>`.
    if (c == '>') {
        int r = cls_next(edt, tokens, q + 1, end, &c);
        if (!is_name_token(c)) {
            QV_compile_err(2988, edt, QV_KEYW_noName, LOC_EXPLICIT, 0, 0, QV_LINE_ERR);
            *pos = r;
            return 0;
        }
        *pos = r;
        return compile_explicit_template(edt, tokens, pos, end, 1, nameOut, kindOut, templateOut);
    }

    TEMPLATE_DECL td;
    // Also sets closed to 0, without which the gap would not be given back.
    memset(&td, 0, sizeof td);
    td.tokens = tokens;
    td.end = end;
    td.noNamespace = noNamespace;

    /* A silent scan first: enumerations written in the list are defined
     * outside the parameter scope. */
    {
        int line = edt->lineNo, file = edt->qv_headCurrentNo, warn = edt->nowr_warn;
        // The level is raised to 2 if it is lower and left alone if it is higher; afterwards the
        // old value returns. Line and file are put back too, so the second parse counts from the
        // same place.
        if (edt->nowr_warn < 2)
            edt->nowr_warn = 2;
        int s = open + 1;
        parse_template_parameter_list(edt, tokens, &s, end, NULL, NULL, NULL, '>', 0, 0);
        edt->nowr_warn = warn;
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
    }
    // What the silent scan defined lies below gapBase and therefore outlives the gap.
    if (!open_parameter_gap(edt, &td)) {
        *pos = skip_to_semicolon(edt, tokens, open, end);
        return 0;
    }
    unsigned char ob = 0;
    int lp = open + 1;
    td.pack = parse_template_parameter_list(edt, tokens, &lp, end, &ob, &td.hasDefault, &td.listState,
                                            '>', 0, 0);
    // Whatever the list added behind the gap is the parameter block, and its size over the record
    // size gives the count.
    td.paramBytes = edt->qv_stable_cnt - td.params;
    if (td.paramBytes < 0)
        td.paramBytes = 0;
    td.count = td.paramBytes / TEMP_PARAM_RECORD_SIZE;
    // Taken before any leading blanks or `::` are skipped, so those belong to the stored text.
    td.textStart = lp;

    p = cls_next(edt, tokens, lp, end, &c);
    // One `::` in front of the declaration is accepted and skipped; a lone `:` is a syntax error.
    if (cls_is_scope(tokens, p, end)) {
        p = cls_next(edt, tokens, p + 2, end, &c);
    } else if (c == ':') {
        QV_compile_err(2059, edt, 0, 0, ':', LOC_TEMPLATE, QV_LINE_ERR);
        close_parameter_gap(edt, &td);
        *pos = skip_to_semicolon(edt, tokens, p, end);
        return 0;
    }
    if (!is_name_token(c)) {
        QV_compile_err(2988, edt, QV_KEYW_noName, LOC_TEMPLATE, 0, 0, QV_LINE_ERR);
        close_parameter_gap(edt, &td);
        *pos = skip_to_semicolon(edt, tokens, p, end);
        return 0;
    }
    int friendAt = -1;
    int id = cls_token_id(edt, tokens, p, end);
    if (id == QV_KEYWORD_friend) {
        friendAt = p;
        p = cls_next(edt, tokens, p + 5, end, &c);
        if (!is_name_token(c)) {
            close_parameter_gap(edt, &td);
            *pos = skip_to_semicolon(edt, tokens, p, end);
            return 0;
        }
        int ok = compile_friend_template(edt, &td, pos, friendAt, p, templatePos);
        // Has an effect only when the friend path returned without closing the gap itself.
        close_parameter_gap(edt, &td);
        return ok;
    }
    int ok;
    if (id == QV_KEYWORD_class || id == QV_KEYWORD_struct || id == QV_KEYWORD_union ||
        id == QV_KEYWORD_using) {
        int n = cls_next(edt, tokens, p + 5, end, &c);
        if (is_name_token(c) && cls_token_id(edt, tokens, n, end) == QV_KEYWORD_declspec) {
            int guid = 0;
            // The uuid is read just to get behind it; its value is not kept.
            int s = n;
            parse_uuid(edt, tokens, &s, end, &guid);
            n = cls_next(edt, tokens, s, end, &c);
        }
        if (!is_name_token(c)) {
            QV_compile_err(2115, edt, QV_KEYW_noName, LOC_NO_NAME, 0, 0, QV_LINE_ERR);
            close_parameter_gap(edt, &td);
            *pos = skip_to_semicolon(edt, tokens, n, end);
            return 0;
        }
        ok = compile_class_template(edt, &td, pos, id, n);
    } else if (id == QV_KEYWORD_template) {
        /* A member template defined outside its class: the inner list's
         * records follow the outer ones. */
        int r = cls_next(edt, tokens, p + 5, end, &c);
        if (c != '<') {
            QV_compile_err(2988, edt, QV_KEYW_noName, LOC_TEMPLATE, 0, 0, QV_LINE_ERR);
            close_parameter_gap(edt, &td);
            *pos = skip_to_semicolon(edt, tokens, r, end);
            return 0;
        }
        // The inner records must follow the outer ones without a break, because the function path
        // treats both lists and its own parameters as one block.
        int inner = edt->qv_stable_cnt;
        int ip = r + 1;
        unsigned char ib = 0;
        int idef = 0;
        unsigned int ist = 0;
        parse_template_parameter_list(edt, tokens, &ip, end, &ib, &idef, &ist, '>', 0, 0);
        // Only the size is added to td. td.count and td.textStart still describe the outer list,
        // so the stored text begins with the inner `template<...>`.
        td.innerBytes = edt->qv_stable_cnt - inner;
        if (td.innerBytes < 0)
            td.innerBytes = 0;
        ok = compile_function_template(edt, &td, pos, ip);
    } else {
        ok = compile_function_template(edt, &td, pos, p);
    }
    // Gives the gap back on the ways that made no record, such as a repeated declaration; after a
    // new record it does nothing.
    close_parameter_gap(edt, &td);
    return ok;
}
