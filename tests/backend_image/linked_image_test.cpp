// linked_image_test.cpp - hand-built VM programs taken through the whole
// road: the link step, an image assembled from the context it leaves with
// the image writer, and the real loader and runner (QV_RunFunction).
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "../backend/exec_harness.h"
#include "../backend/vm_builder.h"
#include "backend/link_step.h"
#include "c_program.h"
#include "compiler/interfaces.h"
#include "qvapi.h"
#include "runtime/image_format.h"
#include "runtime/runner.h"
#include "test_files.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

const int STRLEN_ROW = 448;             // msvcrt strlen, bound by name
const int EXIT_PROMPT_ROW = 91;         // QV_exe_exit_prompt, a stdcall library row
int native(int row) { return (int)(0x80000000u + QV_INNER_BASE + (unsigned int)row); }
int code_ref(int vmPos) { return (int)(0x80000000u | (unsigned int)vmPos); }

// A program of VM functions (row 1 is main), its string pool and static
// data, linked by link_program and written as a bare image.
struct ImageProgram {
    QVPP *edt;
    VmBuilder b;
    struct Fn { int pos, len, arglen, switchLen; };
    std::vector<Fn> fns;
    int openPos = 0, openArgs = 0;
    struct Table { int dispField, countField; std::vector<int> targets; };
    std::vector<Table> tables;
    std::string strings;                            // the string pool
    struct Seg { int pos; std::vector<unsigned char> bytes; };
    std::vector<Seg> segs;                          // initialised static data
    std::vector<AddrDATA> slots;                    // addrPos is a byte of segs, back to back
    int dataSize = 0;                               // all static data, zero-filled too
    int mainRec = 0;
    int exitVm = 0;                                 // VM position of the exit function, 0: none
    int beginVm = -1;                               // VM position of the start-up function, -1: none
    int mainAlign = 0;                              // alignment of main's code
    int argPos[4] = { 0, 0, 0, 0 };
    int exitPos = 0, retSize = 0, entryResult = 0;
    std::vector<unsigned char> image;

    ImageProgram() { edt = test_context_new(); }
    ~ImageProgram()
    {
        free(edt->qv_CodeFunc.buf);
        test_context_free(edt);
    }

    int begin(int arglen)
    {
        openPos = b.pos();
        openArgs = arglen;
        tables.clear();
        return openPos;
    }
    int switch_op(int count)
    {
        Table t;
        b.byte(QV_CODE_switch);
        t.dispField = b.pos();
        b.int32(0);
        t.countField = b.pos();
        b.int32(count);
        b.byte(QV_CODE_switch);
        t.targets.assign((size_t)count, t.countField);
        tables.push_back(t);
        return (int)tables.size() - 1;
    }
    void switch_target(int t, int k) { tables[(size_t)t].targets[(size_t)k] = b.pos(); }
    void end()
    {
        int len = b.pos() - openPos;
        int switchLen = 0;
        for (Table &t : tables) {
            int disp = b.pos() - t.dispField;
            memcpy(&b.code[(size_t)t.dispField], &disp, 4);
            for (int target : t.targets)
                b.int32(target - t.countField);
            switchLen += 4 * (int)t.targets.size();
        }
        tables.clear();
        fns.push_back(Fn{ openPos, len, openArgs, switchLen });
    }

    bool link()
    {
        mainRec = create_helper_symbol(edt, "main", 4, QV_VAR_int);
        edt->CC_KEYW_main = QV_PARA_NAME(edt, mainRec);
        edt->funcpos_ptr = (TOASM_FUNC_STRUCT *)calloc(64, sizeof(TOASM_FUNC_STRUCT));
        edt->funcpos_cnt = 1 + (int)fns.size();
        for (size_t i = 0; i < fns.size(); i++) {
            TOASM_FUNC_STRUCT *r = edt->funcpos_ptr + 1 + i;
            r->function_pos = fns[i].pos;
            r->function_len = fns[i].len;
            r->function_arglen = fns[i].arglen;
            r->switchdata_len = fns[i].switchLen;
            if (i == 0) {
                r->function_RetParapos = mainRec;
                r->alignVal = mainAlign;
            }
            if (fns[i].len > edt->func_max_length)
                edt->func_max_length = fns[i].len;
            if (fns[i].switchLen > edt->switchdata_len)
                edt->switchdata_len = fns[i].switchLen;
        }
        int len = b.pos();
        edt->qv_CodeFunc.buf = (char *)malloc((size_t)len + 64);
        memcpy(edt->qv_CodeFunc.buf, b.code.data(), (size_t)len);
        edt->qv_CodeFunc.cnt = len;
        edt->qv_CodeFunc.len = len + 64;
        edt->qv_StringVar_ptr = (unsigned char *)strings.data();
        edt->qv_StringVar_pos = (int)strings.size();
        std::vector<unsigned char> bytes;
        edt->pDataPos = (BINPOS *)calloc(segs.size() + 1, sizeof(BINPOS));
        for (size_t i = 0; i < segs.size(); i++) {
            edt->pDataPos[i].pos = segs[i].pos;
            edt->pDataPos[i].len = (int)segs[i].bytes.size();
            bytes.insert(bytes.end(), segs[i].bytes.begin(), segs[i].bytes.end());
        }
        edt->DataNum = (int)segs.size();
        edt->qv_staticDataPtr = (unsigned char *)malloc(bytes.size() + 8);
        memcpy(edt->qv_staticDataPtr, bytes.data(), bytes.size());
        edt->qv_staticDataCnt = (int)bytes.size();
        edt->qv_addrPtr = (AddrDATA *)malloc(sizeof(AddrDATA) * (slots.size() + 1));
        memcpy(edt->qv_addrPtr, slots.data(), sizeof(AddrDATA) * slots.size());
        edt->qv_addrCnt = (int)slots.size();
        edt->qv_GlobalVar_pos = dataSize;
        edt->code_org_pos = QV_NO_ORIGIN;
        exitPos = exitVm;
        entryResult = link_program(edt, beginVm, mainRec, 1, argPos, code_ref(fns[0].pos), &exitPos, &retSize);
        edt->qv_StringVar_ptr = nullptr;
        if (edt->lineErr)
            return false;
        write_image();
        return true;
    }

    void write_image()
    {
        image = image_from_context(edt, argPos, exitPos, retSize, ENTER_main);
        ASSERT_FALSE(image.empty());
    }

    int run(QV_STATE_DATA *st, ptrdiff_t argc, char **argv)
    {
        return QV_RunFunction((char *)image.data(), (int)image.size(), argc, argv, NULL, NULL, NULL, NULL, 1, st);
    }
    // Image offset of function row i (row 0 is the entry).
    int code_at(int row) const { return edt->funcasm_ptr[row].function_pos; }
};

uint32_t word_at(const unsigned char *p, int off)
{
    uint32_t v;
    memcpy(&v, p + off, 4);
    return v;
}

// Data positions of the program below.
enum { D_BASE = 0, D_PTR = 16, D_STR = 20, D_FUN = 24, D_OUT = 32, D_SIZE = 60 };
// Its results, one word each from D_OUT.
enum { OUT_CLASSIFY, OUT_STRLEN, OUT_POINTER, OUT_STRLEN_SLOT, OUT_INDIRECT, OUT_LIBRARY, OUT_ARGV, OUT_COUNT };
const int CLASSES[4] = { 7, 11, 13, 17 };

// main(argc, argv) stores into out[]: classify(argc) (a forward call of a
// function with a switch table), strlen of a literal (a native row), *p
// (p = &base, a data slot), strlen(s) (s a slot holding the literal), f(argc
// + 1) (f = classify through a code slot, an indirect call), the previous
// state given back by two calls of a stdcall library row, and argv[0][0];
// it returns out[0] + out[1]. The slots sit in a segment apart from base, so
// that the static data has a gap.
void build_program(ImageProgram &p)
{
    const int classifyAt = 1000;  // patched below
    p.strings = std::string("abc\0hello, image\0", 17);
    const int literal = 4;
    p.begin(8);
    p.b.op_int(QV_CODE_substk, 0);
    auto store_out = [&](int k) {
        p.b.op(QV_CODE_pusheax);
        p.b.op_int(QV_CODE_globalpush, D_OUT + 4 * k);
        p.b.op(QV_CODE_istore);
        p.b.op(QV_CODE_pop);
    };
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op_byte(QV_CODE_argvar, 0);
    int classifyField = p.b.pos() + 1;
    p.b.call(QV_CODE_constcall, classifyAt, 4, QV_VAR_int);
    store_out(OUT_CLASSIFY);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_strpush, literal);
    p.b.op_byte(QV_CODE_argvar, 0);
    p.b.call(QV_CODE_constcall, native(STRLEN_ROW), 4, QV_VAR_int);
    store_out(OUT_STRLEN);
    p.b.op_int(QV_CODE_globalpush, D_PTR); p.b.op(QV_CODE_iload); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_globalpush, D_OUT + 4 * OUT_POINTER);
    p.b.op(QV_CODE_istore);
    p.b.op(QV_CODE_pop);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_globalpush, D_STR); p.b.op(QV_CODE_iload);
    p.b.op_byte(QV_CODE_argvar, 0);
    p.b.call(QV_CODE_constcall, native(STRLEN_ROW), 4, QV_VAR_int);
    store_out(OUT_STRLEN_SLOT);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_ipush, 1); p.b.op(QV_CODE_iadd);
    p.b.op_byte(QV_CODE_argvar, 0);
    p.b.op_int(QV_CODE_globalpush, D_FUN); p.b.op(QV_CODE_iload);
    p.b.call(QV_CODE_stkcall, 0, 4, QV_VAR_int);
    store_out(OUT_INDIRECT);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_ipush, 40); p.b.op(QV_CODE_iadd);
    p.b.op_byte(QV_CODE_argvar, 0);
    p.b.call(QV_CODE_constcall, native(EXIT_PROMPT_ROW), 4, QV_VAR_int | QV_CALL_STDCALL);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_ipush, 0);
    p.b.op_byte(QV_CODE_argvar, 0);
    p.b.call(QV_CODE_constcall, native(EXIT_PROMPT_ROW), 4, QV_VAR_int | QV_CALL_STDCALL);
    store_out(OUT_LIBRARY);
    p.b.op_int(QV_CODE_argpush, 4); p.b.op(QV_CODE_iload); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_cload); p.b.op_bytes(QV_CODE_var2var, 0, 4);
    p.b.op_int(QV_CODE_globalpush, D_OUT + 4 * OUT_ARGV);
    p.b.op(QV_CODE_istore);
    p.b.op(QV_CODE_pop);
    p.b.op_int(QV_CODE_globalpush, D_OUT + 4 * OUT_CLASSIFY); p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_globalpush, D_OUT + 4 * OUT_STRLEN); p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.end();

    int classify = p.begin(4);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0); p.b.op(QV_CODE_iload);
    int t = p.switch_op(4);
    for (int k = 0; k < 4; k++) {
        p.switch_target(t, k);
        p.b.op_int(QV_CODE_ipush, CLASSES[k]);
        p.b.op(QV_CODE_ret4);
    }
    p.end();
    int ref = code_ref(classify);
    memcpy(&p.b.code[(size_t)classifyField], &ref, 4);

    std::vector<unsigned char> base(4, 0);
    int v = 1000;
    memcpy(base.data(), &v, 4);
    std::vector<unsigned char> slots(12, 0);
    memcpy(slots.data() + 4, &literal, 4);      // the literal's pool offset
    p.segs = { { D_BASE, base }, { D_PTR, slots } };
    // addrPos counts the segments' bytes back to back: the slots are 4, 8, 12.
    p.slots = { { (int)(0xC0000000u | 4), 4, D_BASE },
                { 8, 4, 0 },
                { (int)(0x80000000u | 12), 4, code_ref(classify) } };
    p.dataSize = D_SIZE;
}

TEST(LinkedImage, ProgramRunsThroughTheLoader)
{
    ImageProgram p;
    build_program(p);
    ASSERT_TRUE(p.link()) << p.edt->lineErr;
    EXPECT_EQ(QV_VAR_int, p.entryResult);
    EXPECT_EQ(4, p.retSize);
    ASSERT_GT(p.argPos[0], 0);
    ASSERT_GT(p.argPos[1], 0);
    EXPECT_EQ(0, p.argPos[3]);
    // The three slots 4 bytes apart in one segment are one run.
    int L = p.edt->qv_CodeFunc.cnt, G = (int)p.strings.size();
    int run = -1;
    for (int i = 0; i + 1 < p.edt->switch_addrCnt; i++)
        if (p.edt->switch_addrPtr[i] == -3) run = p.edt->switch_addrPtr[i + 1];
    EXPECT_EQ(L + G + D_PTR, run);
    EXPECT_EQ(0, (L + G) % 4);

    char name0[] = "Zed", name1[] = "x";
    char *argv[] = { name0, name1, NULL };
    for (int argc = 0; argc < 3; argc++) {
        SCOPED_TRACE(argc);
        QV_STATE_DATA st;
        ASSERT_EQ(QV_RUN_EXE, p.run(&st, argc, argv));
        unsigned char *block = st.runTest.memCodeptr;
        unsigned char *image = st.runTest.exeCodeptr;
        ASSERT_NE(nullptr, block);
        const int expected[OUT_COUNT] = { CLASSES[argc], 12, 1000, 12, CLASSES[argc + 1], 40 + argc, 'Z' };
        for (int k = 0; k < OUT_COUNT; k++)
            EXPECT_EQ((uint32_t)expected[k], word_at(image, L + G + D_OUT + 4 * k)) << "out " << k;
        EXPECT_EQ((uint32_t)(CLASSES[argc] + 12), word_at(block, 4)) << "main's result";
        EXPECT_EQ((uint32_t)(uintptr_t)(image + p.code_at(2)), word_at(image, L + G + D_FUN));
        EXPECT_EQ((uint32_t)(uintptr_t)(image + L + 4), word_at(image, L + G + D_STR));
        // The loaded functions keep the calling rules: callee-saved
        // registers, the direction flag, an empty x87 stack.
        std::vector<uint32_t> args = { (uint32_t)argc, (uint32_t)(uintptr_t)argv };
        THUNK_CALL c;
        memset(&c, 0, sizeof c);
        c.args = args.data();
        c.argCount = 2;
        thunk_call(image + p.code_at(1), &c);
        EXPECT_EQ((uint32_t)(CLASSES[argc] + 12), c.outEax);
        EXPECT_TRUE(c.savedOk);
        EXPECT_TRUE(c.directionClear);
        EXPECT_EQ(0, c.x87Depth);
        EXPECT_EQ(0, c.calleePopped);
        // A release calls word 1 as the clean-up function.
        memset(block + 4, 0, 4);
        QV_cppFree(block);
    }
}

int exit_ran = 0, begin_ran = 0;

// An argument-less main is entered by falling through the entry (after the
// start-up function's call, over main's alignment padding); the exit
// function runs when the program is released. A 16-bit code width builds the
// same runnable code.
TEST(LinkedImage, NakedMainStartUpAndExitFunctions)
{
    struct Case { const char *what; int codeBit, align, startUp; } cases[] = {
        { "plain", 4, 0, 0 },
        { "start-up call, main aligned to 16", 4, 16, 1 },
        { "start-up call, main aligned to 256", 4, 256, 1 },
        { "16-bit code width", 2, 0, 1 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ImageProgram p;
        p.edt->codeBit = k.codeBit;
        p.mainAlign = k.align;
        p.strings = std::string("ok\0", 3);
        // main() = strlen("ok") + data[0]
        p.begin(0);
        p.b.op_int(QV_CODE_substk, 0);
        p.b.op(QV_CODE_argbin);
        p.b.op_int(QV_CODE_strpush, 0);
        p.b.op_byte(QV_CODE_argvar, 0);
        p.b.call(QV_CODE_constcall, native(STRLEN_ROW), 4, QV_VAR_int);
        p.b.op(QV_CODE_pusheax);
        p.b.op_int(QV_CODE_globalpush, 0); p.b.op(QV_CODE_iload);
        p.b.op(QV_CODE_iadd);
        p.b.op(QV_CODE_ret4);
        p.end();
        // Exit and start-up functions: exit_ran = data[0]; begin_ran = 1.
        p.exitVm = p.begin(0);
        p.b.op_int(QV_CODE_substk, 0);
        p.b.op_int(QV_CODE_globalpush, 0); p.b.op(QV_CODE_iload);
        p.b.op_int(QV_CODE_ipush, (int)(uintptr_t)&exit_ran);
        p.b.op(QV_CODE_istore);
        p.b.op(QV_CODE_pop);
        p.b.op(QV_CODE_ret0);
        p.end();
        if (k.startUp) {
            p.beginVm = p.begin(0);
            p.b.op_int(QV_CODE_substk, 0);
            p.b.op_int(QV_CODE_ipush, 1);
            p.b.op_int(QV_CODE_ipush, (int)(uintptr_t)&begin_ran);
            p.b.op(QV_CODE_istore);
            p.b.op(QV_CODE_pop);
            p.b.op(QV_CODE_ret0);
            p.end();
        }
        std::vector<unsigned char> data(4, 0);
        data[0] = 40;
        p.segs = { { 0, data } };
        p.dataSize = 4;
        ASSERT_TRUE(p.link()) << p.edt->lineErr;
        EXPECT_TRUE(p.edt->funcpos_ptr[0].func_is_naked);
        EXPECT_EQ(0, p.entryResult);
        EXPECT_EQ(p.code_at(2), p.exitPos);
        if (k.align) {
            EXPECT_EQ(0, p.code_at(1) % k.align);
            EXPECT_GT(p.code_at(1), 0);
        }
        exit_ran = begin_ran = 0;
        QV_STATE_DATA st;
        ASSERT_EQ(QV_RUN_EXE, p.run(&st, 0, NULL));
        EXPECT_EQ(0, exit_ran);
        EXPECT_EQ(k.startUp, begin_ran);
        begin_ran = 0;
        THUNK_CALL c;
        memset(&c, 0, sizeof c);
        thunk_call(st.runTest.exeCodeptr, &c);
        EXPECT_EQ(42u, c.outEax);
        EXPECT_EQ(k.startUp, begin_ran);
        EXPECT_TRUE(c.savedOk);
        EXPECT_TRUE(c.directionClear);
        EXPECT_EQ(0, c.x87Depth);
        memset(st.runTest.memCodeptr + 4, 0, 4);
        QV_cppFree(st.runTest.memCodeptr);
        EXPECT_EQ(40, exit_ran);
        // Finished by the runner itself.
        exit_ran = 0;
        ASSERT_EQ(QV_RUN_EXE, p.run((QV_STATE_DATA *)-1, 0, NULL));
        EXPECT_EQ(40, exit_ran);
    }
}

// A call or a static-data code slot naming a VM position where no function
// starts is an internal error of the link step, not a silent address.
TEST(LinkedImage, UnresolvedAddressesAreInternalErrors)
{
    for (int slot = 0; slot < 2; slot++) {
        SCOPED_TRACE(slot ? "code slot" : "call");
        ImageProgram p;
        p.begin(0);
        p.b.op_int(QV_CODE_substk, 0);
        p.b.op(QV_CODE_argbin);
        int field = p.b.pos() + 1;
        p.b.call(QV_CODE_constcall, 0, 0, QV_VAR_int);
        p.b.op(QV_CODE_pusheax);
        p.b.op(QV_CODE_ret4);
        p.end();
        int second = p.begin(0);
        p.b.op_int(QV_CODE_substk, 0);
        p.b.op_int(QV_CODE_ipush, 5);
        p.b.op(QV_CODE_ret4);
        p.end();
        // One byte past a function's start is no function.
        int call = code_ref(slot ? second : second + 1);
        memcpy(&p.b.code[(size_t)field], &call, 4);
        std::vector<unsigned char> data(4, 0);
        p.segs = { { 0, data } };
        p.dataSize = 4;
        p.slots = { { (int)(0x80000000u | 0), 4, code_ref(slot ? second + 1 : second) } };
        EXPECT_FALSE(p.link());
        EXPECT_GT(p.edt->lineErr, 0);
    }
}

}  // namespace
