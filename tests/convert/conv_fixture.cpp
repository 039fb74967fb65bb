/*
 * Gives the conversion tests a bare compiler context, a growing code buffer and short ways to
 * declare names, variables and functions in it. SetUp opens the context and the buffer for each
 * test and TearDown releases both; the declaring methods work on the context in between. The free
 * functions need neither: some make the type and value descriptions handed to the compiler, others
 * build the byte sequences its output is compared with.
 */
#include "conv_fixture.h"
#include <stdlib.h>
#include <string.h>
#include "bare_context.h"

void ConvContext::SetUp()
{
    edt = bare_context_open();
    edt->lineNo = 1;
    code.len = 256;
    // Has to come from the C heap, because put enlarges it with realloc and TearDown frees it.
    code.buf = (char *)calloc(1, (size_t)code.len);
}

void ConvContext::TearDown()
{
    free(code.buf);
    bare_context_close(edt);
}

int ConvContext::name(const char *text, int keyword)
{
    int p = bare_context_name(edt, text);
    // Without a keyword code the text stays an ordinary name.
    if (keyword)
        QV_hashSetKey(edt->qv_hashptr, p, keyword);
    return p;
}

int ConvContext::add_record(int nameId, int kind, int baseKind, unsigned int state, int size,
                            const void *exdata, int exlen)
{
    return bare_context_record(edt, nameId, kind, baseKind, state, size, QV_make_posword(0, 1), exdata, exlen);
}

int ConvContext::add_function(const char *fname, const std::vector<int> &paramKinds, unsigned int state)
{
    // One zeroed record of VAR_BLANK_HEAD bytes per parameter, laid end to end; with no parameters
    // the extra data is empty.
    std::vector<unsigned char> ex(VAR_BLANK_HEAD * paramKinds.size(), 0);
    for (size_t i = 0; i < paramKinds.size(); i++) {
        unsigned char *p = ex.data() + i * VAR_BLANK_HEAD;
        VAR_HEAD *h = (VAR_HEAD *)p;
        h->type = (unsigned char)paramKinds[i];
        h->baseType = (unsigned char)paramKinds[i];
        // The comparisons rely on the numeric order of the kinds, the one-byte kinds lowest and
        // the two-byte kinds next. The eight-byte kinds are picked out by name first.
        h->size = paramKinds[i] == QV_VAR_double || paramKinds[i] == QV_VAR_int64 ? 8
                : paramKinds[i] <= QV_VAR_uchar ? 1 : paramKinds[i] <= QV_VAR_ushort ? 2 : 4;
        h->value = (int)(QV_ISVAR_ARG | (4 * i));
        h->filePos = QV_make_posword(0, 1);
        int lenWord = 52;
        memcpy(p + VAR_HEAD_SIZE, &lenWord, 4);
        // Parameters are named p0, p1 and so on, and the name's id is stored behind the length
        // word.
        int id = name(("p" + std::to_string(i)).c_str());
        memcpy(p + VAR_HEAD_SIZE + 4, &id, 4);
    }
    // Each function returns int; state adds further flags, such as QV_VSTATE_moreargs for a
    // variadic one.
    return add_record(name(fname), QV_VAR_int, QV_VAR_int, QV_VSTATE_function | state, 4, ex.data(),
                      (int)ex.size());
}

void ConvContext::put(const std::vector<unsigned char> &b)
{
    // Grows to the size needed plus 256: 10 bytes at cnt 250 do not fit into 256, so the buffer
    // becomes 516.
    if (code.cnt + (int)b.size() > code.len) {
        code.len = code.cnt + (int)b.size() + 256;
        code.buf = (char *)realloc(code.buf, (size_t)code.len);
    }
    memcpy(code.buf + code.cnt, b.data(), b.size());
    code.cnt += (int)b.size();
}

void ConvContext::push_constant(const QV_VAR_ATTR &a)
{
    // A double is pushed through vInt64 and a float through vInt, so this relies on those fields
    // sharing their storage with vDouble and vFloat.
    if (a.varType == QV_VAR_int64 || a.varType == QV_VAR_uint64 || a.varType == QV_VAR_double)
        put(lpush(a.vInt64));
    else
        put(ipush(a.vInt));
}

// With stars the type becomes an address, but varBaseSize is still that of kind: one star on a
// double gives an address with base size 8. A negative baseKind means the same as kind.
QV_VAR_ATTR value_of(int kind, int stars, int baseKind)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    a.varType = (unsigned char)(stars ? QV_VAR_address : kind);
    a.varBaseType = (unsigned char)(baseKind >= 0 ? baseKind : kind);
    a.varStars = (unsigned char)stars;
    a.varBaseSize = kind == QV_VAR_double || kind == QV_VAR_int64 || kind == QV_VAR_uint64 ? 8
                  : kind <= QV_VAR_uchar ? 1 : kind <= QV_VAR_ushort ? 2 : 4;
    a.exp_type = QV_EXPIS_val;
    return a;
}

QV_VAR_ATTR int_constant(int kind, long long v)
{
    QV_VAR_ATTR a = value_of(kind);
    a.exp_type = QV_EXPIS_const;
    // Just the 64-bit kinds keep all of v; for the others it is cut to an int.
    if (kind == QV_VAR_int64 || kind == QV_VAR_uint64)
        a.vInt64 = v;
    else
        a.vInt = (int)v;
    return a;
}

QV_VAR_ATTR double_constant(double v)
{
    QV_VAR_ATTR a = value_of(QV_VAR_double);
    a.exp_type = QV_EXPIS_const;
    a.vDouble = v;
    return a;
}

QV_VAR_ATTR float_constant(float v)
{
    QV_VAR_ATTR a = value_of(QV_VAR_float);
    a.exp_type = QV_EXPIS_const;
    a.vFloat = v;
    return a;
}

QV_VAR_ATTR bool_type()
{
    QV_VAR_ATTR a = value_of(QV_VAR_uchar);
    // A bool is an unsigned char told apart by this mark alone.
    a.varStructpos = QV_VTYPE_bool;
    return a;
}

std::vector<unsigned char> ipush(int v)
{
    // Fills all six bytes with the opcode, then overwrites the middle four with the value:
    // ipush(3) is opcode, 3, 0, 0, 0, opcode. lpush does the same with eight value bytes.
    std::vector<unsigned char> b(6, QV_CODE_ipush);
    memcpy(b.data() + 1, &v, 4);
    return b;
}

std::vector<unsigned char> lpush(long long v)
{
    std::vector<unsigned char> b(10, QV_CODE_lpush);
    memcpy(b.data() + 1, &v, 8);
    return b;
}

std::vector<unsigned char> lpush_double(double d)
{
    long long v;
    // Copies the bits and does not convert the number: 2.5 is pushed as 0x4004000000000000, not as
    // 2.
    memcpy(&v, &d, 8);
    return lpush(v);
}

std::vector<unsigned char> var2var(int from, int to)
{
    return { QV_CODE_var2var, (unsigned char)from, (unsigned char)to, QV_CODE_var2var };
}

std::vector<unsigned char> cat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> r;
    for (const auto &p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Finds out whether the expression compiler is there by compiling the constant 1 and watching
// whether the read position moves. The code goes to a scratch buffer, so the test's own code is
// not touched.
bool ConvContext::expressions_compile()
{
    unsigned char t[] = { QV_HEAD_BYTE_INT, 1, 0, 0, 0, ';', 0, 0, 0, 0 };
    unsigned char b[MEM_BUF_SIZE];
    QV_BUFFER scratch = { (char *)b, 0, 0x70001000 };
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    int frame = 0;
    unsigned char next = 0;
    int saved = edt->nowr_warn;
    // Changed for the two trial calls only and put back after them, so the test goes on with its
    // own setting.
    edt->nowr_warn = 2;
    int p1 = 0, p2 = 0;
    // The length 6 is the five-byte int token and the `;`. Each trial has its own position, and
    // both must have moved for the answer to be true.
    compile_assign_expression(edt, &scratch, t, &p1, 6, &frame, &a, &next, 0);
    scratch.cnt = 0;
    compile_operand(edt, &scratch, t, &p2, 6, &frame, &a);
    edt->nowr_warn = saved;
    return p1 > 0 && p2 > 0;
}
