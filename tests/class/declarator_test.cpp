// Function declarators over empty parameter lists: bodies kept in rows,
// redeclarations, `= delete`, `= 0`, and the hidden argument bytes.
#include "class_fixture.h"

// Runs the function-declarator compiler on short pre-code and checks the record, the stored body
// row and the place where parsing stops. declare() plays the declaration compiler: it fills a
// fresh spec, makes a record or takes the earlier one, and starts at the `(`. The tests call
// source() first, find the parenthesis with find_char and then look at pos, the error counts and
// the row that find_class_function_row gives. pos and next belong to the fixture so that they can
// be read after declare() returns; the last test goes straight to compile_parameter_list instead.
class Declarators : public ClassTest {
protected:
    DECL_SPEC spec = {};
    // Declares name from the pre-code position of its `(` as the
    // declaration compiler does: a fresh record of the given return kind
    // (or the earlier record when given).
    int declare(const char *name, int at, int kind, int earlier = 0, int mode = STMT_MODE_FILE)
    {
        spec = DECL_SPEC();
        spec.kind = spec.baseKind = (unsigned char)kind;
        spec.mode = (unsigned char)mode;
        spec.nameId = id(name);
        int rec = earlier ? earlier : record(name, kind, kind);
        pos = at;
        return compile_function_declarator(edt, pre, &pos, preCount, &next, &rec, &spec, id(name), 0,
                                           &context, NULL, 0, NULL);
    }
    int pos = 0;
    unsigned char next = 0;
    STATEMENT_CONTEXT context = {};
};

TEST_F(Declarators, BodyIsKeptInARow)
{
    source("f(void)\n{ return 1; }\n");
    // The name is set so that main can be told from other functions; f must leave main_parapos at
    // 0.
    edt->CC_KEYW_main = id("main");
    int f = declare("f", find_char('('), QV_VAR_int);
    ASSERT_GT(f, 0);
    EXPECT_TRUE(IS_PARA_STATE(edt, f, QV_VSTATE_function));
    EXPECT_TRUE(IS_PARA_STATE(edt, f, QV_VSTATE_valued));
    EXPECT_EQ(GET_PARA_VALUE(edt, f), QV_VAR_NOT_DEFINED) << "compiled on demand";
    EXPECT_EQ(edt->qv_stable_cnt, f + VAR_BLANK_HEAD) << "no parameter gap left";
    // Parsing stops on the closing brace, not behind it, whereas a declaration without a body
    // stops on its `;`.
    EXPECT_EQ(pre[pos], '}');
    EXPECT_EQ(edt->func_end_flag, 1);
    int row = find_class_function_row(edt, f);
    // Row 0 is a valid row, so a missing one shows as a negative number.
    ASSERT_GE(row, 0);
    const CLASSFUNCDAT &r = edt->classfunc_ptr[row];
    EXPECT_EQ(r.apos, find_char('('));
    EXPECT_EQ(r.ypos, find_char('{'));
    // Despite its name, ylen is an end position, one past the closing brace, and not a length
    // counted from ypos.
    EXPECT_EQ(r.ylen, find_char('}') + 1);
    EXPECT_EQ(r.blineNo, 1);
    EXPECT_EQ(r.srcFlag, CFD_SRC_PRECODE);
    EXPECT_EQ(edt->main_parapos, 0);
    EXPECT_EQ(errors(), "");
}

TEST_F(Declarators, MainIsRemembered)
{
    source("main() {}\n");
    edt->CC_KEYW_main = id("main");
    int m = declare("main", find_char('('), QV_VAR_int);
    EXPECT_EQ(edt->main_parapos, m);
}

TEST_F(Declarators, RedeclarationsAreCheckedAgainstTheFirst)
{
    source("g(); g() {} g() {}\n");
    int first = find_char('(');
    int g = declare("g", first, QV_VAR_int);
    EXPECT_FALSE(IS_PARA_STATE(edt, g, QV_VSTATE_valued));
    int second = find_char('(', first + 1);
    // Passing the earlier record makes this a redeclaration: the same record comes back and gains
    // the body.
    EXPECT_EQ(declare("g", second, QV_VAR_int, g), g);
    EXPECT_TRUE(IS_PARA_STATE(edt, g, QV_VSTATE_valued));
    EXPECT_EQ(errors(), "");
    int third = find_char('(', second + 1);
    // One declaration breaks two rules, a return type of char after int and a second body, and
    // each gives its own message.
    declare("g", third, QV_VAR_char, g);
    EXPECT_EQ(count(2371), 1) << errors();
    EXPECT_EQ(count(2084), 1);
}

// `= delete` records an empty body without rewriting the pre-code.
TEST_F(Declarators, DeletedFunctionKeepsItsText)
{
    source("d() = delete;\n");
    // The length is passed explicitly because pre-code holds binary name positions, which may
    // contain zero bytes.
    std::string before((const char *)pre, preCount);
    int d = declare("d", find_char('('), QV_VAR_void);
    EXPECT_TRUE(IS_PARA_STATE(edt, d, QV_VSTATE_delete));
    EXPECT_EQ(pre[pos], ';');
    EXPECT_EQ(std::string((const char *)pre, preCount), before);
    int row = find_class_function_row(edt, d);
    ASSERT_GE(row, 0);
    const CLASSFUNCDAT &r = edt->classfunc_ptr[row];
    EXPECT_EQ(r.srcFlag, CFD_SRC_COPY);
    // The row's positions index arg_defPtr here and not pre, as srcFlag tells; a reader of the row
    // must pick the buffer by that flag.
    EXPECT_EQ(edt->arg_defPtr[r.apos], '(');
    EXPECT_EQ(edt->arg_defPtr[r.ypos], '{');
    // The end lies two bytes past the opening brace, which leaves room for `{}` and nothing else.
    EXPECT_EQ(r.ylen, r.ypos + 2);
}

TEST_F(Declarators, PureSpecifierNeedsAVirtualFunction)
{
    source("p() = 0; q() = 1;\n");
    int cls = record("C", QV_VAR_typedef, QV_VAR_struct);
    // The hand-made class must refer to itself as a compiled one does, and DeepPos makes it the
    // class whose members are being declared.
    QV_var_head(edt, cls)->structPos = cls;
    edt->DeepPos = cls;
    int first = find_char('(');
    declare("p", first, QV_VAR_int, 0, STMT_MODE_STRUCT);
    // `= 0` on a function that is not virtual gives C2253, while the 1 in `= 1` is refused with
    // C2258 whatever the function is.
    EXPECT_EQ(count(2253), 1);
    EXPECT_EQ(pre[pos], ';');
    declare("q", find_char('(', first + 1), QV_VAR_int, 0, STMT_MODE_STRUCT);
    EXPECT_EQ(count(2258), 1);
    edt->DeepPos = 0;
}

TEST_F(Declarators, ClassReturnTakesAHiddenSlot)
{
    source("()\n");
    int s = record("S", QV_VAR_typedef, QV_VAR_struct);
    int f = record("f", QV_VAR_struct, QV_VAR_struct);
    QV_var_head(edt, f)->structPos = s;
    int g = record("g", QV_VAR_int, QV_VAR_int);
    int p = 0, first = -1, len = -1, args = -1;
    ASSERT_EQ(compile_parameter_list(edt, pre, &p, preCount, f, &first, &len, &args, NULL), 1);
    // A function returning a class by value takes a hidden 4-byte argument. It counts in the
    // argument bytes but has no parameter record, so len stays 0.
    EXPECT_EQ(args, 4);
    EXPECT_EQ(len, 0);
    // Both calls read the same `()`, so the position goes back to the start.
    p = 0;
    ASSERT_EQ(compile_parameter_list(edt, pre, &p, preCount, g, &first, &len, &args, NULL), 1);
    EXPECT_EQ(args, 0);
    // The position ends up behind the closing parenthesis.
    EXPECT_EQ(pre[p - 1], ')');
}
