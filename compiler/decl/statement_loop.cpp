/* statement_loop.cpp - compile_statements: the one reader of declarations
 * and statements.
 *
 * Each pass skips layout and marks, reads one token and acts on it: a
 * specifier keyword goes into the specifier word, a type name becomes the
 * named type, `*` and `&` after specifiers count pointer levels, a label or
 * access section is entered, a control keyword goes to its handler
 * (control_flow.cpp, switch_lowering.cpp), punctuation that starts or ends a
 * statement is handled here, and everything else goes to the declaration
 * path with the state of the call. A handler answers with a STMT_* action.
 *
 * What each mode expects of its caller and gives back:
 *   FILE       the whole range; `}` closes an extern "C" block or a namespace
 *   STRUCT, UNION, CLASS  a member list up to and including its `}`; the
 *              size is the member area, the out word the class alignment
 *   FOR_INIT   up to `;` or the `:` of a range for (consumed)
 *   PAREN      up to `)` (consumed)
 *   BLOCK, FUNCTION  up to the `}` that closes them (consumed)
 *   STATEMENT  exactly one statement; each statement consumes its own `;`,
 *              so the pre-code is never rewritten
 *   IMPORT     up to the `}` that balances the import block
 *   PARAMS     one parameter declaration; stops at `,` or `)` (not consumed)
 *   TYPE_ID    specifiers and an abstract declarator; stops at `)` `[` `;`
 *              `>` `,` (not consumed); the size word is the no-name flag
 * In code modes the size is the frame: locals placed by this call plus the
 * largest frame of the nested blocks (sibling blocks share storage).
 *
 * A pass that neither moves the position nor ends the call is a fault of
 * its handler; the loop reports the token (C2059) and steps over it, so that
 * malformed input can never hang the compiler.
 */
#include <stddef.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/decl/statement_private.h"
#include "compiler/decl/decl_private.h"
#include "compiler/expr/lookup_util.h"

static int is_member_mode(int mode)
{
    return mode == STMT_MODE_STRUCT || mode == STMT_MODE_UNION || mode == STMT_MODE_CLASS;
}

static int is_code_mode(int mode)
{
    return mode == STMT_MODE_BLOCK || mode == STMT_MODE_FUNCTION || mode == STMT_MODE_STATEMENT;
}

/* ------------------------------------------------------------------------
 * Token helpers
 */
int is_double_colon(const unsigned char *tokens, int pos, int end)
{
    return pos + 1 < end && tokens[pos] == ':' && tokens[pos + 1] == ':';
}

int take_char(QVPP *edt, STATEMENT_STATE *st, int c)
{
    unsigned char k = 0;
    int p = sget_nextchar_fast(edt, st->tokens, *st->pos, st->end, &k);
    if (p < st->end && k == c) {
        *st->pos = p + 1;
        return 1;
    }
    *st->pos = p;
    return 0;
}

/* Position behind the token at p, never beyond end. */
static int token_end(const unsigned char *tokens, int p, int end)
{
    int n = precode_token_size(tokens + p);
    if (n < 1)
        n = 1;
    return p + n > end ? end : p + n;
}

/* ------------------------------------------------------------------------
 * Scope layers and reachability
 */
int open_scope_layer(QVPP *edt)
{
    if (edt->qv_stable_cnt + 64 > edt->qv_stable_len &&
        !QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, 65536, 1, 65536)) {
        QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    int sep = edt->qv_stable_cnt;
    *(int *)(edt->qv_sTable + sep) = QV_KEYW_LAY_SEP;
    edt->qv_stable_cnt += 4;
    edt->qv_layer++;
    return sep;
}

void close_scope_layer(QVPP *edt, int sep)
{
    if (sep < 0)
        return;
    if (edt->qv_layer > 0)
        edt->qv_layer--;
    if (sep <= edt->qv_stable_cnt) {
        edt->qv_stable_cnt = sep;
        forget_forward_classes_from(edt, sep);
    }
}

int position_unreachable(const STATEMENT_STATE *st)
{
    const STATEMENT_CONTEXT *c = st->context;
    if (c == NULL || st->code == NULL)
        return 0;
    int n = st->code->cnt;
    return c->exit_end == n && c->join_end < n;
}

void mark_exit(STATEMENT_STATE *st)
{
    if (st->context && st->code)
        st->context->exit_end = st->code->cnt;
}

void mark_join(STATEMENT_STATE *st)
{
    if (st->context && st->code)
        st->context->join_end = st->code->cnt;
}

static int nesting_too_deep(QVPP *edt, STATEMENT_STATE *st)
{
    int depth = edt->qv_layer + (st->context ? st->context->depth : 0);
    if (depth < STMT_MAX_NESTING)
        return 0;
    QV_compile_err(1203, edt, st->funcRecord, depth, 0, 0, QV_LINE_ERR);
    return 1;
}

/* Steps over the balanced group that opens at *pos (its opening byte). */
static void skip_group(QVPP *edt, STATEMENT_STATE *st, int open, int close)
{
    unsigned char *t = st->tokens;
    int p = *st->pos, depth = 0;
    while (p < st->end) {
        unsigned char c = t[p];
        if (c == QV_HEAD_OA)
            edt->lineNo++;
        if (c >= QV_HEAD_BYTE_INCLUDE && c <= QV_HEAD_BYTE_LINE) {
            apply_stream_marker(edt, t, &p, st->end, c);
            continue;
        }
        if (c == open)
            depth++;
        else if (c == close && --depth <= 0) {
            p++;
            break;
        }
        p = token_end(t, p, st->end);
    }
    *st->pos = p;
}

int compile_sub_statement(QVPP *edt, STATEMENT_STATE *st, int kind, int *frame)
{
    STATEMENT_CONTEXT *ctx = st->context;
    if (nesting_too_deep(edt, st)) {
        /* the rest of the statement is passed over up to its end */
        unsigned char uu = 0;
        QV_compile_skip_source_code(edt, st->tokens, st->pos, st->end, 5, &uu);
        if (*st->pos < st->end && st->tokens[*st->pos] == ';')
            (*st->pos)++;
        return 0;
    }
    ctx->depth++;
    ctx->kinds[ctx->depth] = (unsigned char)kind;
    int sub = frame ? *frame : st->running;
    compile_statements(edt, st->tokens, st->pos, st->end, st->code, &sub, NULL, st->funcRecord,
                       st->className, ctx, STMT_MODE_STATEMENT);
    ctx->depth--;
    if (sub > st->blockMax)
        st->blockMax = sub;
    return 1;
}

/* ------------------------------------------------------------------------
 * Nested blocks
 */
static int compile_block(QVPP *edt, STATEMENT_STATE *st)
{
    if (st->funcRecord == 0) {
        QV_compile_err(2447, edt, 0, 0, 0, 0, QV_LINE_ERR);
        skip_group(edt, st, '{', '}');
        return STMT_DONE;
    }
    if (nesting_too_deep(edt, st)) {
        skip_group(edt, st, '{', '}');
        return STMT_DONE;
    }
    *st->pos = st->tokenPos + 1;
    if (edt->case_cnt >= 0 && !note_case_initialization(edt, -1))
        return STMT_ABORT;
    int sep = open_scope_layer(edt);
    if (sep < 0)
        return STMT_ABORT;
    int dtorMark = edt->localDestructormem.cnt;
    int inner = st->running;
    compile_statements(edt, st->tokens, st->pos, st->end, st->code, &inner, NULL, st->funcRecord,
                       st->className, st->context, STMT_MODE_BLOCK);
    if (edt->localDestructormem.cnt > dtorMark) {
        if (position_unreachable(st)) {
            /* the block's rows are the newest, at the front */
            QV_BUFFER *list = &edt->localDestructormem;
            memmove(list->buf, list->buf + (list->cnt - dtorMark), (size_t)dtorMark);
            list->cnt = dtorMark;
        } else
            emit_temporary_destructors(edt, &inner, st->code, dtorMark);
    }
    if (edt->warn_level)
        report_unreferenced(edt);
    if (edt->toasm_flag)
        add_layer_var_rows(edt, sep);
    close_scope_layer(edt, sep);
    if (inner > st->blockMax)
        st->blockMax = inner;
    return STMT_DONE;
}

/* ------------------------------------------------------------------------
 * End of a mode's range and the size result
 */
static int something_pending(const STATEMENT_STATE *st)
{
    return st->specLow || st->specHigh || st->starsWritten || st->constCount ||
           st->classBodyClosed || st->namedType;
}

static int end_of_range(QVPP *edt, STATEMENT_STATE *st)
{
    if ((something_pending(st) || st->mode == STMT_MODE_FUNCTION || st->mode == STMT_MODE_IMPORT) &&
        edt->templateCnt == 0 && !edt->local_class_flag)
        QV_compile_err(1004, edt, 0, 0, 0, 0, QV_LINE_ERR);
    return STMT_END;
}

static void finish_call(QVPP *edt, STATEMENT_STATE *st, int *size)
{
    if (st->mode == STMT_MODE_TYPE_ID) {
        if (!st->typeIdDone && st->out)
            fill_statement_type_attr(edt, st, (QV_VAR_ATTR *)st->out);
        if (size)
            *size = st->typeIdFlag;
        return;
    }
    int pending = pending_bitfield_bytes(st);
    /* In parameter mode the top bit of the size is the mark of `...`; the
     * argument bytes are the bits below it. */
    unsigned int mark = 0;
    long long running = st->running;
    if (st->mode == STMT_MODE_PARAMS) {
        mark = (unsigned int)st->running & 0x80000000u;
        running = (unsigned int)st->running & 0x7FFFFFFFu;
    }
    long long result;
    if (st->mode == STMT_MODE_UNION) {
        result = st->unionMax > pending ? st->unionMax : pending;
    } else {
        result = running + pending;
        if (st->blockMax > result)
            result = st->blockMax;
    }
    if (result > 0x7FFFFFFF)
        result = 0x7FFFFFFF;
    if (st->mode == STMT_MODE_FILE && size && *size > result)
        result = *size;
    if (size)
        *size = (int)((unsigned int)result | mark);
    if (is_member_mode(st->mode) && st->out && edt->DeepPos != 0) {
        int align = st->classAlign > 0 ? st->classAlign : 1;
        *(int *)st->out = align + (st->zeroSizeMet ? 0x10000000 : 0);
    }
    if (st->mode == STMT_MODE_FILE && st->braceCount > 0)
        QV_compile_err(2143, edt, (intptr_t)"end of file", '}', LOC_STMT_MISSING, 0, QV_LINE_ERR);
}

/* ------------------------------------------------------------------------
 * Punctuation at the start of a statement
 */
static int close_brace(QVPP *edt, STATEMENT_STATE *st)
{
    int p = st->tokenPos;
    switch (st->mode) {
    case STMT_MODE_STRUCT:
    case STMT_MODE_UNION:
    case STMT_MODE_CLASS:
    case STMT_MODE_FUNCTION:
        *st->pos = p + 1;
        return STMT_END;
    case STMT_MODE_BLOCK:
        trim_case_initialization(edt);
        *st->pos = p + 1;
        return STMT_END;
    case STMT_MODE_IMPORT:
        *st->pos = p + 1;
        if (st->braceCount == 0)
            return STMT_END;
        st->braceCount--;
        return STMT_DONE;
    case STMT_MODE_FILE:
        *st->pos = p + 1;
        if (st->braceCount > 0 && edt->nsBuf && edt->nsBuf[st->braceCount - 1] == edt->curNS) {
            st->braceCount--;
        } else if (edt->curNS != 0) {
            const NAME_TREE *node = namespace_node_by_id(edt, edt->curNS);
            edt->curNS = node ? node->parentPos : 0;
            if (edt->NSname[0] > 1)
                edt->NSname[0]--;
        } else {
            QV_compile_err(2059, edt, (intptr_t)"}", 0, 0, LOC_STMT_SYNTAX, QV_LINE_ERR);
        }
        return STMT_DONE;
    default:
        /* a `}` that does not belong to this mode ends it for the caller */
        QV_compile_err(2059, edt, (intptr_t)"}", 0, 0, LOC_STMT_SYNTAX, QV_LINE_ERR);
        *st->pos = p;
        return STMT_END;
    }
}

static int punctuation(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char *t = st->tokens;
    int p = st->tokenPos, end = st->end;
    int c = t[p];
    int pending = something_pending(st);

    if (st->mode == STMT_MODE_TYPE_ID &&
        (c == ')' || c == '[' || c == ';' || c == '>' || c == ',')) {
        *st->pos = p;
        st->typeIdFlag = !st->nameSeen && !(st->specHigh & QV_SPEC2_sizeof);
        return STMT_END;
    }
    if (st->mode == STMT_MODE_PARAMS) {
        if (c == ')' || c == ',') {
            /* A parameter without a name still declares its record. */
            if (pending)
                return compile_declaration_path(edt, st, 0);
            *st->pos = p;
            return STMT_END;
        }
        if (c == '.' && p + 2 < end && t[p + 1] == '.' && t[p + 2] == '.') {
            *st->pos = p + 3;
            st->running |= (int)0x80000000u;
            return STMT_END;
        }
    }
    if (pending) {
        if (c == ':' && is_double_colon(t, p, end) && (st->specHigh & QV_SPEC2_friend) &&
            is_member_mode(st->mode) && edt->DeepPos && friend_name_at(edt, t, p, end)) {
            /* friend R ::name(...): a friend named from the global scope. */
            int q = p, after = 0;
            parse_friend_name(edt, t, &q, end, &after);
            *st->pos = q;
            return STMT_DONE;
        }
        if (c == '*') {
            st->starCount++;
            st->starsWritten++;
            *st->pos = p + 1;
            return STMT_NEXT;
        }
        if (c == '&' && !(st->specHigh & QV_SPEC2_sizeof)) {
            int twice = p + 1 < end && t[p + 1] == '&';
            *st->pos = p + (twice ? 2 : 1);
            if (st->specLow & (QV_SPEC_ref | QV_SPEC_rref)) {
                st->specLow &= ~(QV_SPEC_ref | QV_SPEC_rref);
                if (st->starCount > 0)
                    st->starCount--;
            } else {
                st->specLow |= twice ? QV_SPEC_rref : QV_SPEC_ref;
                st->starCount++;
            }
            return STMT_NEXT;
        }
        if (c == ';' && is_member_mode(st->mode) && !st->classBodyClosed && !st->namedType &&
            !(st->specLow & (QV_SPEC_struct | QV_SPEC_union | QV_SPEC_class))) {
            report_specifier_conflict(edt, st->constCount, st->specLow, st->specHigh,
                                      st->starsWritten, 0, 0, LOC_STMT_SYNTAX, 2208);
            *st->pos = p + 1;
            return STMT_DONE;
        }
        if (c == '}') {
            if (st->starsWritten)
                QV_compile_err(2059, edt, 0, 0, '*', LOC_STMT_SYNTAX, QV_LINE_ERR);
            reset_statement_specifiers(st);
            return close_brace(edt, st);
        }
        return compile_declaration_path(edt, st, 0);
    }

    switch (c) {
    case ';':
        *st->pos = p + 1;
        if (st->mode == STMT_MODE_FOR_INIT)
            return STMT_END;
        if (st->mode == STMT_MODE_PAREN)
            QV_compile_err(2059, edt, (intptr_t)";", 0, 0, LOC_STMT_SYNTAX, QV_LINE_ERR);
        return STMT_DONE;
    case ':':
        if (st->mode == STMT_MODE_FOR_INIT && !is_double_colon(t, p, end)) {
            *st->pos = p + 1;
            return STMT_END;
        }
        if (is_double_colon(t, p, end)) {
            /* ::T, ::N::T: a type named from the global scope starts a
             * declaration; anything else is an expression. */
            int q = p, line = edt->lineNo;
            unsigned char after = 0;
            int target = resolve_qualified_name(edt, t, &q, end, &after, QNAME_PLAIN, 0);
            if (lk_record_ok(edt, target) && QV_var_head(edt, target)->type == QV_VAR_typedef) {
                apply_named_type_specifier(edt, st, target);
                *st->pos = q;
                return STMT_NEXT;
            }
            edt->lineNo = line;
        }
        break;
    case ')':
        if (st->mode == STMT_MODE_PAREN) {
            *st->pos = p + 1;
            return STMT_END;
        }
        break;
    case ',':
        report_missing_before(edt, t, p, end, ';', LOC_STMT_MISSING);
        *st->pos = p + 1;
        return STMT_DONE;
    case '<': {
        if (p + 1 < end && t[p + 1] == '<')
            break;
        *st->pos = p;
        compile_module_load(edt, t, st->pos, end, st->code);
        emit_op(edt, st->code, QV_CODE_pop);
        if (*st->pos <= p)
            *st->pos = p + 1;
        return end_simple_statement(edt, st);
    }
    case '{':
        if (st->mode == STMT_MODE_PARAMS && st->context) {
            /* `T x({1, 2}, 3)`: a braced list is no parameter, the list
             * holds a constructor's arguments. */
            st->context->not_parameters = 1;
            *st->pos = p;
            return STMT_END;
        }
        return compile_block(edt, st);
    case '}':
        return close_brace(edt, st);
    default:
        break;
    }
    return compile_declaration_path(edt, st, 0);
}

/* ------------------------------------------------------------------------
 * Keywords
 */
static int is_control_keyword(int kw)
{
    switch (kw) {
    case QV_KEYWORD_asm: case QV_KEYWORD_return: case QV_KEYWORD_goto: case QV_KEYWORD_break:
    case QV_KEYWORD_continue: case QV_KEYWORD_default: case QV_KEYWORD_case:
    case QV_KEYWORD_switch: case QV_KEYWORD_while: case QV_KEYWORD_do: case QV_KEYWORD_for:
    case QV_KEYWORD_if:
        return 1;
    default:
        return 0;
    }
}

static int control_keyword(QVPP *edt, STATEMENT_STATE *st, int kw)
{
    switch (kw) {
    case QV_KEYWORD_if: return compile_if_statement(edt, st);
    case QV_KEYWORD_while: return compile_while_statement(edt, st);
    case QV_KEYWORD_do: return compile_do_statement(edt, st);
    case QV_KEYWORD_for: return compile_for_statement(edt, st);
    case QV_KEYWORD_break:
    case QV_KEYWORD_continue: return compile_jump_statement(edt, st, kw);
    case QV_KEYWORD_goto: return compile_goto_statement(edt, st);
    case QV_KEYWORD_return: return compile_return_statement(edt, st);
    case QV_KEYWORD_switch: return compile_switch_statement(edt, st);
    case QV_KEYWORD_case: return compile_case_label(edt, st);
    case QV_KEYWORD_default: return compile_default_label(edt, st);
    default: return STMT_NEXT;
    }
}

/* Words that may follow `*` in a declarator prefix. */
static int allowed_after_stars(int kw)
{
    switch (kw) {
    case QV_KEYWORD_const: case QV_KEYWORD_volatile: case QV_KEYWORD_cdecl:
    case QV_KEYWORD_stdcall: case QV_KEYWORD_static: case QV_KEYWORD_fastcall:
    case QV_KEYWORD_declspec: case QV_KEYWORD_inline: case QV_KEYWORD_operator:
        return 1;
    default:
        return 0;
    }
}

static int next_is_name(const STATEMENT_STATE *st)
{
    return st->next == QV_HEAD_BYTE_VARIABLE || st->next == QV_HEAD_BYTE_parapos;
}

/* Skips a `::` directly after the qualifier just read. */
static void pass_double_colon(STATEMENT_STATE *st)
{
    int at = 0;
    if (peek_token(st->tokens, *st->pos, st->end, &at) == ':' && is_double_colon(st->tokens, at, st->end))
        *st->pos = at + 2;
}

static int qualifier_keyword(QVPP *edt, STATEMENT_STATE *st, int kw)
{
    int typedefConst = kw == QV_KEYWORD_const && (st->specLow & QV_SPEC_typedef);
    if (st->starsWritten && next_is_name(st) && !typedefConst) {
        /* `int * const p`: the top-level qualifier of a pointer is not kept;
         * a typedef keeps it, so that a template argument or a `const T`
         * pattern sees a const pointer type. */
        pass_double_colon(st);
        return STMT_NEXT;
    }
    if (kw == QV_KEYWORD_const)
        record_const_level(edt, st);
    else
        apply_specifier_keyword(edt, st, kw);
    pass_double_colon(st);
    return STMT_NEXT;
}

static int friend_keyword(QVPP *edt, STATEMENT_STATE *st)
{
    if (edt->DeepPos == 0 && !(edt->temp_funcPos && edt->temp_parent)) {
        if (edt->fri_operator)
            st->specLow |= QV_SPEC_static;
        else
            QV_compile_err(2255, edt, 0, 0, 0, 0, QV_LINE_ERR);
        return STMT_NEXT;
    }
    st->friendPos = st->tokenPos;
    st->friendLine = edt->lineNo;
    apply_specifier_keyword(edt, st, QV_KEYWORD_friend);
    return STMT_NEXT;
}

static int access_label(QVPP *edt, STATEMENT_STATE *st, int kw)
{
    int at = 0;
    if (st->next != ':' || (peek_token(st->tokens, *st->pos, st->end, &at), is_double_colon(st->tokens, at, st->end)))
        return compile_declaration_path(edt, st, 0);
    *st->pos = at + 1;
    if (!is_member_mode(st->mode)) {
        QV_compile_err(2061, edt, kw, 0, LOC_STMT_SYNTAX, 0, QV_LINE_ERR);
        return STMT_DONE;
    }
    st->access = kw == QV_KEYWORD_public ? 0 : kw == QV_KEYWORD_private ? (int)QV_VSTATE_private
                                                                          : (int)QV_VSTATE_protected;
    return STMT_DONE;
}

static int keyword_dispatch(QVPP *edt, STATEMENT_STATE *st, int kw)
{
    if (st->classBodyClosed && kw != QV_KEYWORD_cdecl && kw != QV_KEYWORD_stdcall &&
        kw != QV_KEYWORD_fastcall && kw != QV_KEYWORD_const && kw != QV_KEYWORD_volatile) {
        report_missing_before(edt, st->tokens, st->tokenPos, st->end, ';', LOC_STMT_MISSING);
        reset_statement_specifiers(st);
    }
    if (st->starsWritten && !allowed_after_stars(kw)) {
        QV_compile_err(2062, edt, kw, 0, LOC_STMT_SYNTAX, 0, QV_LINE_ERR);
        return STMT_NEXT;
    }
    if (kw == QV_KEYWORD_asm)
        return compile_asm_statement(edt, st);
    if (is_control_keyword(kw)) {
        if (!is_code_mode(st->mode))
            return compile_declaration_path(edt, st, 0);
        if (something_pending(st)) {
            report_specifier_conflict(edt, st->constCount, st->specLow, st->specHigh,
                                      st->starsWritten, 0, kw, LOC_STMT_SYNTAX, 2632);
            reset_statement_specifiers(st);
        }
        return control_keyword(edt, st, kw);
    }
    switch (kw) {
    case QV_KEYWORD_alignof:
    case QV_KEYWORD_sizeof:
        if (st->mode == STMT_MODE_TYPE_ID) {
            *st->pos = st->tokenPos;
            st->typeIdFlag = 0;
            return STMT_END;
        }
        if (st->mode == STMT_MODE_FILE) {
            QV_compile_err(2059, edt, 0, kw, 0, LOC_STMT_SYNTAX, QV_LINE_ERR);
            return STMT_DONE;
        }
        /* a statement that starts with sizeof is an expression */
        if (is_code_mode(st->mode) && !something_pending(st) && st->record == 0 &&
            st->tokenPos == st->stmtPos)
            return decl_expression_statement(edt, st);
        st->specHigh |= QV_SPEC2_sizeof;
        return STMT_NEXT;
    case QV_KEYWORD_const:
    case QV_KEYWORD_volatile:
        return qualifier_keyword(edt, st, kw);
    case QV_KEYWORD_friend:
        return friend_keyword(edt, st);
    case QV_KEYWORD_typename: {
        int at = 0;
        int colon = peek_token(st->tokens, *st->pos, st->end, &at) == ':' &&
                    is_double_colon(st->tokens, at, st->end);
        if (!check_typename_context(edt) && !colon)
            st->specHigh |= QV_SPEC2_typename;
        return STMT_NEXT;
    }
    case QV_KEYWORD_extern:
        if (st->next == QV_HEAD_BYTE_STRING)
            return compile_declaration_path(edt, st, kw);
        apply_specifier_keyword(edt, st, kw);
        return STMT_NEXT;
    case QV_KEYWORD_class: case QV_KEYWORD_enum: case QV_KEYWORD_struct: case QV_KEYWORD_union:
    case QV_KEYWORD_namespace: case QV_KEYWORD_using: case QV_KEYWORD_template:
    case QV_KEYWORD_declspec: case QV_KEYWORD_operator: case QV_KEYWORD_decltype:
        return compile_declaration_path(edt, st, kw);
    case QV_KEYWORD_else:
        QV_compile_err(2181, edt, QV_KEYWORD_else, LOC_STMT_SYNTAX, 0, 0, QV_LINE_ERR);
        return STMT_DONE;
    case QV_KEYWORD_public: case QV_KEYWORD_private: case QV_KEYWORD_protected:
        return access_label(edt, st, kw);
    default:
        if (apply_specifier_keyword(edt, st, kw))
            return STMT_NEXT;
        return compile_declaration_path(edt, st, 0);
    }
}

/* ------------------------------------------------------------------------
 * Names
 */
static int is_type_record(QVPP *edt, int rec)
{
    if (rec <= 0 || rec >= edt->qv_stable_cnt)
        return 0;
    /* typedefs, classes, enumerations and forward class records are all
     * typedef records; a variable of a class type has the class's kind */
    return QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) == QV_VAR_typedef;
}

/* Declaration pending outside file scope: the name that follows is looked
 * up in the innermost block only. */
static int declaration_pending(const STATEMENT_STATE *st)
{
    return st->mode != STMT_MODE_FILE &&
           ((st->specLow & QV_SPEC_PENDING_LOW) || (st->specHigh & QV_SPEC_PENDING_HIGH));
}

/* The name id of a typedef declared at file scope inside a namespace: the
 * namespace path followed by the name, as a vector name. */
static int namespace_qualified_name(QVPP *edt, int id)
{
    int depth = edt->NSname[0];
    if (depth < 1 || depth >= 32)
        return id;
    int vector[33];
    vector[0] = depth;
    for (int i = 1; i < depth; i++)
        vector[i] = edt->NSname[i];
    vector[depth] = id;
    int hp = QV_hashAddA(&edt->qv_hashptr, (const char *)vector, (depth + 1) * (int)sizeof(int));
    return hp > 0 ? hp : id;
}

/* `C::*` (or `N::C::*`) after the declaration's type: the declarator that
 * follows is a pointer to a member of C. Returns 1 when read (the position
 * is behind the `*`). */
int decl_member_pointer_prefix(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char *t = st->tokens;
    int end = st->end;
    int p = st->tokenPos, scope = -1;
    for (int guard = 0; guard < 32; guard++) {
        if (p + 5 > end || (t[p] != QV_HEAD_BYTE_VARIABLE && t[p] != QV_HEAD_BYTE_parapos))
            return 0;
        int at = 0;
        if (peek_token(t, p + 5, end, &at) != ':' || !is_double_colon(t, at, end))
            return 0;
        int next = 0;
        int c = peek_token(t, at + 2, end, &next);
        if (c == '*') {
            scope = at;
            p = next + 1;
            break;
        }
        p = next;
    }
    if (scope < 0)
        return 0;
    int line = edt->lineNo;
    int q = st->tokenPos;
    unsigned char after = 0;
    int rec = resolve_qualified_name(edt, t, &q, scope, &after, QNAME_PLAIN, 0);
    if (!lk_record_ok(edt, rec) || lk_kind(edt, rec) != QV_VAR_typedef || lk_base(edt, rec) < QV_VAR_struct ||
        lk_base(edt, rec) > QV_VAR_class) {
        edt->lineNo = line;
        return 0;
    }
    int cls = QV_var_head(edt, rec)->structPos;
    st->memberClass = lk_record_ok(edt, cls) ? cls : rec;
    st->specHigh |= QV_SPEC2_member_ptr;
    /* `C::*` counts as one pointer level of the declarator */
    st->starCount++;
    *st->pos = p;
    return 1;
}

static int name_dispatch(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char *t = st->tokens;
    int end = st->end;
    int id = st->id;
    int at = 0;
    int nextChar = st->next;
    int colonColon = nextChar == ':' && (peek_token(t, *st->pos, end, &at), is_double_colon(t, at, end));
    int pending = something_pending(st);

    if (id == edt->CC_KEYW_npack && st->record == 0) {
        st->specHigh |= QV_SPEC2_empty_pack;
        return STMT_NEXT;
    }
    /* Pack markers of instance texts mark the record declared next. */
    if (st->record == 0 && !st->nameSeen &&
        (st->mode == STMT_MODE_STATEMENT || st->mode == STMT_MODE_PARAMS) &&
        (id == edt->CC_KEYW_pack || id == edt->CC_KEYW_endpack || id == edt->CC_KEYW_noarg)) {
        if (st->packState == 0)
            st->packTable = edt->qv_stable_cnt;
        st->packState |= id == edt->CC_KEYW_pack ? QV_VSTATE_pack
                         : id == edt->CC_KEYW_endpack ? QV_VSTATE_endpack : QV_VSTATE_noarg;
        return STMT_NEXT;
    }
    /* A label: a name and a single `:` with nothing pending. */
    if (nextChar == ':' && !colonColon && !pending && st->record == 0 &&
        st->mode != STMT_MODE_FOR_INIT && st->mode != STMT_MODE_TYPE_ID) {
        *st->pos = at + 1;
        if (is_code_mode(st->mode)) {
            QV_compile_set_label(edt, id, st->code, st->stmtLine);
            note_label_scope(edt, st->context, id, st->code);
            mark_join(st);
        }
        return STMT_NEXT;
    }
    /* A pointer to member: the class, `::` and `*` after the type. */
    if (colonColon && st->nameSeen == 0 &&
        ((st->specLow & QV_SPEC_TYPE_BITS) || (st->specHigh & QV_SPEC2_TYPE_BITS) || st->namedType) &&
        decl_member_pointer_prefix(edt, st))
        return STMT_NEXT;
    /* `extern x, y;` declares ints. */
    if (st->specLow == QV_SPEC_extern && st->specHigh == 0 && (nextChar == ',' || nextChar == ';'))
        st->specLow |= QV_SPEC_int;

    int rec = st->record;
    if (rec == 0) {
        int search = QV_SEARCH_ALL;
        int declPending = declaration_pending(st);
        if (declPending)
            search = QV_SEARCH_LOCAL;
        else if (st->mode == STMT_MODE_FILE && edt->curNS && (st->specLow || st->specHigh) &&
                 (nextChar == ';' || nextChar == '=' || nextChar == '('))
            search = QV_SEARCH_LOCAL;
        if (st->mode == STMT_MODE_FILE && edt->curNS && (st->specLow & QV_SPEC_typedef) &&
            (nextChar == ';' || nextChar == ')')) {
            id = namespace_qualified_name(edt, id);
            st->id = id;
        }
        int varpos = id;
        rec = QV_compile_get_variablename(edt, &varpos, search);
        if (varpos == QV_KEYW_hasName_noDef || varpos == QV_KEYW_noName)
            rec = 0;
        if (rec == 0 && edt->curent_temp_stable_cnt && (edt->temp_funcPos || edt->local_class_flag)) {
            int r = 0, n = id;
            lookup_in_template_scope(edt, &r, &n);
            if (r > 0 && r < edt->qv_stable_cnt)
                rec = r;
        }
        st->nameVarpos = varpos;
    }
    /* A using-declaration stands for its target. */
    for (int hops = 0; rec > 0 && rec < edt->qv_stable_cnt && hops < 64 &&
                       QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) == QV_VAR_using;
         hops++) {
        int target = GET_PARA_VALUE(edt, rec);
        if (target <= 0 || target >= edt->qv_stable_cnt || target == rec)
            break;
        rec = target;
    }
    st->record = rec;

    /* A type name with no type given yet is the declaration's type. */
    int typeGiven = (st->specLow & QV_SPEC_TYPE_BITS) || (st->specHigh & QV_SPEC2_TYPE_BITS);
    int constructorName = is_member_class_name(edt, st->className, id) && nextChar == '(';
    if (rec > 0 && !typeGiven && !colonColon && !constructorName && is_type_record(edt, rec)) {
        apply_named_type_specifier(edt, st, rec);
        return STMT_NEXT;
    }
    /* A type-id declares no name: a name before `::` qualifies its type. */
    if (pending && !(st->mode == STMT_MODE_TYPE_ID && colonColon))
        st->nameSeen = 1;
    return compile_declaration_path(edt, st, 0);
}

int is_member_class_name(QVPP *edt, int className, int id)
{
    if (className == 0 || id == 0)
        return 0;
    if (id == className || id == lk_last_component(edt, className))
        return 1;
    /* An explicit specialization's body names its class (key `name<args>`)
     * by the template's name. */
    HASH_TABLE *h = edt->qv_hashptr;
    if (!h || id < 0 || className < 0 || id >= h->used || className >= h->used)
        return 0;
    int n = QV_hashGetNamelen(h, id), m = QV_hashGetNamelen(h, className);
    const char *a = QV_hashGetNamestrA(h, id), *b = QV_hashGetNamestrA(h, className);
    return n > 0 && m > n && b[n] == '<' && memcmp(a, b, (size_t)n) == 0;
}

/* ------------------------------------------------------------------------
 * The pass
 */
static int statement_pass(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char *t = st->tokens;
    int end = st->end;
    unsigned char c = 0;
    int p = sget_nextchar_fast(edt, t, *st->pos, end, &c);
    if (st->skip.count > 0 && p < end) {
        int before = p;
        skip_recorded_region(edt, t, &p, end, &st->skip, &c);
        if (p != before)
            p = sget_nextchar_fast(edt, t, p, end, &c);
    }
    if (p >= end || c < QV_HEAD_BYTE_VARIABLE) {
        *st->pos = p > end ? p : end;
        return end_of_range(edt, st);
    }
    *st->pos = p;
    if (!something_pending(st)) {
        st->stmtPos = p;
        st->stmtLine = edt->lineNo;
    }
    st->tokenPos = p;
    st->tokenKind = c;
    st->id = QV_KEYW_noName;
    st->record = 0;
    st->nameVarpos = QV_KEYW_noName;
    int after = token_end(t, p, end);
    st->next = (unsigned char)peek_token(t, after, end, NULL);
    *st->pos = after;
    if (c == QV_HEAD_BYTE_VARIABLE && after - p == 5) {
        int hp = precode_i32(t + p + 1);
        int key = hp > 0 ? QV_hashGetKey(edt->qv_hashptr, hp) : 0;
        st->id = key >= QV_KEYW_BASE && key < QV_KEYW_BASE + 1000 ? key : hp;
        if (st->id > QV_KEYW_BASE && st->id < QV_KEYWORD_END)
            return keyword_dispatch(edt, st, st->id);
        if (st->id >= QV_KEYW_BASE)
            return compile_declaration_path(edt, st, 0);
        return name_dispatch(edt, st);
    }
    if (c == QV_HEAD_BYTE_parapos && after - p == 5) {
        int rec = precode_i32(t + p + 1);
        if (rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt) {
            st->record = rec;
            st->id = QV_PARA_NAME(edt, rec);
            return name_dispatch(edt, st);
        }
        return compile_declaration_path(edt, st, 0);
    }
    if (c >= QV_HEAD_BYTE_END) {
        *st->pos = p;
        return punctuation(edt, st);
    }
    /* literals, strings and the other operand tokens start expressions */
    return compile_declaration_path(edt, st, 0);
}

int compile_statements(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                       int *size, void *out, int funcRecord, int className,
                       STATEMENT_CONTEXT *context, int mode)
{
    if (edt == NULL || tokens == NULL || pos == NULL)
        return pos ? *pos : 0;
    STATEMENT_CONTEXT ownContext;
    if (context == NULL && mode != STMT_MODE_FILE) {
        memset(&ownContext, 0, sizeof ownContext);
        context = &ownContext;
    }
    STATEMENT_STATE st;
    /* The look-ahead entries are read only below their count: all but
     * them is cleared. */
    size_t skipEntries = offsetof(STATEMENT_STATE, skip) + offsetof(SKIP_TABLE, key);
    size_t afterSkip = offsetof(STATEMENT_STATE, skip) + sizeof(SKIP_TABLE);
    memset(&st, 0, skipEntries);
    memset((char *)&st + afterSkip, 0, sizeof st - afterSkip);
    st.edt = edt;
    st.tokens = tokens;
    st.pos = pos;
    st.end = end;
    st.code = code;
    st.out = out;
    st.funcRecord = funcRecord;
    st.className = className;
    st.context = context;
    st.mode = mode;
    st.running = (size && mode != STMT_MODE_TYPE_ID) ? *size : 0;
    st.access = mode == STMT_MODE_CLASS ? (int)QV_VSTATE_private : 0;
    reset_statement_specifiers(&st);
    st.stmtPos = *pos;
    st.stmtLine = edt->lineNo;

    for (;;) {
        int before = *pos;
        unsigned int low = st.specLow, high = st.specHigh;
        int stars = st.starCount, consts = st.constCount, named = st.namedType;
        int action = statement_pass(edt, &st);
        if (action == STMT_ABORT)
            return *pos;
        if (st.packState && (action == STMT_DONE || action == STMT_END)) {
            if (edt->qv_stable_cnt > st.packTable && edt->qv_stable_cnt - VAR_BLANK_HEAD >= 4) {
                int rec = QV_record_before(edt, edt->qv_stable_cnt);
                if (rec >= st.packTable)
                    SET_PARA_STATE(edt, rec, st.packState);
            }
            st.packState = 0;
        }
        if (action == STMT_END)
            break;
        if (*pos <= before && st.specLow == low && st.specHigh == high && st.starCount == stars &&
            st.constCount == consts && st.namedType == named) {
            /* no progress: a `;` ends what was pending, anything else is
             * reported and stepped over */
            int p = st.tokenPos > before ? st.tokenPos : before;
            if (p >= end)
                break;
            *pos = p;
            if (tokens[p] == ';')
                *pos = p + 1;
            else
                report_token_error(2059, edt, tokens, pos, end, LOC_STMT_SYNTAX, QV_LINE_ERR);
            if (*pos <= p)
                *pos = p + 1;
            action = STMT_DONE;
        }
        if (action == STMT_DONE) {
            reset_statement_specifiers(&st);
            if (mode == STMT_MODE_FOR_INIT) {
                /* the init part is one statement; its `;` may still stand */
                take_char(edt, &st, ';');
                break;
            }
            if (mode == STMT_MODE_STATEMENT || mode == STMT_MODE_PARAMS || mode == STMT_MODE_TYPE_ID)
                break;
        }
    }
    finish_call(edt, &st, size);
    return *pos;
}
