// Conversion code: when var2var is needed, constants converted in their
// push, trailing pushes rewritten in place, narrowing to int, bool targets.
#include <math.h>
#include <string.h>
#include "conv_fixture.h"

using ConversionCode = ConvContext;

// Stands for a value known only at run time. It ends in a load instead of a constant push, so a
// conversion cannot be folded into it and has to append an instruction.
static const std::vector<unsigned char> kValue = { QV_CODE_autopush, 0, 0, 0, 0xC0, QV_CODE_autopush,
                                                   QV_CODE_iload };

TEST_F(ConversionCode, Var2varOnlyWhereTheKindsDiffer)
{
    // f and t are the kind numbers expected inside the instruction. The source keeps its
    // signedness, because widening depends on it (char is 0, uchar is 1), while an unsigned target
    // shares the number of its signed partner: ushort gives 2, uint 4 and uint64 6. Address and
    // function sources count as 5, like uint. Integer pairs of at most 32 bits that narrow or only
    // change sign emit nothing, but int64 to char does.
    struct Row { int from, to; int emitted; int f, t; } rows[] = {
        { QV_VAR_int, QV_VAR_char, 0, 0, 0 },        { QV_VAR_short, QV_VAR_char, 0, 0, 0 },
        { QV_VAR_int, QV_VAR_uchar, 0, 0, 0 },       { QV_VAR_char, QV_VAR_uchar, 0, 0, 0 },
        { QV_VAR_uint, QV_VAR_int, 0, 0, 0 },        { QV_VAR_uint64, QV_VAR_int64, 0, 0, 0 },
        { QV_VAR_int64, QV_VAR_uint64, 0, 0, 0 },    { QV_VAR_short, QV_VAR_short, 0, 0, 0 },
        { QV_VAR_address, QV_VAR_int, 0, 0, 0 },     { QV_VAR_int, QV_VAR_void, 0, 0, 0 },
        { QV_VAR_struct, QV_VAR_int, 0, 0, 0 },      { QV_VAR_int, QV_VAR_address, 0, 0, 0 },
        { QV_VAR_char, QV_VAR_int, 1, 0, 4 },        { QV_VAR_uchar, QV_VAR_int, 1, 1, 4 },
        { QV_VAR_char, QV_VAR_short, 1, 0, 2 },      { QV_VAR_uchar, QV_VAR_ushort, 1, 1, 2 },
        { QV_VAR_ushort, QV_VAR_uint, 1, 3, 4 },     { QV_VAR_int, QV_VAR_int64, 1, 4, 6 },
        { QV_VAR_uint, QV_VAR_uint64, 1, 5, 6 },     { QV_VAR_uint, QV_VAR_double, 1, 5, 8 },
        { QV_VAR_int, QV_VAR_double, 1, 4, 8 },      { QV_VAR_double, QV_VAR_float, 1, 8, 9 },
        { QV_VAR_double, QV_VAR_uint, 1, 8, 4 },     { QV_VAR_int64, QV_VAR_char, 1, 6, 0 },
        { QV_VAR_address, QV_VAR_double, 1, 5, 8 },  { QV_VAR_func, QV_VAR_int64, 1, 5, 6 },
    };
    for (const Row &r : rows) {
        // Resetting the count is enough to start the buffer afresh for the next row.
        code.cnt = 0;
        put(kValue);
        emit_var2var(&code, r.from, r.to);
        std::vector<unsigned char> want = kValue;
        if (r.emitted)
            want = cat({ kValue, var2var(r.f, r.t) });
        EXPECT_EQ(bytes(), want) << "from " << r.from << " to " << r.to;
    }
    // Nothing into an empty buffer, nothing after a global address going to int.
    code.cnt = 0;
    emit_var2var(&code, QV_VAR_char, QV_VAR_int);
    EXPECT_EQ(code.cnt, 0);
    std::vector<unsigned char> global = { QV_CODE_globalpush, 8, 0, 0, 0, QV_CODE_globalpush };
    put(global);
    emit_var2var(&code, QV_VAR_address, QV_VAR_int);
    EXPECT_EQ(bytes(), global);
}

TEST_F(ConversionCode, ConstantsAreConvertedInTheirPush)
{
    // The expected bytes are a single push of the target's width, with no var2var after it. 300 is
    // 0x12C, so its low byte gives 44; 0x1FF as char keeps 0xFF and becomes -1. Widening follows
    // the source: uint -1 becomes 4294967295, int -1 stays -1. 1e10 to int keeps the low 32 bits,
    // 10000000000 - 2 * 4294967296 = 1410065408. For bool the whole value counts, so 0x100000000
    // is true although its low half is 0. A float is pushed as its bit pattern, 7.0 being
    // 0x40E00000.
    struct Row {
        QV_VAR_ATTR value;
        QV_VAR_ATTR target;
        std::vector<unsigned char> want;
    } rows[] = {
        { int_constant(QV_VAR_int, 300), value_of(QV_VAR_char), ipush(44) },
        { int_constant(QV_VAR_int, 300), value_of(QV_VAR_uchar), ipush(44) },
        { int_constant(QV_VAR_int, -1), value_of(QV_VAR_ushort), ipush(65535) },
        { int_constant(QV_VAR_uint, -1), value_of(QV_VAR_int64), lpush(4294967295LL) },
        { int_constant(QV_VAR_int, -1), value_of(QV_VAR_int64), lpush(-1) },
        { int_constant(QV_VAR_uint64, (long long)0x8000000000000000ULL), value_of(QV_VAR_double),
          lpush_double(9223372036854775808.0) },
        { int_constant(QV_VAR_int64, -1), value_of(QV_VAR_double), lpush_double(-1.0) },
        { int_constant(QV_VAR_int64, 0x100000001LL), value_of(QV_VAR_int), ipush(1) },
        { int_constant(QV_VAR_int64, 0x1FFLL), value_of(QV_VAR_char), ipush(-1) },
        { double_constant(3.7), value_of(QV_VAR_int), ipush(3) },
        { double_constant(-3.7), value_of(QV_VAR_int), ipush(-3) },
        { double_constant(3e9), value_of(QV_VAR_uint), ipush((int)3000000000U) },
        { double_constant(1e19), value_of(QV_VAR_uint64), lpush((long long)10000000000000000000ULL) },
        { double_constant(NAN), value_of(QV_VAR_int), ipush(0) },
        { double_constant(1e10), value_of(QV_VAR_int), ipush(1410065408) },
        { double_constant(1e300), value_of(QV_VAR_int64), lpush((long long)0x8000000000000000ULL) },
        { double_constant(0.5), bool_type(), ipush(1) },
        { double_constant(-0.0), bool_type(), ipush(0) },
        { int_constant(QV_VAR_int64, 0x100000000LL), bool_type(), ipush(1) },
        { int_constant(QV_VAR_int, 7), value_of(QV_VAR_float), ipush(0x40E00000) },
    };
    for (Row &r : rows) {
        code.cnt = 0;
        push_constant(r.value);
        // The conversion rewrites the attribute it is given, so it works on a copy and r.value
        // stays as the row states it.
        QV_VAR_ATTR v = r.value;
        int kind = emit_conversion(edt, &v, &r.target, &code, nullptr, QV_EXPIS_const, 0, QV_CONV_ASSIGN);
        EXPECT_EQ(kind, QV_EXPIS_const);
        EXPECT_EQ(bytes(), r.want) << "to kind " << (int)r.target.varType;
        EXPECT_EQ(v.varType, r.target.varType);
    }
    // The attribute carries the converted value: 300 as char is 44.
    QV_VAR_ATTR v = int_constant(QV_VAR_int, 300), c = value_of(QV_VAR_char);
    code.cnt = 0;
    push_constant(v);
    emit_conversion(edt, &v, &c, &code, nullptr, QV_EXPIS_const, 0, QV_CONV_ASSIGN);
    EXPECT_EQ(v.vInt, 44);
    EXPECT_EQ(edt->lineErr, 0);
}

TEST_F(ConversionCode, AStringLiteralIsTrue)
{
    QV_VAR_ATTR s = value_of(QV_VAR_char, 1);
    s.exp_type = QV_EXPIS_const;
    s.constStr = 1;
    // The operand is 0, yet the result must be 1: a literal counts as true because it has an
    // address, whatever number the push carries.
    put({ QV_CODE_strpush, 0, 0, 0, 0, QV_CODE_strpush });
    QV_VAR_ATTR b = bool_type();
    EXPECT_EQ(emit_conversion(edt, &s, &b, &code, nullptr, QV_EXPIS_const, 0, QV_CONV_ASSIGN),
              QV_EXPIS_const);
    EXPECT_EQ(bytes(), ipush(1));
}

TEST_F(ConversionCode, TrailingPushesOfValuesAreRewritten)
{
    // The source is passed as a plain value, not a constant, so the number has to be read back
    // from the push, interpreted by the source kind. ipush(-1) as uint gives 4294967295.0, and
    // 0x40490FDB as float is about 3.14 and gives 3.
    struct Row { std::vector<unsigned char> in; int from; int to; std::vector<unsigned char> want; } rows[] = {
        { ipush(5), QV_VAR_int, QV_VAR_double, lpush_double(5.0) },
        { ipush(-1), QV_VAR_uint, QV_VAR_double, lpush_double(4294967295.0) },
        { ipush(-2), QV_VAR_int, QV_VAR_int64, lpush(-2) },
        { ipush(0x40490FDB), QV_VAR_float, QV_VAR_int, ipush(3) },
        { lpush_double(2.75), QV_VAR_double, QV_VAR_int, ipush(2) },
        { lpush_double(2.5), QV_VAR_double, QV_VAR_float, ipush(0x40200000) },
        { lpush(0x700000003LL), QV_VAR_int64, QV_VAR_int, ipush(3) },
        { lpush(-4), QV_VAR_int64, QV_VAR_double, lpush_double(-4.0) },
    };
    for (Row &r : rows) {
        code.cnt = 0;
        put(r.in);
        QV_VAR_ATTR v = value_of(r.from), t = value_of(r.to);
        emit_conversion(edt, &v, &t, &code, nullptr, QV_EXPIS_val, 0, QV_CONV_ASSIGN);
        EXPECT_EQ(bytes(), r.want) << r.from << " to " << r.to;
        // The store conversion rewrites the same way.
        code.cnt = 0;
        put(r.in);
        // Built again because emit_conversion has already changed the attribute to the target
        // type.
        v = value_of(r.from);
        convert_arith_value(edt, &code, &t, &v, nullptr);
        EXPECT_EQ(bytes(), r.want) << r.from << " to " << r.to << " (store)";
    }
    // An address keeps its push: the value is loaded later.
    code.cnt = 0;
    put(ipush(0x1000));
    QV_VAR_ATTR v = value_of(QV_VAR_int), t = value_of(QV_VAR_double);
    // Folding here would turn the address 0x1000 into the number 4096.0, so var2var is appended
    // behind the push instead.
    emit_conversion(edt, &v, &t, &code, nullptr, QV_EXPIS_addr, 0, QV_CONV_ASSIGN);
    EXPECT_EQ(bytes(), cat({ ipush(0x1000), var2var(4, 8) }));
}

TEST_F(ConversionCode, BoolTargetsOfStores)
{
    // Floating values are compared with zero as numbers, neither by their bits nor after
    // truncation: 0x80000000 is -0.0 and gives 0 despite a set bit, while 0.25 gives 1 although it
    // truncates to 0.
    struct Row { std::vector<unsigned char> in; int from; std::vector<unsigned char> want; } rows[] = {
        { lpush_double(-0.0), QV_VAR_double, ipush(0) },
        { lpush_double(0.25), QV_VAR_double, ipush(1) },
        { ipush(0x3F000000), QV_VAR_float, ipush(1) },
        { ipush((int)0x80000000U), QV_VAR_float, ipush(0) },
        { ipush(4), QV_VAR_int, ipush(1) },
        { lpush(0x100000000LL), QV_VAR_int64, ipush(1) },
    };
    for (Row &r : rows) {
        code.cnt = 0;
        put(r.in);
        QV_VAR_ATTR v = value_of(r.from), t = bool_type();
        convert_arith_value(edt, &code, &t, &v, nullptr);
        EXPECT_EQ(bytes(), r.want) << "from " << r.from;
    }
}

TEST_F(ConversionCode, NarrowingToIntUsesTheIntegerValue)
{
    // The value is first cut to its own kind and then taken as an int. 0x18000 as short keeps
    // 0x8000, which is -32768; 0x1FF as uchar keeps 255. The 64-bit kinds keep their low 32 bits,
    // so 0x7FFFFFFFFFFFFFFF gives -1. Floating values truncate toward zero: -2.5 gives -2, and
    // 0x40790000, about 3.89, gives 3.
    struct Row { std::vector<unsigned char> in; int kind; int want; } rows[] = {
        { lpush(0x100000001LL), QV_VAR_int64, 1 },
        { lpush((long long)0xFFFFFFFF80000000ULL), QV_VAR_int64, (int)0x80000000U },
        { lpush(0x7FFFFFFFFFFFFFFFLL), QV_VAR_uint64, -1 },
        { lpush_double(-2.5), QV_VAR_double, -2 },
        { ipush(0xFF), QV_VAR_char, -1 },
        { ipush(0x1FF), QV_VAR_uchar, 255 },
        { ipush(0x18000), QV_VAR_short, -32768 },
        { ipush(0x40790000), QV_VAR_float, 3 },
    };
    for (Row &r : rows) {
        code.cnt = 0;
        put(r.in);
        // value_of receives only the kind, so the number checked in vInt below can come only from
        // the push in the buffer.
        QV_VAR_ATTR v = value_of(r.kind);
        v.exp_type = QV_EXPIS_const;
        narrow_constant_to_int(&code, &v, QV_EXPIS_const);
        EXPECT_EQ(bytes(), ipush(r.want)) << "kind " << r.kind;
        EXPECT_EQ(v.varType, QV_VAR_int);
        EXPECT_EQ(v.vInt, r.want);
    }
    // A value that is not a constant gets the instruction.
    code.cnt = 0;
    put(kValue);
    QV_VAR_ATTR v = value_of(QV_VAR_short);
    narrow_constant_to_int(&code, &v, QV_EXPIS_val);
    EXPECT_EQ(bytes(), cat({ kValue, var2var(2, 4) }));
}

TEST_F(ConversionCode, OneLevelOfIndirection)
{
    // Two levels with the flag describe a reference to an int pointer. The first call appends one
    // load, removes a level and clears the flag; the second removes the pointer level and leaves a
    // plain int.
    QV_VAR_ATTR v = value_of(QV_VAR_int, 2);
    v.varState = QV_VSTATE_refvar;
    int kind = QV_EXPIS_addr;
    put(kValue);
    dereference_one_level(edt, &code, &v, &kind);
    EXPECT_EQ(bytes(), cat({ kValue, { QV_CODE_iload } }));
    EXPECT_EQ(v.varStars, 1);
    EXPECT_EQ(v.varState & QV_VSTATE_refvar, 0u);
    EXPECT_EQ(kind, QV_EXPIS_addr);
    dereference_one_level(edt, &code, &v, &kind);
    EXPECT_EQ(v.varStars, 0);
    EXPECT_EQ(v.varType, QV_VAR_int);
    // A plain function pointer stays as it is.
    QV_VAR_ATTR f = value_of(QV_VAR_func, 1);
    // The buffer still holds the earlier code, so the unchanged count shows that nothing was
    // appended for the function pointer.
    int n = code.cnt;
    dereference_one_level(edt, &code, &f, &kind);
    EXPECT_EQ(code.cnt, n);
    EXPECT_EQ(f.varStars, 1);
}
