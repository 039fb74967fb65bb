// translate_link_test.cpp - the link step on small programs: the entry
// function (naked fall-through into an argument-less main, or a call with
// argument slots), the layout code | string pool | static data, string
// literals, static-data address slots and the merged relocation list.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "translate_fixture.h"
#include "backend/link_step.h"
#include "backend/translator.h"
#include "compiler/interfaces.h"

namespace {

struct LinkedProgram {
    QVPP *edt;
    VmBuilder b;
    std::vector<unsigned char> image;   // code, string pool, static data
    EXEC_BLOCK block = { nullptr, 0 };
    int mainRec = 0;
    int main_arg_pos[4] = { 0, 0, 0, 0 };
    int result = 0;

    LinkedProgram() { edt = test_context_new(); }
    ~LinkedProgram()
    {
        exec_free(&block);
        free(edt->qv_CodeFunc.buf);
        test_context_free(edt);
    }

    // Row 1 is main with the given argument bytes; code is its body.
    void set_main(int arglen)
    {
        mainRec = create_helper_symbol(edt, "main", 4, QV_VAR_int);
        edt->CC_KEYW_main = QV_PARA_NAME(edt, mainRec);
        edt->funcpos_ptr = (TOASM_FUNC_STRUCT *)calloc(64, sizeof(TOASM_FUNC_STRUCT));
        edt->funcpos_cnt = 2;
        TOASM_FUNC_STRUCT *r = edt->funcpos_ptr + 1;
        r->function_pos = 0;
        r->function_len = b.pos();
        r->function_arglen = arglen;
        r->function_RetParapos = mainRec;
        edt->func_max_length = b.pos();
    }

    bool link(const char *strings, const std::vector<unsigned char> &data)
    {
        int len = b.pos();
        edt->qv_CodeFunc.buf = (char *)malloc((size_t)len + 64);
        memcpy(edt->qv_CodeFunc.buf, b.code.data(), (size_t)len);
        edt->qv_CodeFunc.cnt = len;
        edt->qv_CodeFunc.len = len + 64;
        int G = (int)strlen(strings) + 1;
        edt->qv_StringVar_ptr = (unsigned char *)strings;
        edt->qv_StringVar_pos = G;
        edt->qv_staticDataPtr = (unsigned char *)malloc(data.size() + 4);
        memcpy(edt->qv_staticDataPtr, data.data(), data.size());
        edt->qv_staticDataCnt = (int)data.size();
        edt->pDataPos = (BINPOS *)calloc(1, sizeof(BINPOS));
        edt->pDataPos[0].pos = 0;
        edt->pDataPos[0].len = (int)data.size();
        edt->DataNum = 1;
        edt->qv_GlobalVar_pos = (int)data.size();
        edt->code_org_pos = QV_NO_ORIGIN;
        int exitPos = 0, retSize = 0;
        result = link_program(edt, -1, mainRec, 1, main_arg_pos, (int)(0x80000000u | 0), &exitPos, &retSize);
        edt->qv_StringVar_ptr = nullptr;
        if (edt->lineErr)
            return false;
        int L = edt->qv_CodeFunc.cnt;
        image.assign((size_t)(L + G) + data.size(), 0);
        memcpy(image.data(), edt->qv_CodeFunc.buf, (size_t)(L + G));
        memcpy(image.data() + L + G, edt->qv_staticDataPtr, data.size());
        block = exec_copy(image.data(), (int)image.size());
        // Every address is in switch_addrPtr now; the data list was merged.
        int globals = edt->global_addrCnt;
        edt->global_addrCnt = 0;
        exec_relocate(&block, edt, block.base);
        edt->global_addrCnt = globals;
        return true;
    }
};

TEST(TranslateLink, ArgumentlessMainIsEnteredByFallingThrough)
{
    LinkedProgram p;
    // return *(int *)&data[0] + "AB"[1] + (data[4] == &main)
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_globalpush, 0);
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_strpush, 1);
    p.b.op(QV_CODE_cload);
    p.b.op_bytes(QV_CODE_var2var, 0, 4);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.set_main(0);
    std::vector<unsigned char> data(12, 0);
    data[0] = 100;
    // Slot at 4: code address of main; slot at 8: data address of data[0].
    AddrDATA slots[2] = { { (int)(0x80000000u | 4), 4, (int)0x80000000 }, { (int)(0xC0000000u | 8), 4, 0 } };
    p.edt->qv_addrPtr = (AddrDATA *)malloc(sizeof slots);
    memcpy(p.edt->qv_addrPtr, slots, sizeof slots);
    p.edt->qv_addrCnt = 2;
    ASSERT_TRUE(p.link("xAB", data)) << p.edt->lineErr;
    EXPECT_EQ(0, p.result);     // no call is built
    EXPECT_TRUE(p.edt->funcpos_ptr[0].func_is_naked);
    THUNK_CALL c;
    memset(&c, 0, sizeof c);
    thunk_call(p.block.base, &c);
    EXPECT_TRUE(c.savedOk);
    EXPECT_EQ(100u + 'A', c.outEax);
    int L = p.edt->qv_CodeFunc.cnt, G = 4;
    uint32_t slot4, slot8;
    memcpy(&slot4, p.block.base + L + G + 4, 4);
    memcpy(&slot8, p.block.base + L + G + 8, 4);
    EXPECT_EQ((uint32_t)(uintptr_t)(p.block.base + p.edt->funcasm_ptr[1].function_pos), slot4);
    EXPECT_EQ((uint32_t)(uintptr_t)(p.block.base + L + G), slot8);
}

// In a VM build a code slot of the static data gets the function's VM
// position with bit 31, the form funcpush gives, and stays out of the
// relocations: the VM runner tells VM functions from machine addresses by it.
TEST(TranslateLink, VmBuildWritesCodeSlotsAsFunctionOperands)
{
    LinkedProgram p;
    p.edt->vm_flag = 1;
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_ipush, 7);
    p.b.op(QV_CODE_ret4);
    p.set_main(0);
    std::vector<unsigned char> data(8, 0);
    AddrDATA slot = { (int)(0x80000000u | 4), 4, (int)0x80000000 };
    p.edt->qv_addrPtr = (AddrDATA *)malloc(sizeof slot);
    memcpy(p.edt->qv_addrPtr, &slot, sizeof slot);
    p.edt->qv_addrCnt = 1;
    ASSERT_TRUE(p.link("x", data)) << p.edt->lineErr;
    uint32_t value;
    memcpy(&value, p.edt->qv_staticDataPtr + 4, 4);
    EXPECT_EQ(0x80000000u | (uint32_t)p.edt->entryLen, value);
    int at = p.edt->qv_CodeFunc.cnt + 4 + 4;
    for (int i = 0; i < p.edt->switch_addrCnt; i++)
        EXPECT_NE(at, p.edt->switch_addrPtr[i]);
}

TEST(TranslateLink, MainWithArgumentsIsCalledWithSlots)
{
    LinkedProgram p;
    // main(argc, argv) = argc * 10 + *(char *)argv
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op_int(QV_CODE_argpush, 0);
    p.b.op(QV_CODE_iload);
    p.b.op_int(QV_CODE_ipush, 10);
    p.b.op(QV_CODE_imul);
    p.b.op_int(QV_CODE_argpush, 4);
    p.b.op(QV_CODE_iload);
    p.b.op(QV_CODE_cload);
    p.b.op_bytes(QV_CODE_var2var, 0, 4);
    p.b.op(QV_CODE_iadd);
    p.b.op(QV_CODE_ret4);
    p.set_main(8);
    ASSERT_TRUE(p.link("", std::vector<unsigned char>(4, 0)));
    EXPECT_EQ(4, p.result);
    EXPECT_FALSE(p.edt->funcpos_ptr[0].func_is_naked);
    ASSERT_GT(p.main_arg_pos[0], 0);
    ASSERT_GT(p.main_arg_pos[1], 0);
    EXPECT_EQ(0, p.main_arg_pos[2]);
    static char text[] = "7";
    int argc = 3;
    uint32_t argv = (uint32_t)(uintptr_t)text;
    memcpy(p.block.base + p.main_arg_pos[0], &argc, 4);
    memcpy(p.block.base + p.main_arg_pos[1], &argv, 4);
    THUNK_CALL c;
    memset(&c, 0, sizeof c);
    thunk_call(p.block.base, &c);
    EXPECT_TRUE(c.savedOk);
    EXPECT_EQ(0, c.calleePopped);
    EXPECT_EQ((uint32_t)(30 + '7'), c.outEax);
}

}  // namespace

namespace {

// An undefined global operator new with one parameter, referenced through
// an external-definition request at funcExMem offset 0.
int make_new_request(QVPP *edt)
{
    int name = find_or_add_name(edt, "operator new", 12, 1);
    edt->KEYW_buf_operator[0] = name;
    int rec = QV_compile_create_variable(edt, name, 1, 0, 56);
    memset(edt->qv_sTable + rec + VAR_HEAD_SIZE, 0, 56);    // one parameter record
    QV_var_head(edt, rec)->state |= QV_VSTATE_function;
    unsigned char req[19] = { 0 };
    int len = 19;
    memcpy(req, &len, 4);
    int line = 1;
    memcpy(req + 11, &line, 4);
    memcpy(req + 15, &rec, 4);
    edt->funcExMem.buf = (char *)malloc(64);
    memcpy(edt->funcExMem.buf, req, 19);
    edt->funcExMem.cnt = 19;
    edt->funcExMem.len = 64;
    return rec;
}

TEST(TranslateLink, UndefinedOperatorNewCallsMalloc)
{
    VmProgram p;
    make_new_request(p.edt);
    p.begin(0, 0);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_ipush, 16);
    p.b.op_byte(QV_CODE_argvar, 0);
    p.b.call(QV_CODE_constcall, (int)0xC0000000u, 4, QV_VAR_int);
    p.b.op(QV_CODE_pusheax);
    p.b.op(QV_CODE_ret4);
    p.end();
    ASSERT_TRUE(p.translate()) << p.errors;
    ASSERT_EQ(1, p.edt->innerFuncCnt);
    int site = p.edt->innerFuncPtr[0];
    uint32_t ref;
    memcpy(&ref, p.block.base + site, 4);
    EXPECT_EQ(0x80000000u + QV_INNER_BASE + 6, ref);
    // Bind the site to the host's malloc and run.
    int32_t rel = (int32_t)((uintptr_t)&malloc - (uintptr_t)(p.block.base + site + 4));
    memcpy(p.block.base + site, &rel, 4);
    uint32_t block = p.call(0, {});
    ASSERT_NE(0u, block);
    memset((void *)(uintptr_t)block, 0x11, 16);
    free((void *)(uintptr_t)block);
}

TEST(TranslateLink, TestBuildNewRecordBecomesArguments)
{
    VmProgram p;
    p.edt->test_flag = 1;
    make_new_request(p.edt);
    p.begin(0, 0);
    p.b.op_int(QV_CODE_substk, 0);
    p.b.op(QV_CODE_argbin);
    p.b.op_int(QV_CODE_ipush, 16);
    p.b.op_byte(QV_CODE_argvar, 0);
    int rec = p.b.pos();
    p.b.new_record(-12, 3);
    p.b.call(QV_CODE_constcall, (int)0xC0000000u, 4, QV_VAR_int);
    p.b.op(QV_CODE_pusheax);
    p.b.op(QV_CODE_ret4);
    p.end();
    // The VM-mode walk binds and rewrites without translating.
    int len = p.b.pos();
    p.edt->qv_CodeFunc.buf = (char *)malloc((size_t)len);
    memcpy(p.edt->qv_CodeFunc.buf, p.b.code.data(), (size_t)len);
    p.edt->qv_CodeFunc.cnt = p.edt->qv_CodeFunc.len = len;
    p.edt->funcpos_ptr = (TOASM_FUNC_STRUCT *)calloc(2, sizeof(TOASM_FUNC_STRUCT));
    p.edt->funcpos_cnt = 1;
    p.edt->funcpos_ptr[0].function_len = len;
    qv_function_set_vpos(p.edt, 0, 0, NULL, NULL, 0);
    const unsigned char *c = (const unsigned char *)p.edt->qv_CodeFunc.buf;
    EXPECT_EQ(QV_CODE_ipush, c[rec]);
    EXPECT_EQ(QV_CODE_argvar, c[rec + 17]);
    QV_VM_CALL call;
    ASSERT_TRUE(QV_vm_read_call(c, rec + 18, len, &call));
    EXPECT_EQ((int)(0x80000000u + QV_INNER_BASE + 4), call.func);
    EXPECT_EQ(12, call.argSize);
    // The file name's operand is listed for relocation.
    bool listed = false;
    for (int i = 0; i < p.edt->global_addrCnt; i++)
        if (p.edt->global_addrPtr[i] == rec + 10) listed = true;
    EXPECT_TRUE(listed);
}

}  // namespace

namespace {

// A request naming a defined function is bound once: a second binding of
// the same reference (the prepass and a static-data slot may both bind it)
// keeps what the first wrote.
TEST(TranslateLink, BindingARequestTwiceKeepsTheFirstBinding)
{
    const int FUNC = (int)(0x80000000u | 0x40);
    struct Case { int addend; int refAfter; int valueInRequest; } cases[] = {
        { 0, FUNC, 0 },                       // the reference becomes the function
        { 8, (int)0xC0000000u, FUNC },        // the reference keeps its tag, the request holds the function
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.addend);
        QVPP *edt = test_context_new();
        int name = find_or_add_name(edt, "callee", 6, 1);
        int rec = QV_compile_create_variable(edt, name, 1, 0, 0);
        QV_var_head(edt, rec)->state |= QV_VSTATE_function;
        QV_var_head(edt, rec)->value = FUNC;
        unsigned char req[19] = { 0 };
        int len = 19, line = 3;
        memcpy(req, &len, 4);
        memcpy(req + 4, &k.addend, 4);
        memcpy(req + 11, &line, 4);
        memcpy(req + 15, &rec, 4);
        edt->funcExMem.buf = (char *)calloc(1, 64);
        memcpy(edt->funcExMem.buf, req, 19);
        edt->funcExMem.cnt = 64;
        edt->funcExMem.len = 64;
        unsigned char site[4];
        QV_vm_set_int(site, (int)0xC0000000u);
        for (int round = 0; round < 2; round++) {
            QV_compile_function_set_extern(edt, site, 0);
            EXPECT_EQ(k.refAfter, QV_vm_get_int(site)) << round;
            if (k.valueInRequest) {
                EXPECT_EQ(k.valueInRequest, QV_vm_get_int((unsigned char *)edt->funcExMem.buf + 8)) << round;
            }
            EXPECT_EQ(k.addend, QV_vm_get_int((unsigned char *)edt->funcExMem.buf + 4)) << round;
        }
        EXPECT_EQ(0, edt->lineErr);
        free(edt->funcExMem.buf);
        test_context_free(edt);
    }
}

}  // namespace
