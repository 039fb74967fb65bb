// Compiler queries: record attributes, names of records and identifiers,
// class paths, pre-code rendering and declaration texts.
#include <string.h>
#include "diag_fixture.h"

using Queries = DiagContext;

namespace {

// Assembles a pre-code byte sequence for the rendering tests. The appenders advance n without
// checking it against the array, so one sequence must stay within 256 bytes.
struct Code {
    unsigned char bytes[256];
    int n = 0;
    void byte(int b) { bytes[n++] = (unsigned char)b; }
    // Writes a kind byte followed by the four bytes of v in memory order, five bytes in all. The
    // value lands on an unaligned address, which is why memcpy is used instead of an int store.
    void i32(int kind, int v) { byte(kind); memcpy(bytes + n, &v, 4); n += 4; }
    void raw(const void *p, int len) { memcpy(bytes + n, p, (size_t)len); n += len; }
};

// Runs the renderer over the collected bytes and builds the string from the returned length, so a
// wrong length shows up in the comparison even when the characters themselves are right.
std::string render(QVPP *edt, const Code &c, int linFlag = 0)
{
    char out[256];
    int n = QV_compile_pre_code(edt, out, (int)sizeof out, c.bytes, c.n, linFlag);
    return std::string(out, (size_t)n);
}

} // namespace

TEST_F(Queries, AttributesOfARecord)
{
    int cls = add_record(name("Foo"), QV_VAR_class, QV_VAR_class);
    // The class record points to itself through structPos, which lets a lookup that follows
    // structPos end here.
    head(cls)->structPos = cls;
    head(cls)->size = 24;
    int td = add_record(name("FooT"), QV_VAR_typedef, QV_VAR_class);
    head(td)->structPos = cls;
    int var = add_record(name("v"), QV_VAR_class, QV_VAR_class, QV_VSTATE_constvar);
    // The variable reaches its class in two steps, v to FooT to Foo. The query must follow the
    // typedef, since varStructpos is expected to be cls and not td.
    head(var)->structPos = td;
    // A size of 4 that differs from the class size of 24 shows which record varBaseSize is taken
    // from: the expected 24 comes from Foo.
    head(var)->size = 4;
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    // A marker value in a field the query must leave alone; it is checked again after the call.
    a.varpos = 1234;
    QV_compile_parapos_to_pattr(edt, var, &a);
    EXPECT_EQ(a.varParapos, var);
    EXPECT_EQ(a.varStructpos, cls);
    EXPECT_EQ(a.varBaseSize, 24);
    EXPECT_EQ(a.varConst, 1);
    EXPECT_EQ(a.exp_type, QV_EXPIS_addr);
    EXPECT_EQ(a.varpos, 1234);
}

TEST_F(Queries, NamesOfRecordsAndIds)
{
    int cls = add_record(name("Foo"), QV_VAR_class, QV_VAR_class);
    int ctor = add_record(QV_KEYW_CONSTRUCTOR, QV_VAR_func, QV_VAR_func);
    int dtor = add_record(QV_KEYW_DESTRUCTOR, QV_VAR_func, QV_VAR_func);
    // Constructor and destructor records carry reserved ids instead of a name of their own. Their
    // text comes from the parent class, with '~' put in front for the destructor.
    head(ctor)->structParent = cls;
    head(dtor)->structParent = cls;
    char buf[64];
    QV_compile_get_name_parapos(edt, dtor, buf, 64, 0);
    EXPECT_STREQ(buf, "~Foo");
    QV_compile_get_name_parapos(edt, ctor, buf, 64, 0);
    EXPECT_STREQ(buf, "Foo");
    // Record 0 stands for no record: the length is 0 and the buffer is emptied, so the "Foo" of
    // the previous call must not survive.
    EXPECT_EQ(QV_compile_get_name_parapos(edt, 0, buf, 64, 0), 0);
    EXPECT_STREQ(buf, "");

    int ids[2] = { name("std"), name("vector") };
    // The ids cover both ends of the keyword range and the reserved negative numbers. QV_KEYW_BASE
    // + QV_KEYWORD_COUNT is one past the last row and gives "erName". From -10 on, the spelling is
    // built from the magnitude in eight hex digits, so -10 becomes "unName" plus "0000000a".
    static const struct { int id; const char *text; } cases[] = {
        { QV_KEYW_noName, "" }, { QV_KEYW_BASE + QV_KEYWORD_COUNT, "erName" }, { QV_KEYWORD_while, "while" },
        { 0, "zeroName" }, { -1, "laySep" }, { -5, "constructor" }, { -9, "" }, { -10, "unName0000000a" },
        { QV_KEYW_CEND + 5, "" },
    };
    for (const auto &c : cases) {
        QV_compile_get_name_varpos(edt, c.id, buf, 64, 0);
        EXPECT_STREQ(buf, c.text) << c.id;
    }
    // A qualified name is stored as a list of ids and joined with "::", 3 + 2 + 6 = 11 characters
    // for std::vector.
    EXPECT_EQ(QV_compile_get_name_varpos(edt, vector_name(ids, 2), buf, 64, 0), 11);
    EXPECT_STREQ(buf, "std::vector");
    // A template-id name: text up to '<', then its stored argument pre-code.
    int kwInt = QV_KEYWORD_int;
    // The layout is five characters of text, a kind byte with a four-byte keyword id, ',', a kind
    // byte with a one-byte value, and '>', 5 + 5 + 1 + 2 + 1 = 14 bytes. The id contains zero
    // bytes, so the name has to be entered with its length and cannot be measured as a C string.
    char tid[16] = "pair<";
    tid[5] = QV_HEAD_BYTE_VARIABLE;
    memcpy(tid + 6, &kwInt, 4);
    tid[10] = ',';
    tid[11] = QV_HEAD_BYTE_CHAR;
    tid[12] = 3;
    tid[13] = '>';
    QV_compile_get_name_varpos(edt, QV_hashAddA(&edt->qv_hashptr, tid, 14), buf, 64, 0);
    EXPECT_STREQ(buf, "pair<int,3>");
    // The last argument is the buffer size including the terminator: with 10, nine characters fit
    // and 9 is returned.
    EXPECT_EQ(spell_anonymous_name(-10, buf, 0, 10), 9);
    EXPECT_STREQ(buf, "unKnownNa");
}

TEST_F(Queries, ClassPath)
{
    int a = add_record(name("A"), QV_VAR_class, QV_VAR_class);
    int b = add_record(name("B"), QV_VAR_class, QV_VAR_class);
    head(b)->structParent = a;
    // Ties the name A to its record in the hash table. B gets no such entry and is reached through
    // its record number alone.
    QV_hashSetPara(edt->qv_hashptr, name("A"), a);
    char buf[64];
    // The path is built from the outermost parent inwards and ends in "::", so that a member name
    // can be appended directly. "A::B::" has 6 characters.
    EXPECT_EQ(QV_compile_get_classename_from_para(edt, b, buf, 64, 0, 0, 0), 6);
    EXPECT_STREQ(buf, "A::B::");
    EXPECT_EQ(QV_compile_get_classename_from_para(edt, a, buf, 64, 0, 0, 0), 3);
    EXPECT_STREQ(buf, "A::");
}

TEST_F(Queries, PreCodeRendering)
{
    int kwInt = name("int");
    // Gives the plain name "int" the key of the keyword, so the identifier in the code below
    // stands for the keyword although it is stored by its hash position.
    QV_hashSetKey(edt->qv_hashptr, kwInt, QV_KEYWORD_int);
    Code c;
    c.i32(QV_HEAD_BYTE_VARIABLE, kwInt);
    c.byte(QV_HEAD_SPACE);
    c.i32(QV_HEAD_BYTE_VARIABLE, name("a"));
    c.byte('=');
    c.i32(QV_HEAD_BYTE_VARIABLE, name("b"));
    c.byte('+');
    c.i32(QV_HEAD_BYTE_INT, 1);
    c.byte(';');
    EXPECT_EQ(render(edt, c), "int a=b+1;");

    // Each case holds one value kind by itself. A double of 1e20 gets a three-digit exponent, a
    // 64-bit integer is padded to 16 hex digits with an LL suffix, and a char is printed as its
    // number, 'a' as 97.
    struct { std::string expected; Code code; } cases[8];
    double big = 1e20, half = 0.5;
    long long one = 1;
    cases[0].expected = "1.0e+020"; cases[0].code.byte(QV_HEAD_BYTE_DOUBLE); cases[0].code.raw(&big, 8);
    cases[1].expected = "0.5"; cases[1].code.byte(QV_HEAD_BYTE_DOUBLE); cases[1].code.raw(&half, 8);
    cases[2].expected = "0x0000000000000001LL"; cases[2].code.byte(QV_HEAD_BYTE_INT64); cases[2].code.raw(&one, 8);
    cases[3].expected = "97"; cases[3].code.byte(QV_HEAD_BYTE_CHAR); cases[3].code.byte('a');
    // The two bytes are the value 10 with the low byte first, shown as a wide character escape in
    // hex, \xa.
    cases[4].expected = "L'\\xa'"; cases[4].code.byte(QV_HEAD_BYTE_USHORT); cases[4].code.byte(10); cases[4].code.byte(0);
    cases[5].expected = "_int64"; cases[5].code.i32(QV_HEAD_BYTE_VARIABLE, QV_KEYWORD_int64);
    cases[6].expected = "a b"; cases[6].code.i32(QV_HEAD_BYTE_VARIABLE, name("a")); cases[6].code.byte(QV_HEAD_OA);
    cases[6].code.i32(QV_HEAD_BYTE_VARIABLE, name("b"));
    cases[7].expected = "0xff__LINE__"; cases[7].code.i32(QV_HEAD_BYTE_UINT, 255); cases[7].code.byte(QV_HEAD_BYTE_MACNAME);
    cases[7].code.byte(QV_MAC_LINE);
    for (auto &k : cases)
        EXPECT_EQ(render(edt, k.code), k.expected);
    // The same bytes as in case 6: QV_HEAD_OA is rendered as a blank with flag 0 and as a line
    // feed with flag 1.
    EXPECT_EQ(render(edt, cases[6].code, 1), "a\nb");
    char out[8];
    EXPECT_EQ(QV_compile_pre_code(edt, out, 8, cases[0].code.bytes, 0, 0), 0);
    // The spelling of this keyword depends on the context: with code_org_pos 0 case 5 gave
    // "_int64", and with 0x400000 the underscore is gone.
    edt->code_org_pos = 0x400000;
    EXPECT_EQ(render(edt, cases[5].code), "int64");
}

TEST_F(Queries, DeclarationTexts)
{
    int p = add_record(name("name"), QV_VAR_address, QV_VAR_char, QV_VSTATE_static);
    // One star and one const give "const char *" in front of the name. Together with "static " and
    // "name" that is 7 + 12 + 4 = 23 characters.
    head(p)->stars = 1;
    head(p)->constStars = 1;
    char buf[128];
    EXPECT_EQ(QV_compile_typeStr_from_parapos(edt, p, buf, 128), 23);
    EXPECT_STREQ(buf, "static const char *name");
    int cls = add_record(name("C"), QV_VAR_class, QV_VAR_class);
    QV_hashSetPara(edt->qv_hashptr, name("C"), cls);
    // Once the record has a parent class its name is qualified, unless the caller passes
    // QV_NO_CLASS_NAME.
    head(p)->structParent = cls;
    QV_compile_typeStr_from_parapos(edt, p, buf, 128);
    EXPECT_STREQ(buf, "static const char *C::name");
    QV_compile_typeStr_from_parapos(edt, p, buf, 128, QV_NO_CLASS_NAME);
    EXPECT_STREQ(buf, "static const char *name");
    head(p)->structParent = 0;

    // A parameter with a stored default shows it, except while a message is
    // being composed.
    int a = add_record(name("a"), QV_VAR_int, QV_VAR_int);
    // The default is stored as a length word, five bytes of code (a kind byte and an int) and a
    // closing ';', which makes 4 + 5 + 1 = 10 bytes.
    unsigned char def[16];
    int L = 6;                                   // 5 bytes of text + 1
    memcpy(def, &L, 4);
    def[4] = QV_HEAD_BYTE_INT;
    int five = 5;
    memcpy(def + 5, &five, 4);
    def[9] = ';';
    edt->arg_defPtr = def;
    edt->arg_defCnt = 10;
    // defaultPos is the offset of the code itself, behind the length word. An offset of 0 could
    // not be told from a record without a default.
    head(a)->defaultPos = 4;
    QV_compile_typeStr_from_parapos(edt, a, buf, 128);
    EXPECT_STREQ(buf, "int a=5");
    edt->wr_pmt = 1;
    QV_compile_typeStr_from_parapos(edt, a, buf, 128);
    EXPECT_STREQ(buf, "int a");
    edt->wr_pmt = 0;
    // The pool is an array on this test's stack, so the context must not keep pointing at it.
    edt->arg_defPtr = nullptr;

    // Cut to the buffer, never ending in a blank; a NULL attribute is empty.
    EXPECT_EQ(QV_compile_typeStr_from_parapos(edt, p, buf, 8), 6);
    EXPECT_STREQ(buf, "static");
    EXPECT_EQ(QV_compile_typeStr_from_pattr(edt, nullptr, buf, 8, 0), 0);
    // A keyword number is accepted in place of a record and yields the keyword's own spelling.
    EXPECT_EQ(QV_compile_typeStr_from_parapos(edt, QV_KEYWORD_int, buf, 8), 3);
    EXPECT_STREQ(buf, "int");
}

TEST_F(Queries, TemplateOrigin)
{
    int tmpl = add_record(name("T"), QV_VAR_template, QV_VAR_template);
    int inst = add_record(name("T"), QV_VAR_func, QV_VAR_func, QV_VSTATE_func_from_temp);
    // For a function made from a template, filePos holds the number of the template record and not
    // a source position. A number outside the record table is refused, and the query then answers
    // with the function itself.
    head(inst)->filePos = (unsigned int)tmpl;
    EXPECT_EQ(QV_compile_get_temp_pos(edt, inst), tmpl);
    head(inst)->filePos = 0x7FFFFFF0;                // beyond the table
    EXPECT_EQ(QV_compile_get_temp_pos(edt, inst), inst);
    EXPECT_EQ(is_argument_record(edt, inst), 0);
    // The same record changes its answer with its value field alone: it is no argument record
    // until the value is set to 0xE0000008.
    head(inst)->value = (int)0xE0000008;
    EXPECT_EQ(is_argument_record(edt, inst), 1);
    EXPECT_STREQ(QV_get_cname_byval(68), "while");
}

TEST_F(Queries, DefaultValueOfAParameter)
{
    // A string entry begins with its length, 3 with the low byte first, then one more byte, the
    // text and a terminator: 4 + 1 + 3 + 1 = 9 bytes, which is the preStr_pos set below.
    unsigned char pool[16] = { 3, 0, 0, 0, 1, 'a', 'b', 'c', 0 };
    edt->preStr_ptr = pool;
    edt->preStr_pos = 9;
    unsigned char def[16];
    int L = 6, off = 0;
    memcpy(def, &L, 4);
    def[4] = QV_HEAD_BYTE_STRING;
    // The string token does not contain its text but the offset of its entry in the string pool,
    // here 0.
    memcpy(def + 5, &off, 4);
    def[9] = ';';
    edt->arg_defPtr = def;
    edt->arg_defCnt = 10;
    int p = add_record(name("s"), QV_VAR_address, QV_VAR_char);
    int q = add_record(name("t"), QV_VAR_int, QV_VAR_int);
    head(p)->defaultPos = 4;
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    QV_compile_get_default_value(edt, p, &a);
    EXPECT_EQ(a.varType, QV_VAR_address);
    EXPECT_EQ(a.constStr, 1);
    EXPECT_EQ(a.varBaseSize, 3);
    // vInt holds the address of the text as an integer. Comparing four bytes includes the
    // terminator after "abc".
    EXPECT_EQ(memcmp((const char *)(intptr_t)a.vInt, "abc", 4), 0);
    // The record t has no defaultPos, and the attribute still holds the result for s. The type
    // must therefore be overwritten with 30, the value this test expects when there is no default.
    QV_compile_get_default_value(edt, q, &a);
    EXPECT_EQ(a.varType, 30);
    edt->preStr_ptr = nullptr;
    edt->arg_defPtr = nullptr;
}

TEST_F(Queries, FunctionParameterList)
{
    // Two parameter records stored back to back in the function's extra data.
    unsigned char params[2 * VAR_BLANK_HEAD];
    memset(params, 0, sizeof params);
    int ids[2] = { name("a"), name("b") };
    unsigned char kinds[2] = { QV_VAR_int, QV_VAR_char };
    for (int i = 0; i < 2; i++) {
        // Records follow each other at a fixed step of VAR_BLANK_HEAD bytes. In each one the name
        // entry begins at VAR_HEAD_SIZE, with a length word first and the hash position of the
        // name four bytes later.
        unsigned char *r = params + i * VAR_BLANK_HEAD;
        r[VAR_TYPEpos] = kinds[i];
        r[VAR_BASETYPEpos] = kinds[i];
        int lenWord = 52;
        memcpy(r + VAR_HEAD_SIZE, &lenWord, 4);
        memcpy(r + VAR_HEAD_SIZE + 4, &ids[i], 4);
    }
    // The parameter records travel as extra data of the function record, with their total size.
    // QV_VSTATE_moreargs adds the ", ..." behind the last parameter, while the parameters
    // themselves are separated by a comma without a blank.
    int f = add_record(name("f"), QV_VAR_int, QV_VAR_int, QV_VSTATE_function | QV_VSTATE_moreargs, 1, 0,
                       params, (int)sizeof params);
    char buf[128];
    QV_compile_typeStr_from_parapos(edt, f, buf, 128);
    EXPECT_STREQ(buf, "int f(int a,char b, ...)");
}
