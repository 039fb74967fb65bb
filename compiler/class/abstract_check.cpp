/* abstract_check.cpp - an object of a class may be created only when every
 * pure virtual function of the class and of its bases is overridden.
 *
 * A first walk over the class and its bases collects the virtual
 * functions that are not pure; a second walk reports each pure function
 * that no collected function of its name and signature overrides, one
 * whose class derives from the pure function's class (a sibling base
 * overrides a pure function of a virtual base both share; a function of a
 * base above the pure one does not).
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

#define LIST_STEP       64
#define BASE_DEPTH      32

static int append_overrider(QVPP *edt, int **list, int *count, int f)
{
    if (*count % LIST_STEP == 0) {
        int *grown = (int *)realloc(*list, sizeof(int) * (size_t)(*count + LIST_STEP));
        if (grown == NULL) {
            QV_compile_err(1111, edt, 34110, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        *list = grown;
    }
    (*list)[(*count)++] = f;
    return 1;
}

static int overridden(QVPP *edt, const int *list, int count, int pure)
{
    int name = QV_PARA_NAME(edt, pure);
    int owner = QV_Get_STRUCT_parent(edt, pure);
    for (int i = 0; i < count; i++) {
        int by = QV_Get_STRUCT_parent(edt, list[i]);
        if (QV_PARA_NAME(edt, list[i]) == name && match_function_signature(edt, list[i], pure) == 0 &&
            (by == owner || is_base_class(edt, by, owner)))
            return 1;
    }
    return 0;
}

/* report 0: collects the overriders; 1: reports the pure functions left. */
static void check_class(QVPP *edt, int classRecord, int nameRecord, int **list, int *count,
                        int depth, int report)
{
    int cls = cls_class_of(edt, classRecord);
    int first = 0, end = 0;
    if (!cls || depth > BASE_DEPTH || !cls_member_range(edt, cls, &first, &end))
        return;
    for (int p = first; (p = cls_member_next(edt, p, end)) != 0; p += THIS_ITEM_LEN(edt, p)) {
        unsigned int state = GET_PARA_STATE(edt, p);
        if (!(state & QV_VSTATE_function) || !(state & QV_VSTATE_virtual) ||
            cls_kind(edt, p) == QV_VAR_friend)
            continue;
        if (!(state & QV_VSTATE_purevirtual)) {
            if (!report && !append_overrider(edt, list, count, p))
                return;
        } else if (report && !overridden(edt, *list, *count, p)) {
            QV_compile_err(2259, edt, nameRecord ? nameRecord : cls, 0, 0, p, QV_LINE_ERR);
        }
    }
    for (int p = first; (p = cls_member_next(edt, p, end)) != 0; p += THIS_ITEM_LEN(edt, p)) {
        if (cls_kind(edt, p) == QV_VAR_classbase)
            check_class(edt, QV_VAR_FIELD(edt, p, VAR_BASE_CLASSpos, int), nameRecord, list, count,
                        depth + 1, report);
    }
}

/* A class has virtual functions: one of its members or bases is virtual. */
static int has_virtual_functions(QVPP *edt, int classRecord, int depth)
{
    int cls = cls_class_of(edt, classRecord);
    int first = 0, end = 0;
    if (!cls || depth > BASE_DEPTH || !cls_member_range(edt, cls, &first, &end))
        return 0;
    for (int p = first; (p = cls_member_next(edt, p, end)) != 0; p += THIS_ITEM_LEN(edt, p)) {
        if ((GET_PARA_STATE(edt, p) & QV_VSTATE_virtual) && cls_kind(edt, p) != QV_VAR_friend)
            return 1;
        if (cls_kind(edt, p) == QV_VAR_classbase &&
            has_virtual_functions(edt, QV_VAR_FIELD(edt, p, VAR_BASE_CLASSpos, int), depth + 1))
            return 1;
    }
    return 0;
}

void check_pure_virtuals(QVPP *edt, int classRecord, int nameRecord, int **list, int *count)
{
    if (list == NULL || count == NULL || !has_virtual_functions(edt, classRecord, 0))
        return;
    check_class(edt, classRecord, nameRecord, list, count, 0, 0);
    check_class(edt, classRecord, nameRecord, list, count, 0, 1);
}

void check_abstract_class(QVPP *edt, int classRecord)
{
    int *list = NULL, count = 0;
    check_pure_virtuals(edt, classRecord, classRecord, &list, &count);
    free(list);
}
