/* init_services.cpp - the small services of the initialisers: the one-time
 * guard of static locals, the end of a braced scalar, the size of a file
 * named by a bracketed reference, and the store of an initial value.
 *
 * Guard layout (29 bytes, patched when the guarded code is known):
 *   globalpush F, iload, ipush 0, icmpne, je past, globalpush F, inc 4
 * The flag F is placed in static data only once the guarded part produced
 * code; an empty guarded part takes the whole guard back.
 *
 * A store goes through the implicit conversion check, which emits it. Only
 * a class value that the check refuses goes to the user conversions, and a
 * refusal nobody resolved is reported once, by the check itself.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/decl_private.h"

enum {
    LOC_AUTO_FILE = 5201,
    LOC_CLOSE_BRACE = 133
};

/* Offsets inside the guard. */
#define GUARD_FLAG1     1       /* first globalpush operand */
#define GUARD_JE        15      /* je operand */
#define GUARD_FLAG2     21      /* second globalpush operand */
#define GUARD_SIZE      29

void emit_once_flag_test(QVPP *edt, QV_BUFFER *code, int *operandPos, int flagPos, int equal)
{
    *operandPos = -1;
    if (!reserve_code(edt, code, 32))
        return;
    emit_op_int(edt, code, QV_CODE_globalpush, flagPos);
    emit_op(edt, code, QV_CODE_iload);
    emit_op_int(edt, code, QV_CODE_ipush, 0);
    emit_op(edt, code, equal ? QV_CODE_icmpeq : QV_CODE_icmpne);
    *operandPos = emit_op_int(edt, code, QV_CODE_je, 0);
}

int emit_once_guard(QVPP *edt, int *operandPos, QV_BUFFER *code)
{
    *operandPos = -1;
    if (!reserve_code(edt, code, 128))
        return code->cnt;
    emit_once_flag_test(edt, code, operandPos, 0, 0);
    emit_op_int(edt, code, QV_CODE_globalpush, 0);
    static const unsigned char inc4[3] = { QV_CODE_inc, QV_VAR_int, QV_CODE_inc };
    emit_code_bytes(edt, code, inc4, 3);
    return code->cnt;
}

int decl_finish_once_guard(QVPP *edt, QV_BUFFER *code, int guardStart, int guardEnd, int record,
                      int parent)
{
    if (guardStart < 0 || guardEnd - guardStart != GUARD_SIZE || guardEnd > code->cnt)
        return -1;
    if (code->cnt == guardEnd) {
        code->cnt = guardStart;
        return -1;
    }
    edt->qv_vapstatic = (edt->qv_vapstatic + 3) & ~3;
    int flag = edt->qv_vapstatic;
    edt->qv_vapstatic += 4;
    unsigned char *b = (unsigned char *)code->buf;
    QV_vm_set_int(b + guardStart + GUARD_FLAG1, flag);
    QV_vm_set_int(b + guardStart + GUARD_FLAG2, flag);
    patch_jump(code, guardStart + GUARD_JE, code->cnt);
    add_global_var_row(edt, flag, 4, record, -1, parent);
    return flag;
}

void close_braced_list(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                       QV_VAR_ATTR *value, int *kind, unsigned char *next)
{
    unsigned char c = 0;
    int p = decl_next_token(edt, tokens, *pos, end, &c);
    if (c == ',')
        p = decl_next_token(edt, tokens, p + 1, end, &c);
    if (c == '}') {
        p++;
    } else {
        report_missing_before(edt, tokens, p, end, '}', LOC_CLOSE_BRACE);
        p = decl_skip_to_statement_end(edt, tokens, p, end);
        if (decl_token_is(tokens, p, end, '}', 0))
            p++;
    }
    if (*kind == QV_EXPIS_noval)
        emit_zero_constant(edt, code, value, kind);
    *pos = p;
    decl_peek_token(edt, tokens, p, end, next);
}

int get_named_file_size(QVPP *edt, unsigned char *tokens, int *pos, int end, int keywordId)
{
    char name[PP_PATH_MAX];
    char local[PP_PATH_MAX];
    unsigned char c = 0;
    int p = decl_next_token(edt, tokens, *pos, end, &c);
    *pos = p;
    read_bracketed_file_name(edt, tokens, pos, end, name, (int)sizeof name);
    char *target = local;
    if (keywordId != QV_KEYWORD_sizeof) {
        if (!edt->auto_file)
            edt->auto_file = (char *)malloc(PP_PATH_MAX);
        if (!edt->auto_file) {
            QV_compile_err(1111, edt, LOC_AUTO_FILE, 0, 0, 0, QV_LINE_ERR);
            return -2;
        }
        target = edt->auto_file;
    }
    resolve_relative_path(name, target, PP_PATH_MAX, get_current_file_name(edt), 0);
    return QV_readfile(target, NULL);
}

/* ------------------------------------------------------------------------
 * Stores
 */
int decl_is_class_value(const QV_VAR_ATTR *attr)
{
    if (attr->varType < QV_VAR_struct || attr->varType > QV_VAR_class)
        return 0;
    return attr->varStars == 0 ||
           (attr->varStars == 1 && (attr->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)));
}

int decl_constant_is_zero(const QV_VAR_ATTR *value)
{
    if (value->constStr)
        return 0;
    switch (value->varType) {
    case QV_VAR_int64: case QV_VAR_uint64: case QV_VAR_double:
        return value->vInt64 == 0;
    case QV_VAR_float:
        return value->vInt == 0;
    default:
        return value->vInt == 0;
    }
}

int decl_constant_fits_static(const QV_VAR_ATTR *value, int size)
{
    int address = value->varStars > 0 || value->varType == QV_VAR_address;
    if (!address)
        return 1;
    return size == 1 || size == 2 || size == 4 || (unsigned int)value->vInt < 0xC0000000u;
}

void decl_store_initial_value(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *target,
                         QV_VAR_ATTR *value, int kind, int addrPos, int storePos, int valueStart,
                         int targetVar)
{
    (void)targetVar;
    /* A lambda object for a function pointer of another convention: the
     * value under the target's address becomes its adapter's address. */
    int addrLen = storePos - addrPos;
    /* (the two instructions added take less than the room asked) */
    if (code && code->cnt == storePos && addrPos >= valueStart && addrLen >= 0 && addrLen <= 64 &&
        code->len - code->cnt >= 16 && target->varBaseType == QV_VAR_func && value->varBaseType == QV_VAR_func) {
        unsigned char address[64];
        memcpy(address, code->buf + addrPos, (size_t)addrLen);
        code->cnt = addrPos;
        take_lambda_adapter(edt, code, value, target);
        memcpy(code->buf + code->cnt, address, (size_t)addrLen);
        code->cnt += addrLen;
    }
    if (!decl_is_class_value(value)) {
        check_implicit_conversion(edt, code, target, value, QV_EXPIS_addr, kind);
        return;
    }
    int saved = edt->nowr_warn;
    if (edt->nowr_warn < 2)
        edt->nowr_warn = 2;
    int failed = check_implicit_conversion(edt, code, target, value, QV_EXPIS_addr, kind);
    edt->nowr_warn = saved;
    if (!failed)
        return;
    if (code->cnt > storePos)
        code->cnt = storePos;
    /* The target's address is pushed again after the converted value: its
     * code is handed over and the value ends where it began. */
    unsigned char address[64];
    if (addrPos < valueStart || addrLen < 0 || addrLen > (int)sizeof address) {
        check_implicit_conversion(edt, code, target, value, QV_EXPIS_addr, kind);
        return;
    }
    memcpy(address, code->buf + addrPos, (size_t)addrLen);
    code->cnt = addrPos;
    int errors = edt->lineErr;
    apply_user_conversion(edt, code, addrPos, value, target, kind, frame, NULL, address, addrLen,
                          valueStart);
    if (code->cnt == addrPos && edt->lineErr == errors) {
        memcpy(code->buf + code->cnt, address, (size_t)addrLen);
        code->cnt += addrLen;
        check_implicit_conversion(edt, code, target, value, QV_EXPIS_addr, kind);
    }
}
