/* braced_list.cpp - a braced list `{a, b, c}` as an operand: an object of
 * the class template std::initializer_list over a local array.
 *
 * The element type is the one of the initializer_list that the operand
 * initialises (the target in lambAttr: a parameter, a declared object),
 * else the first element's; the instance for it is made from the token
 * text `< type >`, and its constructor that takes two pointers to the
 * element (start, end) is chosen by overload resolution.
 * The elements are written into a local array by the array initializer;
 * the constructor is called on a local temporary with the end pushed
 * first and the start second, and the operand is that temporary's
 * address. In a fixed scratch buffer (a dry run) only the attribute is
 * made. The list of a static initializer_list object has its array in
 * static storage.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/emit.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/decl_private.h"
#include "compiler/decl/initializers.h"
#include "compiler/decl/static_data.h"
#include "compiler/class/class.h"
#include "compiler/class/templates.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

/* Room for `<`, a spelled type and `>`. */
#define BRACED_TYPE_TEXT 256

static int record_ok(QVPP *edt, int rec)
{
    return rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
}

/* The template std::initializer_list, 0 when it is not declared. */
static int initializer_list_template(QVPP *edt)
{
    if (edt->KEYW_initializer_list <= 0)
        return 0;
    int varpos = edt->KEYW_initializer_list;
    int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
    if (varpos >= QV_KEYW_hasName_noDef || !record_ok(edt, rec) ||
        QV_var_head(edt, rec)->type != QV_VAR_template ||
        QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) != TEMP_IS_CLASS)
        return 0;
    return rec;
}

int is_initializer_list_class(QVPP *edt, int cls)
{
    if (!record_ok(edt, cls))
        return 0;
    if (QV_var_head(edt, cls)->type == QV_VAR_typedef && record_ok(edt, QV_var_head(edt, cls)->structPos))
        cls = QV_var_head(edt, cls)->structPos;
    if (!IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp))
        return 0;
    int templateRecord = QV_VAR_FIELD(edt, cls, VAR_tempClasspos, int);
    return record_ok(edt, templateRecord) && QV_PARA_NAME(edt, templateRecord) == edt->KEYW_initializer_list;
}

/* The initializer_list class a parameter record (by value or by
 * reference) takes, 0 for any other parameter. */
static int initializer_list_parameter(QVPP *edt, int param)
{
    if (!record_ok(edt, param))
        return 0;
    VAR_HEAD *h = QV_var_head(edt, param);
    int refs = (h->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
    if (h->stars != (refs ? 1 : 0) || h->baseType < QV_VAR_struct || h->baseType > QV_VAR_class)
        return 0;
    return is_initializer_list_class(edt, h->structPos) ? h->structPos : 0;
}

int initializer_list_member(QVPP *edt, int cls, int name)
{
    if (!record_ok(edt, cls) || name == 0 || is_initializer_list_class(edt, cls))
        return 0;
    int holder = cls;
    int chain = find_class_member(edt, &holder, name, 0, 1);
    for (int c = chain, guard = 0; record_ok(edt, c) && guard < 10000; guard++) {
        int first = c + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, c);
        if (first + VAR_BLANK_HEAD <= stop && initializer_list_parameter(edt, first)) {
            int rest = 1;
            for (int p = first + THIS_ITEM_LEN(edt, first); p + VAR_BLANK_HEAD <= stop;
                 p += THIS_ITEM_LEN(edt, p))
                if (QV_var_head(edt, p)->defaultPos <= 0)
                    rest = 0;
            if (rest)
                return c;
        }
        int next = QV_get_Func_Last_pos(edt, c);
        if (next <= 0 || next == c)
            break;
        c = next;
    }
    return 0;
}

/* The constructor (const E *, const E *) of an initializer_list class. */
static int pointer_pair_constructor(QVPP *edt, int cls, QV_VAR_ATTR *elem)
{
    int holder = cls;
    int chain = find_class_member(edt, &holder, QV_KEYW_CONSTRUCTOR, 0, 0);
    if (!record_ok(edt, chain))
        return 0;
    if (elem) {
        QV_VAR_ATTR args[2];
        args[0] = *elem;
        args[0].varStars++;
        args[0].varType = QV_VAR_address;
        args[0].exp_type = QV_EXPIS_val;
        args[1] = args[0];
        int cost = 0;
        return resolve_overload(edt, NULL, args, 2, chain, 0, OVL_MODE_SILENT, &cost, NULL, NULL, NULL, 0);
    }
    for (int c = chain, guard = 0; record_ok(edt, c) && guard < 10000; guard++) {
        int first = c + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, c);
        int n = 0, pointers = 1;
        for (int p = first; p + VAR_BLANK_HEAD <= stop; p += THIS_ITEM_LEN(edt, p), n++)
            pointers &= QV_var_head(edt, p)->stars >= 1 &&
                        !(QV_var_head(edt, p)->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar));
        if (n == 2 && pointers)
            return c;
        int next = QV_get_Func_Last_pos(edt, c);
        if (next <= 0 || next == c)
            break;
        c = next;
    }
    return 0;
}

/* The initializer_list class of the target the operand initialises, with
 * its element type and constructor; 0 when the target is none. */
static int target_list_class(QVPP *edt, QV_VAR_ATTR *elem, int *ctor)
{
    QV_VAR_ATTR *t = edt->lambAttr;
    if (!t || t->varBaseType < QV_VAR_struct || t->varBaseType > QV_VAR_class)
        return 0;
    int refs = (t->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
    if (t->varStars != (refs ? 1 : 0) || !is_initializer_list_class(edt, t->varStructpos))
        return 0;
    int cls = complete_class_type(edt, t->varStructpos);
    if (record_ok(edt, cls) && QV_var_head(edt, cls)->type == QV_VAR_typedef &&
        record_ok(edt, QV_var_head(edt, cls)->structPos))
        cls = QV_var_head(edt, cls)->structPos;
    int c = record_ok(edt, cls) ? pointer_pair_constructor(edt, cls, NULL) : 0;
    if (!c)
        return 0;
    QV_compile_parapos_to_pattr(edt, c + VAR_HEAD_SIZE, elem);
    elem->varStars--;
    if (elem->varStars == 0) {
        elem->varType = elem->varBaseType;
        elem->varConst = 0;
    }
    elem->varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
    elem->varParapos = 0;
    elem->exp_type = 0;
    *ctor = c;
    return cls;
}

/* The element type a list element's value gives: no reference, no
 * top-level const, an array decayed to a pointer. */
static void element_type(QV_VAR_ATTR *v, QV_VAR_ATTR *t)
{
    *t = *v;
    unsigned int refs = QV_VSTATE_refvar | QV_VSTATE_2refvar;
    if ((t->varState & refs) && t->varStars > 0)
        t->varStars--;
    t->varState &= ~(refs | QV_VSTATE_function);
    if (t->varType == QV_VAR_array || (t->constStr && t->varStars == 0)) {
        t->varStars++;
        t->varType = QV_VAR_address;
    }
    if (t->varStars == 0) {
        t->varConst = 0;
        if (t->varType <= QV_VAR_float)
            t->varBaseType = t->varType;
    }
    t->varParapos = 0;
    t->exp_type = 0;
}

int braced_list_element_type(QVPP *edt, int templateName, const QV_VAR_ATTR *block, QV_VAR_ATTR *elem)
{
    if (block->varType != QV_VAR_block || block->srcbuf == NULL || block->glen <= 0)
        return 0;
    int tmpl = initializer_list_template(edt);
    /* The template's name is the vector std::initializer_list; the text
     * has its last component. */
    if (!tmpl || templateName <= 0 ||
        (templateName != QV_PARA_NAME(edt, tmpl) &&
         decl_vector_last_component(edt, templateName) != decl_vector_last_component(edt, QV_PARA_NAME(edt, tmpl))))
        return 0;
    QV_VAR_ATTR *list = NULL;
    int count = 0;
    int line = edt->lineNo;
    collect_arg_types(edt, block->srcbuf, block->ipos, block->ipos + block->glen, &list, &count,
                      QV_ARGTYPES_PLAIN, '}');
    edt->lineNo = line;
    int ok = list != NULL && count > 0;
    for (int i = 0; ok && i < count; i++) {
        QV_VAR_ATTR t;
        if (list[i].varType == QV_VAR_block || (list[i].varType >= QV_VAR_typedef && list[i].varType != QV_VAR_array)) {
            ok = 0;
            break;
        }
        element_type(&list[i], &t);
        if (i == 0) {
            *elem = t;
            continue;
        }
        int classLike = elem->varStars == 0 && (elem->varBaseType == QV_VAR_struct ||
                                                elem->varBaseType == QV_VAR_union ||
                                                elem->varBaseType == QV_VAR_class ||
                                                elem->varBaseType == QV_VAR_enum);
        if (t.varType != elem->varType || t.varBaseType != elem->varBaseType ||
            t.varStars != elem->varStars || t.varConst != elem->varConst ||
            ((classLike || t.varStars > 0) && t.varStructpos != elem->varStructpos))
            ok = 0;
    }
    free(list);
    return ok;
}

/* A list that cannot be an initializer_list: C2059 at its `{` (unless a
 * trial is silent), and the operand ends behind it. */
static int refuse_list(QVPP *edt, unsigned char *tokens, int open, int *pos, int end, QV_VAR_ATTR *attr)
{
    QV_compile_err(2059, edt, 0, 0, '{', 10, QV_LINE_ERR);
    int p = open + 1;
    QV_compile_skip_source_code(edt, tokens, &p, end, 2, NULL);
    *pos = p;
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_int;
    attr->varBaseSize = 4;
    return 0;
}

int compile_braced_list_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                int end, int *frame, QV_VAR_ATTR *attr)
{
    return compile_braced_list_object(edt, code, tokens, pos, end, frame, attr, 0);
}

int compile_braced_list_object(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                               int end, int *frame, QV_VAR_ATTR *attr, int staticArray)
{
    unsigned char c = 0;
    int open = sget_nextchar_fast(edt, tokens, *pos, end, &c);
    if (open >= end || c != '{')
        return 0;
    int tmpl = initializer_list_template(edt);
    QV_VAR_ATTR *list = NULL;
    int count = 0;
    int line = edt->lineNo;
    int after = tmpl ? collect_arg_types(edt, tokens, open, end, &list, &count, QV_ARGTYPES_PLAIN, '}')
                     : open;
    edt->lineNo = line;
    QV_VAR_ATTR elem;
    int ctor = 0;
    int cls = tmpl && count > 0 ? target_list_class(edt, &elem, &ctor) : 0;
    /* Nested braces take their type from the target's element type. */
    if (!tmpl || count <= 0 || (!cls && list[0].varType == QV_VAR_block) ||
        (list[0].varType >= QV_VAR_typedef && list[0].varType != QV_VAR_block)) {
        free(list);
        return refuse_list(edt, tokens, open, pos, end, attr);
    }
    if (!cls)
        element_type(&list[0], &elem);
    free(list);

    if (!cls) {
        /* The instance for the element type. */
        unsigned char text[BRACED_TYPE_TEXT];
        text[0] = '<';
        int n = spell_type_tokens(edt, text, 1, BRACED_TYPE_TEXT - 1, &elem);
        if (n <= 1)
            return refuse_list(edt, tokens, open, pos, end, attr);
        text[n++] = '>';
        int tp = 0, value = 0;
        int inst = instantiate_template(edt, text, &tp, n, tmpl, &value, 0, 0);
        if ((unsigned int)value == (unsigned int)QV_KEYW_hasName_noDef || !record_ok(edt, inst))
            return refuse_list(edt, tokens, open, pos, end, attr);
        cls = complete_class_type(edt, inst);
        if (record_ok(edt, cls) && QV_var_head(edt, cls)->type == QV_VAR_typedef &&
            record_ok(edt, QV_var_head(edt, cls)->structPos))
            cls = QV_var_head(edt, cls)->structPos;
        if (!record_ok(edt, cls))
            return refuse_list(edt, tokens, open, pos, end, attr);
        /* Its constructor from (const E *, const E *). */
        ctor = pointer_pair_constructor(edt, cls, &elem);
    }
    if (!record_ok(edt, ctor))
        return refuse_list(edt, tokens, open, pos, end, attr);
    int objectSize = QV_get_SIZE_pos(edt, cls);

    if (code && code->len < MEM_MAX_SIZE && frame) {
        int elemSize = type_size_align(edt, &elem, 0, NULL);
        if (elem.varStars > 0 || elem.varBaseType == QV_VAR_func)
            elemSize = 4;
        if (lambda_object_size(edt, &elem))
            elemSize = lambda_object_size(edt, &elem);
        if (elemSize < 1)
            elemSize = 1;
        int dims[1] = { count };
        int arrayType = make_array_type(edt, &elem, dims, 1, 0);
        if (!arrayType)
            return refuse_list(edt, tokens, open, pos, end, attr);
        QV_VAR_ATTR array;
        memset(&array, 0, sizeof array);
        array.varType = array.varBaseType = QV_VAR_array;
        array.varArypos = arrayType;
        int bytes = count * elemSize;
        int start;
        if (staticArray) {
            /* The array outlives the start-up code that fills it. */
            start = (edt->qv_vapstatic + 7) & ~7;
            edt->qv_vapstatic = start + bytes;
            add_global_var_row(edt, start, bytes, 0, -1, 0);
        } else {
            start = alloc_local_temp(edt, frame, bytes);
        }
        int p = open + 1, run = staticArray ? start : 0, size = 0, endMax = 0;
        compile_array_initializer(edt, tokens, &p, end, code, &array, start, start, &run, 1, &size,
                                  staticArray ? 1 : 0, frame, NULL, 0, &endMax, INIT_LIST_BRACED, NULL, 0);
        int object = alloc_local_temp(edt, frame, objectSize > 0 ? objectSize : 4);
        emit_op(edt, code, QV_CODE_argbin);
        emit_var_address(edt, code, start);
        emit_add_constant(edt, code, bytes);
        if (cv_room(edt, code, 8))
            cv_put_op_byte(code, QV_CODE_argvar, 0);
        emit_var_address(edt, code, start);
        if (cv_room(edt, code, 8))
            cv_put_op_byte(code, QV_CODE_argvar, 0);
        emit_var_address(edt, code, object);
        emit_op(edt, code, QV_CODE_popecx);
        emit_call(edt, code, 8, -1, 0, 0, NULL, ctor, 0);
        emit_var_address(edt, code, object);
        SET_PARA_STATE(edt, ctor, QV_VSTATE_referenced);
    }
    memset(attr, 0, sizeof *attr);
    attr->varBaseType = (unsigned char)QV_var_head(edt, cls)->baseType;
    if (attr->varBaseType < QV_VAR_struct || attr->varBaseType > QV_VAR_class)
        attr->varBaseType = QV_VAR_class;
    attr->varType = attr->varBaseType;
    attr->varStructpos = cls;
    attr->varBaseSize = objectSize;
    attr->exState |= QV_exSTA_initializer_list;
    attr->exp_type = QV_EXPIS_addr;
    *pos = after;
    return QV_EXPIS_addr;
}
