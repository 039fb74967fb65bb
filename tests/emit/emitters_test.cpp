// emitters_test.cpp - the emitters on hand-built code and records: call
// instructions, the object register, stores, discarding values, the flush
// of deferred code, constant addresses, conditional jumps with NaN
// operands, and a jump list that cannot grow.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "vm_run.h"

namespace {

// Wraps the vector's bytes in a QV_BUFFER so that vm_hex can print them. The buffer only borrows
// v's storage, so it must not be freed or grown.
std::string hex(const std::vector<unsigned char> &v)
{
    QV_BUFFER b = { (char *)v.data(), (int)v.size(), (int)v.size() };
    return vm_hex(&b);
}

std::vector<unsigned char> bytes_of(const QV_BUFFER &b, int from = 0)
{
    return std::vector<unsigned char>(b.buf + from, b.buf + b.cnt);
}

// A record of the symbol table: kind, base kind, state, declaring class,
// name id; its position.
int make_record(QVPP *edt, int type, int baseType, unsigned int state, int parent, int name)
{
    // The table is made on the first call for an edt and zeroed. Records start at offset 4, so
    // position 0 is never a record and can mean "no declaring class" or "no callee" in the tests
    // below.
    if (!edt->qv_sTable) {
        edt->qv_sTable = (unsigned char *)calloc(65536, 1);
        edt->qv_stable_len = 65536;
        edt->qv_stable_cnt = 4;
    }
    int pos = edt->qv_stable_cnt;
    VAR_HEAD *h = QV_var_head(edt, pos);
    // VAR_BLANK_HEAD also covers the two words written behind the head, so the whole record starts
    // from zero.
    memset(h, 0, VAR_BLANK_HEAD);
    h->type = (unsigned char)type;
    h->baseType = (unsigned char)baseType;
    h->state = state;
    h->structParent = parent;
    // -1 stands for a function without compiled code. CallInstruction later overwrites it with a
    // code address to get the direct form of the call.
    h->value = -1;
    // The first word behind the head holds the offset of the name word, counted from the start of
    // the record; the name id itself follows it.
    QV_vm_set_int(edt->qv_sTable + pos + VAR_HEAD_SIZE, VAR_HEAD_SIZE + 4);
    QV_vm_set_int(edt->qv_sTable + pos + VAR_HEAD_SIZE + 4, name);
    edt->qv_stable_cnt += VAR_BLANK_HEAD;
    return pos;
}

// Describes a value of a plain type: type and base type are equal and all other fields are zero. A
// pointer needs varStars set by the caller afterwards, as the Stores test does.
QV_VAR_ATTR value_of(int type, int record = 0, unsigned int state = 0)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    a.varType = (unsigned char)type;
    a.varBaseType = (unsigned char)type;
    a.varParapos = record;
    a.varState = state;
    return a;
}

// Checks the bytes of a call. After the opening 23 come the size of the arguments, a result byte
// and the closing 23, then a push instruction if there is a result. Sizes 200 and 253 fit the one
// size byte; 300 is written as FE and the four bytes 2C 01 00 00. A callback count other than -1
// gives FF, two callback bytes and a four-byte size.
TEST(CallInstruction, SizeFieldResultByteAndPush)
{
    VmRun r;
    QVPP *edt = r.edt;
    // This record is only the declaring class of the members below. Its position goes into their
    // structParent, which is what sets them apart from plain.
    int cls = make_record(edt, QV_VAR_struct, QV_VAR_struct, 0, 0, 100);
    int plain = make_record(edt, QV_VAR_func, QV_VAR_func, 0, 0, 101);
    int member = make_record(edt, QV_VAR_func, QV_VAR_func, 0, cls, 102);
    // The members differ in one state bit each, and that decides the top bits of the result byte:
    // an ordinary member gives 84 and a fastcall one 44, while variadic and static members stay at
    // 04 like a plain function.
    int variadicMember = make_record(edt, QV_VAR_func, QV_VAR_func, QV_VSTATE_moreargs, cls, 103);
    int fastMember = make_record(edt, QV_VAR_func, QV_VAR_func, QV_VSTATE_fastcall, cls, 104);
    int stdPlain = make_record(edt, QV_VAR_func, QV_VAR_func, QV_VSTATE_stdcall, 0, 105);
    int staticMember = make_record(edt, QV_VAR_func, QV_VAR_func, QV_VSTATE_static, cls, 106);
    // The first four columns are passed to emit_call as they are; type, record and state build the
    // result description. kind is the expected return value and bytes the expected code.
    const struct {
        int argSize, cbCount, cbIndex, cbConv;
        int type, record, structSize;
        unsigned int state;
        int kind;
        const char *bytes;
    } cases[] = {
        { 200, -1, 0, 0, QV_VAR_int, plain, 0, 0, QV_EXPIS_val, "23 C8 04 23 80" },
        { 253, -1, 0, 0, QV_VAR_int, plain, 0, 0, QV_EXPIS_val, "23 FD 04 23 80" },
        { 300, -1, 0, 0, QV_VAR_int, plain, 0, 0, QV_EXPIS_val, "23 FE 2C 01 00 00 04 23 80" },
        { 8, 2, 1, 1, QV_VAR_int, plain, 0, 0, QV_EXPIS_val, "23 FF 82 01 08 00 00 00 04 23 80" },
        { 4, -1, 0, 0, QV_VAR_float, plain, 0, 0, QV_EXPIS_val, "23 04 09 23 85" },
        { 4, -1, 0, 0, QV_VAR_char, plain, 0, 0, QV_EXPIS_val, "23 04 04 23 80" },
        { 4, -1, 0, 0, QV_VAR_uint64, plain, 0, 0, QV_EXPIS_val, "23 04 06 23 81" },
        { 4, -1, 0, 0, QV_VAR_double, plain, 0, 0, QV_EXPIS_val, "23 04 08 23 84" },
        { 4, -1, 0, 0, QV_VAR_void, plain, 0, 0, QV_EXPIS_val, "23 04 0B 23" },
        { 8, -1, 0, 0, QV_VAR_struct, plain, 12, 0, QV_EXPIS_addr, "23 08 0E 0C 00 00 00 23 80" },
        { 0, -1, 0, 0, QV_VAR_int, member, 0, 0, QV_EXPIS_val, "23 00 84 23 80" },
        { 0, -1, 0, 0, QV_VAR_int, variadicMember, 0, 0, QV_EXPIS_val, "23 00 04 23 80" },
        { 0, -1, 0, 0, QV_VAR_int, fastMember, 0, 0, QV_EXPIS_val, "23 00 44 23 80" },
        { 0, -1, 0, 0, QV_VAR_int, staticMember, 0, 0, QV_EXPIS_val, "23 00 04 23 80" },
        { 0, -1, 0, 0, QV_VAR_int, stdPlain, 0, 0, QV_EXPIS_val, "23 00 84 23 80" },
        // A call through a __stdcall function pointer.
        { 0, -1, 0, 0, QV_VAR_int, 0, 0, QV_VSTATE_stdcall, QV_EXPIS_val, "23 00 84 23 80" },
    };
    for (const auto &k : cases) {
        // A fresh buffer for each row keeps the expected bytes independent of the rows before it.
        QV_BUFFER code = { nullptr, 0, 0 };
        QV_VAR_ATTR res = value_of(k.type, k.record, k.state);
        int kind = emit_call(edt, &code, k.argSize, k.cbCount, k.cbIndex, k.cbConv, &res, 0,
                             k.structSize);
        EXPECT_EQ(k.bytes, vm_hex(&code)) << k.argSize << " kind " << k.type;
        EXPECT_EQ(k.kind, kind);
        // The flag is expected for all rows, the void one included.
        EXPECT_TRUE(res.exState & QV_exSTA_ret_fr_func);
        free(code.buf);
    }
    // Without a result description; and a funcpush taken over as constcall.
    QV_BUFFER code = { nullptr, 0, 0 };
    // With no result description the call yields no value. The result byte 8B is the 0B of the
    // void row with the 80 bit that the __stdcall rows also carry, and no push follows.
    EXPECT_EQ(QV_EXPIS_noval, emit_call(edt, &code, 4, -1, 0, 0, NULL, 0, 0));
    EXPECT_EQ("23 04 8B 23", vm_hex(&code));
    code.cnt = 0;
    // The -1 passed to emit_call below makes it take its target from this push. The push
    // disappears from the code and its operand 80000010 becomes the first field of the 24
    // instruction, ahead of the argument size 04 and the result byte.
    emit_op_int(edt, &code, QV_CODE_funcpush, 0x80000010);
    QV_VAR_ATTR res = value_of(QV_VAR_int, plain);
    emit_call(edt, &code, 4, -1, 0, 0, &res, -1, 0);
    EXPECT_EQ("24 10 00 00 80 04 04 24 80", vm_hex(&code));
    // A compiled callee: its value word is the target.
    code.cnt = 0;
    // Replaces the -1 from make_record. Passing the record's position to emit_call now gives the
    // 24 form with 40 00 00 80 as target, where the table rows for the same function gave 23.
    QV_var_head(edt, plain)->value = (int)0x80000040u;
    emit_call(edt, &code, 0, -1, 0, 0, &res, plain, 0);
    EXPECT_EQ("24 40 00 00 80 00 04 24 80", vm_hex(&code));
    free(code.buf);
}

// An offset added to the object register should cost no extra instruction where the one before can
// absorb it. 8 and then 4 become a single 7B with operand 12, and two additions of 4 become one 7E
// with 8. Adding 0 leaves the code as it is.
TEST(ObjectRegister, AddecxFoldsIntoTheInstructionBefore)
{
    VmRun r;
    QVPP *edt = r.edt;
    QV_BUFFER code = { nullptr, 0, 0 };
    emit_this2ecx(edt, &code, 8);
    emit_addecx(edt, &code, 4);
    EXPECT_EQ("7B 00 0C 00 00 00 7B", vm_hex(&code));
    code.cnt = 0;
    emit_addecx(edt, &code, 4);
    emit_addecx(edt, &code, 4);
    emit_addecx(edt, &code, 0);
    EXPECT_EQ("7E 08 00 00 00 7E", vm_hex(&code));
    code.cnt = 0;
    // popecx has no operand to fold into, so the addition is put in front of it: ipush 4 and iadd
    // change the value on the stack before 7D takes it into the register.
    emit_op(edt, &code, QV_CODE_popecx);
    emit_addecx(edt, &code, 4);
    EXPECT_EQ("20 04 00 00 00 20 1B 7D", vm_hex(&code));
    free(code.buf);
}

// The expected bytes are four stores in a row: 0F 05 09 0F for the shift, 0F 04 00 0F for the
// addition, the single byte 06 for the plain assignment and 0F 04 01 0F for the pointer. The shift
// keeps the unsigned kind 05 because a right shift depends on the sign; an addition gives the same
// bits either way and uses 04.
TEST(Stores, CompoundStoreKinds)
{
    VmRun r;
    QV_BUFFER code = { nullptr, 0, 0 };
    QV_VAR_ATTR t = value_of(QV_VAR_uint);
    emit_typed_store(r.edt, &code, &t, QV_OP_SHR);
    emit_typed_store(r.edt, &code, &t, QV_OP_ADD);
    emit_typed_store(r.edt, &code, &t, QV_OP_EQU);
    QV_VAR_ATTR p = value_of(QV_VAR_address);
    // One star makes this a pointer target; its subtraction is expected with the same kind byte 04
    // as the 32-bit addition.
    p.varStars = 1;
    emit_typed_store(r.edt, &code, &p, QV_OP_SUB);
    EXPECT_EQ("0F 05 09 0F 0F 04 00 0F 06 0F 04 01 0F", vm_hex(&code));
    free(code.buf);
}

TEST(DiscardValue, CutsPushesAndReadsInsteadOfPopping)
{
    VmRun r;
    QVPP *edt = r.edt;
    // Each row gives the code that produced a value, its type and kind, the vm_flag to use and the
    // code expected after discarding. Constant pushes vanish and the push after a call is cut
    // while the call stays. A scalar load stays and is followed by the pop 83, but a struct load
    // is removed and its address popped instead.
    struct { std::vector<unsigned char> code; int type; int kind; int vm; const char *after; } cases[] = {
        { { 0x20, 5, 0, 0, 0, 0x20 }, QV_VAR_int, QV_EXPIS_const, 0, "" },
        { { 0x01, 0, 0, 0, 0, 0x01, 0x12 }, QV_VAR_int, QV_EXPIS_val, 0, "01 00 00 00 00 01 12 83" },
        { { 0x22, 1, 0, 0, 0, 0, 0, 0, 0, 0x22 }, QV_VAR_int64, QV_EXPIS_const, 0, "" },
        { { 0x01, 0, 0, 0, 0, 0x01, 0x15 }, QV_VAR_int64, QV_EXPIS_val, 0, "01 00 00 00 00 01 15 83" },
        { { 0x01, 0, 0, 0, 0, 0x01, 0x15 }, QV_VAR_double, QV_EXPIS_val, 1,
          "01 00 00 00 00 01 15 83 83" },
        { { 0x23, 0, 8, 0x23, 0x84 }, QV_VAR_double, QV_EXPIS_val, 0, "23 00 08 23" },
        { { 0x03, 8, 0, 0, 0, 0x03, 0x16, 12, 0, 0, 0, 0x16 }, QV_VAR_struct, QV_EXPIS_val, 0,
          "03 08 00 00 00 03 83" },
        { { 0x23, 0, 0x0B, 0x23 }, QV_VAR_void, QV_EXPIS_val, 0, "23 00 0B 23" },
    };
    for (auto &k : cases) {
        QV_BUFFER code = { nullptr, 0, 0 };
        emit_code_bytes(edt, &code, k.code.data(), (int)k.code.size());
        QV_VAR_ATTR a = value_of(k.type);
        // The flag affects how many pops an eight-byte value needs: the int64 load at flag 0 ends
        // in one 83, the double load at flag 1 in two.
        edt->vm_flag = (unsigned char)k.vm;
        discard_expression_value(edt, &code, &a, k.kind);
        EXPECT_EQ(k.after, vm_hex(&code)) << hex(k.code);
        free(code.buf);
    }
    // The postfix check below uses the same edt and must not inherit the flag of the last row.
    edt->vm_flag = 0;
    // The value read of a postfix increment is cut back to its operand.
    QV_BUFFER code = { nullptr, 0, 0 };
    emit_op_int(edt, &code, QV_CODE_argpush, 0);
    // Head and tail enclose the globalpush, bytes 6 to 12. Since tail equals the end of the code,
    // the range can be cut off without a pop, which leaves the six bytes of the argpush.
    edt->incdec_code_head = code.cnt;
    emit_op_int(edt, &code, QV_CODE_globalpush, 4);
    edt->incdec_code_tail = code.cnt;
    QV_VAR_ATTR a = value_of(QV_VAR_int);
    discard_expression_value(edt, &code, &a, QV_EXPIS_addr);
    EXPECT_EQ("01 00 00 00 00 01", vm_hex(&code));
    // -1 shows that the range has been used up, so a later discard cannot cut at stale positions.
    EXPECT_EQ(-1, edt->incdec_code_tail);
    free(code.buf);
}

// Two nested marks share the same deferred buffers. The inner flush may move only what was added
// after the inner mark; post1, queued before it, has to wait for the outer flush.
TEST(DeferredCode, FlushLaysOutHoistedPrefixConditionalOwnPostfix)
{
    VmRun r;
    QVPP *edt = r.edt;
    QV_BUFFER code = { nullptr, 0, 0 };
    emit_op(edt, &code, QV_CODE_nop);
    DEFER_MARK outer;
    take_defer_mark(edt, &code, &outer);
    // These bytes are labels for reading the order in the result; the code is never run. The value
    // tells the buffer: 41 hoisted, 42 prefix, 43 conditional, 44 the expression's own code, 45
    // and 46 postfix.
    const unsigned char own[] = { 0x44 }, hoisted[] = { 0x41 }, pre[] = { 0x42 }, ask[] = { 0x43 };
    const unsigned char post1[] = { 0x45 }, post2[] = { 0x46 };
    append_deferred_code(edt, &edt->after_plusMem, post1, 1, 1);
    DEFER_MARK inner;
    take_defer_mark(edt, &code, &inner);
    emit_code_bytes(edt, &code, own, 1);
    append_deferred_code(edt, &edt->alloca_Mem, hoisted, 1, 0);
    append_deferred_code(edt, &edt->pre_plusMem, pre, 1, 0);
    append_deferred_code(edt, &edt->askMem, ask, 1, 0);
    append_deferred_code(edt, &edt->after_plusMem, post2, 1, 1);
    flush_deferred_code(edt, &code, &inner, 0);
    // The 8F of the nop lies before the inner mark and stays first. The rest is laid out around
    // 44, although 44 was emitted before the other pieces were queued.
    EXPECT_EQ("8F 41 42 43 44 46", vm_hex(&code));
    EXPECT_EQ(1, edt->after_plusMem.cnt);
    flush_deferred_code(edt, &code, &outer, 0);
    EXPECT_EQ("8F 41 42 43 44 46 45", vm_hex(&code));
    EXPECT_EQ(0, edt->after_plusMem.cnt + edt->pre_plusMem.cnt + edt->alloca_Mem.cnt + edt->askMem.cnt);
    // A trailing struct compare stays last, all six bytes of it.
    code.cnt = 0;
    take_defer_mark(edt, &code, &inner);
    // The compare takes the place of the expression's own code after the mark. A plain flush would
    // put the postfix byte 45 behind it; the keep_compare variant has to put it in front.
    emit_op_int(edt, &code, QV_CODE_structcmpeq, 12);
    append_deferred_code(edt, &edt->after_plusMem, post1, 1, 1);
    flush_deferred_code_keep_compare(edt, &code, &inner);
    EXPECT_EQ("45 6F 0C 00 00 00 6F", vm_hex(&code));
    free(code.buf);
}

TEST(ConstantAddress, FoldsBaseAndAddends)
{
    VmRun r;
    QVPP *edt = r.edt;
    // An external request at offset 0 of funcExMem.
    edt->funcExMem.buf = (char *)calloc(64, 1);
    // The count covers one request inside a zeroed buffer of 64 bytes, so that the last row has a
    // record in which to store its addend.
    edt->funcExMem.cnt = 19;
    edt->funcExMem.len = 64;
    // A function address in the range of the built-in functions. Its row expects 0, unlike the
    // compiled function 80000010, which folds.
    const int native = (int)(0x80000000u | (unsigned int)(QV_INNER_BASE + 5));
    struct Op { int op, v; };
    // A result of 2 means a global address, 1 a function address and 0 no folding. The rows place
    // the base on either side of an addition and nest the addends, as in 40 + 3 * 4 = 52. 4 - 8
    // would be negative and is refused, and so is code that loads from the address.
    const struct { std::vector<Op> ops; int result; unsigned int value; } cases[] = {
        { { { QV_CODE_globalpush, 40 } }, 2, 40 },
        { { { QV_CODE_globalpush, 40 }, { QV_CODE_ipush, 12 }, { QV_CODE_iadd, 0 } }, 2, 52 },
        { { { QV_CODE_globalpush, 40 }, { QV_CODE_ipush, 12 }, { QV_CODE_isub, 0 } }, 2, 28 },
        { { { QV_CODE_ipush, 8 }, { QV_CODE_globalpush, 40 }, { QV_CODE_iadd, 0 } }, 2, 48 },
        { { { QV_CODE_globalpush, 40 }, { QV_CODE_ipush, 4 }, { QV_CODE_iadd, 0 }, { QV_CODE_ipush, 8 },
            { QV_CODE_iadd, 0 } }, 2, 52 },
        { { { QV_CODE_globalpush, 40 }, { QV_CODE_ipush, 3 }, { QV_CODE_ipush, 4 }, { QV_CODE_imul, 0 },
            { QV_CODE_iadd, 0 } }, 2, 52 },
        { { { QV_CODE_ipush, 4 }, { QV_CODE_globalpush, 40 }, { QV_CODE_iadd, 0 }, { QV_CODE_ipush, 8 },
            { QV_CODE_isub, 0 } }, 2, 36 },
        { { { QV_CODE_globalpush, 4 }, { QV_CODE_ipush, 8 }, { QV_CODE_isub, 0 } }, 0, 0 },
        { { { QV_CODE_funcpush, (int)0x80000010u } }, 1, 0x80000010u },
        { { { QV_CODE_funcpush, native } }, 0, 0 },
        { { { QV_CODE_globalpush, 40 }, { QV_CODE_iload, 0 } }, 0, 0 },
        { { { QV_CODE_globalpush, (int)QV_EXTARN_VAL }, { QV_CODE_ipush, 8 }, { QV_CODE_iadd, 0 } },
          2, QV_EXTARN_VAL },
    };
    for (const auto &k : cases) {
        QV_BUFFER code = { nullptr, 0, 0 };
        for (const Op &o : k.ops) {
            // Instructions of ICODE_SIZE carry an int operand; the others are emitted as a bare
            // opcode and their v is ignored.
            if (QV_vm_fixed_length(o.op) == ICODE_SIZE)
                emit_op_int(edt, &code, o.op, o.v);
            else
                emit_op(edt, &code, o.op);
        }
        std::string before = vm_hex(&code);
        QV_VAR_ATTR v = value_of(QV_VAR_address), t = value_of(QV_VAR_address);
        int kind = QV_EXPIS_val;
        int result = fold_constant_address(edt, &v, &t, 1, &code, 0, &kind);
        EXPECT_EQ(k.result, result) << before;
        // On success the address is in v and the kind has become constant. On refusal the code
        // must be byte for byte as before, because the caller goes on using it as run-time code.
        if (k.result) {
            EXPECT_EQ(k.value, (unsigned int)v.vInt) << before;
            EXPECT_EQ(QV_EXPIS_const, kind);
        } else {
            EXPECT_EQ(before, vm_hex(&code));
        }
        free(code.buf);
    }
    // An external address is not known yet, so the last row leaves QV_EXTARN_VAL unchanged and
    // puts the addend 8 into the word at offset 4 of the request.
    EXPECT_EQ(8, QV_vm_get_int((unsigned char *)edt->funcExMem.buf + 4));
    // The test allocated this buffer itself. The pointer is cleared so that edt does not keep a
    // dangling one when r is destroyed.
    free(edt->funcExMem.buf);
    edt->funcExMem.buf = NULL;
}

// if (l OP r) return 1; return 0; through emit_conditional_jump: with a NaN
// operand every ordered relation is false.
TEST(ConditionalJump, OrderedFloatComparesKeepNanResults)
{
    const double nan = NAN;
    const double pairs[][2] = { { 1, 2 }, { 2, 1 }, { 2, 2 }, { nan, 1 }, { 1, nan } };
    // The index is added to QV_CODE_dcmple below, so the four compare opcodes must stay
    // consecutive and in this order.
    for (int rel = 0; rel < 4; rel++) {         // le, ge, lt, gt
        VmRun r;
        QVPP *edt = r.edt;
        emit_op_int(edt, &r.code, QV_CODE_argpush, 0);
        emit_op(edt, &r.code, QV_CODE_dload);
        emit_op_int(edt, &r.code, QV_CODE_argpush, 8);
        emit_op(edt, &r.code, QV_CODE_dload);
        emit_op(edt, &r.code, QV_CODE_dcmple + rel);
        // Refusal is required: the opposite of l <= r is not l > r when an operand is NaN, as both
        // are false. Turning the compare round would send NaN down the wrong branch.
        EXPECT_EQ(0, negate_last_compare(&r.code));
        QV_VAR_ATTR cond = value_of(QV_VAR_uchar);
        // The last argument 0 asks for a jump taken when the condition is false. The returned
        // position is patched once the code of the true branch is complete.
        int je = emit_conditional_jump(edt, &r.code, &cond, 0);
        emit_op_int(edt, &r.code, QV_CODE_ipush, 1);
        emit_op(edt, &r.code, QV_CODE_ret4);
        // The target is the current end of the code, behind the ret4, so the false path starts at
        // the push of 0.
        patch_jump(&r.code, je, r.code.cnt);
        emit_op_int(edt, &r.code, QV_CODE_ipush, 0);
        ASSERT_TRUE(r.translate(0, 16));
        for (const auto &p : pairs) {
            // Arguments are passed as 32-bit words, so each double is copied bit for bit into two
            // of them, matching the argument offsets 0 and 8 above.
            std::vector<uint32_t> args(4);
            memcpy(args.data(), &p[0], 8);
            memcpy(args.data() + 2, &p[1], 8);
            int want = rel == 0 ? p[0] <= p[1] : rel == 1 ? p[0] >= p[1] : rel == 2 ? p[0] < p[1] : p[0] > p[1];
            EXPECT_EQ(want, (int)r.call(args)) << "relation " << rel << " " << p[0] << ", " << p[1];
        }
    }
}

TEST(ConditionalJump, ListThatCannotGrowDropsTheJump)
{
    VmRun r;
    QVPP *edt = r.edt;
    // The list claims to be full with 0x20000000 entries, but the block has room for four ints.
    // Doubling would need 0x40000000 * 4 bytes, more than an int can hold, and any write at the
    // claimed end would leave the block.
    int *small = (int *)malloc(16);
    edt->zeroPos = small;
    edt->zeroCnt = edt->zeroLen = 0x20000000;
    emit_op_int(edt, &r.code, QV_CODE_argpush, 0);
    emit_op(edt, &r.code, QV_CODE_iload);
    QV_VAR_ATTR cond = value_of(QV_VAR_int);
    int errors = edt->lineErr;
    int at = emit_conditional_jump(edt, &r.code, &cond, 0);
    EXPECT_EQ(0, add_false_exit(edt, &r.code, at));
    EXPECT_EQ(errors + 1, edt->lineErr);
    // Without a list entry nothing would ever patch the jump, so it must be gone from the code
    // along with the reported error.
    EXPECT_NE(QV_CODE_je, (unsigned char)r.code.buf[r.code.cnt - 1]) << r.listing();
    EXPECT_EQ(0x20000000, edt->zeroCnt);
    EXPECT_EQ(small, edt->zeroPos);
    // Takes back the false counts so that nothing later walks entries the block does not have.
    edt->zeroCnt = edt->zeroLen = 0;
}

// The patch operations of loops: a do-while whose condition is a || b runs
// its body while the condition holds.
TEST(JumpLists, LoopBackEdgeAndExit)
{
    // The two rounds differ in the kind of the last exit. A true exit already jumps back to the
    // top; after a false exit the true path falls through and still has to reach the top.
    for (int lastIsFalse = 0; lastIsFalse < 2; lastIsFalse++) {
        VmRun r;
        QVPP *edt = r.edt;
        QV_BUFFER *code = &r.code;
        // count = 0; do { count++; } while (count < a || (lastIsFalse && count < b));
        int count = alloc_local_temp(edt, NULL, 4);
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_store_int_to_var(edt, code, count);
        // The top lies after the store of 0, otherwise each turn would reset the counter.
        int top = code->cnt;
        emit_var_address(edt, code, count);
        QV_VAR_ATTR cnt = value_of(QV_VAR_int);
        const unsigned char inc[3] = { QV_CODE_inc, QV_VAR_int, QV_CODE_inc };
        emit_code_bytes(edt, code, inc, 3);
        // The heights of both exit lists before the condition. The patch calls below resolve only
        // entries above these marks and then cut the lists back to them.
        int zm = edt->zeroCnt, om = edt->oneCnt;
        QV_VAR_ATTR cond = value_of(QV_VAR_uchar);
        emit_var_address(edt, code, count);
        load_lvalue(edt, &cnt, code);
        emit_op_int(edt, code, QV_CODE_argpush, 0);
        emit_op(edt, code, QV_CODE_iload);
        emit_op(edt, code, QV_CODE_icmplt);
        if (lastIsFalse) {
            // count < a || count < b: the last exit a false exit after an AND-like right side.
            add_true_exit(edt, code, emit_conditional_jump(edt, code, &cond, 1));
            emit_var_address(edt, code, count);
            load_lvalue(edt, &cnt, code);
            emit_op_int(edt, code, QV_CODE_argpush, 4);
            emit_op(edt, code, QV_CODE_iload);
            emit_op(edt, code, QV_CODE_icmplt);
            add_false_exit(edt, code, emit_conditional_jump(edt, code, &cond, 0));
        } else {
            add_true_exit(edt, code, emit_conditional_jump(edt, code, &cond, 1));
        }
        // True exits go first. The target of the false exits is code->cnt read after that call, so
        // it also lies behind anything the first call appends.
        patch_true_exits_to(edt, code, om, zm, top);
        patch_false_exits_to(edt, code, om, zm, code->cnt);
        EXPECT_EQ(zm, edt->zeroCnt);
        EXPECT_EQ(om, edt->oneCnt);
        emit_var_address(edt, code, count);
        load_lvalue(edt, &cnt, code);
        // Four bytes of locals hold the counter, and eight bytes of arguments hold a and b.
        ASSERT_TRUE(r.translate(4, 8)) << r.listing();
        for (int a : { 0, 1, 3 })
            for (int b : { 0, 5 }) {
                int n = 0;
                // The body runs before the first test, so a = 0 and b = 0 give 1. With a = 1 and b
                // = 5 the result is 5 when the second compare is present and 1 when it is not.
                do { n++; } while (n < a || (lastIsFalse && n < b));
                EXPECT_EQ(n, (int)r.call({ (uint32_t)a, (uint32_t)b })) << lastIsFalse << " " << r.listing();
            }
    }
}

}  // namespace
