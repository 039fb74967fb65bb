// Operand conversions of binary operators on hand-built VM code: constants
// rewritten in their push, conversions inserted after the left operand, the
// operator instruction, constant chains, pointer arithmetic and its errors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "compiler/expr/levels.h"
#include "compiler/expr/vmcode.h"

namespace {

// A piece of VM code as a plain value. Expected code is built from such pieces and compared whole
// with ==, so a stray, missing or misplaced byte fails a test, not only a wrong result.
typedef std::vector<unsigned char> Bytes;

// Appends a 6-byte instruction: the opcode, the 4 bytes of v from the lowest up, and the opcode
// again. For example, v = 4 gives op 04 00 00 00 op.
void put_int(Bytes &b, int op, int v)
{
    b.push_back((unsigned char)op);
    for (int i = 0; i < 4; i++)
        b.push_back((unsigned char)(v >> (8 * i)));
    b.push_back((unsigned char)op);
}

// The 64-bit form takes 10 bytes, 4 more than put_int writes. This difference is what the adjust
// values 104 and -4 further down come from.
void put_long(Bytes &b, long long v)
{
    b.push_back(QV_CODE_lpush);
    for (int i = 0; i < 8; i++)
        b.push_back((unsigned char)(v >> (8 * i)));
    b.push_back(QV_CODE_lpush);
}

// Doubles and floats travel through the pushes as raw bits. The argument type picks the overload,
// so 1.0 gives 8 bytes for an lpush and 1.0f gives 4 for an ipush; dropping the f suffix would
// build a different constant.
long long bits_of(double d)
{
    long long v;
    // Copying the bytes keeps the exact bit pattern; a cast of the value would convert 1.5 to 1.
    memcpy(&v, &d, 8);
    return v;
}

int bits_of(float f)
{
    int v;
    memcpy(&v, &f, 4);
    return v;
}

// A conversion instruction takes 4 bytes: the opcode, the source kind, the target kind and the
// opcode again.
void put_v2v(Bytes &b, int from, int to)
{
    b.push_back(QV_CODE_var2var);
    b.push_back((unsigned char)from);
    b.push_back((unsigned char)to);
    b.push_back(QV_CODE_var2var);
}

// A local variable at frame offset `at`, loaded with `load`.
Bytes var(int at, int load)
{
    // Always 7 bytes, a 6-byte push of the offset and a 1-byte load, so a left operand built here
    // ends at offset 7.
    Bytes b;
    put_int(b, QV_CODE_autopush, at);
    b.push_back((unsigned char)load);
    return b;
}

Bytes ipush(int v)
{
    Bytes b;
    put_int(b, QV_CODE_ipush, v);
    return b;
}

Bytes lpush(long long v)
{
    Bytes b;
    put_long(b, v);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const Bytes &p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// A single instruction byte. The parentheses matter: Bytes(1, o) is one element with the value o,
// while braces would make a list of two.
Bytes op(int o) { return Bytes(1, (unsigned char)o); }

// Attributes of a non-constant value. The zeroed rest matters: varStars 0 means no pointer, and
// exp_type 0 is what the error test later reads as "not a constant".
QV_VAR_ATTR scalar(int kind, int size)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    a.varType = a.varBaseType = (unsigned char)kind;
    a.varBaseSize = size;
    return a;
}

// The value is held as 64 bits whatever the kind, so a double has to come in through bits_of(). A
// 4-byte -1 is stored sign-extended, while the uint 0xFFFFFFFF stays 4294967295.
QV_VAR_ATTR constant(int kind, int size, long long v)
{
    QV_VAR_ATTR a = scalar(kind, size);
    a.exp_type = QV_EXPIS_const;
    a.vInt64 = v;
    return a;
}

// Only varType changes to the address kind. varBaseType and varBaseSize go on describing the
// element pointed to, and that size is the step of pointer arithmetic: 4 for an int pointer, 8 for
// a double pointer.
QV_VAR_ATTR pointer_to(int kind, int size)
{
    QV_VAR_ATTR a = scalar(kind, size);
    a.varType = QV_VAR_address;
    a.varStars = 1;
    return a;
}

// Holds a zeroed compiler state and one code buffer per test. A test usually calls set() with the
// left operand, keeps the returned length as the left operand's end, calls append() with the right
// operand, runs the function under test and compares bytes().
class Conversions : public testing::Test {
protected:
    QVPP *edt = nullptr;
    QV_BUFFER code = {};

    void SetUp() override
    {
        // Zeroed memory makes the error count and the error reason start at 0 for each test.
        edt = (QVPP *)calloc(1, sizeof(QVPP));
        edt->nowr_warn = 1;     // count diagnostics without printing them
    }
    void TearDown() override
    {
        // The buffer comes from malloc in set(), or is still null in a test that never sets any
        // code; free accepts both.
        free(code.buf);
        free(edt);
    }
    // Starts the code with the given bytes; returns their length.
    int set(const Bytes &b)
    {
        free(code.buf);
        // The 64 spare bytes leave room for the conversions and operators the tested functions
        // add. len records this capacity, cnt the bytes in use.
        code.buf = (char *)malloc(b.size() + 64);
        memcpy(code.buf, b.data(), b.size());
        code.cnt = (int)b.size();
        code.len = (int)b.size() + 64;
        return code.cnt;
    }
    void append(const Bytes &b)
    {
        // The old code is copied out first, because set() frees the buffer before it fills a new
        // one.
        Bytes all = bytes();
        all.insert(all.end(), b.begin(), b.end());
        set(all);
    }
    Bytes bytes() const { return Bytes(code.buf, code.buf + code.cnt); }
};

// The right operand's push is already in the code when the operator is emitted, so folding means
// rewriting bytes at the end of the buffer. The expected code shows one push and one operator
// where two of each would otherwise stand.
TEST_F(Conversions, IntegerConstantChainsFold)
{
    QV_VAR_ATTR i = scalar(QV_VAR_int, 4), r = constant(QV_VAR_int, 4, 2);
    Bytes x = var(8, QV_CODE_iload);
    // x + 1 + 2: one push of 3.
    set(cat({ x, ipush(1), op(QV_CODE_iadd), ipush(2) }));
    emit_binary_opcode(edt, &code, &i, &r, QV_OP_ADD);
    EXPECT_EQ(cat({ x, ipush(3), op(QV_CODE_iadd) }), bytes());
    // x - 1 + 2: a subtraction of -1.
    set(cat({ x, ipush(1), op(QV_CODE_isub), ipush(2) }));
    // The existing subtraction is kept, so its constant becomes 1 - 2 = -1, and x - (-1) equals x
    // + 1.
    emit_binary_opcode(edt, &code, &i, &r, QV_OP_ADD);
    EXPECT_EQ(cat({ x, ipush(-1), op(QV_CODE_isub) }), bytes());
    // (x + 2) * 3: x * 3 + 6.
    set(cat({ x, ipush(2), op(QV_CODE_iadd), ipush(3) }));
    // The multiplication moves inside the sum: the push of 2 becomes 3, the operator becomes imul,
    // and 2 * 3 = 6 is added after it.
    emit_binary_opcode(edt, &code, &i, &r, QV_OP_MUL);
    EXPECT_EQ(cat({ x, ipush(3), op(QV_CODE_imul), ipush(6), op(QV_CODE_iadd) }), bytes());
    // (x - 2) * 3 stays as it is.
    set(cat({ x, ipush(2), op(QV_CODE_isub), ipush(3) }));
    emit_binary_opcode(edt, &code, &i, &r, QV_OP_MUL);
    EXPECT_EQ(cat({ x, ipush(2), op(QV_CODE_isub), ipush(3), op(QV_CODE_imul) }), bytes());
    // 64-bit: v + 1 - 5 becomes v + -4.
    QV_VAR_ATTR l = scalar(QV_VAR_int64, 8);
    Bytes v = var(16, QV_CODE_lload);
    set(cat({ v, lpush(1), op(QV_CODE_ladd), lpush(5) }));
    // The attribute r still says 2 while the code pushes 5. The expected -4 is 1 - 5, so the fold
    // has to take its number from the push and not from the attribute.
    emit_binary_opcode(edt, &code, &l, &r, QV_OP_SUB);
    EXPECT_EQ(cat({ v, lpush(-4), op(QV_CODE_ladd) }), bytes());
}

// Regrouping would change results. With x = 1, (x + 1e20) - 1e20 is 0 in doubles, because the 1 is
// lost in the first addition, whereas folding the constants to 0 would give 1.
TEST_F(Conversions, FloatingConstantsAreNotReassociated)
{
    QV_VAR_ATTR d = scalar(QV_VAR_double, 8), r = constant(QV_VAR_double, 8, bits_of(1e20));
    Bytes x = var(8, QV_CODE_dload);
    set(cat({ x, lpush(bits_of(1e20)), op(QV_CODE_dadd), lpush(bits_of(1e20)) }));
    emit_binary_opcode(edt, &code, &d, &r, QV_OP_SUB);
    EXPECT_EQ(cat({ x, lpush(bits_of(1e20)), op(QV_CODE_dadd), lpush(bits_of(1e20)),
                    op(QV_CODE_dsub) }), bytes());
    QV_VAR_ATTR f = scalar(QV_VAR_float, 4);
    Bytes y = var(8, QV_CODE_fload);
    set(cat({ y, ipush(bits_of(0.1f)), op(QV_CODE_fadd), ipush(bits_of(0.2f)) }));
    // The right attribute is still the double constant here, yet fadd is expected: the instruction
    // follows the kind of the left operand.
    emit_binary_opcode(edt, &code, &f, &r, QV_OP_ADD);
    EXPECT_EQ(cat({ y, ipush(bits_of(0.1f)), op(QV_CODE_fadd), ipush(bits_of(0.2f)),
                    op(QV_CODE_fadd) }), bytes());
}

TEST_F(Conversions, OperandsThatCannotChangeTheValueAreDropped)
{
    // An empty kept means that both the push and the operator vanish and only x remains. Otherwise
    // kept is the operator expected after an untouched push. The line field names the failing row
    // in the message.
    struct { int line; int kind; int size; int load; Bytes right; int op; Bytes kept; } cases[] = {
        { __LINE__, QV_VAR_int, 4, QV_CODE_iload, ipush(1), QV_OP_MUL, {} },
        { __LINE__, QV_VAR_uint, 4, QV_CODE_iload, ipush(1), QV_OP_DIV, {} },
        { __LINE__, QV_VAR_int, 4, QV_CODE_iload, ipush(0), QV_OP_OR, {} },
        { __LINE__, QV_VAR_int, 4, QV_CODE_iload, ipush(0), QV_OP_XOR, {} },
        { __LINE__, QV_VAR_int64, 8, QV_CODE_lload, lpush(1), QV_OP_DIV, {} },
        { __LINE__, QV_VAR_double, 8, QV_CODE_dload, lpush(bits_of(1.0)), QV_OP_MUL, {} },
        { __LINE__, QV_VAR_float, 4, QV_CODE_fload, ipush(bits_of(1.0f)), QV_OP_DIV, {} },
        // Not identities: x & 0, x * 0, x + 0.0 (-0.0 + 0.0 is +0.0), 1 as a
        // double of an int operation.
        { __LINE__, QV_VAR_int, 4, QV_CODE_iload, ipush(0), QV_OP_AND, op(QV_CODE_iand) },
        { __LINE__, QV_VAR_int, 4, QV_CODE_iload, ipush(0), QV_OP_MUL, op(QV_CODE_imul) },
        { __LINE__, QV_VAR_double, 8, QV_CODE_dload, lpush(0), QV_OP_ADD, op(QV_CODE_dadd) },
        { __LINE__, QV_VAR_double, 8, QV_CODE_dload, lpush(1), QV_OP_MUL, op(QV_CODE_dmul) },
    };
    for (auto &c : cases) {
        // The right attribute is a copy of the left one and is not marked constant, so the dropped
        // operand has to be recognised from its push in the code.
        QV_VAR_ATTR a = scalar(c.kind, c.size), r = a;
        Bytes x = var(8, c.load);
        set(cat({ x, c.right }));
        emit_binary_opcode(edt, &code, &a, &r, c.op);
        Bytes want = c.kept.empty() ? x : cat({ x, c.right, c.kept });
        EXPECT_EQ(want, bytes()) << "line " << c.line;
    }
}

TEST_F(Conversions, InstructionByOperationAndKind)
{
    // Signed and unsigned kinds need separate instructions for division, remainder, right shift
    // and ordering, since the same bits give other results: -1 < 1 holds for int but not for uint.
    // Pointers order as unsigned ints.
    struct { int line; int op; QV_VAR_ATTR result; int want; } cases[] = {
        { __LINE__, QV_OP_DIV, scalar(QV_VAR_int, 4), QV_CODE_idiv },
        { __LINE__, QV_OP_DIV, scalar(QV_VAR_uint, 4), QV_CODE_uidiv },
        { __LINE__, QV_OP_MOD, scalar(QV_VAR_int64, 8), QV_CODE_lrem },
        { __LINE__, QV_OP_MOD, scalar(QV_VAR_uint64, 8), QV_CODE_ulrem },
        { __LINE__, QV_OP_SHR, scalar(QV_VAR_uint, 4), QV_CODE_uishr },
        { __LINE__, QV_OP_SHR, scalar(QV_VAR_int64, 8), QV_CODE_lshr },
        { __LINE__, QV_OP_LT, scalar(QV_VAR_uint, 4), QV_CODE_uicmplt },
        { __LINE__, QV_OP_GE, pointer_to(QV_VAR_int, 4), QV_CODE_uicmpge },
        { __LINE__, QV_OP_LE, scalar(QV_VAR_uint64, 8), QV_CODE_ulcmple },
        { __LINE__, QV_OP_GT, scalar(QV_VAR_double, 8), QV_CODE_dcmpgt },
        { __LINE__, QV_OP_NOT_EQU, scalar(QV_VAR_float, 4), QV_CODE_fcmpne },
        { __LINE__, QV_OP_TWO_EQU, scalar(QV_VAR_int64, 8), QV_CODE_lcmpeq },
    };
    for (auto &c : cases) {
        set(cat({ var(8, QV_CODE_iload), var(12, QV_CODE_iload) }));
        // Both operands are int loads in each row, whatever the kind under test, so the attribute
        // alone must select the instruction.
        int before = code.cnt;
        emit_binary_opcode(edt, &code, &c.result, &c.result, c.op);
        // Exactly one byte may be added. The assertion ends the test on a mismatch, before the
        // next check reads the byte at that position.
        ASSERT_EQ(before + 1, code.cnt) << "line " << c.line;
        // The buffer holds plain char, so without the cast an opcode above 127 could read back as
        // a negative number.
        EXPECT_EQ(c.want, (unsigned char)code.buf[before]) << "line " << c.line;
    }
    // Struct equality compares the object size.
    QV_VAR_ATTR s = scalar(QV_VAR_struct, 12);
    set(Bytes());
    // Unlike the one-byte operators, this one carries an operand: the 12 bytes of the struct,
    // between two copies of the opcode.
    emit_binary_opcode(edt, &code, &s, &s, QV_OP_TWO_EQU);
    Bytes want;
    put_int(want, QV_CODE_structcmpeq, 12);
    EXPECT_EQ(want, bytes());
}

// The conversion of the left operand has to happen at leftEnd, between the two operands' code,
// because the right operand is already behind it. A constant avoids the extra instruction: its
// push is rewritten to the target kind, which may change its length and shift the code after it.
TEST_F(Conversions, ConstantsAreConvertedInTheirPush)
{
    // i + 1.5: the variable gets a conversion after its code, the constant
    // stays.
    QV_VAR_ATTR i = scalar(QV_VAR_int, 4), d = constant(QV_VAR_double, 8, bits_of(1.5));
    Bytes x = var(8, QV_CODE_iload);
    int leftEnd = set(x);
    append(lpush(bits_of(1.5)));
    // The target kind is double, which the right constant already has, so only the int on the left
    // needs work: 4 conversion bytes go in at offset 7.
    emit_scalar_conversion(edt, &code, leftEnd, NULL, &i, &d, QV_EXPIS_val, QV_EXPIS_const,
                           QV_VAR_double);
    Bytes v2v;
    put_v2v(v2v, QV_VAR_int, QV_VAR_double);
    EXPECT_EQ(cat({ x, v2v, lpush(bits_of(1.5)) }), bytes());

    // 2 + d: the constant becomes an lpush of 2.0; what follows moves up.
    QV_VAR_ATTR two = constant(QV_VAR_int, 4, 2), dv = scalar(QV_VAR_double, 8);
    Bytes y = var(8, QV_CODE_dload);
    leftEnd = set(ipush(2));
    append(y);
    // The start value of 100 shows that the change in length is added to the variable and does not
    // replace it: a 6-byte ipush grows to a 10-byte lpush, so 100 becomes 104.
    int adjust = 100;
    emit_scalar_conversion(edt, &code, leftEnd, &adjust, &two, &dv, QV_EXPIS_const, QV_EXPIS_val,
                           QV_VAR_double);
    EXPECT_EQ(cat({ lpush(bits_of(2.0)), y }), bytes());
    EXPECT_EQ(104, adjust);

    // A char constant 0xC8 widened to int is -56.
    QV_VAR_ATTR c = constant(QV_VAR_char, 1, 0xC8);
    leftEnd = set(ipush(0xC8));
    append(x);
    emit_scalar_conversion(edt, &code, leftEnd, NULL, &c, &i, QV_EXPIS_const, QV_EXPIS_val,
                           QV_VAR_int);
    EXPECT_EQ(cat({ ipush(-56), x }), bytes());

    // An int64 constant under a float operation becomes an ipush.
    QV_VAR_ATTR l = constant(QV_VAR_int64, 8, 3), f = scalar(QV_VAR_float, 4);
    Bytes z = var(8, QV_CODE_fload);
    leftEnd = set(lpush(3));
    append(z);
    // The opposite case: a 10-byte lpush shrinks to a 6-byte ipush, so the code after it moves
    // down and the change is -4.
    adjust = 0;
    emit_scalar_conversion(edt, &code, leftEnd, &adjust, &l, &f, QV_EXPIS_const, QV_EXPIS_val,
                           QV_VAR_float);
    EXPECT_EQ(cat({ ipush(bits_of(3.0f)), z }), bytes());
    EXPECT_EQ(-4, adjust);

    // Right constants: int -1 and uint 0xFFFFFFFF under a 64-bit operation.
    QV_VAR_ATTR lv = scalar(QV_VAR_int64, 8), m1 = constant(QV_VAR_int, 4, -1);
    Bytes w = var(16, QV_CODE_lload);
    leftEnd = set(w);
    append(ipush(-1));
    emit_scalar_conversion(edt, &code, leftEnd, NULL, &lv, &m1, QV_EXPIS_val, QV_EXPIS_const,
                           QV_VAR_int64);
    EXPECT_EQ(cat({ w, lpush(-1) }), bytes());
    // The pushed bytes are the same as for int -1 just before, so the attribute's kind decides how
    // the upper half is filled: int extends the sign to -1, uint fills with zeros to 4294967295.
    QV_VAR_ATTR u = constant(QV_VAR_uint, 4, 0xFFFFFFFF);
    leftEnd = set(w);
    append(ipush(-1));
    emit_scalar_conversion(edt, &code, leftEnd, NULL, &lv, &u, QV_EXPIS_val, QV_EXPIS_const,
                           QV_VAR_int64);
    EXPECT_EQ(cat({ w, lpush(0xFFFFFFFFLL) }), bytes());
    // An int constant under a float operation becomes float bits in place.
    QV_VAR_ATTR three = constant(QV_VAR_int, 4, 3);
    // Both pushes are 6 bytes, so only the operand changes, from the integer 3 to the bits of
    // 3.0f.
    leftEnd = set(z);
    append(ipush(3));
    emit_scalar_conversion(edt, &code, leftEnd, NULL, &f, &three, QV_EXPIS_val, QV_EXPIS_const,
                           QV_VAR_float);
    EXPECT_EQ(cat({ z, ipush(bits_of(3.0f)) }), bytes());
}

// On success the function returns 0, emits the operator itself and writes the type of the result
// into the left attribute. That is why L is built afresh before each case that uses it again.
TEST_F(Conversions, PointerArithmeticScalesTheInteger)
{
    Bytes p = var(8, QV_CODE_iload), q = var(12, QV_CODE_iload);
    // p + 1 pushes 4.
    QV_VAR_ATTR L = pointer_to(QV_VAR_int, 4), one = constant(QV_VAR_int, 4, 1);
    int leftEnd = set(p);
    append(ipush(1));
    // A constant on the right is scaled inside its push, 1 * 4 = 4, with no multiplication at run
    // time.
    EXPECT_EQ(0, check_additive_operands(edt, &code, leftEnd, &L, &one, QV_EXPIS_val,
                                         QV_EXPIS_const, QV_OP_ADD));
    EXPECT_EQ(cat({ p, ipush(4), op(QV_CODE_iadd) }), bytes());
    EXPECT_EQ(1, L.varStars);
    EXPECT_EQ(QV_VAR_address, L.varType);
    // 2 + p: the scaling goes between the 2 and p's code; the result is p's type.
    QV_VAR_ATTR two = constant(QV_VAR_int, 4, 2), P = pointer_to(QV_VAR_int, 4);
    leftEnd = set(ipush(2));
    append(p);
    // On the left even a constant is scaled by code, a push of 4 and an imul inserted at leftEnd.
    // The left attribute, an int until now, must come back as an int pointer, since it carries the
    // result.
    EXPECT_EQ(0, check_additive_operands(edt, &code, leftEnd, &two, &P, QV_EXPIS_const,
                                         QV_EXPIS_val, QV_OP_ADD));
    EXPECT_EQ(cat({ ipush(2), ipush(4), op(QV_CODE_imul), p, op(QV_CODE_iadd) }), bytes());
    EXPECT_EQ(1, two.varStars);
    EXPECT_EQ(QV_VAR_int, two.varBaseType);
    // p - q: the difference in elements, an int.
    L = pointer_to(QV_VAR_int, 4);
    QV_VAR_ATTR R = pointer_to(QV_VAR_int, 4);
    leftEnd = set(p);
    append(q);
    // Subtraction gives a distance in bytes, so a division by the element size follows: addresses
    // 8 bytes apart are 2 ints apart. The result loses its star and becomes a plain 4-byte int.
    EXPECT_EQ(0, check_additive_operands(edt, &code, leftEnd, &L, &R, QV_EXPIS_val, QV_EXPIS_val,
                                         QV_OP_SUB));
    EXPECT_EQ(cat({ p, q, op(QV_CODE_isub), ipush(4), op(QV_CODE_idiv) }), bytes());
    EXPECT_EQ(0, L.varStars);
    EXPECT_EQ(QV_VAR_int, L.varType);
    EXPECT_EQ(4, L.varBaseSize);
    // char pointers step by 1: no scaling, no division.
    L = pointer_to(QV_VAR_char, 1);
    R = pointer_to(QV_VAR_char, 1);
    leftEnd = set(p);
    append(q);
    check_additive_operands(edt, &code, leftEnd, &L, &R, QV_EXPIS_val, QV_EXPIS_val, QV_OP_SUB);
    EXPECT_EQ(cat({ p, q, op(QV_CODE_isub) }), bytes());
    // A double pointer steps by 8 and a pointer to pointer by 4.
    L = pointer_to(QV_VAR_double, 8);
    one = constant(QV_VAR_int, 4, 3);
    leftEnd = set(p);
    append(ipush(3));
    // 3 elements of 8 bytes make 24; a constant is scaled for subtraction just as for addition.
    check_additive_operands(edt, &code, leftEnd, &L, &one, QV_EXPIS_val, QV_EXPIS_const, QV_OP_SUB);
    EXPECT_EQ(cat({ p, ipush(24), op(QV_CODE_isub) }), bytes());
    L = pointer_to(QV_VAR_double, 8);
    // With two stars the element is itself a pointer, so the step is 4 and not the 8 of
    // varBaseSize: 3 * 4 = 12.
    L.varStars = 2;
    one = constant(QV_VAR_int, 4, 3);
    leftEnd = set(p);
    append(ipush(3));
    check_additive_operands(edt, &code, leftEnd, &L, &one, QV_EXPIS_val, QV_EXPIS_const, QV_OP_ADD);
    EXPECT_EQ(cat({ p, ipush(12), op(QV_CODE_iadd) }), bytes());
}

TEST_F(Conversions, PointerArithmeticErrors)
{
    Bytes p = var(8, QV_CODE_iload), q = var(12, QV_CODE_iload);
    // err is the function's return value and reason the number it leaves in has_g_err. Both are
    // checked because one error can have several reasons: a void pointer gives 2036 for either
    // operator, but 2017 for adding and 1981 for subtracting.
    struct { int line; QV_VAR_ATTR L, R; Bytes left, right; int op; int err; int reason; } cases[] = {
        // A floating operand on either side of a pointer.
        { __LINE__, constant(QV_VAR_double, 8, bits_of(1.5)), pointer_to(QV_VAR_int, 4),
          lpush(bits_of(1.5)), p, QV_OP_ADD, 2111, 2015 },
        { __LINE__, pointer_to(QV_VAR_int, 4), constant(QV_VAR_double, 8, bits_of(1.5)),
          p, lpush(bits_of(1.5)), QV_OP_ADD, 2111, 2015 },
        { __LINE__, pointer_to(QV_VAR_int, 4), scalar(QV_VAR_float, 4), p, q, QV_OP_SUB, 2111, 2015 },
        { __LINE__, pointer_to(QV_VAR_int, 4), pointer_to(QV_VAR_int, 4), p, q, QV_OP_ADD, 2110, 2014 },
        { __LINE__, constant(QV_VAR_int, 4, 1), pointer_to(QV_VAR_int, 4), ipush(1), p, QV_OP_SUB, 2113, 1980 },
        { __LINE__, pointer_to(QV_VAR_void, 0), constant(QV_VAR_int, 4, 1), p, ipush(1), QV_OP_ADD, 2036, 2017 },
        { __LINE__, pointer_to(QV_VAR_void, 0), constant(QV_VAR_int, 4, 1), p, ipush(1), QV_OP_SUB, 2036, 1981 },
        { __LINE__, pointer_to(QV_VAR_int, 4), pointer_to(QV_VAR_char, 1), p, q, QV_OP_SUB, 2040, 2022 },
    };
    for (auto &c : cases) {
        int leftEnd = set(c.left);
        append(c.right);
        Bytes before = bytes();
        // The operand kinds passed to the call come from the attributes: exp_type is nonzero only
        // in those built by constant().
        int leftKind = c.L.exp_type ? QV_EXPIS_const : QV_EXPIS_val;
        int rightKind = c.R.exp_type ? QV_EXPIS_const : QV_EXPIS_val;
        EXPECT_EQ(c.err, check_additive_operands(edt, &code, leftEnd, &c.L, &c.R, leftKind, rightKind,
                                                 c.op)) << "line " << c.line;
        EXPECT_EQ(c.reason, edt->has_g_err) << "line " << c.line;
        // No add or subtract on the stack imbalance of the bad operands.
        Bytes after = bytes();
        // back() on an empty vector is undefined, so the test stops here if the code is gone.
        ASSERT_FALSE(after.empty());
        EXPECT_NE(QV_CODE_iadd, after.back()) << "line " << c.line;
        EXPECT_NE(QV_CODE_isub, after.back()) << "line " << c.line;
    }
}

// The function converts both operands to a common kind, emits the operator and leaves the result
// type in the left attribute. The later cases pass no code buffer and check only the types.
TEST_F(Conversions, UsualArithmeticConversion)
{
    Bytes x = var(8, QV_CODE_iload), y = var(12, QV_CODE_iload);
    // Two ints compare to a plain int.
    QV_VAR_ATTR L = scalar(QV_VAR_int, 4), R = scalar(QV_VAR_int, 4);
    L.varParapos = 0;
    int leftEnd = set(x);
    append(y);
    EXPECT_EQ(0, usual_arithmetic_conversion(edt, &code, leftEnd, &L, &R, QV_EXPIS_val,
                                             QV_EXPIS_val, QV_OP_LT));
    EXPECT_EQ(cat({ x, y, op(QV_CODE_icmplt) }), bytes());
    EXPECT_EQ(QV_VAR_int, L.varType);
    // A short shifted: widened after its own code, the result an int.
    QV_VAR_ATTR s = scalar(QV_VAR_short, 2), two = constant(QV_VAR_int, 4, 2);
    Bytes sv = var(8, QV_CODE_sload);
    leftEnd = set(sv);
    append(ipush(2));
    // The result type of a shift comes from the promoted left operand. The short becomes a 4-byte
    // int through a conversion at leftEnd, ahead of the shift count.
    usual_arithmetic_conversion(edt, &code, leftEnd, &s, &two, QV_EXPIS_val, QV_EXPIS_const,
                                QV_OP_SHL);
    Bytes v2v;
    put_v2v(v2v, QV_VAR_short, QV_VAR_int);
    EXPECT_EQ(cat({ sv, v2v, ipush(2), op(QV_CODE_ishl) }), bytes());
    EXPECT_EQ(QV_VAR_int, s.varType);
    EXPECT_EQ(4, s.varBaseSize);
    // A 64-bit shift keeps the left kind.
    QV_VAR_ATTR v = scalar(QV_VAR_uint64, 8);
    two = constant(QV_VAR_int, 4, 2);
    Bytes vv = var(8, QV_CODE_lload);
    leftEnd = set(vv);
    append(ipush(2));
    // The shift count stays a 4-byte push although the left operand has 64 bits; widening it to
    // the left kind would be wrong here. The unsigned left kind selects ulshr.
    usual_arithmetic_conversion(edt, &code, leftEnd, &v, &two, QV_EXPIS_val, QV_EXPIS_const,
                                QV_OP_SHR);
    EXPECT_EQ(cat({ vv, ipush(2), op(QV_CODE_ulshr) }), bytes());
    EXPECT_EQ(QV_VAR_uint64, v.varType);
    // An int divided by a uint constant is an unsigned division.
    L = scalar(QV_VAR_int, 4);
    QV_VAR_ATTR u = constant(QV_VAR_uint, 4, 3);
    leftEnd = set(x);
    append(ipush(3));
    // int and uint have the same width, so no conversion is emitted and only the instruction
    // changes. For x = -1 the quotient is 4294967295 / 3 = 1431655765 and not 0.
    usual_arithmetic_conversion(edt, &code, leftEnd, &L, &u, QV_EXPIS_val, QV_EXPIS_const, QV_OP_DIV);
    EXPECT_EQ(cat({ x, ipush(3), op(QV_CODE_uidiv) }), bytes());
    EXPECT_EQ(QV_VAR_uint, L.varType);
    // A pointer under an arithmetic operator fails.
    QV_VAR_ATTR P = pointer_to(QV_VAR_int, 4);
    two = constant(QV_VAR_int, 4, 2);
    leftEnd = set(x);
    append(ipush(2));
    EXPECT_EQ(2296, usual_arithmetic_conversion(edt, &code, leftEnd, &P, &two, QV_EXPIS_val,
                                                QV_EXPIS_const, QV_OP_MUL));
    EXPECT_EQ(1967, edt->has_g_err);
    // Pointers of different levels compare only against a null constant.
    P = pointer_to(QV_VAR_int, 4);
    QV_VAR_ATTR zero = constant(QV_VAR_int, 4, 0);
    // A null buffer with a left end of -1 asks for the type check alone. The constant 0 is
    // accepted next to a pointer, while the 5 in the next case is refused.
    EXPECT_EQ(0, usual_arithmetic_conversion(edt, NULL, -1, &P, &zero, QV_EXPIS_val, QV_EXPIS_const,
                                             QV_OP_TWO_EQU));
    P = pointer_to(QV_VAR_int, 4);
    QV_VAR_ATTR five = constant(QV_VAR_int, 4, 5);
    EXPECT_EQ(2440, usual_arithmetic_conversion(edt, NULL, -1, &P, &five, QV_EXPIS_val,
                                                QV_EXPIS_const, QV_OP_TWO_EQU));
    EXPECT_EQ(2050, edt->has_g_err);
    P = pointer_to(QV_VAR_int, 4);
    QV_VAR_ATTR Q = pointer_to(QV_VAR_char, 1);
    // Both have one star but point to different kinds. The returned error is the same as for the
    // constant 5; only the reason tells the two apart.
    EXPECT_EQ(2440, usual_arithmetic_conversion(edt, NULL, -1, &P, &Q, QV_EXPIS_val, QV_EXPIS_val,
                                                QV_OP_LT));
    EXPECT_EQ(1209, edt->has_g_err);
}

TEST_F(Conversions, OperandChecks)
{
    // Errors are counted per operand, so float | double gives 2 while int << float gives 1. A void
    // value is refused by + but accepted by QV_OP_ASK, and a pointer to void is no void value.
    struct { int line; QV_VAR_ATTR L, R; int op; int errors; } cases[] = {
        { __LINE__, scalar(QV_VAR_double, 8), scalar(QV_VAR_int, 4), QV_OP_MOD, 1 },
        { __LINE__, scalar(QV_VAR_int, 4), scalar(QV_VAR_float, 4), QV_OP_SHL, 1 },
        { __LINE__, scalar(QV_VAR_float, 4), scalar(QV_VAR_double, 8), QV_OP_OR, 2 },
        { __LINE__, scalar(QV_VAR_double, 8), scalar(QV_VAR_double, 8), QV_OP_DIV, 0 },
        { __LINE__, scalar(QV_VAR_void, 0), scalar(QV_VAR_int, 4), QV_OP_ADD, 1 },
        { __LINE__, scalar(QV_VAR_void, 0), scalar(QV_VAR_int, 4), QV_OP_ASK, 0 },
        { __LINE__, pointer_to(QV_VAR_void, 0), scalar(QV_VAR_int, 4), QV_OP_TWO_EQU, 0 },
        { __LINE__, scalar(QV_VAR_typedef, 4), scalar(QV_VAR_int, 4), QV_OP_ADD, 1 },
    };
    for (auto &c : cases) {
        // The count adds up over calls, so it is cleared for each row.
        edt->lineErr = 0;
        check_binary_operands(edt, &c.L, &c.R, c.op);
        EXPECT_EQ(c.errors, edt->lineErr) << "line " << c.line;
    }
}

} // namespace
