// Class heads, enumerations and the words around declarators, compiled from
// pre-code. Bodies here are empty: member lists belong to the statement
// compiler.
#include "class_fixture.h"

using Specifiers = ClassTest;

// The outputs of one class-head compile, kept together so that a test can read several heads and
// compare them. pos is where the compile stopped and is the starting point for finding the next
// head.
struct ClassHead {
    int record = 0;
    int type = 0;
    int size = 0;
    int align = 0;
    int body = 0;
    int pos = 0;
};

static ClassHead read_class_head(ClassTest *t, QVPP *edt, unsigned char *pre, int count,
                                 int keywordPos, int keyword, int mode = STMT_MODE_FILE,
                                 int flags = 0)
{
    ClassHead s;
    // The class compiler starts behind the keyword, whose token is five bytes long: a head byte
    // and a 4-byte name position.
    s.pos = keywordPos + 5;
    s.record = compile_class_specifier(edt, pre, &s.pos, count, &s.type, &s.size, &s.align, keyword,
                                       0, mode, flags, 0, &s.body);
    (void)t;
    return s;
}

TEST_F(Specifiers, EmptyClassesHaveSizeOne)
{
    source("struct E {};\nunion U {};\n");
    ClassHead e = read_class_head(this, edt, pre, preCount, find_name("struct"), QV_KEYWORD_struct);
    ASSERT_GT(e.record, 0);
    EXPECT_EQ(e.size, 1);
    EXPECT_EQ(e.align, 1);
    EXPECT_EQ(e.body, 1);
    EXPECT_EQ(e.type, id("E"));
    // Size 1 alone could also mean a class with a single char, so the state bit records that the
    // class is empty.
    EXPECT_TRUE(IS_PARA_STATE(edt, e.record, QV_VSTATE_class_zeroSize));
    EXPECT_EQ(QV_var_head(edt, e.record)->type, QV_VAR_typedef);
    EXPECT_EQ(QV_var_head(edt, e.record)->baseType, QV_VAR_struct);
    // A defined class names itself as its class. The forward declaration in the next test shows
    // the other case, where this field leads to a different record.
    EXPECT_EQ(QV_var_head(edt, e.record)->structPos, e.record);
    EXPECT_EQ(pre[e.pos], ';');
    ClassHead u = read_class_head(this, edt, pre, preCount, find_name("union"), QV_KEYWORD_union);
    EXPECT_EQ(QV_var_head(edt, u.record)->baseType, QV_VAR_union);
    EXPECT_EQ(errors(), "");
}

TEST_F(Specifiers, ForwardDeclarationThenDefinition)
{
    source("class X; class X {};\n");
    int first = find_name("class");
    ClassHead f = read_class_head(this, edt, pre, preCount, first, QV_KEYWORD_class);
    // A declaration without a body has no size yet; this marker takes the place of a number, and
    // body stays 0.
    EXPECT_EQ(f.size, CLASS_SIZE_EXISTING);
    EXPECT_EQ(f.body, 0);
    ASSERT_GT(f.record, 0);
    int second = next_keyword(f.pos, QV_KEYWORD_class);
    ClassHead d = read_class_head(this, edt, pre, preCount, second, QV_KEYWORD_class);
    ASSERT_GT(d.record, 0);
    EXPECT_NE(d.record, f.record);
    // The two records are linked both ways. Looking up X still finds the forward record, so code
    // that needs the members has to follow structPos to the definition.
    EXPECT_EQ(QV_var_head(edt, f.record)->structPos, d.record);
    EXPECT_EQ(QV_VAR_FIELD(edt, d.record, VAR_class_nobodyPos, int), f.record);
    EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, id("X")), f.record) << "the name keeps its first record";
}

TEST_F(Specifiers, HeadErrors)
{
    // Three faults of different weight: a type word as the name, a base that is not declared, and
    // a uuid that is too short. Each head is searched for from where the one before it stopped, so
    // recovery must leave a usable position.
    source("struct int {}; struct D : B { }; struct declspec(uuid(\"12\")) G {};\n");
    int p = find_name("struct");
    ClassHead r = read_class_head(this, edt, pre, preCount, p, QV_KEYWORD_struct);
    // Without a usable name no record is made, unlike the two cases that follow.
    EXPECT_EQ(r.record, 0);
    EXPECT_EQ(r.size, CLASS_SIZE_NOTHING);
    EXPECT_EQ(count(2628), 1);
    EXPECT_EQ(pre[r.pos], ';') << "the body is skipped";
    ClassHead b = read_class_head(this, edt, pre, preCount, next_keyword(r.pos, QV_KEYWORD_struct),
                                  QV_KEYWORD_struct);
    EXPECT_EQ(b.size, 1) << "an unknown base is dropped; the class is still defined";
    EXPECT_EQ(count(2504), 1);
    EXPECT_EQ(pre[b.pos], ';');
    ClassHead g = read_class_head(this, edt, pre, preCount, next_keyword(b.pos, QV_KEYWORD_struct),
                                  QV_KEYWORD_struct);
    EXPECT_EQ(count(2778), 1);
    // A malformed uuid is reported, but the class itself is still recorded.
    EXPECT_GT(g.record, 0);
}

TEST_F(Specifiers, UuidIsStoredWithTheClass)
{
    source("struct declspec(uuid(\"{00112233-4455-6677-8899-aabbccddeeff}\")) I {};\n");
    ClassHead s = read_class_head(this, edt, pre, preCount, find_name("struct"), QV_KEYWORD_struct);
    ASSERT_GT(s.record, 0);
    EXPECT_EQ(errors(), "");
    int g = QV_get_GUIDpos(edt, s.record);
    ASSERT_GT(g, 0);
    // The first three fields are stored with their low byte first, so 00112233 becomes 33 22 11 00
    // and 4455 becomes 55 44. The last eight bytes stay in the order written.
    const unsigned char want[16] = { 0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                     0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff };
    EXPECT_EQ(memcmp(edt->arg_defPtr + g, want, 16), 0);
}

// A forward declaration carries the uuid (a coclass never defined); the
// definition that follows keeps it, and a different one is C3121.
TEST_F(Specifiers, UuidOnAForwardDeclaration)
{
    source("struct declspec(uuid(\"00021401-0000-0000-C000-000000000046\")) L;\n"
           "struct L { int a; };\n"
           "struct M; struct declspec(uuid(\"00000001-0000-0000-0000-000000000000\")) M;\n"
           "struct declspec(uuid(\"00000002-0000-0000-0000-000000000000\")) M;\n");
    ClassHead f = read_class_head(this, edt, pre, preCount, find_name("struct"), QV_KEYWORD_struct);
    ASSERT_GT(f.record, 0);
    int g = QV_get_GUIDpos(edt, f.record);
    ASSERT_GT(g, 0);
    // 00021401 is stored low byte first, as 01 14 02 00.
    EXPECT_EQ(edt->arg_defPtr[g], 0x01);
    EXPECT_EQ(edt->arg_defPtr[g + 1], 0x14);
    ClassHead d = read_class_head(this, edt, pre, preCount, next_keyword(f.pos, QV_KEYWORD_struct),
                                  QV_KEYWORD_struct);
    ASSERT_GT(d.record, 0);
    EXPECT_EQ(d.size, 4);
    // The definition has no uuid of its own and yields the very same position in arg_defPtr, not a
    // second copy.
    EXPECT_EQ(QV_get_GUIDpos(edt, d.record), g);
    ClassHead m = read_class_head(this, edt, pre, preCount, next_keyword(d.pos, QV_KEYWORD_struct),
                                  QV_KEYWORD_struct);
    // M is first declared without a uuid and then with one, so the later forward declaration must
    // be able to add it.
    ClassHead m2 = read_class_head(this, edt, pre, preCount, next_keyword(m.pos, QV_KEYWORD_struct),
                                   QV_KEYWORD_struct);
    ASSERT_GT(m2.record, 0);
    int mg = QV_get_GUIDpos(edt, m2.record);
    ASSERT_GT(mg, 0) << "the uuid of a repeated forward declaration";
    EXPECT_EQ(edt->arg_defPtr[mg], 0x01);
    // This has to be checked before the last head is read, because that one repeats M with another
    // uuid and is meant to fail.
    EXPECT_EQ(errors(), "");
    read_class_head(this, edt, pre, preCount, next_keyword(m2.pos, QV_KEYWORD_struct), QV_KEYWORD_struct);
    EXPECT_EQ(count(3121), 1);
}

TEST_F(Specifiers, TypedefNamesAnAnonymousClass)
{
    source("typedef struct { } T;\n");
    // The typedef flag tells the class compiler to look behind the body for a name; without a tag
    // in the head, T becomes the name of the class itself.
    ClassHead s = read_class_head(this, edt, pre, preCount, find_name("struct"), QV_KEYWORD_struct,
                                  STMT_MODE_FILE, CLASS_SPEC_TYPEDEF);
    ASSERT_GT(s.record, 0);
    EXPECT_EQ(s.type, id("T"));
    EXPECT_EQ(QV_PARA_NAME(edt, s.record), id("T"));
}

TEST_F(Specifiers, EnumeratorValuesAndRanges)
{
    source("enum E { A, B = 5, D };\n"
           "enum F : unsigned char { X = 255, Y };\n"
           "enum G : char { P = -128, Q = 128 };\n"
           "enum H : long long { Z = 0x100000000 };\n"
           "enum N { , };\n");
    struct Want { const char *name; long long value; };
    int p = 0;
    // The five enumerations are compiled in order, each search starting where the last one
    // stopped. The values are looked up afterwards, since unscoped enumerators stay reachable by
    // name.
    for (int i = 0; i < 5; i++) {
        ClassHead e = read_class_head(this, edt, pre, preCount, next_keyword(p, QV_KEYWORD_enum),
                                      QV_KEYWORD_enum);
        if (i == 0) {
            EXPECT_EQ(e.size, 4);
            // For an enumeration the align output carries the kind of the underlying type; the
            // alignment in bytes is in bitPos, as the check on H shows.
            EXPECT_EQ(e.align, QV_VAR_int);
            EXPECT_TRUE(IS_PARA_STATE(edt, e.record, QV_VSTATE_valued));
        }
        if (i == 3) {
            // H's value 0x100000000 needs 33 bits, so it shows that the 8-byte type is used for
            // storage and not just for the size.
            EXPECT_EQ(e.size, 8);
            EXPECT_EQ(QV_var_head(edt, e.record)->bitPos, 8);
        }
        p = e.pos;
    }
    // An enumerator without a value is one more than the last: D is 5 + 1, and Y is 255 + 1. Y and
    // Q keep their values of 256 and 128 even though their types cannot hold them, so the error
    // does not change what later code reads.
    Want wants[] = { { "A", 0 }, { "B", 5 }, { "D", 6 }, { "X", 255 }, { "Y", 256 }, { "P", -128 },
                     { "Q", 128 }, { "Z", 0x100000000LL } };
    for (const Want &w : wants) {
        int r = QV_hashGetKey(edt->qv_hashptr, id(w.name));
        ASSERT_GT(r, 0) << w.name;
        EXPECT_EQ(QV_var_head(edt, r)->type, QV_VAR_enum) << w.name;
        long long v;
        // The value is copied out bytewise because a position in the table need not be aligned for
        // an 8-byte read.
        memcpy(&v, edt->qv_sTable + r + VAR_ENUMVALpos, 8);
        EXPECT_EQ(v, w.value) << w.name;
    }
    // The two are Y, above 255, and Q, above 127. X = 255 and P = -128 lie exactly on the limits
    // and pass.
    EXPECT_EQ(count(4369), 2) << errors();
    EXPECT_NE(errors().find("\"Y\": enum value \"256\" cannot be defined as \"unsigned char\""),
              std::string::npos) << errors();
    // The lone comma in N gives one syntax error and no more.
    EXPECT_EQ(count(2059), 1);
}

TEST_F(Specifiers, ScopedEnumerationKeepsItsEnumerators)
{
    source("enum class K : short { R, S };\n");
    /* The statement compiler reads `enum class` and hands over the rest. */
    ClassHead s = read_class_head(this, edt, pre, preCount, next_keyword(0, QV_KEYWORD_class),
                                  QV_KEYWORD_enum, STMT_MODE_FILE, CLASS_SPEC_SCOPED_ENUM);
    ASSERT_GT(s.record, 0);
    EXPECT_EQ(s.size, 2);
    EXPECT_EQ(s.align, QV_VAR_short);
    EXPECT_EQ(QV_var_head(edt, s.record)->bitPos, 2) << "alignment, so the enumeration reads as defined";
    EXPECT_TRUE(IS_PARA_STATE(edt, s.record, QV_VSTATE_enumclass));
    // Scoped enumerators are stored as the enumeration's extra data, one blank record each, and
    // refer back to it through structPos. That is where a lookup of K::R has to search, since the
    // plain name R leads nowhere.
    EXPECT_EQ(EXDATlen(edt, s.record), 2 * VAR_BLANK_HEAD);
    int r = s.record + VAR_HEAD_SIZE;
    EXPECT_EQ(QV_PARA_NAME(edt, r), id("R"));
    EXPECT_EQ(QV_var_head(edt, r)->structPos, s.record);
    EXPECT_EQ(QV_hashGetKey(edt->qv_hashptr, id("R")), 0) << "not visible at file scope";
    EXPECT_EQ(errors(), "");
}

TEST_F(Specifiers, AlignValues)
{
    // The fourth member is the alignment wanted, the last one the error code, with 0 for none. A
    // refused value still counts as read: align(3) gives 1 with an alignment of 0, so the caller
    // moves on past it. Mode 1 accepts 128 and refuses 256, which mode 0 allows. "align 8" has no
    // parentheses and is not read at all.
    struct Case { const char *text; int mode; int read; int value; int err; } cases[] = {
        { "align(8)", 1, 1, 8, 0 },
        { "align(128)", 1, 1, 128, 0 },
        { "align(256)", 1, 1, 0, 4085 },
        { "align(256)", 0, 1, 256, 0 },
        { "align(3)", 0, 1, 0, 4084 },
        { "(16)", 0, 1, 16, 0 },
        { "align 8", 0, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        source(c.text);
        // The result is left in the compile's shared state, so a value from the case before could
        // otherwise pass for this one's.
        edt->alignVal = 0;
        // Errors add up over all cases, so each case is measured against the count before it.
        int before = count(c.err);
        int pos = 0;
        EXPECT_EQ(parse_align_value(edt, pre, &pos, preCount, c.mode, 0) != 0, c.read != 0) << c.text;
        EXPECT_EQ(edt->alignVal, c.value) << c.text;
        if (c.err) {
            EXPECT_EQ(count(c.err), before + 1) << c.text;
        }
    }
    source("align(4) name");
    int pos = 0;
    // With mode -1 the result is the name behind the alignment instead of a flag, and the position
    // stops on that name without consuming it.
    EXPECT_EQ(parse_align_value(edt, pre, &pos, preCount, -1, 0), id("name"));
    EXPECT_EQ(pos, find_name("name"));
}

TEST_F(Specifiers, TrailingWords)
{
    // classHead decides which words count: const alone gives no bits in a class head, but is
    // accepted after a function. A repeated const sets its bit once, and throw(int) covers its
    // parenthesized list, since mutable behind it is still found.
    struct Case { const char *text; int classHead; int bits; } cases[] = {
        { "const volatile override", 0, TRAIL_CONST | TRAIL_VOLATILE | TRAIL_OVERRIDE },
        { "final sealed", 1, TRAIL_FINAL | TRAIL_SEALED },
        { "const", 1, 0 },
        { "const const", 0, TRAIL_CONST },
        { "throw(int) mutable", 0, TRAIL_THROW | TRAIL_MUTABLE },
    };
    for (const Case &c : cases) {
        source(c.text);
        int pos = 0, next = 0;
        EXPECT_EQ(parse_trailing_specifiers(edt, pre, &pos, preCount, &next, c.classHead), c.bits) << c.text;
    }
}
