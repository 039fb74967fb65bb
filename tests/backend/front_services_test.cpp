// Services of the declaration compiler that the back end uses: the
// function table, helper symbols, native binding, the static data image and
// the constant pools.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "backend/backend_state.h"
#include "exec_harness.h"

TEST(FunctionTable, RowsAreAppendedAfterAZeroedRowZero)
{
    QVPP *edt = test_context_new();
    edt->reg_head = USE_esi;
    edt->orgVal = 0x400;
    edt->alignVal = 16;
    edt->qv_headCurrentNo = 3;
    edt->func_class_Parapos = 77;
    edt->locvar_cnt = 5;
    edt->locvar_buf = (int *)malloc(20);
    int *refs = (int *)malloc(8);
    TOASM_FUNC_STRUCT *row = add_function_row(edt, 100, 40, 12, 0, 8, 4, 9, refs, 2, 16);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(2, edt->funcpos_cnt);
    EXPECT_EQ(row, edt->funcpos_ptr + 1);
    EXPECT_EQ(0, edt->funcpos_ptr[0].function_pos);
    EXPECT_EQ(100, row->function_pos);
    EXPECT_EQ(40, row->function_len);
    EXPECT_EQ(8, row->function_autolen);
    EXPECT_EQ(4, row->function_arglen);
    EXPECT_EQ(12, row->switchdata_len);
    EXPECT_EQ(USE_esi, row->reg_head);
    EXPECT_EQ(0x400, row->orgVal);
    EXPECT_EQ(16, row->alignVal);
    EXPECT_EQ(3, row->file_pos);
    EXPECT_EQ(77, row->func_class_Parapos);
    EXPECT_EQ(refs, row->exindPtr);
    EXPECT_EQ(5, row->locvar_cnt);
    EXPECT_EQ(16, row->loc_align);
    // The row took over the per-function fields.
    EXPECT_EQ(0, edt->orgVal);
    EXPECT_EQ(0, edt->alignVal);
    EXPECT_EQ(nullptr, edt->locvar_buf);
    EXPECT_EQ(12, edt->switchdata_len);
    EXPECT_EQ(40, edt->func_max_length);
    // Argument size -1 writes row 0 with argument size 0.
    TOASM_FUNC_STRUCT *entry = add_function_row(edt, 0, 6, 0, 0, 0, -1, 0, NULL, 0, 0);
    EXPECT_EQ(edt->funcpos_ptr, entry);
    EXPECT_EQ(6, entry->function_len);
    EXPECT_EQ(0, entry->function_arglen);
    EXPECT_EQ(2, edt->funcpos_cnt);
    // After an error no row; the lists it would take over are freed.
    edt->lineErr = 1;
    edt->locvar_buf = (int *)malloc(20);
    EXPECT_EQ(nullptr, add_function_row(edt, 200, 10, 0, 0, 0, 0, 0, (int *)malloc(8), 1, 0));
    EXPECT_EQ(2, edt->funcpos_cnt);
    EXPECT_EQ(nullptr, edt->locvar_buf);
    // Unused bodies and the system header make no rows.
    edt->lineErr = 0;
    edt->compile_unused = 1;
    EXPECT_EQ(nullptr, add_function_row(edt, 200, 10, 0, 0, 0, 0, 0, NULL, 0, 0));
    for (int i = 0; i < edt->funcpos_cnt; i++)
        free(edt->funcpos_ptr[i].locvar_buf), free(edt->funcpos_ptr[i].exindPtr);
    test_context_free(edt);
}

TEST(FunctionTable, ManyRowsGrowTheTable)
{
    QVPP *edt = test_context_new();
    for (int i = 0; i < 200; i++)
        ASSERT_NE(nullptr, add_function_row(edt, i * 10, 10, 0, 0, 0, 0, 0, NULL, 0, 0));
    EXPECT_EQ(201, edt->funcpos_cnt);
    EXPECT_EQ(1990, edt->funcpos_ptr[200].function_pos);
    test_context_free(edt);
}

TEST(FunctionTable, HelperSymbolsAndNativeBinding)
{
    QVPP *edt = test_context_new();
    int rec = create_helper_symbol(edt, "alldiv", 6, QV_VAR_void);
    ASSERT_GT(rec, 0);
    EXPECT_EQ(QV_VAR_void, QV_var_head(edt, rec)->type);
    EXPECT_EQ(QV_VAR_void, QV_var_head(edt, rec)->baseType);
    EXPECT_TRUE(IS_PARA_STATE(edt, rec, QV_VSTATE_function));
    int h = QV_hashFindA(edt->qv_hashptr, "alldiv", 6);
    ASSERT_GT(h, 0);
    EXPECT_EQ(h, QV_PARA_NAME(edt, rec));

    int fn = create_helper_symbol(edt, "printf", 6, QV_VAR_int);
    int hp = QV_hashFindA(edt->qv_hashptr, "printf", 6);
    EXPECT_EQ(0, bind_inner_function(edt, hp, fn));
    QV_hashSetFunc(edt->qv_hashptr, hp, 31);
    EXPECT_EQ(31, bind_inner_function(edt, hp, fn));
    EXPECT_EQ((int)(0x80000000u | (unsigned int)(QV_INNER_BASE + 30)), GET_PARA_VALUE(edt, fn));
    EXPECT_TRUE(IS_PARA_STATE(edt, fn, QV_VSTATE_valued));
    test_context_free(edt);
}

TEST(StaticData, SegmentsGapsBitFieldsAndFixups)
{
    QVPP *edt = test_context_new();
    QV_VAR_ATTR v = {};
    v.varType = QV_VAR_int;
    v.vInt = 0x11223344;
    write_static_data(edt, QV_VAR_int, NULL, &v, 0, 4, 0, NULL, 0, 0);
    v.vInt = 0x55;
    write_static_data(edt, QV_VAR_int, NULL, &v, 4, 4, 4, NULL, 0, 0);
    // A later position with the caller's end matching: the gap joins the segment.
    v.vInt = 7;
    write_static_data(edt, QV_VAR_int, NULL, &v, 16, 4, 8, NULL, 0, 0);
    ASSERT_EQ(1, edt->DataNum);
    EXPECT_EQ(0, edt->pDataPos[0].pos);
    EXPECT_EQ(20, edt->pDataPos[0].len);
    EXPECT_EQ(20, edt->qv_staticDataCnt);
    EXPECT_EQ(0x55, QV_vm_get_int(edt->qv_staticDataPtr + 4));
    EXPECT_EQ(0, QV_vm_get_int(edt->qv_staticDataPtr + 8));
    EXPECT_EQ(7, QV_vm_get_int(edt->qv_staticDataPtr + 16));
    // Elsewhere: a new segment.
    write_static_data(edt, QV_VAR_int, NULL, &v, 100, 4, 60, NULL, 0, 0);
    ASSERT_EQ(2, edt->DataNum);
    EXPECT_EQ(100, edt->pDataPos[1].pos);
    // Two bit-fields in one word: the second write starts at the word with
    // the first write's end as previous end; the segment stays 4 bytes.
    QV_VAR_ATTR b = {};
    b.varType = QV_VAR_int;
    b.vInt = 5;
    write_static_data(edt, QV_VAR_int, NULL, &b, 200, 4, 0, NULL, 0 | (3 << 8), 0);
    b.vInt = 3;
    write_static_data(edt, QV_VAR_int, NULL, &b, 200, 4, 204, NULL, 4 | (2 << 8), 0);
    ASSERT_EQ(3, edt->DataNum);
    EXPECT_EQ(4, edt->pDataPos[2].len);
    EXPECT_EQ(5 | (3 << 4), QV_vm_get_int(edt->qv_staticDataPtr + edt->qv_staticDataCnt - 4));
    // bool 5 stores 1; an unsigned char bit-field of width 3 at bit 2.
    QV_VAR_ATTR t = {};
    t.varType = QV_VAR_uchar;
    t.varBaseType = QV_VAR_uchar;
    t.varStructpos = QV_VTYPE_bool;
    v.vInt = 5;
    write_static_data(edt, QV_VAR_uchar, &t, &v, 300, 1, 0, NULL, 0, 0);
    EXPECT_EQ(1, edt->qv_staticDataPtr[edt->qv_staticDataCnt - 1]);
    // Fix-ups: a string literal always (tag 00), a data address with kind 2.
    QV_VAR_ATTR s = {};
    s.varType = QV_VAR_address;
    s.constStr = 1;
    s.vInt = 12;
    write_static_data(edt, QV_VAR_address, NULL, &s, 400, 4, 0, NULL, 0, 0);
    s.constStr = 0;
    s.vInt = 16;
    write_static_data(edt, QV_VAR_address, NULL, &s, 404, 4, 404, NULL, 0, 2);
    ASSERT_EQ(2, edt->qv_addrCnt);
    EXPECT_EQ(0u, (unsigned int)edt->qv_addrPtr[0].addrPos & 0xC0000000u);
    EXPECT_EQ(12, edt->qv_addrPtr[0].varval);
    EXPECT_EQ(0xC0000000u, (unsigned int)edt->qv_addrPtr[1].addrPos & 0xC0000000u);
    EXPECT_EQ(16, edt->qv_addrPtr[1].varval);
    EXPECT_EQ(edt->qv_staticDataCnt - 4, edt->qv_addrPtr[1].addrPos & 0x3FFFFFFF);
    // A double target from an int, and a float from a double.
    QV_VAR_ATTR d = {};
    d.varType = QV_VAR_int;
    d.vInt = -3;
    write_static_data(edt, QV_VAR_double, NULL, &d, 500, 8, 0, NULL, 0, 0);
    double got;
    memcpy(&got, edt->qv_staticDataPtr + edt->qv_staticDataCnt - 8, 8);
    EXPECT_EQ(-3.0, got);
    test_context_free(edt);
}

TEST(StaticData, ConstantPoolsShareSlotsByBitPattern)
{
    QVPP *edt = test_context_new();
    edt->qv_StringVar_pos = 32;
    edt->qv_GlobalVar_pos = 8;
    int a = find_double_constant(edt, 2.5);
    EXPECT_EQ(8 + 32, a);
    EXPECT_EQ(16, edt->qv_GlobalVar_pos);
    EXPECT_EQ(a, find_double_constant(edt, 2.5));
    // 0.0 takes a slot but writes nothing; -0.0 has its own slot, written.
    int z = find_double_constant(edt, 0.0);
    int nz = find_double_constant(edt, -0.0);
    EXPECT_NE(z, nz);
    int segments = edt->DataNum;
    EXPECT_EQ(2, segments);
    double back;
    memcpy(&back, edt->qv_staticDataPtr + edt->qv_staticDataCnt - 8, 8);
    EXPECT_TRUE(signbit(back));
    EXPECT_EQ(find_double_constant(edt, NAN), find_double_constant(edt, NAN));
    int f = find_float_constant(edt, 1.5f);
    EXPECT_EQ(f, find_float_constant(edt, 1.5f));
    EXPECT_NE(f, find_float_constant(edt, -1.5f));
    EXPECT_EQ(4, edt->doubleCnt);
    EXPECT_EQ(2, edt->floatCnt);
    free_translation_state(edt);
    EXPECT_EQ(0, edt->doubleCnt);
    test_context_free(edt);
}
