/* decl_namespace.cpp - namespace, using and linkage blocks.
 *
 * Namespaces live in three places that must agree: the tree treeNamePtr
 * (one node per namespace, children grown 16 at a time, ids from nsID), a
 * kind-30 record per namespace whose value is its id, named by the path of
 * the namespace as a name vector (a plain id at the first level), and the
 * current path NSname {count; ids...; spare slot} with curNS. Opening a
 * namespace appends to NSname and enters the id; the statement loop pops
 * both at the matching `}`.
 *
 * `extern "C" {` pushes curNS on nsBuf (indexed by the loop's open-brace
 * count), so that the loop can tell the `}` of the block from the `}` of a
 * namespace.
 *
 * `using T = type;` reads the type as a type-id and declares T a typedef of
 * it: the pre-code is not rewritten, so a text read twice reads the same.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/decl_private.h"
#include "compiler/interfaces.h"

// Turns the namespace, using and linkage keywords into records and scope state. The keyword entry
// picks a handler, which reads tokens from *st->pos, creates or finds records, moves *st->pos
// behind what it consumed and returns a status to the statement loop. Errors in the source are
// reported and usually skipped with STMT_DONE, while a failed allocation or record creation gives
// STMT_ABORT. curNS and NSname are the shared state: names are qualified from them, so a new
// namespace's name must be built before its own id is entered in the path.
enum {
    LOC_NAMESPACE_SYNTAX = 5021,
    LOC_NAMESPACE_DEPTH = 5022,
    LOC_NAMESPACE_TREE = 5023,
    LOC_USING_SEMICOLON = 5031,
    LOC_USING_ALIAS = 5032,
    LOC_LINKAGE_STACK = 5041,
    LOC_RECORD = 5042
};

/* The record that the hash entry of a file-scope name holds, or 0. */
static int file_scope_record(QVPP *edt, int nameId)
{
    // Id 0, which decl_namespace_path_name returns on failure, and ids outside the hash table end
    // here, before the table is read.
    if (nameId <= 0 || !edt->qv_hashptr || nameId >= edt->qv_hashptr->used)
        return 0;
    int rec = QV_hashGetKey(edt->qv_hashptr, nameId);
    if (rec <= 0 || rec + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    // The hash value is trusted as a record position only if that record carries the same name;
    // otherwise the name counts as undeclared.
    return QV_PARA_NAME(edt, rec) == nameId ? rec : 0;
}

// NSname[0] counts itself, so a path of one namespace A is {2, A}. The same number then serves as
// the count of ids in the vector: name x inside A becomes {2, A, x}, hashed as 12 bytes, and
// inside A::B it is {3, A, B, x} with 16 bytes.
int decl_namespace_path_name(QVPP *edt, int nameId)
{
    int n = edt->NSname[0];
    if (edt->curNS == 0 || n <= 1)
        return nameId;
    // Caps the vector at NS_DEEP - 1 ids, the same bound that decl_vector_last_component accepts.
    // Callers must treat the 0 as a failure, not as a name.
    if (n > NS_DEEP - 1)
        return 0;
    int vec[NS_DEEP + 1];
    vec[0] = n;
    for (int k = 1; k < n; k++)
        vec[k] = edt->NSname[k];
    vec[n] = nameId;
    return QV_hashAddA(&edt->qv_hashptr, (const char *)vec, 4 * (n + 1));
}

// Inverse of decl_namespace_path_name for the last id. Ids from QV_INNER_BASE up and ids outside
// the hash table are returned unchanged, without a lookup.
int decl_vector_last_component(QVPP *edt, int id)
{
    if (id <= 0 || id >= QV_INNER_BASE || !edt->qv_hashptr || id >= edt->qv_hashptr->used)
        return id;
    int len = QV_hashGetNamelen(edt->qv_hashptr, id);
    const int *w = (const int *)QV_hashGetNamestrA(edt->qv_hashptr, id);
    // An entry is taken for a vector only when its leading count agrees with its byte length. For
    // {2, A, x} the length is 12 = 4 * (2 + 1), and w[2] gives x; an entry that fails the test is
    // a plain name.
    if (len >= 8 && len % 4 == 0 && w[0] >= 1 && w[0] < NS_DEEP && 4 * (w[0] + 1) == len)
        return w[w[0]];
    return id;
}

static int skip_braced_body(QVPP *edt, STATEMENT_STATE *st, int bracePos)
{
    return decl_skip_balanced_group(edt, st->tokens, bracePos, st->end);
}

/* ------------------------------------------------------------------------
 * namespace
 */
static int open_namespace(QVPP *edt, STATEMENT_STATE *st, int nameId, int bracePos)
{
    // An unset path with count 0 is treated as the empty path of count 1, since slot 0 is the
    // count itself and the first id goes to slot 1.
    int n = edt->NSname[0] < 1 ? 1 : edt->NSname[0];
    // The check comes before any state changes, so a refused namespace leaves the path as it was
    // and its whole body is passed over.
    if (n + 1 >= NS_DEEP) {
        QV_compile_err(1111, edt, LOC_NAMESPACE_DEPTH, 0, 0, 0, QV_LINE_ERR);
        *st->pos = skip_braced_body(edt, st, bracePos);
        return STMT_DONE;
    }
    edt->NSname[0] = n;
    // curNS and NSname still describe the enclosing scope here, so the result names the new
    // namespace within its parent.
    int qualified = decl_namespace_path_name(edt, nameId);
    if (!qualified) {
        QV_compile_err(1111, edt, LOC_NAMESPACE_TREE, 0, 0, 0, QV_LINE_ERR);
        return STMT_ABORT;
    }
    int rec = file_scope_record(edt, qualified);
    if (rec) {
        // A namespace may be opened repeatedly, but a name already held by another kind of record
        // cannot become one; the body is then skipped so that its members do not land in the
        // enclosing scope.
        if (QV_var_head(edt, rec)->type != QV_VAR_defspace) {
            QV_compile_err(2757, edt, rec, 0, 0, 0, QV_LINE_ERR);
            *st->pos = skip_braced_body(edt, st, bracePos);
            return STMT_DONE;
        }
        QV_var_head(edt, rec)->filePos = QV_make_posword(edt->qv_headCurrentNo, edt->lineNo);
        // Reopening reuses the id stored at the first opening, so no second tree node or record is
        // made.
        edt->curNS = QV_var_head(edt, rec)->value;
    } else {
        NAME_TREE *node = (NAME_TREE *)(edt->curNS ? namespace_node_by_id(edt, edt->curNS)
                                                   : &edt->treeNamePtr);
        if (!node)
            node = &edt->treeNamePtr;
        // The child array is full whenever the count is a multiple of 16, including 0 for the
        // first child: children 0 to 15 need one allocation, and child 16 triggers the next. This
        // runs before the record is created, so a failed allocation leaves no record without a
        // node.
        if (node->treeCnt % 16 == 0) {
            int cap = node->treeCnt;
            if (!QV_growRealloc(&node->treePtr, node->treeCnt, &cap, 16, sizeof(NAME_TREE), 0)) {
                QV_compile_err(1111, edt, LOC_NAMESPACE_TREE, 0, 0, 0, QV_LINE_ERR);
                return STMT_ABORT;
            }
        }
        // The record is created at layer 0 and the caller's layer is put back before the result is
        // tested, so the failure path restores it too.
        int saved = edt->qv_layer;
        edt->qv_layer = 0;
        rec = QV_compile_create_variable(edt, qualified, edt->lineNo, 0, 0);
        edt->qv_layer = saved;
        if (!rec)
            return STMT_ABORT;
        // Incrementing first keeps id 0 free, which curNS uses to mean that no namespace is open.
        int id = ++edt->nsID;
        NAME_TREE *child = node->treePtr + node->treeCnt;
        memset(child, 0, sizeof *child);
        child->varpos = nameId;
        child->varParapos = rec;
        child->nsID = id;
        child->parentPos = edt->curNS;
        VAR_HEAD *h = QV_var_head(edt, rec);
        h->type = QV_VAR_defspace;
        h->baseType = QV_VAR_defspace;
        h->value = id;
        // Holds the index of the node among its parent's children, so it must be read before
        // treeCnt is incremented.
        h->structParent = node->treeCnt;
        node->treeCnt++;
        edt->curNS = id;
    }
    // Done for new and reopened namespaces alike. The id overwrites the slot after the last one in
    // use and the count grows by one: {2, A} becomes {3, A, B}.
    edt->NSname[n] = nameId;
    edt->NSname[0] = n + 1;
    *st->pos = bracePos + 1;
    return STMT_DONE;
}

// Handles three forms after the keyword: an unnamed block, an alias with `=`, and a named block,
// which goes to open_namespace. The blocks are accepted only in file mode, while an alias has no
// such test.
static int namespace_statement(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char c = 0;
    int p = decl_next_token(edt, st->tokens, *st->pos, st->end, &c);
    if (c == '{') {
        /* An unnamed namespace: its members belong to the enclosing scope. */
        if (st->mode != STMT_MODE_FILE) {
            QV_compile_err(2870, edt, QV_KEYW_noName, 0, 0, 0, QV_LINE_ERR);
            *st->pos = skip_braced_body(edt, st, p);
            return STMT_DONE;
        }
        // Finding the closing brace advances the line position over the whole body. It is put back
        // so that the body's statements are compiled with their own line numbers.
        int line = edt->lineNo, file = edt->qv_headCurrentNo;
        int after = skip_braced_body(edt, st, p);
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        int inner = p + 1;
        // The nested run must end before the closing brace, which belongs to this block. When the
        // group does not close, the last byte is no `}` and the run extends to the end.
        int stop = after > inner && st->tokens[after - 1] == '}' ? after - 1 : after;
        // The running offset goes into the nested run and comes back from it, so objects declared
        // inside continue the enclosing layout instead of overlapping it.
        int size = st->running;
        compile_statements(edt, st->tokens, &inner, stop, st->code, &size, NULL, st->funcRecord,
                           st->className, st->context, STMT_MODE_FILE);
        st->running = size;
        // Called only for its effect on the line position: it passes the layout left between the
        // last statement and the closing brace.
        decl_next_token(edt, st->tokens, inner, after, &c);
        *st->pos = after;
        return STMT_DONE;
    }
    int nameId = decl_token_name_id(edt, st->tokens, p, st->end);
    if (c != QV_HEAD_BYTE_VARIABLE || nameId == QV_KEYW_noName) {
        if (p < st->end)
            QV_compile_err(2059, edt, 0, 0, c, LOC_NAMESPACE_SYNTAX, QV_LINE_ERR);
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, p, st->end);
        return STMT_DONE;
    }
    if (nameId >= QV_KEYW_BASE) {
        QV_compile_err(2062, edt, nameId, 0, LOC_NAMESPACE_SYNTAX, 0, QV_LINE_ERR);
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, p + 5, st->end);
        return STMT_DONE;
    }
    // A name token takes 5 bytes, its kind byte and a 4-byte id, hence p + 5 for the token after
    // it.
    int q = decl_next_token(edt, st->tokens, p + 5, st->end, &c);
    if (c == '=') {
        int alias = decl_namespace_path_name(edt, nameId);
        q++;
        // Stays -1 when the target names no namespace; nothing is declared then.
        int nsID = -1;
        parse_using_namespace_target(edt, st->tokens, &q, st->end, NULL, &nsID);
        *st->pos = q;
        if (nsID < 0 || !alias)
            return STMT_DONE;
        int vp = alias;
        int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_LOCAL);
        // Repeating an alias for the same namespace is accepted silently; a name that already
        // stands for something else is reported, and the old record is kept.
        if (rec > 0 && vp != QV_KEYW_hasName_noDef) {
            VAR_HEAD *h = QV_var_head(edt, rec);
            if (h->type != QV_VAR_namespace || h->value != nsID)
                QV_compile_err(2881, edt, rec, 0, 0, 0, QV_LINE_ERR);
            return STMT_DONE;
        }
        rec = QV_compile_create_variable(edt, alias, edt->lineNo, 0, 0);
        if (!rec)
            return STMT_ABORT;
        VAR_HEAD *h = QV_var_head(edt, rec);
        // An alias gets the type QV_VAR_namespace, unlike the QV_VAR_defspace of a real namespace,
        // so open_namespace refuses to reopen a namespace through its alias.
        h->type = QV_VAR_namespace;
        h->baseType = QV_VAR_namespace;
        h->value = nsID;
        return STMT_DONE;
    }
    if (c != '{') {
        QV_compile_err(2059, edt, 0, 0, c >= QV_HEAD_BYTE_END ? c : ';', LOC_NAMESPACE_SYNTAX,
                       QV_LINE_ERR);
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, q, st->end);
        return STMT_DONE;
    }
    if (st->mode != STMT_MODE_FILE) {
        QV_compile_err(2870, edt, nameId, 0, 0, 0, QV_LINE_ERR);
        *st->pos = skip_braced_body(edt, st, q);
        return STMT_DONE;
    }
    return open_namespace(edt, st, nameId, q);
}

/* ------------------------------------------------------------------------
 * using
 */
static int using_directive(QVPP *edt, STATEMENT_STATE *st, int p)
{
    int nsID = -1;
    parse_using_namespace_target(edt, st->tokens, &p, st->end, NULL, &nsID);
    *st->pos = p;
    // A directive naming the current namespace adds nothing to lookup, so no record is made.
    if (nsID < 0 || nsID == edt->curNS)
        return STMT_DONE;
    // Walks the directives already recorded, newest first through lastPos, and drops a repeated
    // one. The step limit and the test for a record linked to itself keep a damaged chain from
    // looping forever.
    for (int r = edt->last_using_nsPos, k = 0; r > 0 && r + VAR_BLANK_HEAD <= edt->qv_stable_cnt &&
                                               k < 1 << 16; k++) {
        VAR_HEAD *h = QV_var_head(edt, r);
        if (h->type == QV_VAR_namespace && h->value == nsID)
            return STMT_DONE;
        if (h->lastPos == r)
            break;
        r = h->lastPos;
    }
    RECORD_SWITCH block;
    memset(&block, 0, sizeof block);
    // Inside a function the directive's record has to go to the global records, because
    // last_using_nsPos links positions there. The switch must be undone on the way out, even when
    // the record could not be created.
    if (edt->func_TblPos && !switch_to_global_records(edt, &block)) {
        QV_compile_err(1111, edt, LOC_RECORD, 0, 0, 0, QV_LINE_ERR);
        return STMT_ABORT;
    }
    int rec = QV_compile_create_variable(edt, QV_KEYW_NS_Name, edt->lineNo, 0, 0);
    if (rec) {
        VAR_HEAD *h = QV_var_head(edt, rec);
        h->type = QV_VAR_namespace;
        h->baseType = QV_VAR_namespace;
        h->value = nsID;
        // Puts the record at the head of the chain; the old head must be saved in lastPos before
        // last_using_nsPos is replaced. All these records share one name, so the chain is what
        // tells them apart.
        h->lastPos = edt->last_using_nsPos;
        edt->last_using_nsPos = rec;
    }
    switch_back_to_function_records(edt, &block);
    return rec ? STMT_DONE : STMT_ABORT;
}

/* using T = type; */
static int using_alias(QVPP *edt, STATEMENT_STATE *st, int nameId, int p)
{
    QV_VAR_ATTR type;
    memset(&type, 0, sizeof type);
    int found = 0;
    // parse_type_id needs a code buffer, but an alias produces no code, so whatever is written
    // there is thrown away.
    QV_BUFFER scratch;
    scratch.buf = NULL;
    scratch.cnt = 0;
    scratch.len = 0;
    int q = p;
    parse_type_id(edt, &scratch, st->tokens, &q, st->end, &found, &type);
    free(scratch.buf);
    unsigned char c = 0;
    int r = decl_next_token(edt, st->tokens, q, st->end, &c);
    if (c == '[' && found) {
        /* using A = int[3]: the dimensions belong to the type. */
        SKIP_TABLE table;
        memset(&table, 0, sizeof table);
        table.baseKind = SKIP_TABLE_EMPTY;
        table.mode = st->mode;
        int at = r;
        // The declarator parser folds the dimensions into type. After that the token behind them
        // is read again, so that the `;` test below sees what follows `]`.
        if (parse_declarator(edt, st->tokens, &at, st->end, &type, &table) == DECLARATOR_DERIVED) {
            unsigned char n = 0;
            skip_recorded_region(edt, st->tokens, &at, st->end, &table, &n);
            r = decl_next_token(edt, st->tokens, at, st->end, &c);
        }
    }
    // T is declared only when both a type and the closing `;` were read; otherwise one error is
    // reported and the statement skipped.
    if (!found || c != ';') {
        if (!found)
            QV_compile_err(2061, edt, nameId, 0, LOC_USING_ALIAS, 0, QV_LINE_ERR);
        else
            report_missing_before(edt, st->tokens, r, st->end, ';', LOC_USING_SEMICOLON);
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, r, st->end);
        return STMT_DONE;
    }
    decl_declare_typedef_from_attr(edt, st, nameId, &type);
    *st->pos = r + 1;
    return STMT_DONE;
}

/* A using record named nameId that stands for the record target; its
 * position, 0 when it cannot be created. */
static int create_using_record(QVPP *edt, int nameId, int target)
{
    int u = QV_compile_create_variable(edt, nameId, edt->lineNo, 0, 0);
    if (!u)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, u);
    h->type = QV_VAR_using;
    h->baseType = QV_VAR_using;
    h->value = target;
    return u;
}

/* using X::name; using ::name; */
static int using_declaration(QVPP *edt, STATEMENT_STATE *st, int p)
{
    unsigned char next = 0;
    // Resolving moves p, so the start is kept to name the unresolved identifier in the report and
    // to skip from there.
    int start = p;
    int rec = resolve_qualified_name(edt, st->tokens, &p, st->end, &next, QNAME_PLAIN, 0);
    if (rec <= 0) {
        unsigned char c = 0;
        int q = decl_next_token(edt, st->tokens, start, st->end, &c);
        QV_compile_err(2873, edt, decl_token_name_id(edt, st->tokens, q, st->end), 0, 0, 0, QV_LINE_ERR);
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, start, st->end);
        return STMT_DONE;
    }
    // Taken from the record first found, before using records are followed: a member known as {2,
    // N, x} is introduced as plain x.
    int name = decl_vector_last_component(edt, QV_PARA_NAME(edt, rec));
    // Follows earlier using records to the entity itself, so a new record does not point at
    // another using record. The 64 steps bound a circular chain.
    for (int k = 0; k < 64 && QV_var_head(edt, rec)->type == QV_VAR_using; k++) {
        int t = QV_var_head(edt, rec)->value;
        if (t <= 0 || t + VAR_BLANK_HEAD > edt->qv_stable_cnt)
            break;
        rec = t;
    }
    if (edt->DeepPos == 0) {
        // At layer 0 the name belongs to the open namespace and carries its path; inside a
        // function it stays plain, as local names do.
        int declared = edt->qv_layer == 0 ? decl_namespace_path_name(edt, name) : name;
        int vp = declared;
        int old = QV_compile_get_variablename(edt, &vp, QV_SEARCH_LOCAL);
        if (!(old > 0 && vp != QV_KEYW_hasName_noDef && (old == rec || QV_var_head(edt, old)->value == rec))) {
            if (!create_using_record(edt, declared, rec))
                return STMT_ABORT;
        }
    } else {
        int cls = edt->DeepPos;
        int owner = QV_Get_STRUCT_parent(edt, rec);
        int path = 0;
        // In a class the target must be a member of that class or of one of its bases; a record
        // without an owning class is refused as well.
        if (owner <= 0 || !(owner == cls || has_base_path(edt, cls, owner, &path))) {
            QV_compile_err(3210, edt, rec, 0, 0, 0, QV_LINE_ERR);
        } else {
            int existing = find_name_in_current_layer(edt, name);
            // A second using of the same target is a duplicate, and so is a clash with a member
            // that is not a function. An existing function, or a using of another target, is let
            // through so that overloads can coexist.
            if (existing > 0 && (QV_var_head(edt, existing)->type == QV_VAR_using
                                     ? QV_var_head(edt, existing)->value == rec
                                     : !(QV_var_head(edt, existing)->state & QV_VSTATE_function))) {
                QV_compile_err(2875, edt, rec, 0, 0, 0, QV_LINE_ERR);
            } else {
                int u = create_using_record(edt, name, rec);
                if (!u)
                    return STMT_ABORT;
                VAR_HEAD *h = QV_var_head(edt, u);
                h->structParent = cls;
                // Links to the earlier record of the same name, so that lookup can go on from the
                // introduced member to the overloads declared before it.
                h->lastPos = existing > 0 ? existing : 0;
                h->state |= (unsigned int)st->access;
            }
        }
    }
    unsigned char c = 0;
    int q = decl_next_token(edt, st->tokens, p, st->end, &c);
    if (c == ';') {
        *st->pos = q + 1;
    } else {
        report_missing_before(edt, st->tokens, q, st->end, ';', LOC_USING_SEMICOLON);
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, q, st->end);
    }
    return STMT_DONE;
}

// Chooses the form from the tokens: the keyword namespace makes a directive, a non-keyword name
// followed by `=` an alias, and anything else, a leading `::` included, is read as a declaration.
static int using_statement(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char c = 0;
    int p = decl_next_token(edt, st->tokens, *st->pos, st->end, &c);
    int id = decl_token_name_id(edt, st->tokens, p, st->end);
    if (id == QV_KEYWORD_namespace)
        return using_directive(edt, st, p + 5);
    if (c == QV_HEAD_BYTE_VARIABLE && id < QV_KEYW_BASE) {
        unsigned char n = 0;
        int q = decl_next_token(edt, st->tokens, p + 5, st->end, &n);
        if (n == '=')
            return using_alias(edt, st, id, q + 1);
    }
    return using_declaration(edt, st, p);
}

/* ------------------------------------------------------------------------
 * extern "C"
 */
static int string_equals(QVPP *edt, const unsigned char *tokens, int pos, int end, const char *text)
{
    if (pos + 5 > end || tokens[pos] != QV_HEAD_BYTE_STRING || !edt->preStr_ptr)
        return 0;
    // The token holds an offset into the preStr_ptr table, where an entry is a header starting
    // with the text length, followed by the text. Both offset and length are checked against
    // preStr_pos before the bytes are read.
    int off = precode_i32(tokens + pos + 1);
    if (off < 0 || off + PRESTR_HEAD > edt->preStr_pos)
        return 0;
    int len = precode_i32(edt->preStr_ptr + off);
    int n = (int)strlen(text);
    // Comparing lengths first keeps "C" from matching the start of "C++".
    return len == n && off + PRESTR_HEAD + n <= edt->preStr_pos &&
           memcmp(edt->preStr_ptr + off + PRESTR_HEAD, text, n) == 0;
}

// Without a string, extern is an ordinary specifier; STMT_NEXT tells the loop that the declaration
// continues, and *st->pos is not moved.
static int linkage_statement(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char c = 0;
    int p = decl_next_token(edt, st->tokens, *st->pos, st->end, &c);
    if (c != QV_HEAD_BYTE_STRING && c != QV_HEAD_BYTE_WSTRING) {
        apply_specifier_keyword(edt, st, QV_KEYWORD_extern);
        return STMT_NEXT;
    }
    if (!string_equals(edt, st->tokens, p, st->end, "C") &&
        !string_equals(edt, st->tokens, p, st->end, "C++")) {
        char text[PP_PATH_MAX];
        int n = 0;
        int off = st->tokens[p] == QV_HEAD_BYTE_STRING ? precode_i32(st->tokens + p + 1) : -1;
        if (edt->preStr_ptr && off >= 0 && off + PRESTR_HEAD <= edt->preStr_pos) {
            int len = precode_i32(edt->preStr_ptr + off);
            // Length is cut to the local buffer and then to the bytes present in the table; zero
            // bytes become spaces so that the message is not cut short. A wide string leaves the
            // text empty.
            if (len > (int)sizeof text - 3)
                len = (int)sizeof text - 3;
            if (len > edt->preStr_pos - off - PRESTR_HEAD)
                len = edt->preStr_pos - off - PRESTR_HEAD;
            for (int k = 0; k < len; k++) {
                char ch = (char)edt->preStr_ptr[off + PRESTR_HEAD + k];
                text[n++] = ch ? ch : ' ';
            }
        }
        text[n] = 0;
        // The unknown linkage is only reported; the block or declaration behind it is still
        // compiled.
        QV_compile_err(2537, edt, (intptr_t)text, 0, 0, 0, QV_LINE_ERR);
    }
    p += 5;
    int q = decl_next_token(edt, st->tokens, p, st->end, &c);
    int libName = edt->libName;
    if (c != '{') {
        /* The string is dropped: extern acts as the specifier. */
        *st->pos = q;
        apply_specifier_keyword(edt, st, QV_KEYWORD_extern);
        return STMT_NEXT;
    }
    if (libName && st->mode == STMT_MODE_FILE) {
        // Cleared before the block is compiled, so the library name applies to this one block and
        // not to a later one.
        edt->libName = 0;
        int at = q + 1;
        compile_dll_import_block(edt, st->tokens, &at, st->end, libName);
        *st->pos = at;
        return STMT_DONE;
    }
    if (st->mode != STMT_MODE_FILE && st->mode != STMT_MODE_IMPORT) {
        QV_compile_err(2598, edt, 0, 0, 0, 0, QV_LINE_ERR);
        *st->pos = decl_skip_balanced_group(edt, st->tokens, q, st->end);
        return STMT_DONE;
    }
    if (st->braceCount + 1 > edt->nsLen &&
        !QV_growRealloc(&edt->nsBuf, st->braceCount, &edt->nsLen, 4, sizeof(int), 0)) {
        QV_compile_err(1111, edt, LOC_LINKAGE_STACK, 0, 0, 0, QV_LINE_ERR);
        return STMT_ABORT;
    }
    // The slot index is the count before the increment: with braceCount 0 and curNS 3, nsBuf[0]
    // becomes 3 and the count 1. The growth above must come first, as it ensures that this slot
    // exists.
    edt->nsBuf[st->braceCount++] = edt->curNS;
    *st->pos = q + 1;
    return STMT_DONE;
}

/* ------------------------------------------------------------------------
 * Entries of this file
 */
int decl_compile_namespace_keyword(QVPP *edt, STATEMENT_STATE *st, int keyword)
{
    // The default case serves extern, so a caller must pass no keyword besides these three.
    switch (keyword) {
    case QV_KEYWORD_namespace: return namespace_statement(edt, st);
    case QV_KEYWORD_using: return using_statement(edt, st);
    default: return linkage_statement(edt, st);
    }
}
