/* vcall_thunks.cpp - the code a pointer to a virtual member function holds
 * when its slot's place does not fit the small encoding (the table lies in
 * a virtual base, at an offset over 255, or the slot is over 254).
 *
 * Such a member pointer holds the address of a thunk in static data (the
 * program block is executable), written once per function so that two
 * `&C::f` compare equal. The thunk is called as the function would be,
 * with the object of C in ecx or, for a member that takes `this` on the
 * stack, as the first stack argument; eax is free at a call. It moves the
 * object to the subobject holding the table, as a virtual call does, and
 * jumps through the slot with the object moved by the adjustment kept
 * beside it (none for a COM interface, whose slot holds an adjustor):
 *
 *     mov ecx, [esp+4]                 (this on the stack)
 *     mov eax, [ecx+vbptr]             (table in a virtual base:
 *     add ecx, [eax+4*index]            its offset from the vbptr)
 *     add ecx, offset                  (vbptr + offset inside that base)
 *     mov eax, [ecx]
 *     sub ecx, [eax-12-4*slot]
 *     mov [esp+4], ecx                 (this on the stack)
 *     jmp [eax+4*slot]
 *
 * The thunk's position is kept in a row of the list of virtual functions
 * to check (vfunc_ptr) whose record is negated, which that check skips:
 * {-function, position, VCALL_ROW}.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/decl/static_data.h"
#include "compiler/expr/emit.h"

enum { LOC_VCALL_THUNK = 19326, VCALL_THUNK_SIZE = 48, VCALL_ROW = -0x7163 };

static int put_byte(unsigned char *b, int n, int v)
{
    b[n] = (unsigned char)v;
    return n + 1;
}

static int put_int(unsigned char *b, int n, int v)
{
    memcpy(b + n, &v, 4);
    return n + 4;
}

static int find_row(QVPP *edt, int func)
{
    for (int i = 0; i < edt->vfunc_cnt && edt->vfunc_ptr; i++)
        if (edt->vfunc_ptr[i].varParapos == -func && edt->vfunc_ptr[i].lineNo == VCALL_ROW)
            return edt->vfunc_ptr[i].fileNo;
    return -1;
}

static int add_row(QVPP *edt, int func, int pos)
{
    if (!edt->vfunc_ptr)
        edt->vfunc_cnt = edt->vfunc_len = 0;
    if (edt->vfunc_cnt >= edt->vfunc_len) {
        int len = edt->vfunc_len + 64;
        vFuncDATA *rows = (vFuncDATA *)realloc(edt->vfunc_ptr, sizeof(vFuncDATA) * (size_t)len);
        if (!rows)
            return 0;
        edt->vfunc_ptr = rows;
        edt->vfunc_len = len;
    }
    vFuncDATA *row = &edt->vfunc_ptr[edt->vfunc_cnt++];
    row->varParapos = -func;
    row->fileNo = pos;
    row->lineNo = VCALL_ROW;
    return 1;
}

int vcall_thunk(QVPP *edt, int cls, int func)
{
    int known = find_row(edt, func);
    if (known >= 0)
        return known;
    int slot = -1;
    int intro = find_vtable_slot(edt, cls, func, &slot);
    if (intro <= 0 || slot < 0)
        return -1;
    int vbptr = 0, index = 0, offset = 0;
    if (intro != cls) {
        index = find_virtual_base_index(edt, cls, intro);
        if (index > 0) {
            int vbase = virtual_base_at(edt, cls, index);
            vbptr = vbptr_offset(edt, cls);
            if (vbptr < 0 || vbase <= 0)
                return -1;
            offset = vbptr + (intro != vbase ? get_base_offset(edt, vbase, intro, 0, NULL) : 0);
        } else {
            offset = get_base_offset(edt, cls, intro, 0, NULL);
        }
    }
    int onStack = takes_this_on_stack(edt, func);
    int com = QV_get_GUIDpos(edt, intro) != 0;
    unsigned char b[VCALL_THUNK_SIZE];
    memset(b, 0xCC, sizeof b);
    int n = 0;
    if (onStack)
        n = put_int(b, n, 0x04244C8B);
    if (index > 0) {
        n = put_byte(b, put_byte(b, n, 0x8B), 0x81);
        n = put_int(b, n, vbptr);
        n = put_byte(b, put_byte(b, n, 0x03), 0x88);
        n = put_int(b, n, 4 * index);
    }
    n = put_byte(b, put_byte(b, n, 0x81), 0xC1);
    n = put_int(b, n, offset);
    n = put_byte(b, put_byte(b, n, 0x8B), 0x01);
    if (!com) {
        n = put_byte(b, put_byte(b, n, 0x2B), 0x88);
        n = put_int(b, n, -12 - 4 * slot);
    }
    if (onStack)
        n = put_int(b, n, 0x04244C89);
    n = put_byte(b, put_byte(b, n, 0xFF), 0xA0);
    n = put_int(b, n, 4 * slot);
    int pos = (edt->qv_vapstatic + 3) & ~3;
    if (!reserve_static_data(edt, VCALL_THUNK_SIZE + 4))
        return -1;
    write_static_data(edt, QV_VAR_int, NULL, NULL, pos, VCALL_THUNK_SIZE, pos, b, 0, QV_FIXUP_NONE);
    edt->qv_vapstatic = pos + VCALL_THUNK_SIZE;
    // The bodies compiled only for their diagnostics give their static data
    // back: a thunk written there is not kept.
    if (!edt->compile_unused && !add_row(edt, func, pos)) {
        QV_compile_err(1111, edt, LOC_VCALL_THUNK, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    return pos;
}
