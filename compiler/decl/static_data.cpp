/* static_data.cpp - the static data image: reserving and writing constants
 * with their segment rows, address fix-ups, debugger rows of statics, the
 * slots of the back end's constant pools and the stores of table pointers.
 *
 * The image holds the bytes of all segments back to back, so a byte that
 * belongs to no segment row would shift every later segment: a write whose
 * segment row cannot be added is abandoned with C1111, and a write that
 * lands inside bytes already written (bit fields sharing a storage word)
 * never shortens the segment it continues.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/interfaces.h"
#include "compiler/driver/diagnostics.h"

#define LOC_STATIC_IMAGE    2375
#define LOC_ADDR_FIXUP      2359
#define LOC_SEGMENT_LIST    2376
#define SEGMENT_STEP        128

/* Room for the full-width store behind every write. */
#define STATIC_WRITE_SLACK  8

int reserve_static_data(QVPP *edt, int bytes)
{
    if (bytes < 0)
        return 0;
    long long need = (long long)edt->qv_staticDataCnt + bytes;
    if (need <= edt->qv_staticDataLen)
        return 1;
    int oldLen = edt->qv_staticDataLen;
    int add = (int)(need - oldLen);
    if (need > 0x7FFFFFFF ||
        !QV_growRealloc(&edt->qv_staticDataPtr, edt->qv_staticDataCnt, &edt->qv_staticDataLen,
                        add, 1, 1024)) {
        QV_compile_err(1111, edt, LOC_STATIC_IMAGE, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    memset(edt->qv_staticDataPtr + oldLen, 0, (size_t)(edt->qv_staticDataLen - oldLen));
    return 1;
}

void add_data_address_fixup(QVPP *edt, int taggedOffset, int len, int target)
{
    if (edt->qv_addrCnt >= edt->qv_addrLen &&
        !QV_growRealloc(&edt->qv_addrPtr, edt->qv_addrCnt, &edt->qv_addrLen, 32, sizeof(AddrDATA), 32)) {
        QV_compile_err(1111, edt, LOC_ADDR_FIXUP, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    AddrDATA *row = edt->qv_addrPtr + edt->qv_addrCnt++;
    row->addrPos = taggedOffset;
    row->varlen = len;
    row->varval = target;
}

void add_global_var_row(QVPP *edt, int pos, int len, int record, int varParapos, int parentParapos)
{
    if (edt->compile_unused || !(edt->toasm_flag || edt->is_compiling_qv_header))
        return;
    if (edt->gloVariCnt > 0 && edt->gloVariPtr[edt->gloVariCnt - 1].vpos == pos)
        return;
    if (edt->gloVariCnt % 32 == 0) {
        void *grown = realloc(edt->gloVariPtr, (size_t)(edt->gloVariCnt + 32) * sizeof(GLOBAL_VARDAT));
        if (!grown)
            return;
        edt->gloVariPtr = (GLOBAL_VARDAT *)grown;
    }
    GLOBAL_VARDAT *row = edt->gloVariPtr + edt->gloVariCnt++;
    row->varParapos = varParapos;
    row->vlen = len;
    row->parentParapos = parentParapos;
    row->vpos = pos;
    row->file_pos = record > 0 ? QV_get_FILEpos(edt, record) : 0;
    row->line_pos = record > 0 ? QV_get_LINEpos(edt, record) : 0;
}

/* ------------------------------------------------------------------------
 * Writing a constant
 */

/* Kind of an attribute as the writer converts it. */
static int effective_kind(const QV_VAR_ATTR *a)
{
    if (a->varState & QV_VSTATE_elementptr)
        return QV_VAR_uint;
    return a->varType;
}

static int is_bool_target(const QV_VAR_ATTR *t)
{
    return t && t->varStructpos == QV_VTYPE_bool && t->varBaseType == QV_VAR_uchar &&
           t->varStars == 0;
}

/* The value as a 64-bit integer (floating values truncated toward zero). */
static long long value_as_int64(const QV_VAR_ATTR *v, int kind)
{
    switch (kind) {
    case QV_VAR_double: return (long long)v->vDouble;
    case QV_VAR_float:  return (long long)v->vFloat;
    case QV_VAR_int64:
    case QV_VAR_uint64: return v->vInt64;
    case QV_VAR_uint:   return (long long)(unsigned int)v->vInt;
    default:            return (long long)v->vInt;
    }
}

static double value_as_double(const QV_VAR_ATTR *v, int kind)
{
    switch (kind) {
    case QV_VAR_double: return v->vDouble;
    case QV_VAR_float:  return (double)v->vFloat;
    case QV_VAR_int64:
    case QV_VAR_uint64: return (double)v->vInt64;
    case QV_VAR_uint:   return (double)(unsigned int)v->vInt;
    default:            return (double)v->vInt;
    }
}

/* Stores bits [pos, pos + width) of the word at p from value. */
static void store_bit_field(unsigned char *p, int wide, int descriptor, unsigned long long value)
{
    int pos = descriptor & 0xFF;
    int width = (descriptor >> 8) & 0xFF;
    int bits = wide ? 64 : 32;
    if (width <= 0 || pos >= bits)
        return;
    if (pos + width > bits)
        width = bits - pos;
    unsigned long long mask = width >= 64 ? ~0ULL : ((1ULL << width) - 1);
    if (wide) {
        unsigned long long w;
        memcpy(&w, p, 8);
        w = (w & ~(mask << pos)) | ((value & mask) << pos);
        memcpy(p, &w, 8);
    } else {
        unsigned int w;
        memcpy(&w, p, 4);
        unsigned int m = (unsigned int)mask;
        w = (w & ~(m << pos)) | (((unsigned int)value & m) << pos);
        memcpy(p, &w, 4);
    }
}

/* Room for the segment row of a new segment; 0 after C1111. */
static int reserve_segment_row(QVPP *edt)
{
    if (edt->DataNum % SEGMENT_STEP != 0)
        return 1;
    long long bytes = ((long long)edt->DataNum + SEGMENT_STEP) * (long long)sizeof(BINPOS);
    void *grown = bytes <= 0x7FFFFFFFLL ? realloc(edt->pDataPos, (size_t)bytes) : NULL;
    if (!grown) {
        QV_compile_err(1111, edt, LOC_SEGMENT_LIST, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    edt->pDataPos = (BINPOS *)grown;
    return 1;
}

void write_static_data(QVPP *edt, int kind, const QV_VAR_ATTR *target, const QV_VAR_ATTR *value,
                       int pos, int len, int prevEnd, const void *raw, int bitField, int fixupKind)
{
    if (edt->compile_unused || pos < 0 || len < 0)
        return;
    BINPOS *last = edt->DataNum > 0 ? edt->pDataPos + edt->DataNum - 1 : NULL;
    // A write continues the last segment when the caller's previous write
    // ended where that segment ends and the write does not start before it.
    int extend = last && prevEnd == last->pos + last->len && pos >= last->pos;
    int h;
    if (!extend) {
        if (!reserve_segment_row(edt) || !reserve_static_data(edt, len + STATIC_WRITE_SLACK))
            return;
        h = edt->qv_staticDataCnt;
        edt->qv_staticDataCnt += len;
        BINPOS *row = edt->pDataPos + edt->DataNum++;
        row->pos = pos;
        row->len = len;
    } else {
        // A gap stays zero; a write that starts before the previous end
        // (bit fields sharing one storage word) lands on bytes already
        // written, and the segment keeps at least its old end.
        int segStart = edt->qv_staticDataCnt - last->len;
        h = segStart + (pos - last->pos);
        long long newEnd = (long long)pos + len;
        long long oldEnd = (long long)last->pos + last->len;
        int newLen = (int)((newEnd > oldEnd ? newEnd : oldEnd) - last->pos);
        long long need = (long long)segStart + newLen;
        if (need < (long long)h + len)
            need = (long long)h + len;
        if (need - edt->qv_staticDataCnt + STATIC_WRITE_SLACK > 0x7FFFFFFFLL ||
            !reserve_static_data(edt, (int)(need - edt->qv_staticDataCnt) + STATIC_WRITE_SLACK))
            return;
        last = edt->pDataPos + edt->DataNum - 1;
        last->len = newLen;
        edt->qv_staticDataCnt = segStart + newLen;
    }

    unsigned char *p = edt->qv_staticDataPtr + h;
    if (raw) {
        memcpy(p, raw, (size_t)len);
        return;
    }
    if (!value)
        return;
    int vkind = effective_kind(value);
    int tkind = target ? effective_kind(target) : kind;
    if (target && (target->varState & QV_VSTATE_elementptr))
        tkind = QV_VAR_uint;
    int wide = tkind == QV_VAR_int64 || tkind == QV_VAR_uint64;

    if (is_bool_target(target)) {
        int b = vkind == QV_VAR_double || vkind == QV_VAR_float ? value_as_double(value, vkind) != 0.0
                                                              : value_as_int64(value, vkind) != 0;
        if (bitField)
            store_bit_field(p, 0, bitField, (unsigned long long)b);
        else
            *p = (unsigned char)b;
    } else if (tkind == QV_VAR_double) {
        double d = value_as_double(value, vkind);
        memcpy(p, &d, 8);
    } else if (tkind == QV_VAR_float) {
        float f = vkind == QV_VAR_float ? value->vFloat : (float)value_as_double(value, vkind);
        memcpy(p, &f, 4);
    } else if (wide) {
        long long v = value_as_int64(value, vkind);
        if (bitField)
            store_bit_field(p, 1, bitField, (unsigned long long)v);
        else
            memcpy(p, &v, 8);
    } else {
        int v = (int)value_as_int64(value, vkind);
        if (bitField)
            store_bit_field(p, 0, bitField, (unsigned long long)(unsigned int)v);
        else
            memcpy(p, &v, 4);
    }

    unsigned int tag;
    if (value->constStr)
        tag = 0;
    else if (fixupKind == 1)
        tag = 0x80000000u;
    else if (fixupKind == 2)
        tag = 0xC0000000u;
    else
        return;
    add_data_address_fixup(edt, (int)((unsigned int)h | tag), len, value->vInt);
}

/* ------------------------------------------------------------------------
 * Constant-pool slots
 */
static int place_constant(QVPP *edt, int kind, const void *bits, int size)
{
    int pos = edt->qv_GlobalVar_pos;
    static const unsigned char zero[8] = { 0 };
    // Only an all-zero pattern may stay unwritten: -0.0 must be written.
    if (memcmp(bits, zero, (size_t)size) != 0) {
        QV_VAR_ATTR v;
        memset(&v, 0, sizeof v);
        v.varType = (unsigned char)kind;
        if (kind == QV_VAR_double)
            memcpy(&v.vDouble, bits, 8);
        else
            memcpy(&v.vFloat, bits, 4);
        write_static_data(edt, kind, NULL, &v, pos, size, pos, NULL, 0, 0);
    }
    add_global_var_row(edt, pos, size, 0, -1, 0);
    edt->qv_GlobalVar_pos += size;
    return pos + edt->qv_StringVar_pos;
}

int place_double_constant(QVPP *edt, double value)
{
    return place_constant(edt, QV_VAR_double, &value, 8);
}

int place_float_constant(QVPP *edt, float value)
{
    return place_constant(edt, QV_VAR_float, &value, 4);
}

/* ------------------------------------------------------------------------
 * Table pointers
 */
void store_vtable_pointer(QVPP *edt, int tablePos, int offset, QV_BUFFER *code, int objectPos,
                          int inRegister)
{
    if (!inRegister && ((unsigned int)objectPos & 0xF8000000u) == 0) {
        QV_VAR_ATTR v;
        memset(&v, 0, sizeof v);
        v.varType = QV_VAR_int;
        v.varBaseType = QV_VAR_int;
        v.vInt = tablePos;
        int at = objectPos + offset;
        write_static_data(edt, QV_VAR_int, NULL, &v, at, 4, at, NULL, 0, QV_FIXUP_DATA);
        return;
    }
    if (!reserve_code(edt, code, EMIT_MARGIN_CALL))
        return;
    emit_op_int(edt, code, QV_CODE_globalpush, tablePos);
    if (inRegister) {
        emit_pushecx(edt, code, offset);
    } else {
        emit_var_address(edt, code, objectPos);
        emit_add_constant(edt, code, offset);
    }
    emit_op(edt, code, QV_CODE_istore);
    emit_op(edt, code, QV_CODE_pop);
}
