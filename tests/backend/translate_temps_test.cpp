// translate_temps_test.cpp - 4-byte temporaries that only carry a value a
// short way (a conditional's result, a call result spilled and read back
// as an argument) stay out of memory, and keep their value when the slot
// is read anywhere else.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include "translate_fixture.h"

namespace {

// A mov to or from [ebp - k]: a local slot in memory.
bool touches_local_slot(const std::vector<unsigned char> &c)
{
    for (size_t i = 0; i + 2 < c.size(); i++)
        if ((c[i] == 0x89 || c[i] == 0x8B) && (c[i + 1] & 0xC7) == 0x45 && c[i + 2] >= 0x80)
            return true;
    return false;
}

// g(a) = a + 1 as row 0; returns its function operand.
int emit_increment(VmProgram &p)
{
    int g = p.begin(0, 4);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_ipush, 1);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();
    return g;
}

// One call of g with the spilled argument in slot 0: argbin, value code
// (already emitted), call, pusheax.
void emit_call_g(VmProgram &p, int g)
{
    p.b.op_byte(QV_CODE_argvar, 0);
    int field = p.b.pos() + 1;
    p.b.call(QV_CODE_constcall, 0, 4, QV_VAR_int);
    memcpy(&p.b.code[(size_t)field], &g, 4);
    p.b.op(QV_CODE_pusheax);
}

void emit_store(VmBuilder &b, int slot)
{
    b.op_int(QV_CODE_autopush, slot); b.op(QV_CODE_istore); b.op(QV_CODE_pop);
}

void emit_read(VmBuilder &b, int slot)
{
    b.op_int(QV_CODE_autopush, slot); b.op(QV_CODE_iload);
}

TEST(TranslateTemps, ConditionalResultAndSpilledArgumentStayInRegisters)
{
    // f(n) = n < 2 ? n : g(g(n)) [+ the slot read once more]
    struct Case { bool rereadResult, rereadSpill; int at1, at5, atMinus3; };
    const Case cases[] = {
        { false, false, 1, 7, -3 },
        { true, false, 2, 14, -6 },     // result slot read twice after the join
        { false, true, 1, 13, -3 },     // spill slot read again: g(g(n)) + g(n)
    };
    for (const Case &k : cases) {
        VmProgram p;
        int g = emit_increment(p);
        p.begin(8, 4);
        p.b.op_int(QV_CODE_substk, 8);
        p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
        p.b.op_int(QV_CODE_ipush, 2);
        p.b.op(QV_CODE_icmpge);
        int toB = p.b.jump(QV_CODE_je);
        p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
        emit_store(p.b, 4);
        int toEnd = p.b.jump(QV_CODE_jmp);
        p.b.patch(toB, p.b.pos());
        p.b.op(QV_CODE_argbin);
        p.b.op(QV_CODE_argbin);
        p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
        emit_call_g(p, g);
        emit_store(p.b, 0);
        emit_read(p.b, 0);
        emit_call_g(p, g);
        if (k.rereadSpill) {
            emit_read(p.b, 0);
            p.b.op(QV_CODE_iadd);
        }
        emit_store(p.b, 4);
        p.b.patch(toEnd, p.b.pos());
        emit_read(p.b, 4);
        if (k.rereadResult) {
            emit_read(p.b, 4);
            p.b.op(QV_CODE_iadd);
        }
        p.b.op(QV_CODE_ret4);
        p.end();
        ASSERT_TRUE(p.translate()) << p.errors;
        EXPECT_EQ((uint32_t)k.at1, p.call(1, { 1 })) << p.listing();
        EXPECT_EQ((uint32_t)k.at5, p.call(1, { 5 })) << p.listing();
        EXPECT_EQ((uint32_t)k.atMinus3, p.call(1, { (uint32_t)-3 })) << p.listing();
        // A slot read anywhere else keeps its value (in memory or in a
        // register variable); only the plain form is checked for memory.
        std::vector<unsigned char> c = p.code_of(1);
        if (!k.rereadResult && !k.rereadSpill)
            EXPECT_FALSE(touches_local_slot(c)) << hex_bytes(c.data(), (int)c.size());
    }
}

}  // namespace
