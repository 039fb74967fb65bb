/* class_scan.cpp - token walks of the class compiler: skipping bracketed
 * groups, declarations and bodies, room at the end of the symbol table,
 * and the class a typedef stands for.
 *
 * Every walk steps token by token through QV_compile_sget_nextchar, so the
 * line count and the include marks stay right for what follows, and every
 * walk ends at the end of the range: malformed text never runs past it.
 */
#include "compiler/front.h"
#include "compiler/class/class_tokens.h"

static int is_opener(unsigned char c) { return c == '(' || c == '[' || c == '{'; }
static int is_closer(unsigned char c) { return c == ')' || c == ']' || c == '}'; }

int cls_skip_group(QVPP *edt, unsigned char *t, int p, int end)
{
    if (p >= end)
        return end;
    unsigned char open = t[p];
    int depth = 0;          /* brackets ( [ { */
    int angles = 0;         /* < > of an angle group, outside brackets */
    unsigned char c;
    while ((p = cls_next(edt, t, p, end, &c)) < end) {
        if (c < QV_HEAD_BYTE_END) {
            p += cls_token_size(t, p, end);
            continue;
        }
        if (open == '<') {
            if (depth == 0 && c == '<')
                angles++;
            else if (depth == 0 && c == '>' && --angles == 0)
                return p + 1;
            else if (is_opener(c))
                depth++;
            else if (is_closer(c) && --depth < 0)
                return p;   /* the group cannot close inside this bracket */
        } else if (is_opener(c)) {
            depth++;
        } else if (is_closer(c) && --depth <= 0) {
            return p + 1;
        }
        p++;
    }
    return end;
}

int cls_skip_declaration(QVPP *edt, unsigned char *t, int p, int end)
{
    unsigned char c;
    while ((p = cls_next(edt, t, p, end, &c)) < end) {
        if (c < QV_HEAD_BYTE_END) {
            p += cls_token_size(t, p, end);
            continue;
        }
        if (c == ';')
            return p + 1;
        if (c == '{') {
            p = cls_skip_group(edt, t, p, end);
            int q = cls_peek(edt, t, p, end, &c);
            return c == ';' ? cls_next(edt, t, q, end, &c) + 1 : p;
        }
        if (c == '(' || c == '[') {
            p = cls_skip_group(edt, t, p, end);
            continue;
        }
        if (c == '}' || c == ')' || c == ']')
            return p;       /* closes an enclosing group: left for its owner */
        p++;
    }
    return end;
}

int cls_skip_body(QVPP *edt, unsigned char *t, int p, int end)
{
    if (p >= end || t[p] != '{')
        return cls_skip_group(edt, t, p, end);
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int q = p + 1;
    scan_group_types(edt, t, &q, end, GROUP_BRACES);
    if (q > p + 1 && q <= end && t[q - 1] == '}')
        return q;
    /* The group scan did not reach the closing brace: walk it here. */
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return cls_skip_group(edt, t, p, end);
}

int cls_using_target(QVPP *edt, int rec)
{
    for (int guard = 0; guard < 16 && cls_kind(edt, rec) == QV_VAR_using; guard++) {
        int target = GET_PARA_VALUE(edt, rec);
        if (!cls_record_ok(edt, target))
            return 0;
        rec = target;
    }
    return rec;
}

int cls_class_of(QVPP *edt, int rec)
{
    for (int guard = 0; guard < 64 && cls_record_ok(edt, rec); guard++) {
        int kind = cls_kind(edt, rec);
        int base = cls_base_kind(edt, rec);
        if (!cls_is_class_kind(base) || (kind != QV_VAR_typedef && !cls_is_class_kind(kind)))
            return 0;
        int s = cls_struct(edt, rec);
        if (s == rec && kind == QV_VAR_typedef)
            return rec;
        if (s <= 0)
            return 0;
        rec = s;
    }
    return 0;
}

int cls_reserve_table(QVPP *edt, int n, int location)
{
    if (n < 0)
        return 0;
    if (edt->qv_sTable && (long long)edt->qv_stable_cnt + n < edt->qv_stable_len)
        return 1;
    if (!QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, n + 16, 1,
                        65536)) {
        QV_compile_err(1111, edt, location, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    return 1;
}

void cls_unsupported(QVPP *edt, const char *construct, int location)
{
    report_unsupported(edt, construct, location);
}

int cls_too_deep(QVPP *edt, int record)
{
    if (edt->qv_layer < CLS_MAX_NESTING)
        return 0;
    QV_compile_err(1203, edt, record, edt->qv_layer, 0, 0, QV_LINE_ERR);
    return 1;
}

void cls_report_missing(QVPP *edt, unsigned char *t, int pos, int end, int missing, int location)
{
    unsigned char c;
    if (cls_peek(edt, t, pos, end, &c) >= end)
        QV_compile_err(1004, edt, 0, 0, 0, 0, QV_LINE_ERR);
    else
        report_missing_before(edt, t, pos, end, missing, location);
}

int cls_namespace_lookup(QVPP *edt, int nameId, int *declared)
{
    *declared = nameId;
    if (!edt->curNS || edt->qv_layer != 0 || edt->DeepPos != 0 || edt->func_TblPos != 0 ||
        !cls_is_plain_name(nameId))
        return 0;
    int varpos = QV_KEYW_hasName_noDef, rec = nameId;
    if (!lookup_in_namespace_path(edt, &varpos, &rec, 0))
        return 0;
    if (!cls_not_found(varpos) && cls_record_ok(edt, rec))
        return rec;
    if (rec > 0 && rec < QV_KEYW_hasName_noDef)
        *declared = rec;
    return 0;
}
