/*
 * Checks that qvapi.h keeps one constant's value and one structure's size.
 */
#include <gtest/gtest.h>
#include "qvapi.h"

TEST(Smoke, HeaderConstants)
{
    EXPECT_EQ(QV_INNER_BASE, 0x0EFFD8F0);
    EXPECT_EQ(sizeof(HASH_TABLE), 12u);
}
