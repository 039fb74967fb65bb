// Layout of classes with bases: the base-path rows and their offsets, and
// the virtual-function table lists with the table pointer they place.
#include "class_fixture.h"

// Compiles small struct hierarchies and compares the resulting symbol records with layouts worked
// out by hand. compile_classes runs the class compiler over the pre-code that source() left and
// returns one record position per struct, in source order, which is why the tests pick their
// classes by index. The tests then read the base rows in pvirBuf, the slot groups in pvirfPtr and
// the members in each record's extra data. source() has to run first, since the walk reads the
// fixture's pre and preCount.
class BaseLayout : public ClassTest {
protected:
    /* Compiles every class specifier of the source in order; their records. */
    std::vector<int> compile_classes()
    {
        std::vector<int> records;
        int p = 0;
        for (;;) {
            // next_keyword gives preCount when no struct is left, which ends the loop.
            int k = next_keyword(p, QV_KEYWORD_struct);
            if (k >= preCount)
                break;
            // The keyword token takes five bytes, a head byte and a 4-byte name position, and the
            // class compiler expects to start behind it.
            int pos = k + 5, type = 0, size = 0, align = 0, body = 0;
            records.push_back(compile_class_specifier(edt, pre, &pos, preCount, &type, &size, &align,
                                                      QV_KEYWORD_struct, 0, STMT_MODE_FILE, 0, 0, &body));
            // The search resumes where the class compiler stopped, so what it has already consumed
            // is not compiled a second time.
            p = pos;
        }
        return records;
    }
};

namespace {

/* The groups of a class's list as {function name id, introducing class} per slot. */
std::vector<std::vector<std::pair<int, int>>> groups_of(QVPP *edt, int cls)
{
    std::vector<std::vector<std::pair<int, int>>> out;
    // The list starts two ints behind the position in VAR_LastPos. Each group is a count n
    // followed by n ints, and a count of zero or less ends the list.
    int p = QV_VAR_FIELD(edt, cls, VAR_LastPos, int) + 2;
    while (p < edt->virfcnt && edt->pvirfPtr[p] > 0) {
        int n = edt->pvirfPtr[p];
        std::vector<std::pair<int, int>> g;
        // Slots are pairs of function record and introducing class, so n = 6 gives three slots and
        // the next group's count lies 7 ints further on.
        for (int k = 0; k < n / 2; k++)
            g.push_back({QV_PARA_NAME(edt, edt->pvirfPtr[p + 1 + 2 * k]), edt->pvirfPtr[p + 2 + 2 * k]});
        out.push_back(g);
        p += 1 + n;
    }
    return out;
}

// Finds a member by walking the records in the class's extra data and returns its stored value,
// which for a data member is its byte offset. The first record of that name wins, and -1 means
// there is none.
int member_offset(QVPP *edt, int cls, int name)
{
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    // Records differ in length, so each step uses the record's own size. The bound makes sure that
    // a whole header is left before the name is read.
    for (int m = first; m + VAR_BLANK_HEAD <= stop; m += THIS_ITEM_LEN(edt, m))
        if (QV_PARA_NAME(edt, m) == name)
            return GET_PARA_VALUE(edt, m);
    return -1;
}

}  // namespace

TEST_F(BaseLayout, RowsOfABaseReachedTwice)
{
    // B and E take 8 bytes each, an A of 4 and an int of their own. In D that puts B at 0, E at 8
    // and d at 16, for a size of 20.
    source("struct A { int a; }; struct B : A { int b; }; struct E : A { int e; };\n"
           "struct D : B, E { int d; };\n");
    std::vector<int> r = compile_classes();
    ASSERT_EQ(r.size(), 4u);
    int A = r[0], B = r[1], E = r[2], D = r[3];
    // The first base's record sits at the start of D's extra data and holds the range of D's rows,
    // with end exclusive.
    int first = D + VAR_HEAD_SIZE;
    int begin = QV_VAR_FIELD(edt, first, VAR_BASE_begin, int);
    int end = QV_VAR_FIELD(edt, first, VAR_BASE_end, int);
    ASSERT_EQ(end - begin, 4);
    // Rows run depth first: each direct base is followed by its own bases. Offsets count from the
    // start of D, so the A inside E is at 8 + 0. Both rows of A carry same_num 1, which marks the
    // base as reached more than once.
    const int bases[4] = { B, A, E, A };
    const int offsets[4] = { 0, 0, 8, 8 };
    const int same[4] = { 0, 1, 0, 1 };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(edt->pvirBuf[begin + i].varParapos, bases[i]) << i;
        EXPECT_EQ(edt->pvirBuf[begin + i].virpos, offsets[i]) << i;
        EXPECT_EQ(edt->pvirBuf[begin + i].same_num, same[i]) << i;
    }
    // A alone would be ambiguous in D; the one-step path through E selects the second copy, at 8.
    int pathE[1] = { E };
    EXPECT_EQ(get_base_offset(edt, D, A, 1, pathE), 8);
    EXPECT_EQ(get_base_offset(edt, D, E, 0, NULL), 8);
    EXPECT_EQ(member_offset(edt, D, id("d")), 16);
    EXPECT_EQ(QV_VAR_FIELD(edt, D, VAR_SIZEpos, int), 20);
    int len = 0;
    EXPECT_TRUE(has_base_path(edt, D, A, &len));
    // The length counts inheritance steps, D to B to A.
    EXPECT_EQ(len, 2);
    EXPECT_FALSE(has_base_path(edt, A, D, NULL));
    check_ambiguous_base(edt, D, A, 0, A);
    EXPECT_EQ(count(2385), 1);
    // With the fourth argument set the same ambiguity is not reported. The count covers the whole
    // compile, so it has to stay at 1.
    check_ambiguous_base(edt, D, A, 1, A);
    EXPECT_EQ(count(2385), 1) << "quiet";
}

/* A virtual base reached through two bases is one row, placed after the
 * non-virtual part; each class with virtual bases has its table pointer
 * (own, or its first base's), and the virtual-base index follows the rows. */
TEST_F(BaseLayout, VirtualBasesAreOneRowAfterTheNonVirtualPart)
{
    source("struct A { int a; }; struct B : virtual A { int b; }; struct E : virtual A { int e; };\n"
           "struct D : B, E { int d; };\n"
           "struct N { int n; }; struct F : N, virtual A { int f; };\n"
           "struct G : virtual A, B { int g; };\n"
           "struct P { virtual void f(); }; struct H : virtual P, B { int h; };\n");
    std::vector<int> r = compile_classes();
    ASSERT_EQ(r.size(), 9u);
    // N (r[4]) and P (r[7]) are skipped, since they serve just as bases of F and H.
    int A = r[0], B = r[1], E = r[2], D = r[3], F = r[5], G = r[6], H = r[8];
    int first = D + VAR_HEAD_SIZE;
    int begin = QV_VAR_FIELD(edt, first, VAR_BASE_begin, int);
    int end = QV_VAR_FIELD(edt, first, VAR_BASE_end, int);
    ASSERT_EQ(end - begin, 3);
    // A keeps the row where it is first met, below B, although its storage comes last. B's table
    // pointer and b fill 0 to 7, E's fill 8 to 15, d is at 16, and A follows at 20. Row order
    // therefore says nothing about offset order.
    const int bases[3] = { B, A, E };
    const int offsets[3] = { 0, 20, 8 };
    const int isVirtual[3] = { 0, 1, 0 };
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(edt->pvirBuf[begin + i].varParapos, bases[i]) << i;
        EXPECT_EQ(edt->pvirBuf[begin + i].virpos, offsets[i]) << i;
        EXPECT_EQ(edt->pvirBuf[begin + i].is_virtual, isVirtual[i]) << i;
        EXPECT_EQ(edt->pvirBuf[begin + i].same_num, 0) << i;
    }
    // The real size leaves out virtual bases: 20 bytes, to which the 4 of A are added for the full
    // 24.
    EXPECT_EQ(QV_VAR_FIELD(edt, first, VAR_BASE_realsize, int), 20);
    EXPECT_EQ(QV_VAR_FIELD(edt, D, VAR_SIZEpos, int), 24);
    EXPECT_EQ(vbptr_offset(edt, B), 0);
    EXPECT_EQ(vbptr_offset(edt, D), 0) << "shared with B";
    EXPECT_EQ(vbptr_offset(edt, F), 4) << "after the non-virtual base";
    EXPECT_EQ(vbptr_offset(edt, G), 0) << "B goes first: shared";
    EXPECT_EQ(vbptr_offset(edt, H), 8) << "own: the virtual base P is written before B";
    // Virtual bases are numbered from 1, and 0 is the answer for B, which is not a virtual base of
    // D. virtual_base_at is the inverse of this lookup.
    EXPECT_EQ(find_virtual_base_index(edt, D, A), 1);
    EXPECT_EQ(find_virtual_base_index(edt, D, B), 0);
    EXPECT_EQ(virtual_base_at(edt, D, 1), A);
    EXPECT_EQ(virtual_base_offset(edt, D, A), 20);
    EXPECT_EQ(count(2584), 0) << "G names A again, virtually";
}

TEST_F(BaseLayout, TablePointersAndSlots)
{
    source("struct A { int x; };\n"
           "struct B : A { virtual void f(); };\n"
           "struct W { double d; virtual void f(); };\n"
           "struct P { virtual void f(); virtual void g(); };\n"
           "struct Q : P { void g(); virtual void h(); };\n"
           "struct R : P { void f() const override; };\n");
    std::vector<int> r = compile_classes();
    ASSERT_EQ(r.size(), 6u);
    // A's record and R's are not needed: R is there for the error counted at the end.
    int B = r[1], W = r[2], P = r[3], Q = r[4];
    /* A pointer goes in front of the base without a table. */
    EXPECT_EQ(QV_VAR_FIELD(edt, B, VAR_SIZEpos, int), 8);
    EXPECT_EQ(GET_PARA_VALUE(edt, B + VAR_HEAD_SIZE), 4) << "A moved behind the pointer";
    // The field holds the pointer's size in bytes, not a plain yes or no: 4 here, 8 for W.
    EXPECT_EQ(QV_VAR_FIELD(edt, B, VAR_HASVIRTUALpos, unsigned char), 4);
    /* An 8-aligned class gets an 8-byte pointer. */
    EXPECT_EQ(QV_VAR_FIELD(edt, W, VAR_HASVIRTUALpos, unsigned char), 8);
    EXPECT_EQ(member_offset(edt, W, id("d")), 8);
    EXPECT_EQ(QV_VAR_FIELD(edt, W, VAR_SIZEpos, int), 16);
    /* Q shares P's pointer: one group, g replaced, h appended. */
    auto g = groups_of(edt, Q);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].size(), 3u);
    EXPECT_EQ(g[0][0], std::make_pair(id("f"), P));
    // A replaced slot keeps the class that introduced it, so g still belongs to P, while h is new
    // in Q.
    EXPECT_EQ(g[0][1], std::make_pair(id("g"), P));
    EXPECT_EQ(g[0][2], std::make_pair(id("h"), Q));
    EXPECT_EQ(QV_VAR_FIELD(edt, Q, VAR_SIZEpos, int), 4);
    int slot = -1;
    // From the list's start, + 1 passes the group's count and + 2 passes the pair of f, which
    // leaves the function record of slot 1.
    int qg = edt->pvirfPtr[QV_VAR_FIELD(edt, Q, VAR_LastPos, int) + 2 + 1 + 2];
    EXPECT_EQ(find_vtable_slot(edt, Q, qg, &slot), P);
    EXPECT_EQ(slot, 1);
    EXPECT_NE(qg, edt->pvirfPtr[QV_VAR_FIELD(edt, P, VAR_LastPos, int) + 2 + 1 + 2]) << "Q's own g";
    /* const-ness differs: nothing is overridden. */
    EXPECT_EQ(count(3668), 1);
}
