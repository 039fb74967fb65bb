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
 * A pointer to a member function converted between a base at an offset
 * and its derived class holds the address of a move thunk (`move_thunk`),
 * once per (function, adjustment): it moves the object and jumps to the
 * function (the adjustors of COM slots are the same code):
 *
 *     sub dword [esp+4], adjustment    (or nop x2; sub ecx, adjustment)
 *     nop x3;  mov eax, function;  jmp eax
 *
 * A thunk's position is kept in a row of the list of virtual functions to
 * check (vfunc_ptr) whose record is negated, which that check skips:
 * {-function, position, VCALL_ROW}, or {-function, position, MOVE_ROW}
 * followed by {-function, adjustment, MOVE_ROW}.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/decl/static_data.h"
#include "compiler/decl/function_def.h"
#include "compiler/expr/emit.h"

enum { LOC_VCALL_THUNK = 19326, VCALL_THUNK_SIZE = 48, VCALL_ROW = -0x7163, MOVE_ROW = -0x7164 };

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

static int find_move_rows(QVPP *edt, int func, int adjustment)
{
    for (int i = 0; i + 1 < edt->vfunc_cnt && edt->vfunc_ptr; i++) {
        const vFuncDATA *r = edt->vfunc_ptr + i;
        if (r[0].varParapos == -func && r[0].lineNo == MOVE_ROW && r[1].varParapos == -func &&
            r[1].lineNo == MOVE_ROW && r[1].fileNo == adjustment)
            return r[0].fileNo;
    }
    return -1;
}

static int add_row(QVPP *edt, int func, int pos, int kind)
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
    row->lineNo = kind;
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
    if (!edt->compile_unused && !add_row(edt, func, pos, VCALL_ROW)) {
        QV_compile_err(1111, edt, LOC_VCALL_THUNK, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    return pos;
}

void write_static_word(QVPP *edt, int at, int value, int fixup)
{
    QV_VAR_ATTR v;
    memset(&v, 0, sizeof v);
    v.varType = QV_VAR_int;
    v.varBaseType = QV_VAR_int;
    v.vInt = value;
    write_static_data(edt, QV_VAR_int, NULL, &v, at, 4, at, NULL, 0, fixup);
}

void write_move_thunk(QVPP *edt, int at, int function, int adjustment, int thisOnStack)
{
    static const unsigned char stackHead[4] = {0x81, 0x6C, 0x24, 0x04};
    static const unsigned char ecxHead[4] = {0x90, 0x90, 0x81, 0xE9};
    static const unsigned char load[4] = {0x90, 0x90, 0x90, 0xB8};
    static const unsigned char jump[4] = {0xFF, 0xE0, 0xCC, 0xCC};
    write_static_data(edt, QV_VAR_int, NULL, NULL, at, 4, at, thisOnStack ? stackHead : ecxHead, 0,
                      QV_FIXUP_NONE);
    write_static_word(edt, at + 4, adjustment, QV_FIXUP_NONE);
    write_static_data(edt, QV_VAR_int, NULL, NULL, at + 8, 4, at + 8, load, 0, QV_FIXUP_NONE);
    write_static_word(edt, at + 12, QV_compile_get_defpos(edt, function), QV_FIXUP_CODE);
    write_static_data(edt, QV_VAR_int, NULL, NULL, at + 16, 4, at + 16, jump, 0, QV_FIXUP_NONE);
    add_global_var_row(edt, at + 12, 4, function, -1, 0);
    note_function_reference(edt, function);
}

int move_thunk(QVPP *edt, int func, int adjustment)
{
    int known = find_move_rows(edt, func, adjustment);
    if (known >= 0)
        return known;
    int pos = (edt->qv_vapstatic + 3) & ~3;
    if (!reserve_static_data(edt, MOVE_THUNK_SIZE + 4))
        return -1;
    write_move_thunk(edt, pos, func, adjustment, takes_this_on_stack(edt, func));
    edt->qv_vapstatic = pos + MOVE_THUNK_SIZE;
    if (!edt->compile_unused && (!add_row(edt, func, pos, MOVE_ROW) || !add_row(edt, func, adjustment, MOVE_ROW))) {
        QV_compile_err(1111, edt, LOC_VCALL_THUNK, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    return pos;
}
