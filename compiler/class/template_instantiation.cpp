/* template_instantiation.cpp - template instantiation: instances of class,
 * function and alias templates compiled from their rewritten texts, the
 * completion of declared instances, and the out-of-class member
 * definitions of a class template compiled for one instance.
 *
 * An instance is known by its instance name. A class instance that exists
 * with a layout is reused; otherwise the template's stored text is
 * rewritten with the arguments and compiled as one statement among the
 * file-scope records. A class instance used only through a pointer, a
 * reference or a declarator, or recursively from its own text, is only
 * declared (a forward record marked as coming from the template) and is
 * compiled when its layout is first needed (complete_class_type).
 *
 * Each call allocates its work area (statement context, argument array,
 * namespace path) on the heap: instances nest up to TEMP_NEST_MAX deep and
 * every level passes through the statement and class compilers, so the
 * frame of this function stays small. Failure returns 0 with
 * QV_KEYW_hasName_noDef in *nameId.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

// Passed along with message 1111, or to cls_pool_append for the done list, so that failures of
// different buffers can be told apart.
enum {
    LOC_INSTANCE_STACK = 34201,
    LOC_INSTANCE_TEXT = 34202,
    LOC_WAIT_QUEUE = 34203,
    LOC_DONE_LIST = 34204
};

// Work area of one instantiation. It is allocated zeroed and freed at the end of the call that
// made it; savedNS and savedPath hold values once enter_template_namespace has run.
typedef struct INSTANCE_WORK {
    STATEMENT_CONTEXT stmt;
    ARGDATA args[QV_TMP_PARA_NUM];
    int savedNS;
    // Copied whole from and to edt->NSname with the size of this array, so its length has to agree
    // with that path's.
    int savedPath[32];
    // 0 when the template lives in the namespace that was already current; leaving then restores
    // nothing.
    int nsChanged;
} INSTANCE_WORK;

/* Saved context of one instance text being compiled. */
typedef struct INSTANCE_FIELDS {
    // These are set for the instance text just before compile_statements and put back right after
    // it. They live in a local because that compile can start further instances, which go through
    // the same save and restore.
    int funcClass, compilingFunc, tempConstructor, tempFuncPos, tempParent;
    unsigned char noParent, classInit, baseFlag, elementPtr;
} INSTANCE_FIELDS;

// Gives 0 for an invalid record, so the caller's test for a negative name fails there instead of
// reading a bad position.
static int name_of_record(QVPP *edt, int rec)
{
    return cls_record_ok(edt, rec) ? QV_PARA_NAME(edt, rec) : 0;
}

/* The class record a found record stands for (typedefs and forward records
 * followed), or the record itself when it is no class typedef. */
static int class_behind(QVPP *edt, int rec)
{
    // A typedef whose class cannot be resolved gives back rec itself, so a valid record never
    // turns into an invalid one here.
    if (!cls_record_ok(edt, rec) || cls_kind(edt, rec) != QV_VAR_typedef)
        return rec;
    int c = cls_class_of(edt, rec);
    return cls_record_ok(edt, c) ? c : rec;
}

/* The record an instance name has: in the owner class when given, else by
 * ordinary lookup; *varpos the lookup's variable word. unqualified: the key
 * does not name the owner. */
static int lookup_instance(QVPP *edt, int instName, int owner, int unqualified, int *varpos)
{
    *varpos = QV_KEYW_hasName_noDef;
    if (instName <= 0)
        return 0;
    // With a valid owner the search ends inside this block: a miss returns 0 and does not fall
    // through to the ordinary lookup, which could find a like-named instance in another scope.
    if (owner && cls_record_ok(edt, owner)) {
        // find_class_member takes the class by address, so it gets a copy; owner itself is still
        // needed for the comparison below.
        int cls = owner;
        int m = find_class_member(edt, &cls, instName, 0, 1);
        if (cls_record_ok(edt, m)) {
            *varpos = GET_PARA_VALUE(edt, m);
            return m;
        }
        // Second try, for an instance that the member search does not see: the record bound to the
        // name in the hash table. It has to carry exactly this name, and for an unqualified key
        // its class must also have owner as parent.
        if (edt->qv_hashptr && instName < edt->qv_hashptr->used) {
            int bound = QV_hashGetKey(edt->qv_hashptr, instName);
            /* Members of different owners share unqualified keys: only the
             * owner's own instance counts then. */
            if (bound > 0 && cls_record_ok(edt, bound) && QV_PARA_NAME(edt, bound) == instName &&
                (!unqualified || QV_Get_STRUCT_parent(edt, class_behind(edt, bound)) == owner)) {
                *varpos = GET_PARA_VALUE(edt, bound);
                return bound;
            }
        }
        return 0;
    }
    // vp goes in as the name id and comes out as the variable word, or as a not-found value; both
    // it and the record are tested before the result counts.
    int vp = instName;
    int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
    if (cls_not_found(vp) || !cls_record_ok(edt, rec))
        return 0;
    *varpos = vp;
    return rec;
}

/* 1 when the instance name is on the stack of instance texts being
 * compiled (a recursive use). */
static int on_instance_stack(QVPP *edt, int instName)
{
    for (int i = 0; i < edt->templateCnt; i++)
        if (edt->templateName[i].typeName == instName)
            return 1;
    return 0;
}

// Appends one row to the wait queue. When the queue cannot grow, the error is reported and
// wait_temp_cnt stays as it was; there is no return value, so a caller that needs to know compares
// the count before and after.
void queue_template_instance(QVPP *edt, int instanceName, int baseKind, int classPos,
                             int innerRecord, int parent)
{
    if (edt->wait_temp_cnt + 1 > edt->wait_temp_len &&
        !QV_growRealloc(&edt->waitPtr, edt->wait_temp_cnt, &edt->wait_temp_len, 8,
                        (int)sizeof(TEMPWAIT), 8)) {
        QV_compile_err(1111, edt, LOC_WAIT_QUEUE, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    TEMPWAIT *row = &edt->waitPtr[edt->wait_temp_cnt++];
    // Clears the fields that are not assigned below, so nothing from an earlier use of this slot
    // survives.
    memset(row, 0, sizeof *row);
    row->type_name = instanceName;
    row->innerParapos = innerRecord;
    row->baseType = baseKind;
    row->classPos = classPos;
    row->parentPos = parent;
}

/* The queued row of an instance name, -1 when none. */
static int find_wait_row(QVPP *edt, int instName)
{
    // Searched from the newest row back, since one name can be queued twice: by declare_instance
    // with the forward record as classPos, and by instantiate_template with the template record.
    for (int i = edt->wait_temp_cnt - 1; i >= 0; i--)
        if (edt->waitPtr[i].type_name == instName)
            return i;
    return -1;
}

// Makes the template's own namespace current, so that its text is compiled with the names visible
// where it was written. Pair it with leave_template_namespace on the same work area.
static void enter_template_namespace(QVPP *edt, INSTANCE_WORK *w, int templateRecord)
{
    int ns = QV_VAR_FIELD(edt, templateRecord, VAR_nsIDpos, int);
    w->savedNS = edt->curNS;
    memcpy(w->savedPath, edt->NSname, sizeof w->savedPath);
    w->nsChanged = 0;
    if (ns == edt->curNS)
        return;
    w->nsChanged = 1;
    // The path is emptied before the template's namespace is entered, so it is not taken as lying
    // inside the namespace of the use. For ns 0 the empty path is already the right one.
    edt->curNS = 0;
    edt->NSname[0] = 0;
    if (ns)
        enter_namespace(edt, ns);
}

static void leave_template_namespace(QVPP *edt, INSTANCE_WORK *w)
{
    if (!w->nsChanged)
        return;
    // Number and path are restored together; they describe the same namespace and must not drift
    // apart.
    edt->curNS = w->savedNS;
    memcpy(edt->NSname, w->savedPath, sizeof w->savedPath);
}

/* Names every argument after the template's parameter at its place (the
 * elements of a trailing pack after the pack). */
static void name_arguments(QVPP *edt, int templateRecord, ARGDATA *args, int count)
{
    int params = QV_VAR_FIELD(edt, templateRecord, VAR_TypeNumPos, unsigned char);
    if (params <= 0)
        return;
    int first = templateRecord + VAR_HEAD_SIZE;
    for (int i = 0; i < count; i++) {
        // Arguments beyond the last parameter share its name. With 2 parameters and 4 arguments,
        // argument 0 uses parameter 0, and arguments 1, 2 and 3 use parameter 1.
        int k = i < params ? i : params - 1;
        int p = first + k * TEMP_PARAM_RECORD_SIZE;
        args[i].atrv.varpos = QV_VAR_FIELD(edt, p, VAR_HEAD_SIZE + 4, int);
    }
}

/* An enumerator given for a value parameter of another type is its value:
 * `C<THREE>` names the instance `C<3>` names. */
static void convert_enumerators(QVPP *edt, int templateRecord, ARGDATA *args, int count)
{
    // Runs before the instance name is made, because the name is built from these attributes: a
    // remaining enum link would give the same value a second name and so a second instance.
    int first;
    int n = template_parameter_records(edt, templateRecord, &first);
    for (int i = 0; i < count && i < n; i++) {
        int p = first + i * TEMP_PARAM_RECORD_SIZE;
        // From a pack on, arguments and parameters no longer pair one to one, so the walk ends
        // here.
        if (IS_PARA_STATE(edt, p, QV_VSTATE_moreargs))
            break;
        QV_VAR_ATTR *a = &args[i].atrv;
        // Leaves alone everything but a plain integer argument with an enum attached, given to a
        // parameter of integer kind without stars.
        if (cls_kind(edt, p) > QV_VAR_uint64 || cls_stars(edt, p) != 0 || a->varStars != 0 ||
            a->varType > QV_VAR_uint64 || a->varBaseType > QV_VAR_uint64 || a->varStructpos <= 0 ||
            (a->varState & QV_VSTATE_function))
            continue;
        // A parameter of the very same enum keeps the link; for another enum or a plain integer
        // the link is cleared and just the value remains.
        if (cls_struct(edt, p) != a->varStructpos)
            a->varStructpos = 0;
    }
}

/* 1 when the function template's arguments fit its parameter kinds. */
static int function_arguments_fit(QVPP *edt, int templateRecord, ARGDATA *args, int count)
{
    // Checks pairs up to the shorter of the two lists. The caller has already required the written
    // argument count to equal the parameter count.
    int params = QV_VAR_FIELD(edt, templateRecord, VAR_TypeNumPos, unsigned char);
    int first = templateRecord + VAR_HEAD_SIZE;
    for (int i = 0; i < count && i < params; i++) {
        int p = first + i * TEMP_PARAM_RECORD_SIZE;
        int kind = QV_VAR_FIELD(edt, p, VAR_TYPEpos, unsigned char);
        int argKind = args[i].atrv.varType;
        // These parameter kinds are accepted without a look at the argument.
        if (kind == QV_VAR_func || kind == QV_VAR_array || kind == QV_VAR_pos)
            continue;
        // A typename parameter takes a type, which is carried as kind typedef; a value such as 3
        // makes the template unfit.
        if (kind == QV_VAR_typename) {
            if (argKind != QV_VAR_typedef)
                return 0;
            continue;
        }
        if (args[i].atrv.varState & QV_VSTATE_function)
            continue;
        if (kind <= QV_VAR_float || kind == QV_VAR_enum) {
            int pEnum = QV_VAR_FIELD(edt, p, VAR_STRUCTpos, int);
            // An enum parameter can show in two ways: by the enum kind itself, or as an integer
            // kind whose struct word names a valid record.
            int pIsEnum = kind == QV_VAR_enum || (kind <= QV_VAR_uint64 && cls_record_ok(edt, pEnum));
            if (argKind == QV_VAR_typedef || argKind == QV_VAR_template)
                return 0;
            // An enum parameter accepts just its own enum: an enumerator of another enum, or a
            // plain number, does not fit.
            if (pIsEnum && cls_record_ok(edt, pEnum) && args[i].atrv.varStructpos != pEnum)
                return 0;
        }
    }
    return 1;
}

/* Makes sure text has room for n more bytes and the zero tail. */
static int text_room(TEMPLATE_TEXT *t, int n)
{
    // Computed in 64 bits so that the sum cannot wrap. The tail is part of each request, which
    // lets callers clear QV_PRECODE_TAIL bytes behind the text without asking again.
    long long need = (long long)t->length + n + QV_PRECODE_TAIL;
    if (need <= t->capacity)
        return 1;
    // Keeps need + 256 below within the range of int.
    if (need > 0x70000000)
        return 0;
    int grown = (int)(need + 256);
    // The result goes to a separate pointer: on failure t still owns the old block, which the
    // caller frees.
    unsigned char *moved = (unsigned char *)realloc(t->bytes, (size_t)grown);
    if (!moved)
        return 0;
    t->bytes = moved;
    t->capacity = grown;
    return 1;
}

// Writes a name token of five bytes, the marker and a 4-byte id. Returns 0 with the text unchanged
// when there is no room.
static int append_name_token(TEMPLATE_TEXT *t, int id)
{
    if (!text_room(t, 5))
        return 0;
    t->bytes[t->length] = QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(t->bytes + t->length + 1, id);
    t->length += 5;
    return 1;
}

/* Scope layer from which the instance text sees no local names: the
 * current layer, less the class layers from DeepPos out to the owner when
 * the owner is the class being defined or encloses it. */
static int instance_layer(QVPP *edt, int owner)
{
    int layer = edt->qv_layer;
    if (owner && edt->DeepPos) {
        int steps = 0;
        // Counts the classes from the innermost one out to the owner, the owner included. With
        // layer 5 and DeepPos in C, C inside B and B inside owner A, steps reaches 3 and the
        // result is 2. If the owner is not on the chain, the layer stays 5. The limit of 256 ends
        // a chain that does not close.
        for (int c = edt->DeepPos; cls_record_ok(edt, c) && steps < 256; c = QV_Get_STRUCT_parent(edt, c)) {
            steps++;
            if (c == owner) {
                layer -= steps;
                break;
            }
        }
    }
    return layer < 0 ? 0 : layer;
}

/* Compiles the rewritten text of one instance among the current records.
 * 1 when the text was compiled. */
static int compile_instance_text(QVPP *edt, INSTANCE_WORK *w, int templateRecord, int chosen,
                                 int tplKind, int shortName, int instName, unsigned char *tokens,
                                 ARGDATA *args, int count, int owner)
{
    // The stack grows before anything is pushed. This return and the next one leave templateCnt
    // untouched, so no pop is owed.
    if (edt->templateCnt + 1 > edt->templateLen &&
        !QV_growRealloc(&edt->templateName, edt->templateCnt, &edt->templateLen, 4,
                        (int)sizeof(STRUCTTEMP), 4)) {
        QV_compile_err(1111, edt, LOC_INSTANCE_STACK, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    // The text comes from chosen, which may be a partial specialization, while the stack entry and
    // the source position come from templateRecord.
    int srcRow = QV_VAR_FIELD(edt, chosen, VAR_SRCpos, int);
    if (srcRow < 0 || srcRow >= edt->template_srccnt || !edt->template_srcPointer[srcRow].buf)
        return 0;
    SRCMEM *row = &edt->template_srcPointer[srcRow];
    // From this push on, on_instance_stack finds the name, so a use of the instance inside its own
    // text is declared and not compiled again without end. The matching pop is at the end of this
    // function.
    edt->templateName[edt->templateCnt].typeName = instName;
    edt->templateName[edt->templateCnt].defPos = templateRecord;
    edt->templateCnt++;

    int savedLine = edt->lineNo, savedFile = edt->qv_headCurrentNo;
    int savedSpec = edt->template_specLine;
    // Records the place of the use, so it must be set before lineNo and the file number switch to
    // the template's own position.
    edt->template_specLine = (int)QV_make_posword(edt->qv_headCurrentNo, edt->lineNo);
    unsigned int posWord = QV_VAR_FIELD(edt, templateRecord, VAR_FILEpos, unsigned int);
    edt->lineNo = QV_get_posLINE(posWord);
    edt->qv_headCurrentNo = QV_get_posFILE(posWord);

    TEMPLATE_TEXT text;
    memset(&text, 0, sizeof text);
    // An alias is compiled as a typedef: the word typedef, the rewritten text, the instance name
    // and a semicolon. If the rewritten text is `int *`, the statement is `typedef int * name ;`.
    if (tplKind == TEMP_IS_USING) {
        int typedefWord = edt->qv_hashptr ? QV_hashFindA(edt->qv_hashptr, "typedef", 7) : 0;
        if (typedefWord <= 0 || !append_name_token(&text, typedefWord))
            QV_compile_err(1111, edt, LOC_INSTANCE_TEXT, 0, 0, 0, QV_LINE_ERR);
    }
    int namePos = tplKind == TEMP_IS_CLASS ? GET_PARA_VALUE(edt, chosen) : 0;
    // A call without use tokens passes the stored text in their place, so that argument is not
    // null.
    rewrite_template_text(edt, row->buf, row->len, &text, shortName, instName, namePos, chosen,
                          tokens ? tokens : row->buf, args, count, tplKind);
    int ok = 1;
    if (tplKind == TEMP_IS_USING && !append_name_token(&text, instName))
        ok = 0;
    // The room asked for here also covers the zero tail that is written behind the text before
    // compiling.
    if (ok && text_room(&text, 1))
        text.bytes[text.length++] = ';';
    else
        ok = 0;
    if (!ok)
        QV_compile_err(1111, edt, LOC_INSTANCE_TEXT, 0, 0, 0, QV_LINE_ERR);

    int compiled = 0;
    if (ok) {
        memset(text.bytes + text.length, 0, QV_PRECODE_TAIL);
        INSTANCE_FIELDS f;
        f.funcClass = edt->func_class_Parapos;
        f.noParent = edt->temp_no_parent;
        f.classInit = edt->class_init_flag;
        f.tempConstructor = edt->temp_constructor;
        f.tempFuncPos = edt->temp_funcPos;
        f.tempParent = edt->temp_parent;
        f.compilingFunc = edt->compiling_funcParapos;
        f.baseFlag = edt->base_flag;
        f.elementPtr = edt->elementptr_flag;
        // The use may sit in the middle of a function body or a base list. These states belong to
        // that place and are cleared so that the instance text starts as a statement of its own.
        edt->base_flag = 0;
        edt->class_init_flag = 0;
        edt->compiling_funcParapos = 0;
        edt->elementptr_flag = 0;
        // Set for a function or alias template without an owner class; a class template gets 0
        // here even at file scope.
        edt->temp_no_parent = owner == 0 && tplKind != TEMP_IS_CLASS;
        edt->temp_parent = owner;
        edt->func_class_Parapos = owner;
        edt->temp_funcPos = tplKind == TEMP_IS_CLASS ? 0 : templateRecord;
        // A negative name id marks the case where the instance name is also handed over through
        // temp_constructor. In other cases the old value stays in force.
        if (name_of_record(edt, templateRecord) < 0)
            edt->temp_constructor = instName;
        // Not restored in this function: instantiate_template clears it before looking the
        // instance up and puts the old value back at its end.
        edt->temp_layer = instance_layer(edt, owner);

        memset(&w->stmt, 0, sizeof w->stmt);
        QV_BUFFER code;
        memset(&code, 0, sizeof code);
        int size = -1;
        int p = 0;
        compile_statements(edt, text.bytes, &p, text.length + 1, &code, &size, NULL, 0, 0,
                           &w->stmt, STMT_MODE_STATEMENT);
        // The generated code is dropped. What counts is the records the statement leaves, which
        // the caller then finds by the instance name.
        free(code.buf);
        // Says that the text went through the compiler, not that it was free of errors; the caller
        // learns that from whether the instance can be looked up.
        compiled = 1;

        edt->func_class_Parapos = f.funcClass;
        edt->temp_no_parent = f.noParent;
        edt->class_init_flag = f.classInit;
        edt->temp_constructor = f.tempConstructor;
        edt->temp_funcPos = f.tempFuncPos;
        edt->temp_parent = f.tempParent;
        edt->compiling_funcParapos = f.compilingFunc;
        edt->base_flag = f.baseFlag;
        edt->elementptr_flag = f.elementPtr;
    }
    free(text.bytes);
    // Undoes the push, also when the text could not be built and nothing was compiled.
    edt->templateCnt--;
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
    edt->template_specLine = savedSpec;
    return compiled;
}

/* C1203, reported even inside a silent trial; the trial stays silent after. */
static void report_nesting_limit(QVPP *edt, int templateRecord, int depth)
{
    int warn = edt->nowr_warn;
    edt->nowr_warn = 0;
    QV_compile_err(1203, edt, templateRecord, depth, 0, 0, QV_LINE_ERR);
    edt->nowr_warn = warn;
}

/* The depth of the function instance whose body is being compiled: the
 * asm word of its instance name (0 for a function of the program). */
static int function_chain_depth(QVPP *edt)
{
    // A call from an ordinary function gives 0, so its instance gets depth 1. While that
    // instance's body is compiled this gives 1, and an instance first used there gets depth 2.
    int f = edt->compiling_funcParapos;
    if (!cls_record_ok(edt, f) || !IS_PARA_STATE(edt, f, QV_VSTATE_func_from_temp))
        return 0;
    int name = QV_PARA_NAME(edt, f);
    if (name <= 0 || !edt->qv_hashptr || name >= edt->qv_hashptr->used)
        return 0;
    int depth = QV_hashGetAsm(edt->qv_hashptr, name);
    // TEMP_NEST_MAX itself is the mark of a refused instance and not a depth, so it counts as 0,
    // like other values outside the range.
    return depth > 0 && depth < TEMP_NEST_MAX ? depth : 0;
}

/* Path D: the class instance is only declared. */
static int declare_instance(QVPP *edt, int instName, int secondName, int chosen, int owner,
                            int *nameId)
{
    int vp;
    // The lookup uses owner 0, so it is the ordinary one even for a member template. The second
    // spelling of the name is tried outside a class body only.
    int rec = lookup_instance(edt, instName, 0, 0, &vp);
    if (!rec && !edt->DeepPos && secondName && secondName != instName)
        rec = lookup_instance(edt, secondName, 0, 0, &vp);
    // A record of another kind under this name cannot stand for the class, so a forward record is
    // declared in its place.
    if (rec && cls_kind(edt, rec) != QV_VAR_typedef)
        rec = 0;
    if (!rec) {
        /* struct stands for class too; a union keeps its kind, so that the
         * definition compiled later matches the forward record. */
        int tpl = cls_record_ok(edt, chosen) ? chosen : 0;
        int kind = tpl && !(GET_PARA_STATE(edt, tpl) & (QV_VSTATE_temp_is_class | QV_VSTATE_temp_is_struct))
                       ? QV_VAR_union : QV_VAR_struct;
        rec = declare_forward_class(edt, instName, kind, 0, 0, edt->lineNo);
        if (!rec)
            return 0;
        // When the newest fill row was made for this forward record, it gets the instance name
        // first, because resolve_struct_fill is then called with that name.
        if (edt->DeepPos && edt->structFill_cnt > 0 &&
            edt->structFill_ptr[edt->structFill_cnt - 1].mclassPos == rec)
            edt->structFill_ptr[edt->structFill_cnt - 1].name_gpos = instName;
        resolve_struct_fill(edt, instName, rec, 1);
        // An instance of a member template is tied to its owner. Without an owner, but inside a
        // class body, it is queued with its forward record as classPos, which keeps the row apart
        // from those of instances whose compile has begun.
        if (owner)
            QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) = owner;
        else if (edt->DeepPos)
            queue_template_instance(edt, instName, kind, rec, 0, 0);
    }
    int cls = class_behind(edt, rec);
    // A class without layout gets the template to build it from and the state bit;
    // complete_class_type needs both. One that already has a layout keeps what it was built from.
    if (QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0) {
        QV_VAR_FIELD(edt, cls, VAR_tempClasspos, int) = chosen;
        SET_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp);
    }
    *nameId = GET_PARA_VALUE(edt, rec);
    // The not-defined value would read as a failure, so the instance name is given in its place.
    if ((unsigned int)*nameId == QV_KEYW_hasName_noDef)
        *nameId = instName;
    return rec;
}

/* 1 when the use at pos (behind the argument list) needs only a declared
 * class: a pointer, reference or declarator follows. */
static int use_needs_declaration_only(QVPP *edt, INSTANCE_WORK *w, unsigned char *tokens, int pos,
                                      int end)
{
    unsigned char c;
    // Looks past the argument list without consuming anything. When the text ends there, as in the
    // key text complete_class_type passes, the answer is 0 and the class is compiled in full.
    int p = cls_peek(edt, tokens, pos, end, &c);
    if (p >= end)
        return 0;
    if (c == '*' || c == '&')
        return 1;
    // A function pointer such as `A<int> (*fp)(int)` has two groups in a row: the first is
    // skipped, a second must open, and is_parenthesized_constant has to accept what follows.
    if (c == '(') {
        int line = edt->lineNo, file = edt->qv_headCurrentNo;
        int q = cls_next(edt, tokens, pos, end, &c);
        int after = cls_skip_group(edt, tokens, q, end);
        int r = cls_next(edt, tokens, after, end, &c);
        int fp = c == '(' && is_parenthesized_constant(edt, tokens, r, end);
        // Reading tokens can move the line and file; this was lookahead, so both go back.
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        return fp;
    }
    if (c == QV_HEAD_BYTE_VARIABLE && !cls_is_keyword(cls_token_id(edt, tokens, p, end))) {
        /* The declarator is read in the namespace of the use. */
        int ns = edt->curNS;
        int path[32];
        // The caller has already entered the template's namespace, so the namespace of the use is
        // put in for the test and the template's namespace put back, because the caller goes on
        // working in it.
        memcpy(path, edt->NSname, sizeof path);
        if (w->nsChanged) {
            edt->curNS = w->savedNS;
            memcpy(edt->NSname, w->savedPath, sizeof path);
        }
        int d = is_declarator_ahead(edt, tokens, pos, end);
        edt->curNS = ns;
        memcpy(edt->NSname, path, sizeof path);
        return d;
    }
    return 0;
}

// Takes its arguments in two forms. With tokens set and endOrCount of 2 or more, they are parsed
// from tokens at *pos, and endOrCount is the end of the text. Otherwise pos points to an ARGDATA
// array, endOrCount is its length, and tokens, if set, is the target attribute. A target can
// therefore go only with 0 or 1 arguments.
int instantiate_template(QVPP *edt, unsigned char *tokens, int *pos, int endOrCount,
                         int templateRecord, int *nameId, int nameFlag, int declareOnly)
{
    int dummyName;
    if (!nameId)
        nameId = &dummyName;
    int form1 = tokens && endOrCount >= 2;
    if (!cls_record_ok(edt, templateRecord) || cls_kind(edt, templateRecord) != QV_VAR_template) {
        // Even on failure the argument list is passed over, so that the caller goes on behind the
        // `<...>` and does not trip over its tokens.
        if (form1)
            skip_template_argument_list(edt, tokens, pos, endOrCount);
        *nameId = QV_KEYW_hasName_noDef;
        return 0;
    }
    INSTANCE_WORK *w = (INSTANCE_WORK *)calloc(1, sizeof(INSTANCE_WORK));
    if (!w) {
        if (form1)
            skip_template_argument_list(edt, tokens, pos, endOrCount);
        *nameId = QV_KEYW_hasName_noDef;
        return 0;
    }
    // From here on the context is changed, so each exit goes through done, which restores it.
    int savedSpec = edt->template_specLine, savedTemplate = edt->templateParapos;
    int savedLayer = edt->temp_layer;
    unsigned char savedPosFlag = edt->temp_posFlag;
    edt->temp_posFlag = 0;
    edt->template_specLine = (int)QV_make_posword(edt->qv_headCurrentNo, edt->lineNo);
    edt->templateParapos = templateRecord;

    int result = 0, varpos = QV_KEYW_hasName_noDef;
    int tplKind = QV_VAR_FIELD(edt, templateRecord, VAR_TEMPisFuncpos, unsigned char);
    ARGDATA *args = w->args;
    int count = 0;
    QV_VAR_ATTR *target = NULL;
    int primary = templateRecord, chainCount = 1;
    int switched = 0, nsEntered = 0;
    RECORD_SWITCH sw;
    memset(&sw, 0, sizeof sw);

    if (form1) {
        // existNest counts the argument lists being parsed inside one another: for `A<A<A<int>>>`
        // it reaches 3 while the innermost list is read.
        if (edt->existNest >= TEMP_ARG_DEEP_MAX) {
            QV_compile_err(1202, edt, templateRecord, edt->existNest, 0, 0, QV_LINE_ERR);
            skip_template_argument_list(edt, tokens, pos, endOrCount);
            goto done;
        }
        if (tplKind == TEMP_IS_CLASS) {
            // Arguments are parsed against the primary template's parameters, also when
            // templateRecord is a specialization. Without a primary the record stands for itself,
            // with a chain of one.
            int found = find_primary_template(edt, templateRecord, &chainCount);
            if (cls_record_ok(edt, found))
                primary = found;
            else
                chainCount = 1;
        }
        edt->existNest++;
        count = parse_template_args(edt, tokens, pos, endOrCount, args, QV_TMP_PARA_NUM, primary, 0, 0,
                                    primary, NULL);
        edt->existNest--;
        if (count < 0 || count > QV_TMP_PARA_NUM)
            goto done;
        // Written arguments must cover all parameters of a function template. With two parameters,
        // `f<int>` gives no instance here.
        if (tplKind == TEMP_IS_FUNC &&
            count != QV_VAR_FIELD(edt, templateRecord, VAR_TypeNumPos, unsigned char))
            goto done;
    } else {
        count = endOrCount;
        if (count < 0 || count > QV_TMP_PARA_NUM || (count > 0 && !pos))
            goto done;
        // Works on a copy, since naming the arguments changes them; the caller's array stays as it
        // was.
        if (count > 0)
            memcpy(args, (ARGDATA *)pos, sizeof(ARGDATA) * (size_t)count);
        if (tokens)
            target = (QV_VAR_ATTR *)tokens;
    }

    // Entered after the arguments are parsed: `A<X>` looks X up where it is written, while the
    // template's text is compiled in the template's namespace.
    enter_template_namespace(edt, w, templateRecord);
    nsEntered = 1;
    {
        int name = QV_PARA_NAME(edt, templateRecord);
        // An operator's name is replaced by its keyword spelling; operator numbers start at 1,
        // hence the index op - 1.
        int op = get_operator_number(edt, name);
        if (op > 0)
            name = edt->KEYW_buf_operator[op - 1];
        int owner = QV_VAR_FIELD(edt, templateRecord, VAR_STRUCTParentpos, int);
        // An owner that is a typedef on an integer kind is stepped over, and its parent taken as
        // the owner.
        if (cls_record_ok(edt, owner) && cls_base_kind(edt, owner) <= QV_VAR_uint64 &&
            cls_kind(edt, owner) == QV_VAR_typedef)
            owner = QV_Get_STRUCT_parent(edt, owner);
        if (!cls_record_ok(edt, owner))
            owner = 0;
        // While the owner's own body is being defined, the instance name is made without the
        // template record. Such a key does not name the owner, so the lookups are told that it is
        // unqualified.
        int memberOfDefined = owner && edt->DeepPos == owner;
        int shortName = 0;
        if (!target)
            convert_enumerators(edt, primary, args, count);
        int instName = make_instance_name(edt, name, args, count, memberOfDefined ? 0 : templateRecord,
                                          &shortName, nameFlag, target,
                                          tplKind == TEMP_IS_FUNC ? templateRecord : 0);
        if (instName <= 0)
            goto done;

        // Done before the first lookup, so that the instance is sought, and later created, among
        // the file-scope records even when the use is inside a function.
        if (!switch_to_global_records(edt, &sw))
            goto done;
        switched = 1;

        int found = lookup_instance(edt, instName, owner, memberOfDefined, &varpos);
        if (found && tplKind == TEMP_IS_CLASS)
            found = class_behind(edt, found);
        // A class or alias instance that already has a layout is the result. A class found without
        // one goes on to be declared or compiled, and a function instance is not returned here.
        if (found && tplKind != TEMP_IS_FUNC && cls_kind(edt, found) == QV_VAR_typedef &&
            QV_VAR_FIELD(edt, found, VAR_EDGEpos, unsigned char) != 0) {
            result = found;
            goto done;
        }

        // At the limit the use still gets a forward record marked with its template, so it has a
        // type to work with. complete_class_type does not try to build it while the stack is this
        // deep.
        if (edt->templateCnt >= TEMP_NEST_MAX) {
            report_nesting_limit(edt, templateRecord, edt->templateCnt);
            result = declare_forward_class(edt, instName, QV_VAR_struct, 0, 0, edt->lineNo);
            if (result) {
                QV_VAR_FIELD(edt, result, VAR_tempClasspos, int) = templateRecord;
                SET_PARA_STATE(edt, result, QV_VSTATE_class_from_temp);
                varpos = instName;
            }
            goto done;
        }

        if (tplKind == TEMP_IS_USING)
            name_arguments(edt, templateRecord, args, count);

        int chosen = templateRecord;
        int waitRow = -1;
        if (tplKind == TEMP_IS_CLASS && form1) {
            // For a member template used from outside its owner's body, the name is also made
            // without the template record, because the instance may have been declared under that
            // spelling.
            int secondName = instName;
            if (owner && !memberOfDefined) {
                int unused = -1;
                int n2 = make_instance_name(edt, name, args, count, 0, &unused, nameFlag, target, 0);
                if (n2 > 0)
                    secondName = n2;
            }
            // Picks the specialization whose text is compiled. count goes by address and may come
            // back changed.
            chosen = select_partial_specialization(edt, tokens, primary, chainCount, templateRecord,
                                                   args, &count, 0);
            if (!cls_record_ok(edt, chosen))
                goto done;
            unsigned char c;
            int q = cls_peek(edt, tokens, *pos, endOrCount, &c);
            // A `::` behind the list asks for a member, so `A<int>::value` needs the layout
            // whatever the flags below say, while `A<int> *p` can do with a declaration.
            int scope = cls_is_scope(tokens, q, endOrCount);
            int onlyDeclare = !scope &&
                (edt->temp_no_create || edt->argproc_flag || declareOnly == 1 ||
                 on_instance_stack(edt, instName) ||
                 use_needs_declaration_only(edt, w, tokens, *pos, endOrCount));
            if (onlyDeclare) {
                result = declare_instance(edt, instName, secondName, chosen, owner, &varpos);
                goto done;
            }
        } else if (tplKind == TEMP_IS_CLASS) {
            // This form has no tokens behind the arguments to look at, so just the flags and the
            // instance stack decide, and chosen stays templateRecord.
            if (on_instance_stack(edt, instName) || declareOnly == 1 || edt->temp_no_create) {
                result = declare_instance(edt, instName, instName, chosen, owner, &varpos);
                goto done;
            }
        }
        if (tplKind == TEMP_IS_CLASS && edt->DeepPos) {
            waitRow = find_wait_row(edt, instName);
            // A row with the template as classPos was queued by this function, so the instance has
            // been started before. Its record is returned, or 0 while innerParapos has not been
            // filled in yet.
            if (waitRow >= 0 && edt->waitPtr[waitRow].classPos == templateRecord) {
                result = edt->waitPtr[waitRow].innerParapos;
                if (cls_record_ok(edt, result))
                    varpos = GET_PARA_VALUE(edt, result);
                else
                    result = 0;
                goto done;
            }
            unsigned int st = GET_PARA_STATE(edt, templateRecord);
            int kind = (st & QV_VSTATE_temp_is_class) ? QV_VAR_class
                     : (st & QV_VSTATE_temp_is_struct) ? QV_VAR_struct : QV_VAR_union;
            // A failed queue call shows just by an unchanged count; waitRow is then -1 and the
            // update after compiling is skipped.
            int before = edt->wait_temp_cnt;
            queue_template_instance(edt, instName, kind, templateRecord, 0, owner);
            waitRow = edt->wait_temp_cnt > before ? edt->wait_temp_cnt - 1 : -1;
        }
        int chainDepth = 0;
        if (tplKind == TEMP_IS_FUNC) {
            if (form1 && !function_arguments_fit(edt, templateRecord, args, count))
                goto done;
            // Named just before compiling, against this template's own parameters, so that the
            // rewrite can match the names in the text.
            name_arguments(edt, templateRecord, args, count);
            /* Function instances nest through bodies compiled later, not
             * through the instance stack: the depth of the chain is kept on
             * the instance names. */
            chainDepth = function_chain_depth(edt) + 1;
            if (chainDepth >= TEMP_NEST_MAX) {
                /* Once per instance: a call is tried more than once. */
                if (QV_hashGetAsm(edt->qv_hashptr, instName) != TEMP_NEST_MAX)
                    report_nesting_limit(edt, templateRecord, chainDepth);
                QV_hashSetAsm(edt->qv_hashptr, instName, TEMP_NEST_MAX);
                goto done;
            }
        }

        // In the second form tokens is an attribute and not a text, so NULL is passed for it.
        if (!compile_instance_text(edt, w, templateRecord, chosen, tplKind, shortName, instName,
                                   form1 ? tokens : NULL, args, count, owner))
            goto done;

        // The layer chosen for the instance text must not govern the lookup that follows.
        edt->temp_layer = 0;
        int rec = lookup_instance(edt, instName, owner, memberOfDefined, &varpos);
        if (rec && tplKind == TEMP_IS_CLASS)
            rec = class_behind(edt, rec);
        // The text was compiled but left no record of that name, so the call fails like one that
        // was refused earlier.
        if (!rec) {
            varpos = QV_KEYW_hasName_noDef;
            goto done;
        }
        if (tplKind == TEMP_IS_CLASS) {
            // Later steps read this back: instantiate_member_definitions takes the out-of-class
            // definitions from this template, which can be a partial specialization.
            QV_VAR_FIELD(edt, rec, VAR_tempClasspos, int) = chosen;
            SET_PARA_STATE(edt, rec, QV_VSTATE_class_from_temp);
        } else if (tplKind == TEMP_IS_FUNC && IS_PARA_STATE(edt, templateRecord, QV_VSTATE_stdcall)) {
            SET_PARA_STATE(edt, rec, QV_VSTATE_stdcall);
        }
        /* A class instance made among the members of a class body belongs
         * to the template's scope, not to that class. */
        if (owner || tplKind == TEMP_IS_CLASS)
            QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) = owner;
        // Compiling may have changed the queue, so index and name are checked again. A different
        // record stored there earlier is linked to the new one, so uses that hold it reach the
        // layout.
        if (waitRow >= 0 && waitRow < edt->wait_temp_cnt && edt->waitPtr[waitRow].type_name == instName) {
            int old = edt->waitPtr[waitRow].innerParapos;
            if (cls_record_ok(edt, old) && old != rec)
                QV_VAR_FIELD(edt, old, VAR_STRUCTpos, int) = rec;
            edt->waitPtr[waitRow].innerParapos = rec;
        }
        result = rec;
        // At this moment just the nested class definitions are compiled; member definitions wait
        // for a call with nestedOnly 0.
        if (tplKind == TEMP_IS_CLASS)
            instantiate_member_definitions(edt, rec, 1);
        // The stored depth is raised here and not lowered, so an instance reached by a short and a
        // long chain keeps the long one.
        if (tplKind == TEMP_IS_FUNC && QV_hashGetAsm(edt->qv_hashptr, instName) < chainDepth)
            QV_hashSetAsm(edt->qv_hashptr, instName, chainDepth);
    }

// The two flags tell how far the call came, so just what was entered is undone, in reverse order:
// first the record switch, then the namespace.
done:
    if (switched)
        switch_back_to_function_records(edt, &sw);
    if (nsEntered)
        leave_template_namespace(edt, w);
    edt->temp_layer = savedLayer;
    edt->templateParapos = savedTemplate;
    edt->template_specLine = savedSpec;
    edt->temp_posFlag = savedPosFlag;
    free(w);
    if (!cls_record_ok(edt, result)) {
        *nameId = QV_KEYW_hasName_noDef;
        return 0;
    }
    if ((unsigned int)varpos == QV_KEYW_hasName_noDef)
        varpos = GET_PARA_VALUE(edt, result);
    /* A class's value word is a forward position or -1: the name id says
     * more and can never be read as a failure. */
    if (cls_kind(edt, result) == QV_VAR_typedef)
        varpos = QV_PARA_NAME(edt, result);
    *nameId = varpos;
    return result;
}

/* ------------------------------------------------------------------------
 * Completion of declared instances
 */

/* The instance name's key as a token text (zero tail), its length in *len;
 * NULL when the name has no text. */
static unsigned char *instance_name_text(QVPP *edt, int instName, int *len)
{
    *len = 0;
    // The length is already 0, so a caller that ignores the NULL reads no text.
    if (!edt->qv_hashptr || instName <= 0 || instName >= edt->qv_hashptr->used)
        return NULL;
    int id = instName;
    const unsigned char *s = (const unsigned char *)QV_hashGetNamestrA(edt->qv_hashptr, id);
    int n = QV_hashGetNamelen(edt->qv_hashptr, id);
    /* A name vector: the key is its last element. */
    if (n >= 8 && n % 4 == 0) {
        // A vector is a count followed by that many name ids. With count 2 it takes 12 bytes, and
        // the last id lies at offset 8. The size must match the count exactly, which keeps an
        // ordinary key from being taken for a vector.
        int cnt = precode_i32(s);
        if (cnt > 0 && cnt < 32 && n == 4 * (cnt + 1)) {
            int last = precode_i32(s + 4 * cnt);
            if (last > 0 && last < edt->qv_hashptr->used) {
                s = (const unsigned char *)QV_hashGetNamestrA(edt->qv_hashptr, last);
                n = QV_hashGetNamelen(edt->qv_hashptr, last);
            }
        }
    }
    if (n <= 0)
        return NULL;
    // The copy has room for the zero tail and belongs to the caller, who frees it.
    unsigned char *copy = (unsigned char *)malloc((size_t)n + QV_PRECODE_TAIL);
    if (!copy)
        return NULL;
    memcpy(copy, s, (size_t)n);
    memset(copy + n, 0, QV_PRECODE_TAIL);
    *len = n;
    return copy;
}

/* Position of the `<` that opens the argument list of a key text: the last
 * `<` at token level (qualifiers and operator names come before it, the
 * arguments hold none), -1 when none. */
static int instance_list_start(unsigned char *text, int len)
{
    int found = -1;
    // Steps by whole tokens, so that a byte equal to `<` inside a name id is not mistaken for the
    // bracket.
    for (int p = 0; p < len; p += cls_token_size(text, p, len))
        if (text[p] == '<')
            found = p;
    return found;
}

// Gives the class record to use in place of record. When the class cannot be completed, the result
// is record or the class without layout, so a caller that needs the layout has to check
// VAR_EDGEpos.
int complete_class_type(QVPP *edt, int record)
{
    if (edt->argproc_flag || !cls_record_ok(edt, record))
        return record;
    if (edt->templateCnt >= TEMP_NEST_MAX)
        return record;      /* it would only give C1203 again */
    int cls = cls_class_of(edt, record);
    if (!cls_record_ok(edt, cls))
        return record;
    if (QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) != 0)
        return cls;
    // The class is not an instance, but it may be nested in one and defined outside it, as in
    // `template<class T> struct A<T>::N { ... };`. Compiling the outer instance's definitions can
    // give it a body, so the class is resolved anew afterwards.
    if (!IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp)) {
        int outer = QV_Get_STRUCT_parent(edt, cls);
        if (cls_record_ok(edt, outer) && IS_PARA_STATE(edt, outer, QV_VSTATE_class_from_temp) &&
            QV_VAR_FIELD(edt, outer, VAR_EDGEpos, unsigned char) != 0) {
            instantiate_member_definitions(edt, outer, 0);
            int again = cls_class_of(edt, record);
            return cls_record_ok(edt, again) ? again : record;
        }
        return cls;
    }
    int tpl = QV_VAR_FIELD(edt, cls, VAR_tempClasspos, int);
    if (!cls_record_ok(edt, tpl) || cls_kind(edt, tpl) != QV_VAR_template)
        return cls;
    int instName = QV_PARA_NAME(edt, cls);
    int len = 0;
    // The instance name holds its own argument list, so the key text can be parsed again like a
    // written use: for `A<int>` the parse starts at the `<`.
    unsigned char *text = instance_name_text(edt, instName, &len);
    if (!text)
        return cls;
    int start = instance_list_start(text, len);
    int result = cls;
    if (start >= 0) {
        unsigned char noCreate = edt->temp_no_create;
        // With this flag left on, instantiate_template would just declare the class once more.
        edt->temp_no_create = 0;
        int line = edt->lineNo;
        int p = start, value = 0;
        int inst = instantiate_template(edt, text, &p, len, tpl, &value, 0, 0);
        edt->lineNo = line;
        edt->temp_no_create = noCreate;
        // A definition made under another record is linked in: the forward record, and the typedef
        // the caller came with, now lead to it, so types made earlier reach the layout.
        if (inst && inst != cls && QV_VAR_FIELD(edt, inst, VAR_EDGEpos, unsigned char) != 0) {
            QV_VAR_FIELD(edt, cls, VAR_STRUCTpos, int) = inst;
            if (record != cls && cls_kind(edt, record) == QV_VAR_typedef)
                QV_VAR_FIELD(edt, record, VAR_STRUCTpos, int) = inst;
            result = inst;
        }
    }
    free(text);
    return result;
}

/* ------------------------------------------------------------------------
 * Out-of-class member definitions for one instance
 */

/* Done-list pairs {next, row} in arg_defPtr, headed by the asm word of the
 * instance name's hash entry. */
static int row_done(QVPP *edt, int instName, int rowOffset)
{
    int e = QV_hashGetAsm(edt->qv_hashptr, instName);
    // Offset 0 ends the list. After rows r1 and r2 were stored at 40 and 48, the asm word is 48,
    // the pair there is {40, r2} and the one at 40 is {0, r1}. The bounds test and the guard end a
    // damaged chain.
    for (int guard = 0; e > 0 && e + 8 <= edt->arg_defCnt && guard < 1000000; guard++) {
        if (precode_i32(edt->arg_defPtr + e + 4) == rowOffset)
            return 1;
        e = precode_i32(edt->arg_defPtr + e);
    }
    return 0;
}

static void mark_row_done(QVPP *edt, int instName, int rowOffset)
{
    unsigned char pair[8];
    // The new pair goes to the front and points to the old head. The head moves only after the
    // append succeeded, so a failed append leaves the list intact.
    precode_put_i32(pair, QV_hashGetAsm(edt->qv_hashptr, instName));
    precode_put_i32(pair + 4, rowOffset);
    int at = cls_pool_append(edt, pair, 8, NULL, 0, LOC_DONE_LIST);
    if (at > 0)
        QV_hashSetAsm(edt->qv_hashptr, instName, at);
}

// The pointer leads into the pool that mark_row_done also appends to, so it must not be kept
// across an append or a compile; callers copy what they need. Offset 0 and rows reaching past the
// end give NULL.
static TEMP_STATICV *row_at(QVPP *edt, int off)
{
    if (off <= 0 || (long long)off + (long long)sizeof(TEMP_STATICV) > edt->arg_defCnt)
        return NULL;
    return (TEMP_STATICV *)(edt->arg_defPtr + off);
}

/* 1 when another row of the template is an explicit definition for the
 * instance: with member 0 a nested class (its eleName is the instance
 * name); otherwise a row without parameters defining that member
 * (`template<> int A<int>::n = 1;`), whose generic definition is then not
 * compiled for the instance. */
static int has_explicit_row(QVPP *edt, int head, int instName, int except, int member)
{
    int guard = 0;
    for (int off = head; off > 0 && guard < 1000000; guard++) {
        TEMP_STATICV *r = row_at(edt, off);
        if (!r)
            break;
        if (off != except && r->eleName == instName &&
            (member ? r->tempType == 1 && r->tabnum == 0 && r->varpos == member : r->tempType == 0))
            return 1;
        off = r->lastpos;
    }
    return 0;
}

/* Rewrites a definition's text for the instance and compiles it as one
 * statement (inside the instance count, so that bodies are copied). */
static void compile_definition_text(QVPP *edt, const unsigned char *src, int len, int line, int file,
                                    int tpl, int shortName, int instName, ARGDATA *args, int count,
                                    int kind, STATEMENT_CONTEXT *ctx)
{
    int savedLine = edt->lineNo, savedFile = edt->qv_headCurrentNo;
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    edt->templateCnt++;
    TEMPLATE_TEXT text;
    memset(&text, 0, sizeof text);
    rewrite_template_text(edt, src, len, &text, shortName, instName, 0, tpl, src, args, count, kind);
    // Nothing is appended here; the call makes sure that the zero tail fits, also for an empty
    // text.
    if (text_room(&text, 1)) {
        memset(text.bytes + text.length, 0, QV_PRECODE_TAIL);
        // The caller's context is used again for each definition, so it is cleared each time.
        memset(ctx, 0, sizeof *ctx);
        QV_BUFFER code;
        memset(&code, 0, sizeof code);
        int size = -1, p = 0;
        compile_statements(edt, text.bytes, &p, text.length, &code, &size, NULL, 0, 0, ctx,
                           STMT_MODE_STATEMENT);
        free(code.buf);
    } else {
        QV_compile_err(1111, edt, LOC_INSTANCE_TEXT, 0, 0, 0, QV_LINE_ERR);
    }
    free(text.bytes);
    edt->templateCnt--;
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
}

/* Compiles one member-definition row for the instance. */
static void compile_member_row(QVPP *edt, int rowOffset, int tpl, int instance, int instName,
                               int shortName, ARGDATA *args, int count, STATEMENT_CONTEXT *ctx)
{
    TEMP_STATICV row;
    TEMP_STATICV *live = row_at(edt, rowOffset);
    if (!live)
        return;
    // The row is copied out before compiling, because definitions compiled below can add to the
    // pool it lies in.
    memcpy(&row, live, sizeof row);
    if (row.srcdat < 0 || row.srcdat >= edt->template_srccnt)
        return;
    SRCMEM *src = &edt->template_srcPointer[row.srcdat];
    // The row may use just the front part of the stored text, but not more than there is.
    if (!src->buf || row.len <= 0 || row.len > src->len)
        return;
    int savedLine = edt->lineNo, savedFile = edt->qv_headCurrentNo;
    int savedUsing = edt->last_using_nsPos;
    int savedDeep = edt->DeepPos, savedFuncClass = edt->func_class_Parapos;
    unsigned char savedInit = edt->class_init_flag;
    edt->class_init_flag = 0;
    edt->lineNo = row.lineNo;
    edt->qv_headCurrentNo = row.fileNo;
    edt->last_using_nsPos = row.last_using_nsPos;
    // The body of a nested class is compiled as if inside the instance; for other rows the current
    // class context stays.
    if (row.tempType == 0) {
        edt->DeepPos = instance;
        edt->func_class_Parapos = instance;
    }
    // Keeps the names as they were before the change, for restoring them.
    int renamed[QV_TMP_PARA_NUM];
    int names = row.varCnt > 0 && row.varCnt <= TEMP_STATICV_NAMES ? row.varCnt : 0;
    for (int i = 0; i < count; i++) {
        renamed[i] = args[i].atrv.varpos;
        for (int j = 0; j < names; j++)
            if (row.oribuf[j] == renamed[i]) {
                // A definition may name its parameters differently. With T in the class and
                // `template<class U> int A<U>::n = 0;` outside it, the argument named T is called
                // U while this text is rewritten.
                args[i].atrv.varpos = row.varbuf[j];
                break;
            }
    }
    compile_definition_text(edt, src->buf, row.len, row.lineNo, row.fileNo, tpl, shortName, instName,
                            args, count, row.tempType, ctx);
    // The caller passes the same array for the next row, whose names are matched against the class
    // template's own.
    for (int i = 0; i < count; i++)
        args[i].atrv.varpos = renamed[i];
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
    edt->last_using_nsPos = savedUsing;
    edt->DeepPos = savedDeep;
    edt->func_class_Parapos = savedFuncClass;
    edt->class_init_flag = savedInit;
}

/* The name of the class template that qualifies the function name at
 * nameOff of a function template's text (`X<...>::name`), 0 when none. */
static int qualifying_template_name(QVPP *edt, unsigned char *text, int len, int nameOff,
                                    int *spanStart, int *spanEnd)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int found = 0;
    unsigned char c;
    for (int p = 0; p < nameOff && !found;) {
        p = cls_next(edt, text, p, nameOff, &c);
        if (p >= nameOff)
            break;
        if (c != QV_HEAD_BYTE_VARIABLE) {
            p += cls_token_size(text, p, nameOff);
            continue;
        }
        int id = precode_i32(text + p + 1);
        // A candidate is a name directly followed by `<`; other names are stepped over.
        int q = cls_next(edt, text, p + 5, nameOff, &c);
        if (c != '<') {
            p += 5;
            continue;
        }
        int r = cls_skip_group(edt, text, q, nameOff);
        int s = cls_next(edt, text, r, len, &c);
        // The closed list must be followed by `::` and then by the function's name exactly at
        // nameOff. In `Y<T> X<T>::f()` the return type Y<T> fails this test and X is found.
        if (s + 2 <= nameOff && cls_is_scope(text, s, len) && cls_next(edt, text, s + 2, len, &c) == nameOff) {
            found = id;
            *spanStart = p;
            *spanEnd = r;
        }
        // Goes on behind the whole group, or behind the name when the group gave no progress, so
        // the loop ends.
        p = r > p ? r : p + 5;
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return found;
}

/* The text of a member function template with the class's template-id
 * (the span from..to) replaced by one name token of the instance, compiled
 * for the instance. */
static void compile_member_function_text(QVPP *edt, int f, SRCMEM *src, int from, int to,
                                         int shortName, int instName, ARGDATA *args, int count,
                                         STATEMENT_CONTEXT *ctx)
{
    // Line tokens inside the replaced span are counted, stepping by tokens so that equal bytes
    // within a name id do not count. They are put back below to keep the line numbers of the rest
    // right.
    int lines = 0;
    for (int i = from; i < to; i += cls_token_size(src->buf, i, to))
        lines += src->buf[i] == QV_HEAD_OA;
    // A span of 14 bytes holding one line token, in a text of 100 bytes, gives 100 - 14 + 5 + 1 =
    // 92.
    int len = src->len - (to - from) + 5 + lines;
    unsigned char *copy = (unsigned char *)malloc((size_t)len + QV_PRECODE_TAIL);
    if (!copy) {
        QV_compile_err(1111, edt, LOC_INSTANCE_TEXT, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    memcpy(copy, src->buf, (size_t)from);
    copy[from] = QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(copy + from + 1, instName);
    memset(copy + from + 5, QV_HEAD_OA, (size_t)lines);
    memcpy(copy + from + 5 + lines, src->buf + to, (size_t)(src->len - to));
    memset(copy + len, 0, QV_PRECODE_TAIL);
    unsigned int posWord = QV_VAR_FIELD(edt, f, VAR_FILEpos, unsigned int);
    compile_definition_text(edt, copy, len, QV_get_posLINE(posWord), QV_get_posFILE(posWord), f,
                            shortName, instName, args, count, TEMP_IS_FUNC, ctx);
    free(copy);
}

/* Compiles, once per instance, the function templates that define members
 * of the class template outside it (`template<class T> void X<T>::f()`)
 * for the instance's members that have no body yet. */
static void compile_member_function_templates(QVPP *edt, int instance, int tpl, int instName,
                                              int shortName, ARGDATA *args, int count,
                                              STATEMENT_CONTEXT *ctx)
{
    int className = QV_PARA_NAME(edt, tpl);
    int first = 0, end = 0;
    if (className <= 0 || !cls_member_range(edt, instance, &first, &end))
        return;
    // On the heap like the other argument arrays, since instances nest and the stack frame has to
    // stay small.
    ARGDATA *named = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    if (!named)
        return;
    for (int m = cls_member_next(edt, first, end); m; m = cls_member_next(edt, m + THIS_ITEM_LEN(edt, m), end)) {
        int name = QV_PARA_NAME(edt, m);
        // Just functions declared in the instance that have neither a value nor a row for a body
        // are looked at; one defined in the class is left alone.
        if (!cls_is_function(edt, m) || name <= 0 || name >= edt->qv_hashptr->used ||
            GET_PARA_VALUE(edt, m) != QV_VAR_NOT_DEFINED || find_class_function_row(edt, m) >= 0)
            continue;
        int f = QV_hashGetKey(edt->qv_hashptr, name);
        for (int guard = 0; cls_record_ok(edt, f) && guard < 100000; guard++) {
            // Read before the compile below, which may add functions to the chain. A record that
            // links to itself ends the walk.
            int next = QV_get_Func_Last_pos(edt, f);
            int row = QV_VAR_FIELD(edt, f, VAR_SRCpos, int);
            if (cls_kind(edt, f) == QV_VAR_template &&
                QV_VAR_FIELD(edt, f, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC &&
                row >= 0 && row < edt->template_srccnt && edt->template_srcPointer[row].buf &&
                !row_done(edt, instName, -f)) {
                // Of all function templates with this name, just those whose text qualifies it
                // with this class template count; the record's value word is the offset of the
                // name in that text.
                SRCMEM *src = &edt->template_srcPointer[row];
                int nameOff = GET_PARA_VALUE(edt, f);
                int from = 0, to = 0;
                if (nameOff > 0 && nameOff < src->len &&
                    qualifying_template_name(edt, src->buf, src->len, nameOff, &from, &to) == className) {
                    // Stored negated, so record positions cannot be confused with the positive row
                    // offsets in the same list. With overloads, the first member found compiles
                    // all matching templates, and this mark stops the next one from repeating
                    // them.
                    mark_row_done(edt, instName, -f);
                    // A fresh copy for each template, because its parameters may have other names
                    // than those of the class template.
                    memcpy(named, args, sizeof(ARGDATA) * (size_t)count);
                    name_arguments(edt, f, named, count);
                    compile_member_function_text(edt, f, src, from, to, shortName ? shortName : className,
                                                 instName, named, count, ctx);
                }
            }
            if (next == f)
                break;
            f = next;
        }
    }
    free(named);
}

// Works from the instance record alone: the template is read from it and the arguments from its
// name. It can be called repeatedly, since rows already done are skipped.
void instantiate_member_definitions(QVPP *edt, int instance, int nestedOnly)
{
    if (!cls_record_ok(edt, instance) || !edt->qv_hashptr)
        return;
    int tpl = QV_VAR_FIELD(edt, instance, VAR_tempClasspos, int);
    if (!cls_record_ok(edt, tpl) || cls_kind(edt, tpl) != QV_VAR_template)
        return;
    // The list of definitions hangs on the first parameter record, so a template without one has
    // nothing to read here.
    if (QV_VAR_FIELD(edt, tpl, VAR_TypeNumPos, unsigned char) == 0 ||
        EXDATlen(edt, tpl) < TEMP_PARAM_RECORD_SIZE)
        return;
    int head = QV_VAR_FIELD(edt, tpl + VAR_HEAD_SIZE, VAR_tempDefaultPos, int);
    // Without rows there is still work when nestedOnly is 0: function templates that define
    // members are not in this list.
    if (head <= 0 && nestedOnly)
        return;
    int instName = QV_PARA_NAME(edt, instance);
    if (instName <= 0 || instName >= edt->qv_hashptr->used)
        return;
    INSTANCE_WORK *w = (INSTANCE_WORK *)calloc(1, sizeof(INSTANCE_WORK));
    if (!w)
        return;
    int count = parse_instance_arguments(edt, instName, tpl, w->args);
    if (count >= 0 && count <= QV_TMP_PARA_NUM) {
        int shortName = instance_short_name(edt, w->args, count, tpl);
        enter_template_namespace(edt, w, tpl);
        RECORD_SWITCH sw;
        if (switch_to_global_records(edt, &sw)) {
            int guard = 0;
            for (int off = head; off > 0 && guard < 1000000; guard++) {
                TEMP_STATICV *r = row_at(edt, off);
                if (!r)
                    break;
                // The fields are taken out now; after the compile r may no longer point into the
                // pool.
                int next = r->lastpos;
                int tempType = r->tempType, eleName = r->eleName, tabnum = r->tabnum;
                // Member rows passed over because of nestedOnly are not marked as done, so a later
                // call with nestedOnly 0 still compiles them.
                int skip = row_done(edt, instName, off) || (tempType == 1 && nestedOnly);
                int last = 0;
                if (!skip && tabnum == 0 && eleName != instName)
                    skip = 1;           /* an explicit definition for another instance */
                // An explicit nested class for this instance wins over the generic one, wherever
                // it stands in the list, and ends the walk once compiled.
                if (!skip && tempType == 0) {
                    if (eleName == instName)
                        last = 1;
                    else if (has_explicit_row(edt, head, instName, off, 0))
                        skip = 1;
                }
                // With a generic `A<T>::n` and an explicit `A<int>::n`, the generic row is skipped
                // for A<int> and compiled for A<char>.
                if (!skip && tempType == 1 && tabnum > 0 &&
                    has_explicit_row(edt, head, instName, off, r->varpos))
                    skip = 1;
                if (!skip) {
                    // Marked before compiling: the definition may use the instance itself and lead
                    // back here, and the row must then count as done.
                    mark_row_done(edt, instName, off);
                    compile_member_row(edt, off, tpl, instance, instName, shortName, w->args, count,
                                       &w->stmt);
                }
                if (last)
                    break;
                off = next;
            }
            if (!nestedOnly)
                compile_member_function_templates(edt, instance, tpl, instName, shortName, w->args,
                                                  count, &w->stmt);
            switch_back_to_function_records(edt, &sw);
        }
        leave_template_namespace(edt, w);
    }
    free(w);
}
