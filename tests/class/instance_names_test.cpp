// Template instance names: keys built from hand-made argument arrays in a
// real compile context, compared as ids and as key bytes.
#include "class_fixture.h"
#include <string.h>
#include <string>
#include <vector>
#include "compiler/class/templates.h"

// Builds template argument rows by hand, turns them into instance names in a live compile context
// and checks the result two ways. A test fills rows with type_arg or value_arg and hands them to
// make_instance_name, mostly through name. It then compares the returned ids, or reads the bytes
// behind an id with key and matches them against text put together from word and token. Equal
// bytes give equal ids in the shared hash table, so comparing two ids compares two whole keys.
// Class and template records are added where a name depends on its owner.
class InstanceNames : public ClassTest {
protected:
    // A type row carries QV_VAR_typedef in varType and the real type in varBaseType. The row is
    // zeroed first because callers set varState or has_more afterwards and rely on every other
    // field being 0. Stars are stored in one byte, so 255 is the highest usable level.
    static ARGDATA type_arg(int base, int stars = 0, unsigned char isConst = 0, int cls = 0)
    {
        ARGDATA a;
        memset(&a, 0, sizeof a);
        a.atrv.varType = QV_VAR_typedef;
        a.atrv.varBaseType = (unsigned char)base;
        a.atrv.varStars = (unsigned char)stars;
        a.atrv.varConst = isConst;
        a.atrv.varStructpos = cls;
        return a;
    }
    // Unlike a type row, a constant has its own kind in both varType and varBaseType. The same
    // helper also makes absent arguments, with kind QV_VAR_none or QV_VAR_void.
    static ARGDATA value_arg(int kind, int v)
    {
        ARGDATA a;
        memset(&a, 0, sizeof a);
        a.atrv.varType = (unsigned char)kind;
        a.atrv.varBaseType = (unsigned char)kind;
        a.atrv.vInt = v;
        return a;
    }
    // The vector is taken by value, so a test can go on changing its own copy. With shortName left
    // null the short name goes to a local and is dropped. The result is the id of the instance
    // name.
    int name(std::vector<ARGDATA> args, const char *tmpl = "X", int owner = 0, int *shortName = nullptr,
             int nameFlag = 0)
    {
        int s = 0;
        int r = make_instance_name(edt, id(tmpl), args.data(), (int)args.size(), owner,
                                   shortName ? shortName : &s, nameFlag, nullptr, 0);
        return r;
    }
    std::string key(int inst) const
    {
        // The length is passed explicitly because a key holds raw four-byte ids. A small id
        // contains zero bytes, at which a plain C string would end.
        return std::string(QV_hashGetNamestrA(edt->qv_hashptr, inst),
                           (size_t)QV_hashGetNamelen(edt->qv_hashptr, inst));
    }
    std::string word(int w) const
    {
        // A word token takes five bytes: the head byte, then the id in the machine's own byte
        // order. All five are allocated up front so that memcpy has room to write.
        std::string s(5, '\0');
        s[0] = QV_HEAD_BYTE_VARIABLE;
        memcpy(&s[1], &w, 4);
        return s;
    }
    std::string token(int kind, int v) const
    {
        std::string s(5, '\0');
        s[0] = (char)kind;
        memcpy(&s[1], &v, 4);
        return s;
    }
    int vector_name(std::vector<int> ids)
    {
        // A qualified name is hashed as an array of ints with its length in front: { n, x }
        // becomes [2, n, x], 12 bytes. Adding the same array again yields the same id, which lets
        // tests compare it with a name built elsewhere.
        std::vector<int> v;
        v.push_back((int)ids.size());
        v.insert(v.end(), ids.begin(), ids.end());
        return QV_hashAddA(&edt->qv_hashptr, (const char *)v.data(), (int)(4 * v.size()));
    }
    // A class record named n declared inside parent (0: file scope).
    int class_record(const char *n, int parent = 0)
    {
        int c = record(n, QV_VAR_typedef, QV_VAR_class);
        // The record points at itself as its own definition, and a nonzero bitPos makes it count
        // as defined; a class that is merely declared has 0 there.
        QV_var_head(edt, c)->structPos = c;
        QV_var_head(edt, c)->structParent = parent;
        QV_var_head(edt, c)->bitPos = 4;
        return c;
    }
};

TEST_F(InstanceNames, EqualArgumentsGiveEqualKeys)
{
    int intX = name({ type_arg(QV_VAR_int) });
    ASSERT_GT(intX, 0);
    // The template's name and the brackets are plain characters, while int is a five-byte token,
    // so this key is 1 + 1 + 5 + 1 = 8 bytes long.
    EXPECT_EQ(key(intX), "X<" + word(edt->KEYW_int) + ">");
    EXPECT_EQ(name({ type_arg(QV_VAR_int) }), intX) << "the same list used again";
    EXPECT_NE(name({ type_arg(QV_VAR_int, 0, 1) }), intX) << "const is part of the key";
    EXPECT_EQ(key(name({ type_arg(QV_VAR_int, 0, 1) })), "X<" + word(edt->KEYW_const) + word(edt->KEYW_int) + ">");

    // Constants by value: 3 and 1+2 (both int 3), 'a' and 97 (int-sized).
    EXPECT_EQ(name({ value_arg(QV_VAR_int, 3) }), name({ value_arg(QV_VAR_int, 1 + 2) }));
    // The kind of an int-sized constant does not reach the key, so a char 97 and an int 97 name
    // one instance. An int64 constant is kept apart even when its value is equal.
    EXPECT_EQ(name({ value_arg(QV_VAR_char, 'a') }), name({ value_arg(QV_VAR_int, 97) }));
    EXPECT_EQ(key(name({ type_arg(QV_VAR_int), value_arg(QV_VAR_int, 3) })),
              "X<" + word(edt->KEYW_int) + "," + token(QV_HEAD_BYTE_INT, 3) + ">");
    EXPECT_NE(name({ value_arg(QV_VAR_int, 3) }), name({ value_arg(QV_VAR_int64, 3) }));
    EXPECT_EQ(key(name({})), "X<>");
}

TEST_F(InstanceNames, TypesAreSpelledAsWords)
{
    ARGDATA cases[6];
    // bool has no base type of its own here: it is an unsigned char whose varStructpos holds
    // QV_VTYPE_bool, and the spelling must follow that field.
    cases[0] = type_arg(QV_VAR_uchar, 0, 0, QV_VTYPE_bool);
    cases[1] = type_arg(QV_VAR_char, 2);
    cases[2] = type_arg(QV_VAR_uint);
    // A reference uses up one pointer level. One level with refvar is spelled "&" with no star,
    // and two levels with 2refvar give one star followed by "&&".
    cases[3] = type_arg(QV_VAR_int, 1);
    cases[3].atrv.varState = QV_VSTATE_refvar;
    cases[4] = type_arg(QV_VAR_int, 2);
    cases[4].atrv.varState = QV_VSTATE_2refvar;
    int k = class_record("K");
    cases[5] = type_arg(QV_VAR_class, 1, 0, k);
    const std::string expect[6] = {
        word(edt->KEYW_bool),
        word(edt->KEYW_char) + "**",
        word(edt->KEYW_unsigned) + word(edt->KEYW_int),
        word(edt->KEYW_int) + "&",
        word(edt->KEYW_int) + "*&&",
        token(QV_HEAD_BYTE_parapos, k) + "*",
    };
    for (int i = 0; i < 6; i++) {
        unsigned char buf[64];
        int end = spell_type_tokens(edt, buf, 0, (int)sizeof buf, &cases[i].atrv);
        ASSERT_GE(end, 0) << i;
        EXPECT_EQ(std::string((char *)buf, (size_t)end), expect[i]) << i;
        // The limit is tested at its edge. char** ends at 5 + 2 = 7, so a limit of 6 must be
        // refused with -1 rather than give a shortened spelling.
        EXPECT_EQ(spell_type_tokens(edt, buf, 0, end - 1, &cases[i].atrv), -1) << "refused: " << i;
    }
}

TEST_F(InstanceNames, NamespacesQualifiersAndOperators)
{
    // X declared in namespace N: the name is the vector [N, key].
    int n = id("N"), x = id("X");
    int nx = vector_name({ n, x });
    int s = 0;
    ARGDATA a = type_arg(QV_VAR_int);
    // Called directly because name takes its template as text and could not pass the vector id.
    // The namespace stays outside the key bytes: the result is again a vector, with the key in the
    // place of X.
    int inst = make_instance_name(edt, nx, &a, 1, 0, &s, 0, nullptr, 0);
    ASSERT_GT(inst, 0);
    EXPECT_EQ(s, x) << "the short name is the template's own";
    int plain = name({ type_arg(QV_VAR_int) });
    EXPECT_EQ(inst, vector_name({ n, plain }));

    // A member template f of class K: the key starts with "K::".
    int k = class_record("K");
    int f = record("f", QV_VAR_template, QV_VAR_template);
    QV_var_head(edt, f)->structParent = k;
    EXPECT_EQ(count_enclosing_classes(edt, f), 1);
    int member = name({ type_arg(QV_VAR_int) }, "f", f, &s);
    EXPECT_EQ(key(member), "K::f<" + word(edt->KEYW_int) + ">");
    EXPECT_EQ(s, id("f"));
    EXPECT_EQ(key(name({ type_arg(QV_VAR_int) }, "f", 0)), "f<" + word(edt->KEYW_int) + ">")
        << "no owner, no qualifiers";

    // Qualifiers stop at an enclosing instance that its own name names.
    int inner = class_record("In", k);
    QV_var_head(edt, f)->structParent = inner;
    EXPECT_EQ(count_enclosing_classes(edt, f), 2);
    EXPECT_EQ(key(name({}, "f", f)), "K::In::f<>");
    // Before this the walk from f passes In and K and counts 2. Once In is marked as made from a
    // template and has a name of its own, the walk ends there, so K drops out of the qualifiers.
    SET_PARA_STATE(edt, inner, QV_VSTATE_class_from_temp);
    QV_hashSetKey(edt->qv_hashptr, id("In"), inner);
    EXPECT_EQ(count_enclosing_classes(edt, f), 1);
    EXPECT_EQ(key(name({}, "f", f)), "In::f<>");

    // operator+ at namespace scope: the instance is the operator itself.
    int plus = edt->KEYW_buf_operator[0];
    ASSERT_GT(get_operator_number(edt, plus), 0);
    // Starts at -1 so that the 0 expected below proves the call wrote it.
    s = -1;
    EXPECT_EQ(make_instance_name(edt, plus, &a, 1, 0, &s, 0, nullptr, 0), plus);
    EXPECT_EQ(s, 0);
}

TEST_F(InstanceNames, PackMarksAndAbsentArguments)
{
    // The last row is an absent argument, which adds neither a spelling nor a comma. The mark on
    // the first row shows up as "." only when nameFlag is 1.
    std::vector<ARGDATA> args = { type_arg(QV_VAR_int), type_arg(QV_VAR_char), value_arg(QV_VAR_none, 0) };
    args[0].has_more = 1;
    EXPECT_EQ(key(name(args, "X", 0, nullptr, 1)),
              "X<" + word(edt->KEYW_int) + ".," + word(edt->KEYW_char) + ">");
    EXPECT_EQ(key(name(args)), "X<" + word(edt->KEYW_int) + "," + word(edt->KEYW_char) + ">");
    ARGDATA empty = value_arg(QV_VAR_void, 0);
    empty.atrv.varState = QV_VSTATE_npack;
    EXPECT_EQ(key(name({ empty })), "X<>");
}

// 128 arguments of 255 pointer levels pass what a key can hold: refused
// with a diagnostic, nothing written past the buffer.
TEST_F(InstanceNames, OverlongKeyIsRefused)
{
    // Each argument takes 5 + 255 = 260 bytes, so 128 of them need over 33,000 bytes. The 100 used
    // further down need about 26,000 and are accepted.
    std::vector<ARGDATA> args(128, type_arg(QV_VAR_int, 255));
    int s = 7;
    EXPECT_EQ(make_instance_name(edt, id("X"), args.data(), 128, 0, &s, 0, nullptr, 0), 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(count(1026), 1);
    args.resize(100);
    EXPECT_GT(make_instance_name(edt, id("X"), args.data(), 100, 0, &s, 0, nullptr, 0), 0)
        << "a key longer than 8,184 bytes fits";
}

// A key parses back into arguments that spell the same key; a template-id
// written in source gives the key of the same arguments.
TEST_F(InstanceNames, KeysParseBackToTheirArguments)
{
    int k = class_record("K");
    QV_var_head(edt, k)->value = -1;
    const char *names[3] = { "T", "U", "N" };
    const int kinds[3] = { QV_VAR_typename, QV_VAR_typename, QV_VAR_int };
    int scratch = edt->qv_stable_cnt + 4 * VAR_BLANK_HEAD;
    // The table grows before the parameter records are written, since growing may move it. The
    // loop therefore forms each address from qv_sTable and an offset instead of keeping a pointer.
    QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, 8 * VAR_BLANK_HEAD, 1, 65536);
    for (int i = 0; i < 3; i++) {
        param(scratch + i * VAR_BLANK_HEAD, kinds[i]);
        precode_put_i32(edt->qv_sTable + scratch + i * VAR_BLANK_HEAD + VAR_HEAD_SIZE + 4, id(names[i]));
    }
    int tmpl = QV_compile_create_variable(edt, id("X"), 1, scratch, 3 * VAR_BLANK_HEAD);
    QV_var_head(edt, tmpl)->type = QV_VAR_template;
    QV_var_head(edt, tmpl)->baseType = QV_VAR_template;
    QV_VAR_FIELD(edt, tmpl, VAR_TypeNumPos, unsigned char) = 3;

    std::vector<ARGDATA> args = { type_arg(QV_VAR_char, 1, 1), type_arg(QV_VAR_class, 0, 0, k),
                                  value_arg(QV_VAR_int, 3) };
    int inst = name(args);
    ASSERT_GT(inst, 0);
    ARGDATA back[QV_TMP_PARA_NUM];
    ASSERT_EQ(parse_instance_arguments(edt, inst, tmpl, back), 3) << errors();
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(back[i].atrv.varpos, id(names[i])) << i;
    int s = 0;
    // This is the round trip: the parsed rows also carry parameter names in varpos, and those must
    // not change the key.
    EXPECT_EQ(make_instance_name(edt, id("X"), back, 3, 0, &s, 0, nullptr, 0), inst);

    // Pack marks are no part of the arguments.
    args[1].has_more = 1;
    int marked = name(args, "X", 0, nullptr, 1);
    EXPECT_NE(marked, inst);
    EXPECT_EQ(parse_instance_arguments(edt, marked, tmpl, back), 3) << errors();
    EXPECT_EQ(make_instance_name(edt, id("X"), back, 3, 0, &s, 0, nullptr, 0), inst);
    EXPECT_EQ(parse_instance_arguments(edt, id("X"), tmpl, back), -1) << "no argument list";

    source("X<const char *, K, 1+2> x;");
    // Parsing starts on the bracket itself. 1+2 is folded to 3 on the way, which is why the
    // written list reaches the same id as the hand-made rows.
    int pos = find_char('<');
    EXPECT_EQ(get_class_template_instance(edt, pre, &pos, preCount, tmpl, id("X"), &s), inst) << errors();
    EXPECT_EQ(s, id("X"));
    EXPECT_EQ(pos, find_char('>') + 1);
    EXPECT_EQ(errors(), "");
}
