/* pending_forms.cpp - the refusal of a construct this compiler does not
 * compile: C2999 naming it, where it is met, so that the source is rejected
 * and never miscompiled.
 */
#include "compiler/expr/pending.h"
#include "compiler/driver/diagnostics.h"

void report_unsupported(QVPP *edt, const char *construct, int location)
{
    QV_compile_err(QV_MSG_NOT_SUPPORTED, edt, (intptr_t)construct, location, 0, 0, QV_LINE_ERR);
}
