/* later_services.cpp - the class services of constructs this compiler does
 * not compile yet: bases, virtual tables, friend templates and in-class
 * friend definitions, converting constructors and conversion-function
 * ranking, construction and destruction, copies and assignments that need
 * calls, and templates.
 *
 * Each one answers what holds when its construct cannot have occurred: a
 * base clause, `virtual`, friend definitions and `template` are reported
 * (C2999) where they are written, so no class here has bases or virtual
 * functions and no template record exists. Where a request can still reach
 * a construct that would need code of a later kind (a member whose class
 * has a constructor, a copy constructor, a member operator=), it is
 * reported there, never compiled wrong or dropped.
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

enum {
    LOC_FRIEND = 34101,
    LOC_FRIEND_DEFINITION = 34102,
    LOC_TEMPLATE = 34103,
    LOC_CONSTRUCTOR = 34104,
    LOC_DESTRUCTOR = 34105,
    LOC_COPY = 34106,
    LOC_ASSIGN = 34107,
    LOC_DELEGATE = 34108
};

/* ------------------------------------------------------------------------
 * Bases and virtual tables
 */
int has_base_path(QVPP *edt, int classC, int base, int *pathLen)
{
    (void)edt; (void)classC; (void)base;
    if (pathLen)
        *pathLen = 0;
    return 0;
}

int get_base_offset(QVPP *edt, int classC, int base, int pathLen, int *path)
{
    (void)edt; (void)classC; (void)base; (void)pathLen; (void)path;
    return 0;
}

int check_ambiguous_base(QVPP *edt, int classC, int base, int quiet, int memberRecord)
{
    (void)edt; (void)classC; (void)base; (void)quiet; (void)memberRecord;
    return 0;
}

int find_virtual_base_index(QVPP *edt, int classC, int base)
{
    (void)edt; (void)classC; (void)base;
    return 0;
}

int has_base_vtable_pointer(QVPP *edt, int classRecord)
{
    (void)edt; (void)classRecord;
    return 0;
}

int find_vtable_slot(QVPP *edt, int classRecord, int funcRecord, int *slot)
{
    (void)edt; (void)funcRecord; (void)slot;
    return classRecord;
}

void init_vtable_pointers(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos, int addrVar)
{
    (void)edt; (void)classRecord; (void)code; (void)objectPos; (void)addrVar;
}

void emit_base_this(QVPP *edt, QV_BUFFER *code, int base, int offset)
{
    (void)base;
    emit_this2ecx(edt, code, offset);
}

/* ------------------------------------------------------------------------
 * Friend templates and friend definitions
 */
int add_template_friend(QVPP *edt, unsigned char *tokens, int *pos, int end, int nameId,
                        int templateRecord)
{
    (void)nameId; (void)templateRecord;
    cls_unsupported(edt, "template", LOC_TEMPLATE);
    int p = cls_skip_declaration(edt, tokens, *pos, end);
    if (p > *pos && p <= end && tokens[p - 1] == ';')
        p--;
    *pos = p;
    return 1;
}

void defer_friend_definition(QVPP *edt, unsigned char *tokens, int *pos, int end, int start,
                             int line)
{
    (void)start;
    QV_compile_err(2999, edt, (intptr_t)"friend", LOC_FRIEND_DEFINITION, 0, 0,
                   line > 0 ? line : QV_LINE_ERR);
    unsigned char c;
    int p = cls_next(edt, tokens, *pos, end, &c);
    if (c == '{')
        p = cls_skip_group(edt, tokens, p, end);
    *pos = p;
}

void compile_deferred_friends(QVPP *edt)
{
    for (int i = 0; i < edt->friend_outCnt; i++)
        free(edt->friend_outPtr[i].srcbuf);
    edt->friend_outCnt = 0;
}

/* ------------------------------------------------------------------------
 * Conversions
 */
int find_conversion_function(QVPP *edt, QV_VAR_ATTR *source, QV_VAR_ATTR *target,
                             QV_VAR_ATTR *result)
{
    (void)edt; (void)source; (void)target; (void)result;
    return 0;
}

int select_conversion_function(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result,
                               QV_VAR_ATTR *source)
{
    (void)edt; (void)chain; (void)target; (void)result; (void)source;
    return 0;
}

void rank_conversion_functions(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result,
                               int *best, int *bestCost, QV_VAR_ATTR *source)
{
    (void)edt; (void)chain; (void)target; (void)result; (void)best; (void)bestCost; (void)source;
}

int find_converting_constructor(QVPP *edt, int classRecord, QV_VAR_ATTR *arg)
{
    (void)edt; (void)classRecord; (void)arg;
    return 0;
}

/* ------------------------------------------------------------------------
 * Construction, destruction, copies
 */
/* The class of a member's type when the member holds class objects (by
 * value, arrays of objects included); 0 otherwise. */
static int member_object_class(QVPP *edt, int m)
{
    VAR_HEAD *h = QV_var_head(edt, m);
    if (h->type > QV_VAR_classbase || (h->state & (QV_VSTATE_function | QV_VSTATE_static)))
        return 0;
    if (h->stars != 0 || !cls_is_class_kind(h->baseType))
        return 0;
    return cls_class_of(edt, h->structPos);
}

int find_copy_constructor(QVPP *edt, int classRecord)
{
    int cls = cls_class_of(edt, classRecord);
    if (!cls)
        return 0;
    int holder = cls;
    int ctor = find_class_member(edt, &holder, QV_KEYW_CONSTRUCTOR, 0, 1);
    for (int c = ctor, guard = 0; cls_record_ok(edt, c) && guard < 10000; guard++) {
        if (EXDATlen(edt, c) >= VAR_BLANK_HEAD) {
            VAR_HEAD *p = QV_var_head(edt, c + VAR_HEAD_SIZE);
            int byRef = p->stars == 1 && (p->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar));
            if (cls_is_class_kind(p->baseType) && (p->stars == 0 || byRef) && p->arrays == 0 &&
                cls_class_of(edt, p->structPos) == cls)
                return c;
        }
        int next = QV_get_Func_Last_pos(edt, c);
        if (next <= 0 || next >= c)
            break;
        c = next;
    }
    return 0;
}

/* 1 when copying an object of cls needs a constructor call (its own copy
 * constructor, or one of a member). */
static int copy_needs_call(QVPP *edt, int cls, int depth)
{
    if (!cls || depth > 32)
        return 0;
    if (find_copy_constructor(edt, cls))
        return 1;
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= end; m += THIS_ITEM_LEN(edt, m)) {
        int mc = member_object_class(edt, m);
        if (mc && mc != cls && copy_needs_call(edt, mc, depth + 1))
            return 1;
    }
    return 0;
}

/* 1 when assigning objects of cls needs an operator= call of a member. */
static int assignment_needs_call(QVPP *edt, int cls, int depth)
{
    if (!cls || depth > 32)
        return 0;
    int assign = QV_operator_name(edt, QV_OPERATOR_equ);
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= end; m += THIS_ITEM_LEN(edt, m)) {
        int mc = member_object_class(edt, m);
        if (!mc || mc == cls)
            continue;
        int holder = mc;
        if (assign > 0 && find_class_member(edt, &holder, assign, 0, 1))
            return 1;
        if (assignment_needs_call(edt, mc, depth + 1))
            return 1;
    }
    return 0;
}

int call_object_constructor(QVPP *edt, int classRecord, int ctorChain, QV_VAR_ATTR *arg,
                            QV_BUFFER *code, const unsigned char *objCode, int objLen)
{
    (void)classRecord; (void)ctorChain; (void)arg; (void)code; (void)objCode; (void)objLen;
    cls_unsupported(edt, "constructor call", LOC_CONSTRUCTOR);
    return 1;
}

int construct_bases(QVPP *edt, unsigned char *tokens, int end, int *frame, int initCount,
                    QV_BUFFER *code, int constructor)
{
    (void)tokens; (void)end; (void)frame; (void)code;
    int cls = cls_record_ok(edt, constructor) ? QV_VAR_FIELD(edt, constructor, VAR_STRUCTParentpos, int)
                                              : edt->func_class_Parapos;
    cls = cls_class_of(edt, cls);
    if (!cls)
        return 0;
    for (int i = 0; i < initCount && i < edt->baseCnt; i++) {
        int named = edt->pbaseBuf[i].base_name;
        if (cls_class_of(edt, named) == cls) {
            cls_unsupported(edt, "delegating constructor", LOC_DELEGATE);
            return 0;
        }
    }
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= stop; m += THIS_ITEM_LEN(edt, m)) {
        int mc = member_object_class(edt, m);
        if (mc && cls_base_kind(edt, mc) != QV_VAR_union && IS_PARA_STATE(edt, mc, QV_VSTATE_constructor)) {
            cls_unsupported(edt, "member construction", LOC_CONSTRUCTOR);
            return 0;
        }
    }
    return 0;
}

void destroy_members_and_bases(QVPP *edt, int *frame, QV_BUFFER *code, int destructor)
{
    (void)frame; (void)code;
    int cls = cls_record_ok(edt, destructor) ? QV_VAR_FIELD(edt, destructor, VAR_STRUCTParentpos, int)
                                             : edt->func_class_Parapos;
    cls = cls_class_of(edt, cls);
    if (!cls)
        return;
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= stop; m += THIS_ITEM_LEN(edt, m)) {
        int mc = member_object_class(edt, m);
        if (mc && IS_PARA_STATE(edt, mc, QV_VSTATE_destructor)) {
            cls_unsupported(edt, "member destruction", LOC_DESTRUCTOR);
            return;
        }
    }
}

void emit_class_copy(QVPP *edt, QV_BUFFER *code, int *frame, const unsigned char *valueCode,
                     int valueLen, int classRecord, int classSize, QV_VAR_ATTR *source, int target,
                     int zero, int *emitted)
{
    (void)code; (void)frame; (void)valueCode; (void)valueLen; (void)classSize; (void)source;
    (void)target; (void)zero;
    if (emitted)
        *emitted = 0;
    if (copy_needs_call(edt, cls_class_of(edt, classRecord), 0))
        cls_unsupported(edt, "copy constructor", LOC_COPY);
}

int emit_class_assignment(QVPP *edt, int *frame, QV_BUFFER *code, int start, int rightLen,
                          const unsigned char *targetCode, int targetLen, QV_VAR_ATTR *target)
{
    (void)frame; (void)code; (void)start; (void)rightLen; (void)targetCode; (void)targetLen;
    int cls = target ? cls_class_of(edt, target->varStructpos) : 0;
    if (assignment_needs_call(edt, cls, 0))
        cls_unsupported(edt, "operator=", LOC_ASSIGN);
    return 0;
}

/* ------------------------------------------------------------------------
 * Templates
 */
/* Skips an argument list at *pos when one opens there. */
static void skip_argument_list(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    if (!tokens || !pos)
        return;
    unsigned char c;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    if (c == '<' || c == '(') {
        cls_next(edt, tokens, *pos, end, &c);
        *pos = cls_skip_group(edt, tokens, p, end);
    }
}

int compile_template_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nameOut,
                                 int noNamespace, int *kindOut, int *templateOut, int friendPos,
                                 int friendLine)
{
    (void)noNamespace; (void)friendPos; (void)friendLine;
    cls_unsupported(edt, "template", LOC_TEMPLATE);
    if (nameOut) *nameOut = 0;
    if (kindOut) *kindOut = 0;
    if (templateOut) *templateOut = 0;
    unsigned char c;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    if (c == '<') {
        cls_next(edt, tokens, *pos, end, &c);
        p = cls_skip_group(edt, tokens, p, end);
    } else {
        p = *pos;
    }
    *pos = cls_skip_declaration(edt, tokens, p, end);
    return 1;
}

int instantiate_template(QVPP *edt, unsigned char *tokens, int *pos, int endOrCount,
                         int templateRecord, int *nameId, int nameFlag, int declareOnly)
{
    (void)templateRecord; (void)nameFlag; (void)declareOnly;
    if (tokens)
        skip_argument_list(edt, tokens, pos, endOrCount);
    if (nameId)
        *nameId = QV_KEYW_hasName_noDef;
    return 0;
}

void instantiate_member_definitions(QVPP *edt, int instance, int nestedOnly)
{
    (void)edt; (void)instance; (void)nestedOnly;
}

int instantiate_function_template_for_call(QVPP *edt, int chain, int findGenerated,
                                           ARGDATA *explicitArgs, int explicitCount,
                                           QV_VAR_ATTR *classInfo, QV_VAR_ATTR *args,
                                           int argCount, int *cost, int report, int *deferred,
                                           QV_VAR_ATTR *target)
{
    (void)edt; (void)chain; (void)findGenerated; (void)explicitArgs; (void)explicitCount;
    (void)classInfo; (void)args; (void)argCount; (void)cost; (void)report; (void)target;
    if (deferred)
        *deferred = 0;
    return 0;
}

int deduce_template_arguments(QVPP *edt, int templateRecord, QV_VAR_ATTR *second, int *cost,
                              QV_VAR_ATTR *first, int report)
{
    (void)edt; (void)templateRecord; (void)second; (void)cost; (void)first; (void)report;
    return 0;
}

int compile_template_function_address(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                      QV_BUFFER *code, QV_VAR_ATTR *target, QV_VAR_ATTR *chain,
                                      int convMode, unsigned char *next)
{
    (void)code; (void)target; (void)chain; (void)convMode;
    skip_argument_list(edt, tokens, pos, end);
    if (next)
        cls_peek(edt, tokens, *pos, end, next);
    return *pos;
}

int get_class_template_instance(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                int templateRecord, int nameId, int *shortName)
{
    (void)templateRecord; (void)nameId;
    skip_argument_list(edt, tokens, pos, end);
    if (shortName)
        *shortName = 0;
    return 0;
}

int find_template_instance_member(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                  int classRecord, int *record)
{
    (void)edt; (void)tokens; (void)pos; (void)end; (void)classRecord;
    if (record)
        *record = 0;
    return 0;
}

int complete_class_type(QVPP *edt, int record)
{
    (void)edt;
    return record;
}

int parse_template_args(QVPP *edt, unsigned char *tokens, int *pos, int end, ARGDATA *args,
                        int maxCount, int templateRecord, int paramsInScope, int paramCount,
                        int nsTemplate, ARGDATA *defaults)
{
    (void)args; (void)maxCount; (void)templateRecord; (void)paramsInScope; (void)paramCount;
    (void)nsTemplate; (void)defaults;
    skip_argument_list(edt, tokens, pos, end);
    return 0;
}

int is_pack_call_ahead(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    (void)edt; (void)tokens; (void)pos; (void)end;
    return 0;
}

int match_pack_expansion(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar)
{
    (void)edt; (void)tokens; (void)pos; (void)end; (void)nextChar;
    return 0;
}
