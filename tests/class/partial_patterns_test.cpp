// Choosing among a class template's partial specializations: template
// records made by hand as the declaration compiler leaves them (parameter
// records as extra data, the pattern's `<` offset in a stored text), the
// actual arguments parsed from pre-code, and the record and bindings the
// selection returns.
#include "class_fixture.h"
#include "compiler/class/templates.h"

namespace {

// One entry of a template's parameter list; tmpl turns each into a parameter record.
struct Param {
    const char *name;
    int kind;                   // QV_VAR_typename, or a value kind
    unsigned int state;         // QV_VSTATE_moreargs for a pack
};

// The steps build on each other. texts comes first, because tmpl and actual look up their markers
// in the text it leaves in pre. tmpl then links the records, the primary first and its patterns
// after it. select parses a list and runs the choice over that chain, and binding looks up what a
// parameter was bound to. head, chain and args are shared by all steps, so a test that moves on to
// another template resets head and chain.
class PartialPatterns : public ClassTest {
protected:
    // Holds the parsed arguments before a selection and the bindings of the chosen record after
    // it. Pointers returned by binding lead into this array, so their contents are replaced by the
    // next select.
    ARGDATA args[QV_TMP_PARA_NUM];
    // Index of the stored text, written into each template record; -1 until texts has run.
    int row = -1;
    int head = 0;               // newest record of the chain
    int chain = 0;              // records in the chain

    // The pre-code of every pattern and argument list: each list follows
    // a name marker ("P1", "X", ...).
    void texts(const std::string &lists)
    {
        source(lists);
        row = store_token_text(edt, pre, preCount, NULL);
        ASSERT_GE(row, 0);
        edt->template_srcPointer[row].flag = SRCMEM_BORROWED;
    }

    // A template record whose pattern follows marker (null: the primary).
    int tmpl(const char *name, const std::vector<Param> &params, const char *marker)
    {
        int n = (int)params.size() * VAR_BLANK_HEAD;
        // Room for the parameter records plus one blank record on each side of them.
        int need = edt->qv_stable_cnt + n + 2 * VAR_BLANK_HEAD;
        if (need >= edt->qv_stable_len)
            QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, need, 1, 65536);
        // The parameter records are prepared beyond the used end of the table and then handed to
        // the new template as its extra data. From there on they are found at the record's
        // position plus VAR_HEAD_SIZE.
        int scratch = edt->qv_stable_cnt + VAR_BLANK_HEAD;
        for (size_t i = 0; i < params.size(); i++) {
            unsigned char *r = edt->qv_sTable + scratch + (int)i * VAR_BLANK_HEAD;
            memset(r, 0, VAR_BLANK_HEAD);
            VAR_HEAD *h = (VAR_HEAD *)r;
            h->type = h->baseType = (unsigned char)params[i].kind;
            h->state = params[i].state;
            precode_put_i32(r + VAR_HEAD_SIZE, 52);
            precode_put_i32(r + VAR_HEAD_SIZE + 4, id(params[i].name));
        }
        int t = QV_compile_create_variable(edt, id(name), 1, scratch, n);
        VAR_HEAD *h = QV_var_head(edt, t);
        h->type = h->baseType = QV_VAR_template;
        QV_VAR_FIELD(edt, t, VAR_TEMPisFuncpos, unsigned char) = TEMP_IS_CLASS;
        QV_VAR_FIELD(edt, t, VAR_TypeNumPos, unsigned char) = (unsigned char)params.size();
        QV_VAR_FIELD(edt, t, VAR_SRCpos, int) = row;
        QV_VAR_FIELD(edt, t, VAR_BITpos, unsigned char) = 1;   // defined
        // find_name gives the start of the marker's token, which is five bytes long, so adding 5
        // lands on the pattern's `<`. The primary has no pattern and stores 0.
        QV_VAR_FIELD(edt, t, VAR_VALUEpos, int) = marker ? find_name(marker) + 5 : 0;
        // Each record links to the one made before it, and the first stores 0 as the end of the
        // chain. The selection therefore starts at the newest pattern and reaches the primary
        // last.
        QV_set_Func_Last_pos(edt, t, head);
        head = t;
        chain++;
        return t;
    }

    // Parses the list after marker against primary; the argument count.
    int actual(const char *marker, int primary)
    {
        // Cleared so that bindings from an earlier selection cannot pass for arguments of this
        // one.
        memset(args, 0, sizeof args);
        int pos = find_name(marker) + 5;
        return parse_template_args(edt, pre, &pos, preCount, args, QV_TMP_PARA_NUM, primary, 0, 0,
                                   primary, NULL);
    }

    // Selects for the list after marker; the chosen record, *count the
    // arguments to instantiate with.
    int select(const char *marker, int primary, int *count)
    {
        *count = actual(marker, primary);
        // count goes in as the number of parsed arguments and comes back as the number of
        // bindings. The two can differ: <char[8]> is one argument, but against T[N] it leaves
        // bindings for both T and N.
        return select_partial_specialization(edt, pre, primary, chain, head, args, count, 0);
    }

    const ARGDATA *binding(const char *name, int count) const
    {
        // id is not a const member, so the lookup needs the cast.
        int want = const_cast<PartialPatterns *>(this)->id(name);
        // Returns the first row with that name. A pack has one row per element under the same
        // name, so tests that need all of them walk args themselves.
        for (int k = 0; k < count; k++)
            if (args[k].atrv.varpos == want)
                return &args[k];
        return nullptr;
    }
};

const Param T = { "T", QV_VAR_typename, 0 };
const Param U = { "U", QV_VAR_typename, 0 };
const Param N = { "N", QV_VAR_int, 0 };

TEST_F(PartialPatterns, TheMostSpecializedPointerPatternWins)
{
    texts("P1 <T*> ; P2 <T**> ;\n"
          "X1 <int> ; X2 <int*> ; X3 <int**> ; X4 <int***> ;\n");
    int primary = tmpl("A", { T }, nullptr);
    int one = tmpl("A", { T }, "P1");
    int two = tmpl("A", { T }, "P2");
    struct Case {
        const char *marker;
        int chosen;
        int levels;             // T's pointer levels
    } cases[] = {
        { "X1", primary, 0 }, { "X2", one, 0 }, { "X3", two, 0 }, { "X4", two, 1 },
    };
    // int fits no pointer pattern and stays with the primary. int** fits both patterns, and T**
    // wins because it fixes more of the type. For int*** the pattern takes two levels and leaves T
    // as int*, hence levels 1.
    for (const Case &c : cases) {
        int count = 0;
        int r = select(c.marker, primary, &count);
        EXPECT_EQ(c.chosen, r) << c.marker << "\n" << errors();
        const ARGDATA *t = binding("T", count);
        ASSERT_NE(nullptr, t) << c.marker;
        EXPECT_EQ(QV_VAR_typedef, t->atrv.varType) << c.marker;
        EXPECT_EQ(QV_VAR_int, t->atrv.varBaseType) << c.marker;
        EXPECT_EQ(c.levels, t->atrv.varStars) << c.marker;
    }
    EXPECT_EQ("", errors());
}

TEST_F(PartialPatterns, ConstAndArrayAndConcretePatterns)
{
    texts("PC <const T> ; PA <T[N]> ; PI <T, int> ; PS <T, T*> ; PV <0, T> ; PP <T*> ;\n"
          "XC1 <const int> ; XC2 <int> ; XC3 <const char*> ; XA <char[8]> ;\n"
          "XI1 <char, int> ; XI2 <char, char> ; XI3 <char, char*> ; XV1 <0, int> ; XV2 <3, int> ;\n");
    int cPrimary = tmpl("C", { T }, nullptr);
    int cConst = tmpl("C", { T }, "PC");
    int count = 0;
    EXPECT_EQ(cConst, select("XC1", cPrimary, &count)) << errors();
    ASSERT_NE(nullptr, binding("T", count));
    EXPECT_EQ(0, binding("T", count)->atrv.varConst) << "T is int: the const is the pattern's";
    EXPECT_EQ(cPrimary, select("XC2", cPrimary, &count));
    // In const char* the const belongs to char, not to the pointer, so <const T> does not apply.
    // The same list matches once <T*> joins the chain below, and then T keeps the const.
    EXPECT_EQ(cPrimary, select("XC3", cPrimary, &count)) << "a pointer to const is no const type";
    int cPointer = tmpl("C", { T }, "PP");
    EXPECT_EQ(cPointer, select("XC3", cPrimary, &count)) << errors();
    ASSERT_NE(nullptr, binding("T", count));
    EXPECT_NE(0, binding("T", count)->atrv.varConst) << "T is const char";
    EXPECT_EQ(0, binding("T", count)->atrv.varStars);

    // Starts a separate chain; otherwise the patterns of C would remain linked behind the records
    // of Arr.
    head = chain = 0;
    int aPrimary = tmpl("Arr", { T }, nullptr);
    // A pattern's parameters need not match the primary's in number: this one has two where the
    // primary has one.
    int aBound = tmpl("Arr", { T, N }, "PA");
    EXPECT_EQ(aBound, select("XA", aPrimary, &count)) << errors();
    const ARGDATA *t = binding("T", count), *n = binding("N", count);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(QV_VAR_char, t->atrv.varBaseType);
    EXPECT_EQ(0, t->atrv.varStars);
    EXPECT_EQ(8, n->atrv.vInt);

    head = chain = 0;
    int pPrimary = tmpl("P", { T, U }, nullptr);
    int pInt = tmpl("P", { T }, "PI");
    int pSame = tmpl("P", { T }, "PS");
    EXPECT_EQ(pInt, select("XI1", pPrimary, &count)) << errors();
    EXPECT_EQ(pPrimary, select("XI2", pPrimary, &count));
    // The first argument binds T to char, and the second, char* against T*, gives char again. With
    // <char, char> the second argument is no pointer, so this pattern fails and the primary is
    // used.
    EXPECT_EQ(pSame, select("XI3", pPrimary, &count)) << "T written twice agrees";

    head = chain = 0;
    int vPrimary = tmpl("V", { N, T }, nullptr);
    int vZero = tmpl("V", { T }, "PV");
    EXPECT_EQ(vZero, select("XV1", vPrimary, &count)) << errors();
    // The 0 in <0, T> is a fixed value, so 3 does not match it and N remains an ordinary argument
    // of the primary.
    EXPECT_EQ(vPrimary, select("XV2", vPrimary, &count));
    EXPECT_EQ("", errors());
}

TEST_F(PartialPatterns, FunctionPointerPatternsBindReturnAndParameter)
{
    texts("PF <R (*)(Q)> ; PG <R (*)()> ;\n"
          "XF <int (*)(char)> ; XG <double (*)()> ; XH <int> ;\n");
    const Param R = { "R", QV_VAR_typename, 0 }, Q = { "Q", QV_VAR_typename, 0 };
    int primary = tmpl("F", { T }, nullptr);
    // The number of function parameters is part of the match: PF needs one and PG needs none, so
    // each list below fits exactly one of them.
    int f = tmpl("F", { R, Q }, "PF");
    int g = tmpl("F", { R }, "PG");
    int count = 0;
    EXPECT_EQ(f, select("XF", primary, &count)) << errors();
    ASSERT_NE(nullptr, binding("R", count));
    ASSERT_NE(nullptr, binding("Q", count));
    EXPECT_EQ(QV_VAR_int, binding("R", count)->atrv.varBaseType);
    EXPECT_EQ(QV_VAR_char, binding("Q", count)->atrv.varBaseType);
    EXPECT_EQ(g, select("XG", primary, &count)) << errors();
    ASSERT_NE(nullptr, binding("R", count));
    EXPECT_EQ(QV_VAR_double, binding("R", count)->atrv.varBaseType);
    EXPECT_EQ(primary, select("XH", primary, &count));
    EXPECT_EQ("", errors());
}

TEST_F(PartialPatterns, APackTakesTheRemainingArguments)
{
    texts("PP <T, Rest...> ;\n"
          "X0 <> ; X1 <int> ; X3 <int, char, double> ;\n");
    const Param Ts = { "Ts", QV_VAR_typename, QV_VSTATE_moreargs };
    const Param Rest = { "Rest", QV_VAR_typename, QV_VSTATE_moreargs };
    int primary = tmpl("L", { Ts }, nullptr);
    int spec = tmpl("L", { T, Rest }, "PP");
    int count = 0;
    // The pattern needs at least one argument for T, so an empty list can go only to the primary.
    EXPECT_EQ(primary, select("X0", primary, &count)) << errors();
    EXPECT_EQ(1, count) << "an empty pack is one absent argument";
    EXPECT_EQ(QV_VAR_none, args[0].atrv.varType);
    EXPECT_EQ(1, args[0].has_more);
    EXPECT_EQ(spec, select("X1", primary, &count)) << errors();
    ASSERT_NE(nullptr, binding("Rest", count));
    EXPECT_EQ(QV_VAR_none, binding("Rest", count)->atrv.varType);
    // T takes int, and char and double are left for Rest. That makes two rows named Rest, with
    // has_more set on the first.
    EXPECT_EQ(spec, select("X3", primary, &count)) << errors();
    int rest = 0, firsts = 0;
    for (int k = 0; k < count; k++)
        if (args[k].atrv.varpos == id("Rest")) {
            rest++;
            firsts += args[k].has_more;
        }
    EXPECT_EQ(2, rest);
    EXPECT_EQ(1, firsts) << "only the first element of the pack is marked";
    EXPECT_EQ("", errors());
}

TEST_F(PartialPatterns, BindingsNeverPassTheirLimit)
{
    // <T[N], Rest...> against 128 arguments would bind T, N and 127 more:
    // no match. With one argument less it fits.
    std::string list = "X <char[2]", shorter = "Y <char[2]";
    // With a limit of 128 the loop runs 127 times. list ends up with 1 + 127 = 128 arguments,
    // while shorter skips the first pass and has 127.
    for (int i = 1; i < QV_TMP_PARA_NUM; i++) {
        list += ", int";
        if (i > 1)
            shorter += ", int";
    }
    texts("PB <T[N], Rest...> ;\n" + list + "> ;\n" + shorter + "> ;\n");
    const Param Ts = { "Ts", QV_VAR_typename, QV_VSTATE_moreargs };
    const Param Rest = { "Rest", QV_VAR_typename, QV_VSTATE_moreargs };
    int primary = tmpl("L", { Ts }, nullptr);
    int spec = tmpl("L", { T, N, Rest }, "PB");
    int n = 0;
    EXPECT_EQ(primary, select("X", primary, &n)) << errors();
    EXPECT_EQ(QV_TMP_PARA_NUM, n);
    // char[2] binds T and N, and the other 126 arguments go to Rest: 2 + 126 = 128 bindings,
    // exactly the limit.
    EXPECT_EQ(spec, select("Y", primary, &n)) << errors();
    EXPECT_EQ(QV_TMP_PARA_NUM, n);
}

TEST_F(PartialPatterns, EqualScoresAreAmbiguous)
{
    texts("PA <T, int> ; PB <int, T> ;\n"
          "X <int, int> ;\n");
    int primary = tmpl("P", { T, U }, nullptr);
    tmpl("P", { T }, "PA");
    tmpl("P", { T }, "PB");
    int n = 0;
    // Each pattern fixes one argument and leaves the other open, so neither is better for <int,
    // int>. The choice falls back to the primary after one diagnostic.
    EXPECT_EQ(primary, select("X", primary, &n));
    EXPECT_EQ(1, count(2752)) << errors();
    ASSERT_EQ(2, n);
    EXPECT_EQ(id("T"), args[0].atrv.varpos) << "the primary's arguments, named after its parameters";
    EXPECT_EQ(id("U"), args[1].atrv.varpos);
}

TEST_F(PartialPatterns, DeclarationsUseEveryParameterAndAddNewPatterns)
{
    texts("PW <T*, int> ; PU <U*, int> ; PX <T, T> ; PN <T, N> ;\n");
    int primary = tmpl("A", { T, U }, nullptr);
    // Declares the pattern after marker with params, as the declaration
    // compiler does: checked before the new record heads the chain.
    auto declare = [&](const char *marker, const std::vector<Param> &params) {
        int savedHead = head, savedChain = chain;
        int rec = tmpl("A", params, marker);
        // tmpl has already put the new record at the head. Stepping back keeps the check from
        // comparing the pattern with itself.
        head = savedHead;
        chain = savedChain;
        ARGDATA pattern[QV_TMP_PARA_NUM];
        memset(pattern, 0, sizeof pattern);
        int pos = find_name(marker) + 5;
        // The new record's own parameters are in scope here, so T and U in the pattern are read as
        // parameters and not as undeclared names.
        int n = parse_template_args(edt, pre, &pos, preCount, pattern, QV_TMP_PARA_NUM, primary,
                                    rec + VAR_HEAD_SIZE, (int)params.size(), primary, NULL);
        int ok = check_partial_specialization_head(edt, pre, head, primary, pattern, n,
                                                   rec + VAR_HEAD_SIZE, (int)params.size());
        // A refused record never joins the chain. That is why PW with { T } is accepted right
        // after the same text was refused with an unused U.
        if (ok) {
            head = rec;
            chain++;
        }
        return ok;
    };
    // The primary takes two types, so the N of <T, N> has to be a type parameter here, unlike the
    // int N declared above.
    const Param N2 = { "N", QV_VAR_typename, 0 };
    struct Case {
        const char *marker;
        std::vector<Param> params;
        int accepted;
        int errNo;
    } cases[] = {
        { "PW", { T, U }, 0, 2764 },    // U unused
        { "PW", { T }, 1, 0 },
        { "PU", { U }, 0, 2953 },       // <T*, int> again, renamed
        { "PX", { T }, 1, 0 },
        { "PN", { T, N2 }, 1, 0 },
    };
    for (const Case &c : cases) {
        // The context is not reset between cases, so diagnostics add up and each case compares
        // with the count before it.
        int before = c.errNo ? count(c.errNo) : 0;
        EXPECT_EQ(c.accepted, declare(c.marker, c.params)) << c.marker << "\n" << errors();
        if (c.errNo) {
            EXPECT_EQ(before + 1, count(c.errNo)) << c.marker << "\n" << errors();
        }
    }
    EXPECT_EQ(2, count(2764) + count(2953)) << errors();
    // Declared only, then defined: the second is no duplicate.
    QV_VAR_FIELD(edt, head, VAR_BITpos, unsigned char) = 0;
    EXPECT_EQ(1, declare("PN", { T, N2 })) << errors();
    EXPECT_EQ(1, count(2953));
}

} // namespace
