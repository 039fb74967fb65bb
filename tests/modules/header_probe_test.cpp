// "include\qvapi.h" as compiled programs read it (implicitly, before their
// first line): its layouts and constants equal the library header's, every
// function it declares binds to its native row, and calls through rows of
// both conventions leave the stack as it was.
#include "module_fixture.h"
#include <stddef.h>
#include <string.h>
#include <set>
#include "compiler/interfaces.h"
#include "runtime/image_format.h"
#include "runtime/native_binding.h"
#include "runtime/exe_maker.h"

namespace {

// One probe item: the expression the compiled program evaluates and the
// value the library's header gives it.
struct Probe {
    const char *expr;
    long long host;
};

// The # operator keeps the argument as written, so the compiled program sizes its own type while
// sizeof(T) beside it is the value of the test's build.
#define SIZE(T) {"sizeof(" #T ")", (long long)sizeof(T)}
// The address of a member of an object at address 0 is the member's offset, so the program needs
// no offsetof of its own. FIELD(QV_BUFFER, cnt) gives the text "(int)&((QV_BUFFER *)0)->cnt".
#define FIELD(T, f) {"(int)&((" #T " *)0)->" #f, (long long)offsetof(T, f)}
// An argument of # is not macro-expanded, so the text holds the constant's name and the program
// must resolve it through its own header. Only the second value is expanded here.
#define VALUE(c) {#c, (long long)(c)}

// The position of an item is also its slot in the program's result array, so items can be added or
// moved freely as long as both sides walk this one table.
const Probe probes[] = {
    SIZE(QV_BUFFER), FIELD(QV_BUFFER, buf), FIELD(QV_BUFFER, cnt), FIELD(QV_BUFFER, len),
    SIZE(HASH_TABLE), FIELD(HASH_TABLE, used), FIELD(HASH_TABLE, allocated), FIELD(HASH_TABLE, m_prime),
    SIZE(FUN_DATA), FIELD(FUN_DATA, str), FIELD(FUN_DATA, dllno), FIELD(FUN_DATA, func),
    SIZE(DLL_DATA), FIELD(DLL_DATA, str), FIELD(DLL_DATA, hdll),
    SIZE(FUNC_EXEMEM), FIELD(FUNC_EXEMEM, dosprompt), FIELD(FUNC_EXEMEM, memCodeptr),
    FIELD(FUNC_EXEMEM, exeCodeptr),
    SIZE(QV_STATE_DATA), FIELD(QV_STATE_DATA, head_stkptr), FIELD(QV_STATE_DATA, tail_stkptr),
    FIELD(QV_STATE_DATA, press_anykey_flag), FIELD(QV_STATE_DATA, ver), FIELD(QV_STATE_DATA, qv_eax),
    FIELD(QV_STATE_DATA, qv_edx), FIELD(QV_STATE_DATA, qv_rax), FIELD(QV_STATE_DATA, qv_dax),
    FIELD(QV_STATE_DATA, runTest), FIELD(QV_STATE_DATA, qv_ecx), FIELD(QV_STATE_DATA, longjmp_flag),
    FIELD(QV_STATE_DATA, longjmp_stkptr), FIELD(QV_STATE_DATA, longjmp_value), FIELD(QV_STATE_DATA, longjmp_codeptr),
    FIELD(QV_STATE_DATA, longjmp_runpos), FIELD(QV_STATE_DATA, longjmp_autostk), FIELD(QV_STATE_DATA, longjmp_argstk),
    FIELD(QV_STATE_DATA, qv_end), FIELD(QV_STATE_DATA, retsize), FIELD(QV_STATE_DATA, stacksize),
    FIELD(QV_STATE_DATA, longjmp_oldstkptr),
    SIZE(BUILD_DATA), FIELD(BUILD_DATA, exebuf), FIELD(BUILD_DATA, exelen), FIELD(BUILD_DATA, qv_Errptr),
    FIELD(BUILD_DATA, qv_Errlen), FIELD(BUILD_DATA, srcptr), FIELD(BUILD_DATA, srclen), FIELD(BUILD_DATA, cppfile),
    FIELD(BUILD_DATA, time), FIELD(BUILD_DATA, outfile), FIELD(BUILD_DATA, exp_flag), FIELD(BUILD_DATA, test_flag),
    FIELD(BUILD_DATA, vm_flag), FIELD(BUILD_DATA, ret), FIELD(BUILD_DATA, code_org_pos), FIELD(BUILD_DATA, codeBit),
    VALUE(QV_INNER_BASE), VALUE(MEM_MAX_SIZE), VALUE(MEM_BUF_SIZE), VALUE(QVSYS_key_wnd), VALUE(QVSYS_qvexe_wnd),
    VALUE(QVSYS_qvexe_state), VALUE(HTML_DIALOG), VALUE(HTML_EXE), VALUE(JS_build_all), VALUE(JS_build_one),
    VALUE(JS_IS_runjs), VALUE(CPP_STAY_NONE), VALUE(CPP_STAY_IN_MEM), VALUE(CPP_STAY_OKERR), VALUE(CPP_STAY_WRERR),
    VALUE(QV_RUN_EXE), VALUE(QV_RUN_EXP), VALUE(QV_RUN_NOTFOUND), VALUE(QV_RUN_COMPILEERR), VALUE(QV_RUN_TIMEERR),
    VALUE(QV_RUN_VERERR), VALUE(QV_RUN_ERR), VALUE(QV_RUN_PE), VALUE(HASH_BIN), VALUE(HASH_VARLEN_POS),
    VALUE(HASH_FUNC_POS), VALUE(HASH_MACRO_POS), VALUE(HASH_VPARA_POS), VALUE(HASH_KEY_POS), VALUE(HASH_ASM_POS),
    VALUE(HASH_NAME_POS),
};
const int probe_count = (int)(sizeof probes / sizeof probes[0]);

class HeaderProbe : public ModuleTest {};

TEST_F(HeaderProbe, LayoutsAndConstantsMatchTheLibraryHeader)
{
    ASSERT_TRUE(load_function_table());
    // The host array's address travels in argc, which the program casts back to a pointer. This
    // needs pointers that fit an int.
    std::string source = "int main(int argc, char **argv)\n{\n    int *out = (int *)argc;\n";
    // One assignment is generated per item. Item 0 becomes "out[0] = (int)(sizeof(QV_BUFFER));".
    for (int i = 0; i < probe_count; i++)
        source += "    out[" + std::to_string(i) + "] = (int)(" + probes[i].expr + ");\n";
    source += "    return 0;\n}\n";
    // A slot the program does not write keeps -1, which no size or offset can equal.
    std::vector<int> out((size_t)probe_count, -1);
    int result = -1;
    std::string diagnostics;
    // The comparisons mean nothing unless the program ran, so a failure stops the test here and
    // prints the compile's messages.
    ASSERT_EQ(run_source(source, "layout.c", out.data(), NULL, &result, &diagnostics), QV_RUN_EXE) << diagnostics;
    // The host value is narrowed to int just as the program narrows its own. A constant such as
    // 0x80000000 would otherwise be negative on one side and positive on the other.
    for (int i = 0; i < probe_count; i++)
        EXPECT_EQ((long long)out[(size_t)i], (int)probes[i].host) << probes[i].expr;
    // The title is text and has no slot in an int array, so it is compared directly in the test's
    // build.
    EXPECT_EQ(QV_TITLE, std::string("DU20.93"));
}

// Every function of the header, taken by address, binds: rows 0 to 130 by
// their built-in names, the stream and run exports through extended rows.
TEST_F(HeaderProbe, EveryDeclaredFunctionBindsToItsRow)
{
    ASSERT_TRUE(load_function_table());
    const char *const extended[] = {"QV_cin", "QV_cout", "QV_wcin", "QV_wcout", "QV_cio", "QV_test",
                                    "QV_RunFunction"};
    std::vector<std::string> names;
    // Rows 6 and 7 are left out, so 0 to 130 gives 129 names. With the seven extended ones the
    // program takes 136 addresses.
    for (int row = 0; row <= 130; row++)
        if (row != 6 && row != 7)
            names.push_back(native_fun_table[row].str);
    for (const char *name : extended) {
        // A missing row does not end the loop: the remaining names are still looked up, and the
        // name goes into the source all the same.
        EXPECT_GE(extended_row(name), 0) << name << " has no extended row";
        names.push_back(name);
    }
    // Storing each address in a global array makes the program refer to every function without
    // calling it, so no arguments are needed.
    std::string source = "void *addresses[" + std::to_string(names.size()) + "];\nint main(void)\n{\n";
    for (size_t i = 0; i < names.size(); i++)
        source += "    addresses[" + std::to_string(i) + "] = (void *)" + names[i] + ";\n";
    source += "    return 0;\n}\n";
    // A name without a declaration gives C2065, a declaration without a row
    // C4901 at the link.
    CProgram program;
    // Compiling and linking is the whole check; the program is not run.
    EXPECT_TRUE(compile_c_program(source, "binding.c", &program)) << program.diagnostics;
}

// Names of the native rows a compiled image refers to.
std::set<std::string> referenced_rows(const std::vector<unsigned char> &image)
{
    std::set<std::string> names;
    // An image too short for its header gives an empty set, which a caller sees as every wanted
    // name missing.
    if (image.size() < sizeof(QVEXE))
        return names;
    QVEXE head;
    memcpy(&head, image.data(), sizeof head);
    // srcpos counts from the start of the image, while funpos and innerpos count from the body
    // that begins there. Adding them to the image start would read the wrong bytes.
    const unsigned char *body = image.data() + head.srcpos;
    const unsigned char *code = body + head.funpos;
    const int *sites = (const int *)(body + head.innerpos);
    for (int i = 0; i < head.innernum; i++) {
        // A site can be stored negated, and its magnitude is the position in the code: -40 and 40
        // both lead to code + 40.
        int site = sites[i] < 0 ? -sites[i] : sites[i];
        int pos;
        // A site can fall on any byte of the code, so the four bytes are copied rather than read
        // through an int pointer.
        memcpy(&pos, code + site, 4);
        const char *name = QV_name_of_innerfunc(pos);
        // A number without a name is entered as "?", since a std::string cannot be built from a
        // null pointer. Repeated calls of one function collapse into a single entry.
        names.insert(name ? name : "?");
    }
    return names;
}

// With QVTEST the allocating and file functions reach their tracked twins,
// without it the plain rows; realloc of a value that is no lvalue and the
// all-default calls compile in both.
TEST_F(HeaderProbe, TestBuildsCallTheTrackedTwins)
{
    ASSERT_TRUE(load_function_table());
    // This program is compiled but not run, so its file and memory calls have no effect; only the
    // rows they refer to matter.
    const std::string body =
        "#include <stdlib.h>\n"
        "#include <stdio.h>\n"
        "int main(void)\n"
        "{\n"
        "    char *p = (char *)malloc(4), *q = (char *)calloc(2, 2);\n"
        "    FILE *f = fopen(\"x\", \"rb\"), *t = tmpfile();\n"
        "    p = (char *)realloc(p + 0, 8);\n"
        "    QV_realloc(&q, 8);\n"
        "    if (f)\n"
        "        fclose(f);\n"
        "    if (t)\n"
        "        fclose(t);\n"
        "    free(p);\n"
        "    free(q);\n"
        "    QV_cppFree(QV_cppLoad(\"m.cpp\", 0, 0));\n"
        "    return QV_cppCompile() + (QV_htmlLoad() != 0);\n"
        "}\n";
    // plain[i] and twins[i] form a pair, so both lists must keep the same order and length.
    // realloc and QV_realloc share the twin QVC_realloc, which is why that name stands twice.
    const char *const plain[] = {"malloc", "calloc", "realloc", "free", "fopen", "tmpfile", "fclose",
                                 "QV_realloc", "QV_cppLoad", "QV_cppFree", "QV_cppCompile", "QV_htmlLoad"};
    const char *const twins[] = {"QVC_malloc", "QVC_calloc", "QVC_realloc", "QVC_free", "QVC_fopen",
                                 "QVC_tmpfile", "QVC_fclose", "QVC_realloc", "QVC_cppLoad", "QVC_cppFree",
                                 "QVC_cppCompile", "QVC_htmlLoad"};
    for (bool test : {false, true}) {
        CProgram program;
        // The two builds differ in this one line, placed ahead of the includes.
        std::string source = (test ? "#define QVTEST\n" : "") + body;
        ASSERT_TRUE(compile_c_program(source, "tracked.c", &program)) << program.diagnostics;
        std::set<std::string> rows = referenced_rows(program.image);
        for (size_t i = 0; i < sizeof plain / sizeof plain[0]; i++) {
            // In each build one name of the pair must be present and the other absent. For i = 3
            // the plain build wants free and no QVC_free, the QVTEST build the reverse.
            const char *wanted = test ? twins[i] : plain[i], *other = test ? plain[i] : twins[i];
            EXPECT_EQ(rows.count(wanted), 1u) << (test ? "QVTEST: " : "plain: ") << wanted << " is not called";
            EXPECT_EQ(rows.count(other), 0u) << (test ? "QVTEST: " : "plain: ") << other << " is called";
        }
    }
}

// Rows of both conventions called from compiled code: the results are the
// library's and the stack is where it was after each call.
TEST_F(HeaderProbe, CallsKeepTheStack)
{
    ASSERT_TRUE(load_function_table());
    // stack_mark returns the address of its own local, so two calls from main agree only if the
    // stack is equally deep. If the three int arguments of QV_system were left behind, the next
    // mark would lie 12 bytes lower.
    const char *source =
        "static int stack_mark(void) { int here; return (int)&here; }\n"
        "int main(int argc, char **argv)\n"
        "{\n"
        "    int *out = (int *)argc;\n"
        "    char *text = (char *)argv;\n"
        "    int mark = stack_mark(), ver = 7;\n"
        "    out[0] = QV_exe_exit_prompt(-1);\n"
        "    out[1] = stack_mark() == mark;\n"
        "    out[2] = QV_system(99, 1, 2);\n"
        "    out[3] = stack_mark() == mark;\n"
        "    out[4] = QV_check_exehead(\"nothing\", 7, &ver);\n"
        "    out[5] = stack_mark() == mark;\n"
        "    out[6] = ver;\n"
        "    QV_changefilename(text, 64, \"C:\\\\dir\\\\\", \"name.cpp\", \".exp\");\n"
        "    out[7] = stack_mark() == mark;\n"
        "    out[8] = (int)QV_name_of_innerfunc(QV_INNER_BASE + 21);\n"
        "    out[9] = stack_mark() == mark;\n"
        "    out[10] = (int)QV_stdout();\n"
        "    out[11] = QV_cpp_keyword(\"while\", 5);\n"
        "    out[12] = stack_mark() == mark;\n"
        "    return 0;\n"
        "}\n";
    // Slots 0 to 12 mix results, stack checks and pointers cast to int; the indexes must match
    // those in the source text above.
    int out[13] = {};
    char text[64] = {};
    int result = -1;
    std::string diagnostics;
    ASSERT_EQ(run_source(source, "calls.c", out, text, &result, &diagnostics), QV_RUN_EXE) << diagnostics;
    // These slots hold the comparisons with the first mark. Slot 11 is odd too but holds a keyword
    // result, so it is checked separately.
    for (int i : {1, 3, 5, 7, 9, 12})
        EXPECT_EQ(out[i], 1) << "the stack moved at check " << i;
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4], -1);
    // ver was 7 before the call, so 0 shows that the callee wrote through the pointer it was
    // given.
    EXPECT_EQ(out[6], 0);
    char expected[64];
    // The expected text comes from calling the same library function here, so the test demands
    // agreement between both callers, not a fixed spelling.
    QV_changefilename(expected, 64, "C:\\dir\\", "name.cpp", ".exp");
    EXPECT_STREQ(text, expected);
    // run_source has already released the program, so this string has to live outside the
    // program's own memory.
    EXPECT_STREQ((const char *)(intptr_t)out[8], "QV_cppRun");
    // Equal pointers show that compiled code and host share one stream object.
    EXPECT_EQ((FILE *)(intptr_t)out[10], QV_stdout());
    EXPECT_EQ(out[11], QV_cpp_keyword("while", 5));
}

}  // namespace
