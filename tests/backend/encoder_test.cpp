// Operand encoder: ModRM/SIB/displacement forms, relocations, the moffs
// forms, calls and jumps to functions, and function references.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "backend/encoder.h"
#include "backend/loads.h"
#include "exec_harness.h"

namespace {

// Checks the bytes, return values and relocation lists that the operand encoder produces. The
// first test feeds table rows to one encoder function and compares the bytes; later tests write
// several instructions through one cursor that each call advances, so expected positions depend on
// the lengths before them. Relocations collect in lists of a test context, whose counts add up
// within a test. The last two tests share a context with one translated and one untranslated
// function, to cover both resolved and pending references.
struct EncodeCase {
    const char *what;
    // The register for the ModRM reg field, the base, the displacement, and an index register with
    // its scale; factor 0 means no index.
    int desreg, mreg, disp, factor, facreg;
    // ModRM values for no, 8-bit and 32-bit displacement. An opcode digit can be added to all
    // three: /3 turns 0, 0x40 and 0x80 into 0x18, 0x58 and 0x98.
    int dsp0, dsp8, dsp32;
    // Up to three opcode bytes; the rows with 0 here and NO in code2 expect only the first to be
    // written.
    int code0, code1;
    unsigned int code2;
    // regbit is the address width in bytes, where 0 leaves the displacement out. A nonzero offbit
    // forces a 32-bit displacement even for a small value.
    int regbit, offbit;
    std::vector<int> bytes;
};

const unsigned int NO = (unsigned int)-1;

}  // namespace

// The row for [ebp+ecx*4] shows the scheme: ModRM 0x4C means disp8, reg ecx and a SIB byte; SIB
// 0x8D means scale 4, index ecx, base ebp. The zero displacement must stay, because mod 00 with
// base 5 means no base register.
TEST(Encoder, OperandFormsMatchTheAssembler)
{
    // Expected bytes checked against i686-w64-mingw32-as.
    const EncodeCase cases[] = {
        { "[ebp]+0 uses a zero disp8", 0, REG_ebp, 0, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, { 0x8B, 0x45, 0x00 } },
        { "[esp] gets SIB 24", 0, REG_esp, 0, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, { 0x8B, 0x04, 0x24 } },
        { "[eax] has no displacement", 0, REG_eax, 0, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, { 0x8B, 0x00 } },
        { "[ebp+ecx*4]", REG_ecx, REG_ebp, 0, 4, REG_ecx, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, { 0x8B, 0x4C, 0x8D, 0x00 } },
        { "[ebx+127]", REG_edx, REG_ebx, 127, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, { 0x8B, 0x53, 0x7F } },
        { "[ebx-128]", REG_edx, REG_ebx, -128, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, { 0x8B, 0x53, 0x80 } },
        { "[ebx+128] needs disp32", REG_edx, REG_ebx, 128, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0,
          { 0x8B, 0x93, 0x80, 0x00, 0x00, 0x00 } },
        { "[esp+8]", REG_esi, REG_esp, 8, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, { 0x8B, 0x74, 0x24, 0x08 } },
        { "[esp+0x12345678]", 0, REG_esp, 0x12345678, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0,
          { 0x8B, 0x84, 0x24, 0x78, 0x56, 0x34, 0x12 } },
        { "offbit forces disp32", REG_edx, REG_ebx, 8, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 1,
          { 0x8B, 0x93, 0x08, 0x00, 0x00, 0x00 } },
        { "[edx*2] as [edx+edx]", REG_ecx, REG_none, 0, 2, REG_edx, 0, 0x40, 0x80, 0x8D, 0, NO, 4, 0, { 0x8D, 0x0C, 0x12 } },
        { "[ebp*2] keeps a displacement", REG_ecx, REG_none, 0, 2, REG_ebp, 0, 0x40, 0x80, 0x8D, 0, NO, 4, 0,
          { 0x8D, 0x4C, 0x2D, 0x00 } },
        { "absolute", 0, REG_noreg, 0x1000, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, { 0x8B, 0x05, 0x00, 0x10, 0x00, 0x00 } },
        { "[ecx*4+disp32] without base", 0, REG_none, 0x10, 4, REG_ecx, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0,
          { 0x8B, 0x04, 0x8D, 0x10, 0x00, 0x00, 0x00 } },
        { "absolute [ecx+disp32]", 0, REG_none, 0x10, 1, REG_ecx, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0,
          { 0x8B, 0x81, 0x10, 0x00, 0x00, 0x00 } },
        { "absolute [esp+disp32] needs SIB", 0, REG_none, 0x10, 1, REG_esp, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0,
          { 0x8B, 0x84, 0x24, 0x10, 0x00, 0x00, 0x00 } },
        { "64-bit absolute is SIB 25", 0, REG_noreg, 0x1000, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 8, 0,
          { 0x8B, 0x04, 0x25, 0x00, 0x10, 0x00, 0x00 } },
        { "16-bit [bx+si]", 0, REG_ebx, 0, 1, REG_esi, 0, 0x40, 0x80, 0x8B, 0, NO, 2, 0, { 0x8B, 0x00 } },
        { "16-bit [di+bp]", 0, REG_edi, 0, 1, REG_ebp, 0, 0x40, 0x80, 0x8B, 0, NO, 2, 0, { 0x8B, 0x03 } },
        { "16-bit [bp]", 0, REG_ebp, 0, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 2, 0, { 0x8B, 0x46, 0x00 } },
        { "16-bit [si+4]", 0, REG_esi, 4, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 2, 0, { 0x8B, 0x44, 0x04 } },
        { "16-bit [bx+0x1234]", 0, REG_ebx, 0x1234, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 2, 0, { 0x8B, 0x87, 0x34, 0x12 } },
        { "16-bit absolute", 0, REG_noreg, 0x1234, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 2, 0, { 0x8B, 0x06, 0x34, 0x12 } },
        { "/digit folded into the mod values", 0, REG_ebp, -8, 0, 0, 0x18, 0x58, 0x98, 0xF7, 0, NO, 4, 0, { 0xF7, 0x5D, 0xF8 } },
        { "prefix, escape and opcode", REG_ecx, REG_eax, 0, 0, 0, 0, 0x40, 0x80, 0xF2, 0x0F, 0x10, 4, 0,
          { 0xF2, 0x0F, 0x10, 0x08 } },
        { "regbit 0 writes no displacement", 0, REG_noreg, 0x1000, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 0, 0, { 0x8B, 0x05 } },
    };
    for (const EncodeCase &c : cases) {
        unsigned char buf[32] = {};
        unsigned char *cp = buf;
        QV_new_set_regScaleDispMem(&cp, c.desreg, c.mreg, c.disp, c.factor, c.facreg, c.dsp0, c.dsp8, c.dsp32,
                                   (unsigned char)c.code0, (unsigned char)c.code1, c.code2, c.regbit, c.offbit);
        // Takes everything up to the advanced cursor, so a wrong length fails as well as a wrong
        // byte.
        std::vector<int> got(buf, cp);
        EXPECT_EQ(c.bytes, got) << c.what << ": " << hex_bytes(buf, (int)(cp - buf));
    }
}

TEST(Encoder, OldFormWithoutRelocations)
{
    unsigned char buf[32];
    unsigned char *cp = buf;
    QV_set_regScaleDispMem(&cp, REG_ecx, REG_ebp, -4, 0, 0, 0, 0x40, 0x80, 0x8B);
    // An index without a base needs a SIB byte and a full 32-bit displacement, so this instruction
    // takes seven bytes after the three of the first.
    QV_set_regScaleDispMem(&cp, 0, REG_none, 0x20, 2, REG_eax, 0, 0x40, 0x80, 0x8B);
    const unsigned char expected[] = { 0x8B, 0x4D, 0xFC, 0x8B, 0x04, 0x45, 0x20, 0x00, 0x00, 0x00 };
    // The length is checked first, since memcmp would not notice extra bytes behind the expected
    // ones.
    ASSERT_EQ((int)sizeof expected, (int)(cp - buf));
    EXPECT_EQ(0, memcmp(expected, buf, sizeof expected)) << hex_bytes(buf, (int)(cp - buf));
}

TEST(Encoder, RelocatedDisplacementsAreListed)
{
    QVPP *edt = test_context_new();
    QV_BUFFER code = { (char *)calloc(1, 256), 0, 256 };
    unsigned char *base = (unsigned char *)code.buf;
    // Starting at 10 shows that recorded positions count from the start of the buffer and not from
    // the instruction.
    unsigned char *cp = base + 10;
    // A global with a small displacement still takes 32 bits.
    QV_new_set_regScaleDispMem(&cp, 0, REG_ebx, 8, 0, 0, 0, 0x40, 0x80, 0x8B, 0, NO, 4, 0, REG_is_global, edt, &code);
    // One opcode byte, one ModRM byte and four displacement bytes lead from 10 to 16, which puts
    // the recorded field at 12.
    EXPECT_EQ(16, (int)(cp - base));
    EXPECT_EQ(0x83, base[11]);
    ASSERT_EQ(1, edt->global_addrCnt);
    EXPECT_EQ(12, edt->global_addrPtr[0]);
    // Code addresses: plain position, or -(p + 1) for 16-bit code.
    QV_new_set_regScaleDispMem(&cp, 0, REG_noreg, 44, 0, 0, 0, 0x40, 0x80, 0xFF, 0, NO, 4, 0, REG_is_code, edt, &code);
    // This instruction starts at 22, so its field is at 24 and is stored as -25. The extra 1 keeps
    // even position 0 negative and so distinct from a plain entry.
    QV_new_set_regScaleDispMem(&cp, 0, REG_noreg, 44, 0, 0, 0, 0x40, 0x80, 0xFF, 0, NO, 2, 0, REG_is_code, edt, &code);
    ASSERT_EQ(2, edt->code_addrCnt);
    EXPECT_EQ(18, edt->code_addrPtr[0]);
    EXPECT_EQ(-(24 + 1), edt->code_addrPtr[1]);
    // moffs form: A1 with a global fix-up right after the opcode.
    int at = (int)(cp - base);
    QV_set_Mem_acc(edt, &code, &cp, 0xA1, 0x40, 0, REG_is_global, REG_noreg, BIT_32);
    EXPECT_EQ(0xA1, base[at]);
    EXPECT_EQ(0x40, QV_vm_get_int(base + at + 1));
    ASSERT_EQ(2, edt->global_addrCnt);
    EXPECT_EQ(at + 1, edt->global_addrPtr[1]);
    // 16 and 64-bit address fields.
    at = (int)(cp - base);
    QV_set_Mem_acc(edt, &code, &cp, 0xA0, 0x1234, 0, REG_is_none, REG_noreg, BIT_16);
    QV_set_Mem_acc(edt, &code, &cp, 0xA3, 1, 2, REG_is_none, REG_noreg, BIT_64);
    // The 16-bit form takes one opcode byte and two address bytes, the 64-bit form one and eight.
    EXPECT_EQ(at + 3 + 9, (int)(cp - base));
    // Skips the second opcode and the low four address bytes to read the high half of the 64-bit
    // address.
    EXPECT_EQ(2, QV_vm_get_int(base + at + 3 + 5));
    free(code.buf);
    test_context_free(edt);
}

TEST(Encoder, MemoryImmediateForms)
{
    QVPP *edt = test_context_new();
    QV_BUFFER code = { (char *)calloc(1, 64), 0, 64 };
    unsigned char *cp = (unsigned char *)code.buf;
    // The operand size of 2 adds the 0x66 prefix and cuts the immediate to two bytes: 34 12.
    qv_fpu_regScaleDispMem_imm(edt, REG_is_none, 0xC7, 0x00, &code, &cp, REG_ebp, -8, 0, 0, 0x1234, 2);
    // 0x28 is the opcode digit /5 already shifted into the reg field, and opcode 0x83 takes a
    // single immediate byte.
    qv_fpu_regScaleDispMem_imm(edt, REG_is_none, 0x83, 0x28, &code, &cp, REG_eax, 0, 0, 0, 5, 1);
    qv_fpu_regScaleDispMem_imm(edt, REG_is_none, 0x81, 0x00, &code, &cp, REG_esp, 4, 0, 0, 1000, 4);
    qv_fpu_regScaleDispMem_imm(edt, REG_is_none, 0x81, 0x40, &code, &cp, REG_esp, 4, 0, 0, 1000, 4);
    const unsigned char expected[] = { 0x66, 0xC7, 0x45, 0xF8, 0x34, 0x12, 0x83, 0x28, 0x05,
                                       0x81, 0x44, 0x24, 0x04, 0xE8, 0x03, 0x00, 0x00 };
    int n = (int)(cp - (unsigned char *)code.buf);
    ASSERT_EQ((int)sizeof expected, n) << hex_bytes((unsigned char *)code.buf, n);
    EXPECT_EQ(0, memcmp(expected, code.buf, sizeof expected));
    free(code.buf);
    test_context_free(edt);
}

namespace {

// A context with two VM functions (rows 1 and 2) of which row 1 is
// translated at x86 position 200.
QVPP *context_with_functions(void)
{
    QVPP *edt = test_context_new();
    // Row 0 stays zeroed by calloc; the two functions use rows 1 and 2.
    edt->funcpos_cnt = 3;
    edt->funcpos_ptr = (TOASM_FUNC_STRUCT *)calloc(3, sizeof(TOASM_FUNC_STRUCT));
    edt->funcpos_ptr[1].function_pos = 100;
    edt->funcpos_ptr[2].function_pos = 300;
    // The translated rows run parallel to the function rows. This call fills the place of row 0 so
    // that the next one belongs to row 1; row 2 gets none and therefore counts as untranslated.
    add_funcasm_row(edt);
    add_funcasm_row(edt)->function_pos = 200;
    return edt;
}

}  // namespace

TEST(Encoder, CallsAndJumpsToFunctions)
{
    QVPP *edt = context_with_functions();
    QV_BUFFER code = { (char *)calloc(1, 1024), 0, 1024 };
    unsigned char *base = (unsigned char *)code.buf;
    // The high bit marks a function address and is dropped before the lookup by VM position.
    EXPECT_EQ(200, QV_compile_get_asmcode_pos_frvmcode(edt, (int)(0x80000000u | 100)));
    EXPECT_EQ(-1, QV_compile_get_asmcode_pos_frvmcode(edt, 300));
    EXPECT_EQ(NULL, QV_search_asmpos_fr_vmpos(edt, 300));

    // A displacement counts from the end of the instruction. From 70 a short jump would need 128,
    // one too many, so the long form ends at 75 and stores 125. From 327 it would need -129, so
    // the long form stores 200 - 332 = -132.
    struct { int at, isCall; std::vector<int> bytes; } cases[] = {
        // EB reaches the target 200 from 71 (disp 127) and 326 (disp -128).
        { 71, 0, { 0xEB, 0x7F } },
        { 70, 0, { 0xE9, 0x7D, 0x00, 0x00, 0x00 } },
        { 326, 0, { 0xEB, 0x80 } },
        { 327, 0, { 0xE9, 0x7C, 0xFF, 0xFF, 0xFF } },
        // A call never becomes EB.
        { 150, 1, { 0xE8, 0x2D, 0x00, 0x00, 0x00 } },
    };
    for (auto &c : cases) {
        unsigned char *cp = base + c.at;
        QV_gen_set_call_funcpos(edt, &code, &cp, (int)(0x80000000u | 100), 0, c.isCall);
        std::vector<int> got(base + c.at, cp);
        EXPECT_EQ(c.bytes, got) << c.at;
    }
    // The 16-bit code width does not narrow the field of 32-bit code.
    edt->codeBit = 2;
    unsigned char *cp = base + 500;
    QV_gen_set_call_funcpos(edt, &code, &cp, 100, 8, 1);
    EXPECT_EQ(505, (int)(cp - base));
    // The addend moves the target: 200 + 8 - 505 is -297.
    EXPECT_EQ(200 + 8 - 505, QV_vm_get_int(base + 501));
    // Not translated yet: the VM position as placeholder and a relative record.
    edt->codeBit = 4;
    cp = base + 600;
    QV_gen_set_call_funcpos(edt, &code, &cp, (int)(0x80000000u | 300), 4, 1);
    EXPECT_EQ((int)(0x80000000u | 300), QV_vm_get_int(base + 601));
    ASSERT_EQ(4, edt->zmem.cnt);
    // The record starts with the position of the field, one byte behind the opcode at 600, and its
    // third value is the VM position without the high bit. The last value is positive for this
    // relative field and negative for the plain reference in the next test.
    EXPECT_EQ(601, edt->zmem.ptr[0]);
    EXPECT_EQ(4, edt->zmem.ptr[1]);
    EXPECT_EQ(300, edt->zmem.ptr[2]);
    EXPECT_EQ(4, edt->zmem.ptr[3]);
    free(code.buf);
    test_context_free(edt);
}

TEST(Encoder, FunctionReferencesLandInTheirLists)
{
    QVPP *edt = context_with_functions();
    int setjmpRow = -1, longjmpRow = -1, printfRow = -1;
    // The rows are looked up by name, so the test does not depend on their order. A row may have
    // no name and is then skipped.
    for (int r = 0; r < 928; r++) {
        const char *n = native_row_name(r);
        if (!n)
            continue;
        if (!strcmp(n, "_setjmp")) setjmpRow = r;
        if (!strcmp(n, "longjmp")) longjmpRow = r;
        if (!strcmp(n, "printf")) printfRow = r;
    }
    // Stops here if a name was not found, because a row of -1 would form a wrong function number
    // below.
    ASSERT_GE(setjmpRow, 0);
    ASSERT_GE(longjmpRow, 0);
    ASSERT_GE(printfRow, 0);
    const int inner = (int)0x80000000u + QV_INNER_BASE;

    // A number without the high bit is no function reference: it comes back unchanged and, as the
    // counts below show, enters no list.
    EXPECT_EQ(1234, QV_gen_set_func_state(edt, 1234, 10, 4));
    EXPECT_EQ(11, QV_gen_set_func_state(edt, inner + setjmpRow, 20, 4));
    EXPECT_EQ(12, QV_gen_set_func_state(edt, inner + longjmpRow, 30, 4));
    ASSERT_EQ(2, edt->self_cnt);
    // Entries in this list hold the negated position of the reference, so 20 becomes -20.
    EXPECT_EQ(-20, edt->self_func[0].pos);
    EXPECT_EQ(-30, edt->self_func[1].pos);
    // Other native functions keep their number as the value and are listed separately, also with a
    // negated position.
    EXPECT_EQ(inner + printfRow, QV_gen_set_func_state(edt, inner + printfRow, 40, 4));
    ASSERT_EQ(1, edt->innerFuncCnt);
    EXPECT_EQ(-40, edt->innerFuncPtr[0]);
    // A translated function yields its x86 position, an untranslated one its VM position. Both go
    // into the switch list, but only the second leaves a pending record in zmem.
    EXPECT_EQ(200, QV_gen_set_func_state(edt, (int)(0x80000000u | 100), 50, 4));
    EXPECT_EQ(300, QV_gen_set_func_state(edt, (int)(0x80000000u | 300), 60, 4));
    ASSERT_EQ(2, edt->switch_addrCnt);
    EXPECT_EQ(50, edt->switch_addrPtr[0]);
    EXPECT_EQ(60, edt->switch_addrPtr[1]);
    ASSERT_EQ(4, edt->zmem.cnt);
    EXPECT_EQ(60, edt->zmem.ptr[0]);
    EXPECT_EQ(-4, edt->zmem.ptr[3]);

    // An external-definition request supplies the addend and the bound value;
    // a request bound to a native row yields the row's value, not the request.
    unsigned char req[32] = {};
    // Two requests of 16 bytes each lie at offsets 0 and 16; the second int of a request is the
    // addend and the third the bound value.
    QV_vm_set_int(req, 32);
    QV_vm_set_int(req + 4, 16);
    QV_vm_set_int(req + 8, (int)(0x80000000u | 100));
    QV_vm_set_int(req + 16, 32);
    QV_vm_set_int(req + 20, 0);
    QV_vm_set_int(req + 24, inner + printfRow);
    edt->funcExMem.buf = (char *)malloc(32);
    memcpy(edt->funcExMem.buf, req, 32);
    edt->funcExMem.cnt = 32;
    // The function at VM position 100 resolves to 200, and the addend 16 makes 216.
    EXPECT_EQ(216, QV_gen_set_func_state(edt, (int)QV_EXTARN_VAL, 70, 4));
    // The low bits of the value are the offset of the request, here the second one.
    EXPECT_EQ(inner + printfRow, QV_gen_set_func_state(edt, (int)(QV_EXTARN_VAL | 16), 80, 4));
    // A request outside the buffer is an internal error, not a wild read.
    int errs = edt->lineErr;
    // Offset 0x100000 lies past the 32 bytes in use, so the result is 0 and the error count rises
    // by one.
    EXPECT_EQ(0, QV_gen_set_func_state(edt, (int)(QV_EXTARN_VAL | 0x100000), 90, 4));
    EXPECT_EQ(errs + 1, edt->lineErr);
    free(edt->funcExMem.buf);
    test_context_free(edt);
}
