/* class_definition.cpp - `struct`, `union` and `class` specifiers: the head,
 * the record, the member list and the layout decided after it.
 *
 * The head is read in the order keyword, __declspec groups, name (possibly
 * qualified), final/sealed, then `{`, `;`, `:` or anything else. A name
 * followed by a body is defined: a new class record is created (its name's
 * file-scope entry keeps pointing at an earlier forward record, which is
 * pointed at the definition through its STRUCTFILL row), its scope opens
 * (class_records.cpp), the statement compiler places the members from
 * offset 0 in the member-list mode of the key, and the size, alignment and
 * state bits are written once the scope is closed. Without a body the name
 * refers to an existing type or gets a forward record.
 *
 * A class defined inside a function body is made among the file-scope
 * records under the name "function::name": its body is compiled from a copy
 * in which the name as written stands for the new name, and the function's
 * scope gets a typedef of the written name for it.
 *
 * A base clause is read before the record is made; the bases are placed
 * as classbase entries ahead of the members and the base-path rows are
 * built once the class is closed (base_classes.cpp). Class-template names
 * belong to constructs not compiled yet; they are reported where they are
 * met (C2999) and the body is skipped.
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

enum {
    LOC_CLOSE_CLASS = 32882,
    LOC_LOCAL_CLASS = 33040,
    LOC_REDEFINITION = 1,
    LOC_KIND_DIFFERS = 2103,
    LOC_BASE_CLAUSE = 33101,
    LOC_CLASS_TEMPLATE = 33102,
    LOC_NO_NAME = 33103,
    LOC_CLASS_BODY = 33104
};

typedef struct CLASS_HEAD {
    int kind;               /* QV_VAR_struct, QV_VAR_union or QV_VAR_class */
    int mode;               /* member-list mode of the key */
    int nameId;             /* the declared name (QV_KEYW_noName: none) */
    int writtenName;        /* the name as written (differs for local classes) */
    int line;               /* line of the head */
    int guid;               /* arg_defPtr offset of a uuid, 0 */
    int trail;              /* TRAIL_FINAL / TRAIL_SEALED */
    int qualified;          /* the name was written with a qualifier */
    int qualClass;          /* the qualifying class, 0 */
    int found;              /* the record the name has in scope, 0 */
    int noBind;             /* the name's file-scope entry is left alone */
    BASE_ITEM *bases;       /* the base clause, in placing order */
    int baseCount;
} CLASS_HEAD;

/* The record that a lookup of nameId gives, a using record followed to its
 * target; 0 when none. */
static int lookup_name(QVPP *edt, int nameId, int searchKind)
{
    if (!cls_is_plain_name(nameId))
        return 0;
    int varpos = nameId;
    int rec = QV_compile_get_variablename(edt, &varpos, searchKind);
    if (cls_not_found(varpos) || !cls_record_ok(edt, rec))
        return 0;
    return cls_using_target(edt, rec);
}

/* Skips a body that follows at p (and nothing else); the position behind it. */
static int skip_following_body(QVPP *edt, unsigned char *t, int p, int end)
{
    unsigned char c;
    int q = cls_peek(edt, t, p, end, &c);
    if (c == '{')
        return cls_skip_group(edt, t, cls_next(edt, t, p, end, &c), end);
    (void)q;
    return p;
}

/* Skips a base clause from p to behind a following body (or to the `;`);
 * *bodyRead set when a body was skipped. */
static int skip_base_clause(QVPP *edt, unsigned char *t, int p, int end, int *bodyRead)
{
    unsigned char c;
    int q = p;
    while ((q = cls_next(edt, t, q, end, &c)) < end && c != '{' && c != ';') {
        if (c == '(' || c == '[' || c == '<')
            q = cls_skip_group(edt, t, q, end);
        else
            q += cls_token_size(t, q, end);
    }
    if (c == '{') {
        *bodyRead = 1;
        return cls_skip_group(edt, t, q, end);
    }
    return q;
}

/* The name after an anonymous body when a typedef declares it: an
 * identifier followed by `;` or `,` behind the closing brace. */
static int typedef_name_after_body(QVPP *edt, unsigned char *t, int open, int end)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int id = QV_KEYW_noName;
    unsigned char c;
    int p = cls_skip_group(edt, t, open, end);
    p = cls_next(edt, t, p, end, &c);
    if (c == QV_HEAD_BYTE_VARIABLE) {
        int name = cls_token_id(edt, t, p, end);
        cls_next(edt, t, p + 5, end, &c);
        if ((c == ';' || c == ',') && cls_is_plain_name(name))
            id = name;
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return id;
}

/* Reads the head up to the token after the name; returns 0 after a
 * reported error (*pos behind what was skipped). */
static int read_head(QVPP *edt, unsigned char *t, int *pos, int end, CLASS_HEAD *h, int *sizeOut)
{
    unsigned char c;
    if (!parse_uuid(edt, t, pos, end, &h->guid)) {
        *sizeOut = CLASS_SIZE_NOTHING;
        *pos = skip_following_body(edt, t, *pos, end);
        return 0;
    }
    int p = cls_peek(edt, t, *pos, end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos)
        return 1;
    cls_next(edt, t, *pos, end, &c);
    h->line = edt->lineNo;
    int id = cls_token_id(edt, t, p, end);
    if (id < 0 && cls_record_ok(edt, -id))
        id = QV_PARA_NAME(edt, -id);
    if (cls_is_keyword(id) || (id >= QV_INNER_BASE && id < QV_KEYW_hasName_noDef)) {
        QV_compile_err(2628, edt, id, h->kind, 0, 0, QV_LINE_ERR);
        *sizeOut = CLASS_SIZE_NOTHING;
        *pos = skip_following_body(edt, t, p + 5, end);
        return 0;
    }
    h->nameId = h->writtenName = id;
    *pos = p + 5;
    int q = cls_peek(edt, t, *pos, end, &c);
    if (cls_is_scope(t, q, end)) {
        int line = edt->lineNo;
        int r = cls_next(edt, t, *pos, end, &c);
        int rec = QV_compile_get_namespace_element(edt, t, &r, end, id, &c, 1);
        /* A class qualifier (`struct O::I {...}`) is not walked by the
         * namespace lookup: each `:: name` is a member class of the last. */
        for (int guard = 0; guard < 32 && cls_record_ok(edt, rec) && cls_class_of(edt, rec); guard++) {
            int s2 = cls_peek(edt, t, r, end, &c);
            if (!cls_is_scope(t, s2, end))
                break;
            int n = cls_next(edt, t, s2 + 2, end, &c);
            if (c != QV_HEAD_BYTE_VARIABLE)
                break;
            int holder = cls_class_of(edt, rec);
            int member = find_class_member(edt, &holder, cls_token_id(edt, t, n, end), 0, 1);
            if (!cls_record_ok(edt, member) || !cls_class_of(edt, member))
                break;
            rec = member;
            r = n + 5;
        }
        if (rec <= 0 || !cls_record_ok(edt, rec)) {
            edt->lineNo = line;
            *sizeOut = CLASS_SIZE_NOTHING;
            *pos = skip_following_body(edt, t, r > *pos ? r : *pos, end);
            return 0;
        }
        *pos = r;
        h->qualified = 1;
        h->found = rec;
        h->nameId = h->writtenName = QV_PARA_NAME(edt, rec);
        h->qualClass = QV_Get_STRUCT_parent(edt, rec);
    }
    int next;
    h->trail = parse_trailing_specifiers(edt, t, pos, end, &next, 1);
    return 1;
}

/* Compiles an implicit member declaration (`X();` or `~X();`) in the open
 * class scope; the member it declared, or 0. */
static int declare_implicit_member(QVPP *edt, int rec, const CLASS_HEAD *h, int destructor,
                                   int *offset, int *memberAlign)
{
    /* an unnamed class is named by its inner number */
    if (!cls_is_plain_name(h->nameId) && h->nameId > QV_KEYW_NO_NAME)
        return 0;
    unsigned char text[16 + QV_PRECODE_TAIL];
    int n = 0;
    if (destructor)
        text[n++] = '~';
    text[n++] = QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(text + n, h->nameId);
    n += 4;
    text[n++] = '(';
    text[n++] = ')';
    text[n++] = ';';
    memset(text + n, 0, QV_PRECODE_TAIL);
    STATEMENT_CONTEXT ctx;
    memset(&ctx, 0, sizeof ctx);
    CLS_SCRATCH scratch;
    cls_scratch_init(&scratch);
    int line = edt->lineNo;
    int p = 0;
    int before = edt->qv_stable_cnt;
    compile_statements(edt, text, &p, n, &scratch.code, offset, memberAlign, 0, h->nameId, &ctx,
                       h->mode);
    edt->lineNo = line;
    /* The record just declared: a lookup of the mark in a class still
     * being defined could find a base's constructor instead. */
    int mark = destructor ? QV_KEYW_DESTRUCTOR : QV_KEYW_CONSTRUCTOR;
    for (int m = before; m > 0 && m + VAR_BLANK_HEAD <= edt->qv_stable_cnt && THIS_ITEM_LEN(edt, m) >= VAR_BLANK_HEAD;
         m += THIS_ITEM_LEN(edt, m)) {
        if (QV_PARA_NAME(edt, m) == mark && cls_is_function(edt, m))
            return m;
    }
    int cls = rec;
    int member = find_class_member(edt, &cls, mark, 0, 1);
    return cls_record_ok(edt, member) && QV_Get_STRUCT_parent(edt, member) == rec ? member : 0;
}

/* Class-template instances met in the body just closed were made among its
 * members: each gets a record in the enclosing scope that stands for it, so
 * later uses outside the body find the instance. */
static void declare_queued_instances(QVPP *edt, int first)
{
    for (int i = first; i < edt->wait_temp_cnt; i++) {
        TEMPWAIT row = edt->waitPtr[i];
        int inner = row.innerParapos;
        int kind = cls_is_class_kind(row.baseType) ? row.baseType : QV_VAR_struct;
        int fwd = declare_forward_class(edt, row.type_name, kind, 0, 0, edt->lineNo);
        if (!fwd || fwd == inner)
            continue;
        if (cls_record_ok(edt, inner)) {
            QV_VAR_FIELD(edt, fwd, VAR_STRUCTpos, int) = inner;
            QV_VAR_FIELD(edt, fwd, VAR_SIZEpos, int) = QV_VAR_FIELD(edt, inner, VAR_SIZEpos, int);
            resolve_struct_fill(edt, row.type_name, inner, 1);
        } else if (cls_record_ok(edt, row.classPos)) {
            /* Declared only: completed from the same template when needed. */
            QV_VAR_FIELD(edt, fwd, VAR_tempClasspos, int) =
                QV_VAR_FIELD(edt, row.classPos, VAR_tempClasspos, int);
            SET_PARA_STATE(edt, fwd, GET_PARA_STATE(edt, row.classPos) & QV_VSTATE_class_from_temp);
        }
        if (row.parentPos && cls_record_ok(edt, row.parentPos) && cls_record_ok(edt, inner))
            QV_VAR_FIELD(edt, inner, VAR_STRUCTParentpos, int) = row.parentPos;
    }
}

/* The body from its `{` at p: members, layout, state. The position behind
 * the body; the class size in *sizeOut, the alignment in *alignOut. */
static int compile_class_body(QVPP *edt, unsigned char *t, int p, int end, int rec, CLASS_HEAD *h,
                              int *sizeOut, int *alignOut)
{
    unsigned int posWord = QV_VAR_FIELD(edt, rec, VAR_FILEpos, unsigned int);
    int layer = edt->qv_layer;
    int waitStart = edt->wait_temp_cnt;
    open_class_scope(edt, rec, h->nameId);
    int savedVirtual = edt->virtual_Cnt;
    int savedDeep = edt->DeepPos;
    int savedAlign = edt->alignVal;
    int savedFuncClass = edt->func_class_Parapos;
    edt->virtual_Cnt = 0;
    edt->DeepPos = rec;
    edt->alignVal = 0;
    if (h->qualified)
        edt->func_class_Parapos = h->qualClass;

    STATEMENT_CONTEXT ctx;
    memset(&ctx, 0, sizeof ctx);
    /* On the heap: class bodies nest through template instances as deep as
     * the instance limit. */
    CLS_SCRATCH *scratch = (CLS_SCRATCH *)malloc(sizeof(CLS_SCRATCH));
    if (scratch)
        cls_scratch_init(scratch);
    else
        QV_compile_err(1111, edt, LOC_CLASS_BODY, 0, 0, 0, QV_LINE_ERR);
    int offset = 0;
    int memberAlign = 1;
    int baseAlign = 1, baseNeeds = 0;
    if (h->baseCount > 0) {
        SET_PARA_STATE(edt, rec, QV_VSTATE_class_has_base);
        if (h->kind == QV_VAR_union)
            QV_compile_err(2570, edt, rec, 0, 0, 0, QV_LINE_ERR);
        place_base_entries(edt, rec, h->bases, h->baseCount, &offset, &baseAlign, &baseNeeds);
    }
    int bp = p + 1;
    if (scratch)
        compile_statements(edt, t, &bp, end, &scratch->code, &offset, &memberAlign, 0, h->nameId,
                           &ctx, h->mode);
    free(scratch);
    if (bp <= p + 1)
        bp = cls_skip_group(edt, t, p, end);

    ctx.member_needs |= baseNeeds;
    unsigned int state = 0;
    if (ctx.member_needs & CLASS_HAS_CONSTRUCTOR)
        state |= QV_VSTATE_constructor;
    if (ctx.member_needs & CLASS_HAS_DESTRUCTOR)
        state |= QV_VSTATE_destructor;
    if (ctx.member_needs & CLASS_NEEDS_VTABLE)
        state |= QV_VSTATE_class_hasvir;
    if (h->trail & TRAIL_FINAL)
        state |= QV_VSTATE_final;
    if (h->trail & TRAIL_SEALED)
        state |= QV_VSTATE_sealed;
    SET_PARA_STATE(edt, rec, state);

    /* An anonymous struct or union (`struct { ... };` as a member) is no
     * object of its own: the enclosing class's constructors run its
     * members' initializers (check_anonymous_aggregate, construct_bases). */
    if (h->nameId <= QV_KEYW_NO_NAME) {
        unsigned char c = 0;
        cls_peek(edt, t, bp, end, &c);
        if (c == ';')
            ctx.member_needs &= ~(CLASS_NEEDS_CONSTRUCT | CLASS_NEEDS_DESTRUCT);
    }
    /* Implicit constructor and destructor of a class whose members need
     * them; their bodies are made when they are first needed. */
    if (!(state & QV_VSTATE_constructor) && (ctx.member_needs & CLASS_NEEDS_CONSTRUCT)) {
        int ctor = declare_implicit_member(edt, rec, h, 0, &offset, &memberAlign);
        if (ctor) {
            CLS_PARA_STATE(edt, ctor, QV_VSTATE_private | QV_VSTATE_protected);
            SET_PARA_STATE(edt, ctor, QV_VSTATE_created_structor);
        }
        SET_PARA_STATE(edt, rec, QV_VSTATE_constructor | QV_VSTATE_noself_structor);
    }
    if (!(state & QV_VSTATE_destructor) && (ctx.member_needs & CLASS_NEEDS_DESTRUCT)) {
        int dtor = declare_implicit_member(edt, rec, h, 1, &offset, &memberAlign);
        if (dtor) {
            CLS_PARA_STATE(edt, dtor, QV_VSTATE_private | QV_VSTATE_protected);
            SET_PARA_STATE(edt, dtor, QV_VSTATE_created_structor);
        }
        SET_PARA_STATE(edt, rec, QV_VSTATE_destructor | QV_VSTATE_noself_destructor);
    }

    int align = memberAlign & 0x0FFFFFFF;
    if (align < baseAlign)
        align = baseAlign;
    if (align < 1)
        align = 1;
    if (edt->packVal > 0 && align > edt->packVal)
        align = edt->packVal;
    if (align > 255)
        align = 255;

    edt->DeepPos = savedDeep;
    edt->alignVal = savedAlign;
    edt->func_class_Parapos = savedFuncClass;
    close_class_scope(edt, rec, h->nameId, posWord, LOC_CLOSE_CLASS);
    edt->qv_layer = layer;
    int tables = edt->virtual_Cnt > 0;
    for (int i = 0; i < h->baseCount && !tables; i++)
        tables = QV_VAR_FIELD(edt, h->bases[i].base, VAR_HASVIRTUALpos, unsigned char) != 0;
    if (tables) {
        build_virtual_table(edt, rec, align > 4 ? align : 4, &offset);
        if (align < 4)
            align = 4;
    }
    edt->virtual_Cnt = savedVirtual;

    if (h->baseCount > 0) {
        int area = collect_base_paths(edt, rec, offset, align);
        int first = rec + VAR_HEAD_SIZE;
        if (EXDATlen(edt, rec) >= VAR_BLANK_HEAD && QV_PARA_NAME(edt, first) == QV_KEYW_CLASSBASE)
            QV_VAR_FIELD(edt, first, VAR_BASE_realsize, int) = offset;
        if (area > 0)
            offset = (long long)offset + area > 0x7FFFFFF0 ? 0x7FFFFFF0 : offset + area;
        if (IS_PARA_STATE(edt, rec, QV_VSTATE_virclass)) {
            /* Objects hold a virtual-base table pointer. */
            SET_PARA_STATE(edt, rec, QV_VSTATE_class_hasvir);
            add_base_table_list(edt, rec);
        }
    }
    long long size = offset < 0 ? 0 : offset;
    size = (size + align - 1) / align * align;
    if (edt->alignVal > 1)
        size = (size + edt->alignVal - 1) / edt->alignVal * edt->alignVal;
    if (size == 0) {
        size = 1;
        SET_PARA_STATE(edt, rec, QV_VSTATE_class_zeroSize);
    }
    if (size > 0x7FFFFFFF)
        size = 0x7FFFFFFF;
    if (memberAlign & 0x10000000)
        SET_PARA_STATE(edt, rec, QV_VSTATE_zeroarray);
    QV_VAR_FIELD(edt, rec, VAR_SIZEpos, int) = (int)size;
    QV_VAR_FIELD(edt, rec, VAR_EDGEpos, unsigned char) = (unsigned char)align;
    QV_set_GUIDpos(edt, rec, h->guid);
    declare_queued_instances(edt, waitStart);

    if (edt->DeepPos == 0) {
        edt->wait_temp_cnt = 0;
        fix_anonymous_member_offsets(edt, rec, 0);
        if (edt->friend_outCnt > 0)
            compile_deferred_friends(edt);
    }
    *sizeOut = (int)size;
    *alignOut = align;
    return bp;
}

/* Creates the class record of a definition and compiles its body at p. */
static int define_class(QVPP *edt, unsigned char *t, int p, int end, CLASS_HEAD *h, int *sizeOut,
                        int *alignOut, int *rec)
{
    int raise = h->qualified || h->noBind;
    if (!raise && edt->qv_layer == 0 && cls_is_plain_name(h->nameId) && edt->qv_hashptr &&
        h->nameId < edt->qv_hashptr->used) {
        int bound = QV_hashGetKey(edt->qv_hashptr, h->nameId);
        raise = bound > 0 && bound < edt->qv_stable_cnt;
    }
    if (raise)
        edt->qv_layer++;
    int r = QV_compile_create_variable(edt, h->nameId, h->line, 0, 0);
    if (raise)
        edt->qv_layer--;
    if (!r) {
        *sizeOut = CLASS_SIZE_NOTHING;
        return cls_skip_group(edt, t, p, end);
    }
    VAR_HEAD *head = QV_var_head(edt, r);
    head->type = QV_VAR_typedef;
    head->baseType = (unsigned char)h->kind;
    head->bitPos = 1;
    head->structPos = r;
    head->structParent = h->qualified ? h->qualClass : edt->DeepPos;
    resolve_struct_fill(edt, h->nameId, r, 0);
    *rec = r;
    return compile_class_body(edt, t, p, end, r, h, sizeOut, alignOut);
}

/* A class defined inside a function body: made among the file-scope records
 * and compiled from a renamed copy of its body. */
static int define_local_class(QVPP *edt, unsigned char *t, int p, int end, CLASS_HEAD *h,
                              int *sizeOut, int *alignOut, int *rec)
{
    RECORD_SWITCH sw;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int bodyEnd = cls_skip_group(edt, t, p, end);
    int endLine = edt->lineNo, endFile = edt->qv_headCurrentNo;
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    if (!switch_to_global_records(edt, &sw)) {
        QV_compile_err(1111, edt, LOC_LOCAL_CLASS, 0, 0, 0, QV_LINE_ERR);
        *sizeOut = CLASS_SIZE_NOTHING;
        edt->lineNo = endLine;
        edt->qv_headCurrentNo = endFile;
        return bodyEnd;
    }
    int func = edt->compiling_funcParapos;
    edt->compiling_funcParapos = 0;
    if (cls_is_plain_name(h->writtenName) && cls_record_ok(edt, func)) {
        int qualified = make_member_qualified_name(edt, func, h->writtenName);
        if (qualified > 0)
            h->nameId = qualified;
    }
    /* Without a name of its own the class must not take the written name's
     * file-scope entry: it is found through the function's typedef. */
    if (h->nameId == h->writtenName)
        h->noBind = 1;
    int len = bodyEnd - p;
    unsigned char *copy = (unsigned char *)malloc((size_t)len + QV_PRECODE_TAIL);
    int result = bodyEnd;
    if (!copy) {
        QV_compile_err(1111, edt, LOC_LOCAL_CLASS, 0, 0, 0, QV_LINE_ERR);
        *sizeOut = CLASS_SIZE_NOTHING;
        edt->lineNo = endLine;
        edt->qv_headCurrentNo = endFile;
    } else {
        memcpy(copy, t + p, (size_t)len);
        memset(copy + len, 0, QV_PRECODE_TAIL);
        /* The name as written stands for the new name inside the copy. */
        if (h->nameId != h->writtenName) {
            for (int i = 0; i < len;) {
                int size = cls_token_size(copy, i, len);
                if (copy[i] == QV_HEAD_BYTE_VARIABLE && size == 5 &&
                    precode_i32(copy + i + 1) == h->writtenName)
                    precode_put_i32(copy + i + 1, h->nameId);
                i += size;
            }
        }
        edt->local_class_flag++;
        define_class(edt, copy, 0, len, h, sizeOut, alignOut, rec);
        edt->local_class_flag--;
        free(copy);
    }
    switch_back_to_function_records(edt, &sw);
    edt->compiling_funcParapos = func;
    if (*rec && cls_is_plain_name(h->writtenName)) {
        int alias = QV_compile_create_variable(edt, h->writtenName, h->line, 0, 0);
        if (alias) {
            VAR_HEAD *a = QV_var_head(edt, alias);
            a->type = QV_VAR_typedef;
            a->state |= QV_VSTATE_func_local_type;
            a->baseType = (unsigned char)h->kind;
            a->structPos = *rec;
            a->size = QV_VAR_FIELD(edt, *rec, VAR_SIZEpos, int);
            a->bitPos = QV_VAR_FIELD(edt, *rec, VAR_EDGEpos, unsigned char);
        }
    }
    return result;
}

int compile_class_specifier(QVPP *edt, unsigned char *tokens, int *pos, int end, int *typeWord,
                            int *sizeOut, int *alignOut, int keyword, int enumMode, int callerMode,
                            int specFlags, int templateRecord, int *bodyRead)
{
    int dummyType = 0, dummySize = 0, dummyAlign = 0, dummyBody = 0;
    if (!typeWord) typeWord = &dummyType;
    if (!sizeOut) sizeOut = &dummySize;
    if (!alignOut) alignOut = &dummyAlign;
    if (!bodyRead) bodyRead = &dummyBody;
    *bodyRead = 0;
    if (keyword != QV_KEYWORD_struct && keyword != QV_KEYWORD_union && keyword != QV_KEYWORD_class)
        return compile_enum_specifier(edt, tokens, pos, end, typeWord, sizeOut, alignOut, enumMode,
                                      callerMode, specFlags, bodyRead);
    int insideTemplate = *typeWord == -1;
    *sizeOut = CLASS_SIZE_NOTHING;
    *alignOut = 0;

    CLASS_HEAD h;
    memset(&h, 0, sizeof h);
    h.kind = keyword == QV_KEYWORD_struct ? QV_VAR_struct
           : keyword == QV_KEYWORD_union ? QV_VAR_union : QV_VAR_class;
    h.mode = h.kind == QV_VAR_struct ? STMT_MODE_STRUCT
           : h.kind == QV_VAR_union ? STMT_MODE_UNION : STMT_MODE_CLASS;
    h.nameId = h.writtenName = QV_KEYW_noName;
    h.line = edt->lineNo;
    if (!read_head(edt, tokens, pos, end, &h, sizeOut))
        return 0;

    unsigned char c;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    int colon = c == ':' && !cls_is_scope(tokens, p, end);
    int named = h.nameId != QV_KEYW_noName;
    int declaredName = h.nameId;
    if (named && !h.qualified) {
        int search = (c == '{' || c == ';' || colon) ? QV_SEARCH_LOCAL : QV_SEARCH_ALL;
        /* At namespace scope a class is declared under its qualified name and
         * only that name counts as the same scope. */
        int inNamespace = cls_namespace_lookup(edt, h.nameId, &declaredName);
        if (search == QV_SEARCH_LOCAL && declaredName != h.nameId)
            h.found = inNamespace;
        else
            h.found = inNamespace ? inNamespace : lookup_name(edt, h.nameId, search | QV_SEARCH_TYPES);
        while (h.found && cls_kind(edt, h.found) == QV_VAR_using && cls_record_ok(edt, GET_PARA_VALUE(edt, h.found)))
            h.found = GET_PARA_VALUE(edt, h.found);
    }

    /* An explicit specialization or instantiation handed back by the
     * template declaration compiler: the class is the instance. */
    int specialization = 0;
    if (c == '<' && insideTemplate && cls_record_ok(edt, templateRecord) && h.found &&
        cls_kind(edt, h.found) == QV_VAR_template) {
        int at = p;
        int instance = 0;
        int line = edt->lineNo;
        int lt = p;
        int instName = read_specialization_head(edt, tokens, &at, end, templateRecord, &instance);
        if (instName <= 0) {
            *pos = skip_following_body(edt, tokens, cls_skip_group(edt, tokens, p, end), end);
            *sizeOut = CLASS_SIZE_NOTHING;
            return 0;
        }
        int q = cls_peek(edt, tokens, at, end, &c);
        if (c != '{' && c != ':') {
            /* An explicit instantiation: the instance is made complete. */
            edt->lineNo = line;
            int ip = lt;
            int value = 0;
            int inst = instantiate_template(edt, tokens, &ip, end, templateRecord, &value, 0, 0);
            *pos = ip > at ? ip : at;
            if ((unsigned int)value == QV_KEYW_hasName_noDef || !cls_record_ok(edt, inst)) {
                *sizeOut = CLASS_SIZE_NOTHING;
                return 0;
            }
            *typeWord = instName;
            *sizeOut = CLASS_SIZE_EXISTING;
            *alignOut = QV_VAR_FIELD(edt, inst, VAR_EDGEpos, unsigned char);
            return inst;
        }
        int target = cls_class_of(edt, instance);
        if (target && QV_VAR_FIELD(edt, target, VAR_EDGEpos, unsigned char) != 0) {
            QV_compile_err(2766, edt, target, 0, 0, 0, QV_LINE_ERR);
            *pos = skip_following_body(edt, tokens, at, end);
            *sizeOut = CLASS_SIZE_NOTHING;
            return 0;
        }
        *pos = at;
        p = q;
        colon = c == ':' && !cls_is_scope(tokens, q, end);
        h.nameId = h.writtenName = declaredName = instName;
        h.found = instance;
        specialization = 1;
    }
    /* `struct X<args>` outside a template declaration names the instance;
     * the specifier goes on with it. */
    if (c == '<' && h.found && cls_kind(edt, h.found) == QV_VAR_template) {
        int lt = cls_next(edt, tokens, *pos, end, &c);
        int ip = lt;
        int value = 0;
        int errors = edt->lineErr;
        int inst = QV_VAR_FIELD(edt, h.found, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_CLASS
                       ? instantiate_template(edt, tokens, &ip, end, h.found, &value, 0, 0)
                       : 0;
        if (ip <= lt)
            ip = cls_skip_group(edt, tokens, lt, end);
        *pos = ip;
        if ((unsigned int)value == (unsigned int)QV_KEYW_hasName_noDef || !cls_record_ok(edt, inst)) {
            if (edt->lineErr == errors)
                QV_compile_err(2988, edt, h.nameId, LOC_CLASS_TEMPLATE, 0, 0, QV_LINE_ERR);
            *pos = skip_following_body(edt, tokens, ip, end);
            *sizeOut = CLASS_SIZE_NOTHING;
            return 0;
        }
        p = cls_peek(edt, tokens, *pos, end, &c);
        colon = c == ':' && !cls_is_scope(tokens, p, end);
        int target = cls_class_of(edt, inst);
        if ((c == '{' || colon) && target && QV_VAR_FIELD(edt, target, VAR_EDGEpos, unsigned char) != 0) {
            QV_compile_err(2766, edt, target, 0, 0, 0, QV_LINE_ERR);
            *pos = skip_following_body(edt, tokens, *pos, end);
            *sizeOut = CLASS_SIZE_NOTHING;
            return 0;
        }
        h.found = inst;
        h.nameId = h.writtenName = declaredName = QV_PARA_NAME(edt, inst);
    }
    BASE_ITEM *bases = NULL;
    if (colon) {
        bases = (BASE_ITEM *)malloc(sizeof(BASE_ITEM) * BASE_CLAUSE_MAX);
        if (!bases) {
            QV_compile_err(1111, edt, LOC_BASE_CLAUSE, 0, 0, 0, QV_LINE_ERR);
            *pos = skip_base_clause(edt, tokens, *pos, end, bodyRead);
            *sizeOut = CLASS_SIZE_BASE_ERROR;
            return 0;
        }
        int count = 0;
        int q = *pos;
        int r = parse_base_clause(edt, tokens, &q, end, h.kind, h.nameId, bases, &count);
        cls_peek(edt, tokens, q, end, &c);
        if (r < 0 || c != '{') {
            if (c != '{' && r >= 0)
                QV_compile_err(2059, edt, 0, 0, c > 31 ? c : 0, LOC_BASE_CLAUSE, QV_LINE_ERR);
            free(bases);
            *pos = skip_base_clause(edt, tokens, q, end, bodyRead);
            *sizeOut = CLASS_SIZE_BASE_ERROR;
            return 0;
        }
        *pos = q;
        h.bases = bases;
        h.baseCount = count;
    }

    if (c != '{') {
        /* No body: a reference to an existing type or a forward record. */
        if (!named) {
            QV_compile_err(2059, edt, 0, 0, c > 31 ? c : 0, LOC_NO_NAME, QV_LINE_ERR);
            *sizeOut = CLASS_SIZE_NOTHING;
            return 0;
        }
        if (h.found) {
            if (cls_kind(edt, h.found) != QV_VAR_typedef) {
                QV_compile_err(2028, edt, h.found, h.found, 0, 0, QV_LINE_ERR);
                *sizeOut = CLASS_SIZE_NOTHING;
                return 0;
            }
            int target = cls_class_of(edt, h.found);
            if (h.guid) {
                /* A uuid on a repeated declaration: the first one holds. */
                int owner = target ? target : h.found;
                int oldGuid = QV_get_GUIDpos(edt, owner);
                if (oldGuid == 0)
                    QV_set_GUIDpos(edt, owner, h.guid);
                else if (oldGuid > 0 && (long long)oldGuid + 16 <= edt->arg_defCnt &&
                         memcmp(edt->arg_defPtr + oldGuid, edt->arg_defPtr + h.guid, 16) != 0)
                    QV_compile_err(3121, edt, h.found, 0, 0, 0, QV_LINE_ERR);
            }
            *typeWord = h.nameId;
            *sizeOut = CLASS_SIZE_EXISTING;
            *alignOut = QV_VAR_FIELD(edt, target ? target : h.found, VAR_EDGEpos, unsigned char);
            return h.found;
        }
        int nameId = declaredName;
        int member = edt->DeepPos && c == ';';
        if (member && edt->curNS && edt->NSname[0] > 0 && edt->NSname[0] < 31) {
            int vector[33];
            int n = edt->NSname[0];
            vector[0] = n;
            memcpy(vector + 1, edt->NSname + 1, sizeof(int) * (n - 1));
            vector[n] = nameId;
            int id = QV_hashAddA(&edt->qv_hashptr, (const char *)vector, (int)sizeof(int) * (n + 1));
            if (id > 0)
                nameId = id;
        }
        int rec = declare_forward_class(edt, nameId, h.kind, 0, 0, h.line);
        if (!rec) {
            *sizeOut = CLASS_SIZE_NOTHING;
            return 0;
        }
        if (member && !IS_PARA_STATE(edt, edt->DeepPos, QV_VSTATE_class_from_temp))
            QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) = edt->DeepPos;
        /* A forward declaration may carry the class's uuid (a coclass). */
        if (h.guid)
            QV_set_GUIDpos(edt, rec, h.guid);
        resolve_struct_fill(edt, nameId, rec, 1);
        *typeWord = nameId;
        *sizeOut = CLASS_SIZE_EXISTING;
        *alignOut = 0;
        return rec;
    }

    /* A body follows. */
    int open = cls_next(edt, tokens, *pos, end, &c);
    *bodyRead = 1;
    if (cls_too_deep(edt, edt->DeepPos)) {
        *pos = cls_skip_group(edt, tokens, open, end);
        *sizeOut = CLASS_SIZE_NOTHING;
        free(bases);
        return 0;
    }
    if (h.found) {
        int target = cls_class_of(edt, h.found);
        int existingKind = cls_base_kind(edt, h.found);
        int sameKind = existingKind == h.kind ||
                       ((existingKind == QV_VAR_struct || existingKind == QV_VAR_class) &&
                        (h.kind == QV_VAR_struct || h.kind == QV_VAR_class));
        int parent = h.qualified ? h.qualClass : edt->DeepPos;
        if (target && QV_VAR_FIELD(edt, target, VAR_EDGEpos, unsigned char) != 0 &&
            !IS_PARA_STATE(edt, target, QV_VSTATE_class_from_temp) &&
            QV_Get_STRUCT_parent(edt, target) == parent) {
            QV_compile_err(2011, edt, target, LOC_REDEFINITION, 0, 0, QV_LINE_ERR);
            *pos = cls_skip_group(edt, tokens, open, end);
            *sizeOut = CLASS_SIZE_NOTHING;
            free(bases);
            return 0;
        }
        if (cls_kind(edt, h.found) != QV_VAR_typedef || !sameKind) {
            QV_compile_err(2371, edt, h.found, LOC_KIND_DIFFERS, 0, 0, QV_LINE_ERR);
            *pos = cls_skip_group(edt, tokens, open, end);
            *sizeOut = CLASS_SIZE_NOTHING;
            free(bases);
            return 0;
        }
        int oldGuid = QV_get_GUIDpos(edt, target ? target : h.found);
        if (h.guid && oldGuid > 0 && (long long)oldGuid + 16 <= edt->arg_defCnt &&
            memcmp(edt->arg_defPtr + oldGuid, edt->arg_defPtr + h.guid, 16) != 0)
            QV_compile_err(3121, edt, h.found, 0, 0, 0, QV_LINE_ERR);
        if (!h.guid && oldGuid > 0 && QV_VAR_FIELD(edt, h.found, VAR_EDGEpos, unsigned char) == 0)
            h.guid = oldGuid;
    }
    if (named && !h.qualified)
        h.nameId = h.writtenName = declaredName;
    if (!named) {
        if (specFlags & CLASS_SPEC_TYPEDEF)
            h.nameId = typedef_name_after_body(edt, tokens, open, end);
        if (h.nameId == QV_KEYW_noName) {
            if (callerMode == STMT_MODE_FILE)
                h.nameId = make_anon_name(edt, 0);
            else
                h.nameId = edt->noName_cnt--;
            if (h.nameId == 0)
                h.nameId = edt->noName_cnt--;
        }
        h.writtenName = h.nameId;
    }
    int rec = 0;
    if (edt->func_TblPos != 0 && !insideTemplate)
        *pos = define_local_class(edt, tokens, open, end, &h, sizeOut, alignOut, &rec);
    else
        *pos = define_class(edt, tokens, open, end, &h, sizeOut, alignOut, &rec);
    free(bases);
    if (!rec)
        return 0;
    if (specialization) {
        SET_PARA_STATE(edt, rec, QV_VSTATE_class_from_temp);
        QV_VAR_FIELD(edt, rec, VAR_tempClasspos, int) = templateRecord;
    }
    *typeWord = h.nameId;
    return rec;
}
