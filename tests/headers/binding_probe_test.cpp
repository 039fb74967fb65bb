// Every native row of the C run time is declared by one system header under
// its row's name, so that the declaration binds to the row: per header, a
// program takes the address of each of its names and every record must
// hold that row's native value. The names the headers give bodies instead
// (rows some run times lack) must not bind.
#include "header_env.h"
#include <stdlib.h>
#include <string.h>
#include "backend/encoder.h"
#include "compiler/expr/lookup.h"

namespace {

struct HeaderRows {
    const char *header;
    int ranges[32];   // first, last pairs; 0, 0 ends
};

const HeaderRows header_rows[] = {
    { "crtdefs.h", { 133, 133 } },
    { "stdarg.h", { 565, 565 } },
    { "setjmp.h", { 131, 132 } },
    { "ctype.h", { 135, 135, 137, 152, 154, 172, 208, 209 } },
    { "wctype.h", { 136, 136, 173, 186, 188, 203, 205, 205, 207, 207, 210, 210 } },
    { "errno.h", { 211, 213, 730, 732 } },
    { "mbctype.h", { 272, 273 } },
    { "mbstring.h", { 214, 271, 274, 285 } },
    { "sys/stat.h", { 286, 300 } },
    { "process.h", { 303, 326, 328, 347 } },
    { "conio.h", { 348, 362, 901, 901 } },
    { "time.h", { 363, 368, 370, 374, 376, 377, 379, 396, 879, 879 } },
    { "sys/timeb.h", { 369, 369, 375, 375, 401, 401 } },
    { "sys/utime.h", { 397, 399 } },
    { "direct.h", { 402, 415, 875, 878 } },
    { "locale.h", { 416, 421 } },
    { "signal.h", { 422, 423 } },
    { "assert.h", { 424, 425 } },
    { "float.h", { 426, 440 } },
    { "string.h", { 441, 478, 506, 506, 537, 537, 540, 540, 890, 900 } },
    { "wchar.h", { 479, 505, 507, 509, 529, 536, 538, 539, 881, 889 } },
    { "math.h", { 541, 541, 542, 563, 568, 615, 880, 880, 927, 927 } },
    { "stdio.h", { 9, 11, 616, 683, 685, 729, 874, 874, 906, 906, 920, 920, 926, 926 } },
    { "stdlib.h", { 6, 7, 134, 134, 301, 302, 327, 327, 510, 528, 564, 564, 566, 567, 733, 739,
                    744, 793, 799, 825, 902, 902, 918, 918, 921, 925 } },
    { "search.h", { 740, 743 } },
    { "malloc.h", { 794, 798, 826, 833 } },
    { "io.h", { 834, 873, 903, 905, 907, 917, 919, 919 } },
};

// Rows whose standard names are bodies in the headers.
const int bodied_rows[] = { 153, 187, 204, 206, 378, 400, 684 };

struct Compiled {
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    std::string text;
    ~Compiled()
    {
        QV_compile_end(edt, CPP_STAY_OKERR);
        free(edt->qv_Errptr);
        free(edt);
        free(cmem.buf);
    }
    std::string messages() const
    {
        return edt->qv_Errptr ? std::string(edt->qv_Errptr, (size_t)edt->qv_Errlen) : std::string();
    }
};

// Compiles and links source; the context stays open for the lookups.
void compile_open(const std::string &source, Compiled *c)
{
    c->text = source;
    QV_compile_begin(c->edt, &c->text[0], (int)c->text.size(), &c->cmem, "probe.c", 0, 0, 0, -1);
    int argPos[4] = { 0, 0, 0, 0 }, exitPos = 0, retSize = 0, retType = 0;
    if (c->edt->lineErr == 0) {
        c->text = source;
        QV_compile_source(c->edt, &c->text[0], (int)c->text.size(), &c->cmem, 1, &retType, argPos,
                          &exitPos, &retSize);
    }
}

// The value of the file-scope record of name, 0 when there is none.
int record_value(QVPP *edt, const char *name)
{
    int found = QV_hashFindA(edt->qv_hashptr, name, (int)strlen(name));
    if (found <= 0)
        return 0;
    int rec = QV_compile_get_variablename(edt, &found, QV_SEARCH_GLOBAL);
    if (rec <= 0 || rec >= edt->qv_stable_cnt)
        return 0;
    return QV_VAR_FIELD(edt, rec, VAR_VALUEpos, int);
}

int native_value(int row)
{
    return (int)(0x80000000u | (unsigned int)(QV_INNER_BASE + row));
}

class BindingProbe : public HeaderTest {};

TEST_F(BindingProbe, EveryRowBindsThroughItsHeader)
{
    std::vector<int> owner(QV_BUILTIN_FUNC_ROWS, 0);
    for (const HeaderRows &h : header_rows) {
        std::string source = std::string("#include <") + h.header + ">\nint main(void)\n{\n    void *p;\n";
        std::vector<int> rows;
        for (int i = 0; h.ranges[i + 1]; i += 2)
            for (int row = h.ranges[i]; row <= h.ranges[i + 1]; row++) {
                rows.push_back(row);
                owner[row]++;
                source += std::string("    p = (void *)") + native_row_name(row) + ";\n";
            }
        source += "    return p == 0;\n}\n";
        Compiled c;
        compile_open(source, &c);
        EXPECT_EQ(c.edt->lineErr, 0) << h.header << "\n" << c.messages();
        for (int row : rows)
            // The compiler gives _setjmp and longjmp routines of its own.
            if (row != 131 && row != 132)
                EXPECT_EQ(record_value(c.edt, native_row_name(row)), native_value(row))
                << h.header << ": row " << row << " " << native_row_name(row);
    }
    for (int row : bodied_rows)
        owner[row]++;
    // Each C run-time row has one header (the bodied ones count as theirs).
    for (int row = 131; row < QV_BUILTIN_FUNC_ROWS; row++)
        EXPECT_EQ(owner[row], 1) << "row " << row << " " << native_row_name(row);
}

TEST_F(BindingProbe, BodiedNamesDoNotBind)
{
    std::string source = "#include <stdio.h>\n#include <sys/utime.h>\nint main(void)\n{\n    void *p;\n";
    for (int row : bodied_rows)
        source += std::string("    p = (void *)") + native_row_name(row) + ";\n";
    source += "    return p == 0;\n}\n";
    Compiled c;
    compile_open(source, &c);
    ASSERT_EQ(c.edt->lineErr, 0) << c.messages();
    for (int row : bodied_rows) {
        int v = record_value(c.edt, native_row_name(row));
        EXPECT_NE(v, native_value(row)) << native_row_name(row);
        EXPECT_NE(v, 0) << native_row_name(row);
    }
}

}
