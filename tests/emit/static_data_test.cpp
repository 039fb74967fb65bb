// static_data_test.cpp - the static data image where writes overlap, and the
// stores of table pointers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "vm_run.h"

namespace {

QV_VAR_ATTR int_value(int v)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    a.varType = QV_VAR_int;
    a.varBaseType = QV_VAR_int;
    a.vInt = v;
    return a;
}

// A write that lands inside bytes already written keeps the segment's end:
// later segments are read from the right place.
TEST(StaticImage, WriteInsideTheLastSegmentKeepsItsLength)
{
    VmRun r;
    QVPP *edt = r.edt;
    QV_VAR_ATTR v = int_value(0x01020304);
    write_static_data(edt, QV_VAR_int, NULL, &v, 200, 4, 0, NULL, 0, 0);
    v = int_value(0x0A0B0C0D);
    write_static_data(edt, QV_VAR_int, NULL, &v, 204, 4, 204, NULL, 0, 0);
    // A bit field in the first word, written with the last end as previous end.
    v = int_value(3);
    write_static_data(edt, QV_VAR_uchar, NULL, &v, 200, 1, 208, NULL, QV_BITFIELD_DESC(4, 2), 0);
    ASSERT_EQ(1, edt->DataNum);
    EXPECT_EQ(8, edt->pDataPos[0].len);
    EXPECT_EQ(8, edt->qv_staticDataCnt);
    EXPECT_EQ(0x01020334, QV_vm_get_int(edt->qv_staticDataPtr));
    EXPECT_EQ(0x0A0B0C0D, QV_vm_get_int(edt->qv_staticDataPtr + 4));
    v = int_value(9);
    write_static_data(edt, QV_VAR_int, NULL, &v, 300, 4, 0, NULL, 0, 0);
    ASSERT_EQ(2, edt->DataNum);
    EXPECT_EQ(9, QV_vm_get_int(edt->qv_staticDataPtr + 8));
}

TEST(StaticImage, TablePointerAsDataOrAsCode)
{
    VmRun r;
    QVPP *edt = r.edt;
    // A static object: the word at position + offset, with a data fix-up.
    store_vtable_pointer(edt, 0x40, 4, &r.code, 0x100, 0);
    ASSERT_EQ(1, edt->DataNum);
    EXPECT_EQ(0x104, edt->pDataPos[0].pos);
    EXPECT_EQ(0x40, QV_vm_get_int(edt->qv_staticDataPtr));
    ASSERT_EQ(1, edt->qv_addrCnt);
    EXPECT_EQ(0xC0000000u, (unsigned int)edt->qv_addrPtr[0].addrPos);
    // A local object and the object register: code.
    QV_BUFFER code = { nullptr, 0, 0 };
    store_vtable_pointer(edt, 0x40, 4, &code, (int)(QV_ISVAR_LOCAL | 8), 0);
    EXPECT_EQ("03 40 00 00 00 03 02 08 00 00 00 02 20 04 00 00 00 20 1B 06 83", vm_hex(&code));
    code.cnt = 0;
    store_vtable_pointer(edt, 0x40, 4, &code, 0, 1);
    EXPECT_EQ("03 40 00 00 00 03 7C 04 00 00 00 7C 06 83", vm_hex(&code));
    free(code.buf);
}

}  // namespace
