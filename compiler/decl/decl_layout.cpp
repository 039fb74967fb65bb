/* decl_layout.cpp - where declared objects go: members at the running offset
 * of their member list, locals and parameters in the frame, bit-fields in
 * units of their declared type, statics in the static data area.
 *
 * The running offset, the union maximum and the open bit-field unit live in
 * the statement loop's STATEMENT_STATE (running, unionMax, bitsUsed,
 * unitBits, unitBytes); this file is the only writer of the unit. A unit is
 * open while unitBits is not 0; its bytes are added to the offset (in a
 * union: folded into the union size) only when it closes, so a pending unit
 * is what pending_bitfield_bytes reports.
 *
 * Alignment of a member: natural, lowered to packVal when that is set and
 * smaller, raised to alignVal (align(n)) when that is larger. Records inside
 * a function's scopes (locals, parameters) are aligned to exactly 4 before
 * align(n) may raise them; a union places everything at 0, bit-fields at
 * bit 0. A zero-width bit-field closes the open unit.
 */
#include "compiler/front.h"
#include "compiler/decl/decl_private.h"

static int is_member_mode(int mode)
{
    return mode == STMT_MODE_STRUCT || mode == STMT_MODE_UNION || mode == STMT_MODE_CLASS;
}

static int round_up(int value, int align)
{
    if (align <= 1)
        return value;
    long long v = ((long long)value + align - 1) / align * align;
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : (int)v;
}

/* Bytes of the open unit when it closes: its used bits rounded up to whole
 * units. */
static int unit_close_bytes(const STATEMENT_STATE *st)
{
    if (st->unitBits <= 0 || st->bitsUsed <= 0)
        return 0;
    int units = (st->bitsUsed + st->unitBits - 1) / st->unitBits;
    return units * st->unitBytes;
}

static void add_closed_bytes(STATEMENT_STATE *st, int bytes)
{
    if (bytes <= 0)
        return;
    if (st->mode == STMT_MODE_UNION) {
        if (bytes > st->unionMax)
            st->unionMax = bytes;
    } else {
        long long r = (long long)st->running + bytes;
        st->running = r > 0x7FFFFFFF ? 0x7FFFFFFF : (int)r;
    }
}

int pending_bitfield_bytes(const STATEMENT_STATE *st)
{
    return unit_close_bytes(st);
}

void decl_close_bitfield_unit(STATEMENT_STATE *st)
{
    add_closed_bytes(st, unit_close_bytes(st));
    st->bitsUsed = 0;
    st->unitBits = 0;
    st->unitBytes = 0;
}

/* The alignment a member list gives a member of natural alignment align. */
static int member_alignment(QVPP *edt, int align)
{
    if (align < 1)
        align = 1;
    if (edt->packVal > 0 && edt->packVal < align)
        align = edt->packVal;
    return align;
}

int place_declared_object(QVPP *edt, STATEMENT_STATE *st, int size, int align)
{
    decl_close_bitfield_unit(st);
    if (size < 0)
        size = 0;
    if (is_member_mode(st->mode))
        align = member_alignment(edt, align);
    else
        align = 4;
    if (edt->alignVal > align) {
        align = edt->alignVal;
        if (!is_member_mode(st->mode) && st->mode != STMT_MODE_PARAMS && edt->alignVal > edt->loc_align)
            edt->loc_align = edt->alignVal;
    }
    if (is_member_mode(st->mode) && align > st->classAlign)
        st->classAlign = align;
    if (st->mode == STMT_MODE_UNION) {
        if (size > st->unionMax)
            st->unionMax = size;
        return 0;
    }
    int offset = round_up(st->running, align);
    long long end = (long long)offset + size;
    st->running = end > 0x7FFFFFFF ? 0x7FFFFFFF : (int)end;
    return offset;
}

int decl_place_bitfield(QVPP *edt, STATEMENT_STATE *st, int typeSize, int typeAlign, int width,
                   int *bitPos)
{
    int bits = typeSize * 8;
    if (bits <= 0)
        bits = 32, typeSize = 4;
    if (width > bits)
        width = bits;
    if (width < 0)
        width = 0;
    int align = member_alignment(edt, typeAlign);
    if (align > st->classAlign)
        st->classAlign = align;
    if (st->mode == STMT_MODE_UNION) {
        /* Every member of a union starts at its beginning, bit-fields too. */
        decl_close_bitfield_unit(st);
        if (typeSize > st->unionMax)
            st->unionMax = typeSize;
        *bitPos = 0;
        return 0;
    }
    if (width == 0) {
        /* A zero width ends the unit: the next field starts a new one. */
        decl_close_bitfield_unit(st);
        *bitPos = 0;
        return round_up(st->running, align);
    }
    if (st->unitBits != bits) {
        decl_close_bitfield_unit(st);
        st->running = round_up(st->running, align);
        st->unitBits = bits;
        st->unitBytes = typeSize;
        st->bitsUsed = width;
        *bitPos = 0;
        return st->running;
    }
    if (st->bitsUsed == 0 && align > 1)
        st->running = round_up(st->running, align);
    int before = st->bitsUsed;
    st->bitsUsed += width;
    if (st->bitsUsed > st->unitBits) {
        /* The field does not fit: the units used so far close and the field
         * starts the next one. */
        add_closed_bytes(st, (before + st->unitBits - 1) / st->unitBits * st->unitBytes);
        st->bitsUsed = width;
    }
    *bitPos = st->bitsUsed - width;
    return st->running;
}

int decl_place_static_object(QVPP *edt, int size, int align)
{
    if (align < 1)
        align = 1;
    if (edt->alignVal > align)
        align = edt->alignVal;
    int pos = round_up(edt->qv_vapstatic, align);
    long long end = (long long)pos + (size > 0 ? size : 0);
    edt->qv_vapstatic = end > 0x7FFFFFFF ? 0x7FFFFFFF : (int)end;
    return pos;
}
