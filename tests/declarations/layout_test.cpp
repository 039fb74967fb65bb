// Member, local and bit-field layout of the declaration path, on a hand-made
// statement state: where each field lands and what the list's size is.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/decl_private.h"

namespace {

struct Layout {
    QVPP *edt;
    STATEMENT_STATE st;
    explicit Layout(int mode)
    {
        edt = (QVPP *)calloc(1, sizeof(QVPP));
        memset(&st, 0, sizeof st);
        st.mode = mode;
        st.classAlign = 1;
    }
    ~Layout() { free(edt); }
    // The size the member list reports: running offset (or union maximum)
    // plus the open bit-field unit.
    int size() const
    {
        if (st.mode == STMT_MODE_UNION)
            return st.unionMax > pending_bitfield_bytes(&st) ? st.unionMax : pending_bitfield_bytes(&st);
        return st.running + pending_bitfield_bytes(&st);
    }
};

struct Field {
    int typeSize;       // 0: a plain member of size `width` bytes
    int width;
    int offset;         // expected
    int bit;            // expected bit position (bit-fields)
};

struct Case {
    const char *what;
    int mode;
    int packVal;
    Field fields[5];
    int count;
    int size;
};

}  // namespace

TEST(MemberLayout, FieldsLandWhereTheUnitsSay)
{
    static const Case cases[] = {
        { "int a:3, b:5, c:30", STMT_MODE_STRUCT, 0,
          { { 4, 3, 0, 0 }, { 4, 5, 0, 3 }, { 4, 30, 4, 0 } }, 3, 8 },
        { "char x:3; int y:4", STMT_MODE_STRUCT, 0, { { 1, 3, 0, 0 }, { 4, 4, 4, 0 } }, 2, 8 },
        { "int a:32; int b:32", STMT_MODE_STRUCT, 0, { { 4, 32, 0, 0 }, { 4, 32, 4, 0 } }, 2, 8 },
        { "int a:3; int :0; int b:2", STMT_MODE_STRUCT, 0,
          { { 4, 3, 0, 0 }, { 4, 0, 4, 0 }, { 4, 2, 4, 0 } }, 3, 8 },
        { "int a:3; char c", STMT_MODE_STRUCT, 0, { { 4, 3, 0, 0 }, { 0, 1, 4, 0 } }, 2, 5 },
        { "width 40 on int counts as 32", STMT_MODE_STRUCT, 0, { { 4, 40, 0, 0 }, { 4, 1, 4, 0 } }, 2, 8 },
        { "union: every bit-field at bit 0", STMT_MODE_UNION, 0,
          { { 4, 3, 0, 0 }, { 1, 7, 0, 0 }, { 0, 6, 0, 0 } }, 3, 6 },
        { "char c; int i", STMT_MODE_STRUCT, 0, { { 0, 1, 0, 0 }, { 0, 4, 4, 0 } }, 2, 8 },
        { "pack(1): char c; int i", STMT_MODE_STRUCT, 1, { { 0, 1, 0, 0 }, { 0, 4, 1, 0 } }, 2, 5 },
        { "locals: char c; double d", STMT_MODE_BLOCK, 0, { { 0, 1, 0, 0 }, { 0, 8, 4, 0 } }, 2, 12 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l(c.mode);
        l.edt->packVal = c.packVal;
        for (int k = 0; k < c.count; k++) {
            const Field &f = c.fields[k];
            int offset, bit = 0;
            if (f.typeSize)
                offset = decl_place_bitfield(l.edt, &l.st, f.typeSize, f.typeSize, f.width, &bit);
            else
                offset = place_declared_object(l.edt, &l.st, f.width, f.width > 8 ? 8 : f.width);
            EXPECT_EQ(offset, f.offset) << "field " << k;
            EXPECT_EQ(bit, f.bit) << "field " << k;
        }
        EXPECT_EQ(l.size(), c.size);
    }
}

TEST(MemberLayout, AlignmentRaisesAndLowersAsTheDeclarationSays)
{
    // align(16) raises a member and the class alignment; pack lowers it.
    Layout m(STMT_MODE_STRUCT);
    place_declared_object(m.edt, &m.st, 1, 1);
    m.edt->alignVal = 16;
    EXPECT_EQ(place_declared_object(m.edt, &m.st, 4, 4), 16);
    EXPECT_EQ(m.st.classAlign, 16);
    m.edt->alignVal = 0;
    m.edt->packVal = 2;
    EXPECT_EQ(place_declared_object(m.edt, &m.st, 8, 8), 20);
    EXPECT_EQ(m.st.classAlign, 16);

    // A local is aligned to 4 whatever its type; align(8) raises it and the
    // function's local alignment.
    Layout f(STMT_MODE_FUNCTION);
    EXPECT_EQ(place_declared_object(f.edt, &f.st, 2, 2), 0);
    EXPECT_EQ(place_declared_object(f.edt, &f.st, 8, 8), 4);
    f.edt->alignVal = 8;
    EXPECT_EQ(place_declared_object(f.edt, &f.st, 1, 1), 16);
    EXPECT_EQ(f.edt->loc_align, 8);
    EXPECT_EQ(f.st.running, 17);

    // Statics: natural alignment in the static area.
    Layout s(STMT_MODE_FILE);
    s.edt->qv_vapstatic = 5;
    EXPECT_EQ(decl_place_static_object(s.edt, 8, 8), 8);
    EXPECT_EQ(s.edt->qv_vapstatic, 16);
    EXPECT_EQ(decl_place_static_object(s.edt, 1, 1), 16);
}

TEST(MemberLayout, APlainMemberClosesTheOpenUnit)
{
    Layout l(STMT_MODE_STRUCT);
    int bit = 0;
    EXPECT_EQ(decl_place_bitfield(l.edt, &l.st, 2, 2, 3, &bit), 0);
    EXPECT_EQ(pending_bitfield_bytes(&l.st), 2);
    EXPECT_EQ(place_declared_object(l.edt, &l.st, 1, 1), 2);
    EXPECT_EQ(pending_bitfield_bytes(&l.st), 0);
    // A unit of another width after it starts aligned to its type.
    EXPECT_EQ(decl_place_bitfield(l.edt, &l.st, 4, 4, 1, &bit), 4);
    EXPECT_EQ(l.size(), 8);
}
