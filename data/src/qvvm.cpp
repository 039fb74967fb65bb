/* qvvm.cpp - the listing module: compile only, and the listings "y.var",
 * "y.def" and "y.pre" of a source.
 *
 * Run by QV_cppCompile with argv = the BUILD_DATA of the request, whose
 * exp_flag is 100 + the mode: 0 compiles (and links) without making an
 * image, 1 writes the names (every static, and every function's parameters
 * and locals), 2 the definitions (functions and classes), 3 the
 * preprocessed text. The source is compiled on a context of its own
 * through the compiler's rows, in listing mode for 1 and 2 so that the
 * debugger rows are kept; the records are read before the context is
 * closed. Every mode writes the compile's diagnostics to "y.err"; all files
 * go into the install folder. Only names of the source's own files are
 * listed: the system headers' are left out.
 */
#include "qvlist.h"

#define MODE_BASE       100
#define MODE_COMPILE    0
#define MODE_VAR        1
#define MODE_DEF        2
#define MODE_PRE        3
#define TEXT_MAX        512
#define PATH_MAX_LEN    260

/* A growing text. */
typedef struct OUT_TEXT {
    char *buf;
    int cnt;
    int len;
    int failed;
} OUT_TEXT;

static void out_add(OUT_TEXT *o, const char *s, int n)
{
    if (o->failed || n <= 0)
        return;
    if (o->cnt + n + 1 > o->len) {
        int want = o->len ? o->len : 4096;
        while (want < o->cnt + n + 1)
            want *= 2;
        char *grown = (char *)realloc(o->buf, want);
        if (!grown) {
            o->failed = 1;
            return;
        }
        o->buf = grown;
        o->len = want;
    }
    memcpy(o->buf + o->cnt, s, n);
    o->cnt += n;
    o->buf[o->cnt] = 0;
}

static void out_printf(OUT_TEXT *o, const char *format, ...)
{
    char line[TEXT_MAX * 3];
    va_list ap;
    va_start(ap, format);
    int n = _vsnprintf(line, sizeof line - 1, format, ap);
    va_end(ap);
    if (n < 0 || n > (int)sizeof line - 1)
        n = (int)sizeof line - 1;
    line[n] = 0;
    out_add(o, line, n);
}

/* path = install folder + name; 0 when it does not fit. */
static int install_path(char *path, const char *name)
{
    const char *folder = QV_path();
    if (!folder)
        folder = "";
    if (strlen(folder) + strlen(name) >= PATH_MAX_LEN)
        return 0;
    strcpy(path, folder);
    strcat(path, name);
    return 1;
}

static void write_install_file(const char *name, const char *text, int len)
{
    char path[PATH_MAX_LEN];
    if (install_path(path, name))
        QV_writefile(path, text ? text : "", text ? len : 0);
}

/* ------------------------------------------------------------------------
 * Reading the context
 */
static unsigned char *table_of(QVPP *edt)
{
    return QVPP_MEMBER(edt, QVPP_sTable, unsigned char *);
}

static int record_word(QVPP *edt, int rec, int off)
{
    return *(int *)(table_of(edt) + rec + off);
}

static int record_byte(QVPP *edt, int rec, int off)
{
    return table_of(edt)[rec + off];
}

/* The file of head-file index n; NULL when there is none. */
static const char *file_name(QVPP *edt, int n)
{
    return QV_get_headfile(QVPP_MEMBER(edt, QVPP_headBuf, char *), n);
}

/* A file of the source itself: not a system header, not in the install
 * folder's include folder. */
static int own_file(QVPP *edt, int n)
{
    if (n < QVPP_MEMBER(edt, QVPP_headCnt, int))
        return 0;
    const char *name = file_name(edt, n);
    if (!name)
        return 0;
    char include[PATH_MAX_LEN];
    if (!install_path(include, "include\\"))
        return 1;
    /* Folder names are compared without regard to case or slash kind. */
    for (int i = 0; include[i]; i++) {
        int a = (unsigned char)include[i], b = (unsigned char)name[i];
        if (a == '/')
            a = '\\';
        if (b == '/')
            b = '\\';
        if (tolower(a) != tolower(b))
            return 1;
    }
    return 0;
}

static const char *main_file;

/* "file(line)" of a file index and line; a file in the folder of the main
 * file is named without its folder. */
static void place_text(QVPP *edt, char *buf, int size, int file, int line)
{
    const char *name = file_name(edt, file);
    const char *cut = name ? QV_get_name_from_pathname(main_file, name) : NULL;
    _snprintf(buf, size - 1, "%s(%d)", cut ? cut : (name ? name : "?"), line);
    buf[size - 1] = 0;
}

/* Ends the text of n characters that a compiler row wrote into buf. */
static void end_text(char *buf, int size, int n)
{
    if (n < 0)
        n = 0;
    if (n >= size)
        n = size - 1;
    buf[n] = 0;
}

static void record_name(QVPP *edt, int rec, char *buf, int size)
{
    buf[0] = 0;
    end_text(buf, size, QV_compile_get_name_parapos(edt, rec, buf, size, 0));
}

static void id_name(QVPP *edt, int id, char *buf, int size)
{
    buf[0] = 0;
    end_text(buf, size, QV_compile_get_name_varpos(edt, id, buf, size, 0));
}

/* The declaration text of a record: type and name. */
static void type_text(QVPP *edt, int rec, char *buf, int size)
{
    buf[0] = 0;
    end_text(buf, size, QV_compile_typeStr_from_parapos(edt, rec, buf, size, QV_CLASS_NAME));
}

/* ------------------------------------------------------------------------
 * y.var: the statics of file scope and of classes (declaration, size,
 * offset in the static area, place); then every function with its frame
 * and, in order of their lines, its parameters, locals (frame offsets) and
 * statics (offsets in the static area).
 */
static int static_of_function(QVPP *edt, int offset)
{
    int funcs = QVPP_MEMBER(edt, QVPP_funcposCnt, int);
    TOASM_FUNC_STRUCT *f = QVPP_MEMBER(edt, QVPP_funcposPtr, TOASM_FUNC_STRUCT *);
    for (int i = 0; f && i < funcs; i++)
        for (int k = 0; f[i].locvar_buf && k + LOCAL_ROW_INTS <= f[i].locvar_cnt; k += LOCAL_ROW_INTS) {
            unsigned int at = (unsigned int)f[i].locvar_buf[k];
            if ((at & LOCAL_ROW_STATIC) && !(at & LOCAL_ROW_PARAM) && (int)(at & LOCAL_ROW_OFFSET) == offset)
                return 1;
        }
    return 0;
}

/* Row order within a function: parameters first, then by line. */
static int row_before(const int *a, const int *b)
{
    int pa = ((unsigned int)a[0] & LOCAL_ROW_PARAM) != 0, pb = ((unsigned int)b[0] & LOCAL_ROW_PARAM) != 0;
    if (pa != pb)
        return pa;
    if (pa)
        return (int)((unsigned int)a[0] & LOCAL_ROW_OFFSET) < (int)((unsigned int)b[0] & LOCAL_ROW_OFFSET);
    return a[4] < b[4];
}

static void list_function_rows(QVPP *edt, OUT_TEXT *o, TOASM_FUNC_STRUCT *r)
{
    char name[TEXT_MAX], place[TEXT_MAX];
    int rows = r->locvar_buf ? r->locvar_cnt / LOCAL_ROW_INTS : 0;
    int *order = rows ? (int *)malloc(rows * sizeof(int)) : 0;
    if (!order)
        return;
    for (int i = 0; i < rows; i++) {
        int j = i;
        while (j > 0 && row_before(r->locvar_buf + i * LOCAL_ROW_INTS, r->locvar_buf + order[j - 1] * LOCAL_ROW_INTS)) {
            order[j] = order[j - 1];
            j--;
        }
        order[j] = i;
    }
    for (int i = 0; i < rows; i++) {
        int *row = r->locvar_buf + order[i] * LOCAL_ROW_INTS;
        unsigned int at = (unsigned int)row[0];
        const char *kind = (at & LOCAL_ROW_PARAM) ? "param" : ((at & LOCAL_ROW_STATIC) ? "static" : "local");
        id_name(edt, row[1], name, sizeof name);
        place_text(edt, place, sizeof place, row[3], row[4]);
        if (at & LOCAL_ROW_STATIC)
            out_printf(o, "  %-6s 0x%08X %8d  %s  %s\n", kind, (int)(at & LOCAL_ROW_OFFSET), row[2], name, place);
        else
            out_printf(o, "  %-6s %10d %8d  %s  %s\n", kind, (int)(at & LOCAL_ROW_OFFSET), row[2], name, place);
    }
    free(order);
}

/* The function rows of the source's own files in the order of their
 * places; *count of them. */
static int *function_order(QVPP *edt, int *count)
{
    int funcs = QVPP_MEMBER(edt, QVPP_funcposCnt, int);
    TOASM_FUNC_STRUCT *f = QVPP_MEMBER(edt, QVPP_funcposPtr, TOASM_FUNC_STRUCT *);
    int *order = funcs > 0 && f ? (int *)malloc(funcs * sizeof(int)) : 0;
    int n = 0;
    for (int i = 0; order && i < funcs; i++) {
        /* Functions the compiler made itself (start-up, exit) have no line. */
        if (f[i].function_RetParapos <= 0 || POSWORD_LINE(f[i].line_pos) == 0 ||
            !own_file(edt, POSWORD_FILE(f[i].line_pos)))
            continue;
        int j = n++;
        while (j > 0) {
            int a = f[i].line_pos, b = f[order[j - 1]].line_pos;
            if (POSWORD_FILE(a) > POSWORD_FILE(b) ||
                (POSWORD_FILE(a) == POSWORD_FILE(b) && POSWORD_LINE(a) >= POSWORD_LINE(b)))
                break;
            order[j] = order[j - 1];
            j--;
        }
        order[j] = i;
    }
    *count = n;
    return order;
}

static void list_variables(QVPP *edt, OUT_TEXT *o)
{
    char type[TEXT_MAX], place[TEXT_MAX];
    int count = QVPP_MEMBER(edt, QVPP_gloVariCnt, int);
    GLOBAL_VARDAT *rows = QVPP_MEMBER(edt, QVPP_gloVariPtr, GLOBAL_VARDAT *);
    out_printf(o, "statics:\n  %-6s %-10s %8s  %s\n", "kind", "offset", "size", "declaration");
    for (int i = 0; rows && i < count; i++) {
        GLOBAL_VARDAT *g = rows + i;
        if (!own_file(edt, g->file_pos) || g->varParapos <= 0 || static_of_function(edt, g->vpos))
            continue;
        type_text(edt, g->varParapos, type, sizeof type);
        place_text(edt, place, sizeof place, g->file_pos, g->line_pos);
        out_printf(o, "  %-6s 0x%08X %8d  %s  %s\n", "global", g->vpos, g->vlen, type, place);
    }
    int funcs = 0;
    int *order = function_order(edt, &funcs);
    TOASM_FUNC_STRUCT *f = QVPP_MEMBER(edt, QVPP_funcposPtr, TOASM_FUNC_STRUCT *);
    for (int i = 0; i < funcs; i++) {
        TOASM_FUNC_STRUCT *r = f + order[i];
        int file = POSWORD_FILE(r->line_pos);
        type_text(edt, r->function_RetParapos, type, sizeof type);
        place_text(edt, place, sizeof place, file, POSWORD_LINE(r->line_pos));
        out_printf(o, "\nfunction %s  %s  frame %d, arguments %d\n", type, place, r->function_autolen,
                   r->function_arglen);
        list_function_rows(edt, o, r);
    }
    free(order);
}

/* ------------------------------------------------------------------------
 * y.def: functions with their declarations, places, code and frame; then
 * classes with their size and members (data members with their offsets).
 */
static int is_class_record(QVPP *edt, int rec)
{
    int kind = record_byte(edt, rec, VAR_TYPEpos);
    int base = record_byte(edt, rec, VAR_BASETYPEpos);
    return kind == VAR_KIND_typedef && base >= VAR_KIND_struct && base <= VAR_KIND_class &&
           record_word(edt, rec, VAR_STRUCTpos) == rec;
}

static const char *class_word(int base)
{
    return base == VAR_KIND_union ? "union" : (base == VAR_KIND_class ? "class" : "struct");
}

/* The record of the name word at p (walking down from first), its start in
 * *rec; 0 when the bytes there are no record. */
static int record_below(QVPP *edt, int p, int first, int *rec)
{
    int length = *(int *)(table_of(edt) + p - 4);
    if (length < VAR_BLANK_HEAD - 4 || p - length < first)
        return 0;
    *rec = p - length;
    return 1;
}

/* A growing list of record positions. */
typedef struct POS_LIST {
    int *pos;
    int cnt;
    int cap;
} POS_LIST;

static int pos_add(POS_LIST *l, int value)
{
    if (l->cnt == l->cap) {
        int want = l->cap ? l->cap * 2 : 32;
        int *grown = (int *)realloc(l->pos, want * sizeof(int));
        if (!grown)
            return 0;
        l->pos = grown;
        l->cap = want;
    }
    l->pos[l->cnt++] = value;
    return 1;
}

static void list_members(QVPP *edt, OUT_TEXT *o, int cls)
{
    char type[TEXT_MAX];
    int first = cls + VAR_HEAD_SIZE;
    int end = first + record_word(edt, cls, VAR_EXDATApos);
    /* Members are stored newest last: collect them, print in order. */
    POS_LIST recs = {0, 0, 0};
    for (int p = end - 4; p >= first + VAR_BLANK_HEAD - 4;) {
        int id = *(int *)(table_of(edt) + p);
        if (id == LAYER_SEPARATOR) {
            p -= 4;
            continue;
        }
        int m;
        if (!record_below(edt, p, first, &m))
            break;
        /* Unnamed members are left out; constructors and destructors carry
         * a mark in place of the name. */
        unsigned int state = (unsigned int)record_word(edt, m, VAR_STATEpos);
        p = m - 4;
        if (id <= 0 && record_byte(edt, m, VAR_TYPEpos) != VAR_KIND_func && !(state & VAR_STATE_function))
            continue;
        if (!pos_add(&recs, m)) {
            out_printf(o, "    (out of memory: members left out)\n");
            break;
        }
    }
    for (int i = recs.cnt - 1; i >= 0; i--) {
        int m = recs.pos[i];
        type_text(edt, m, type, sizeof type);
        unsigned int value = (unsigned int)record_word(edt, m, VAR_VALUEpos);
        unsigned int state = (unsigned int)record_word(edt, m, VAR_STATEpos);
        int kind = record_byte(edt, m, VAR_TYPEpos);
        if (kind == VAR_KIND_func || (state & VAR_STATE_function))
            out_printf(o, "    %-8s %s\n", "function", type);
        else if (kind == VAR_KIND_typedef)
            out_printf(o, "    %-8s %s\n", "type", type);
        else if (state & VAR_STATE_static)
            out_printf(o, "    %-8s %s\n", "static", type);
        else
            out_printf(o, "    +%-7d %s\n", (int)value, type);
    }
    free(recs.pos);
}

static void list_definitions(QVPP *edt, OUT_TEXT *o)
{
    char name[TEXT_MAX], type[TEXT_MAX], place[TEXT_MAX];
    int funcs = 0;
    int *order = function_order(edt, &funcs);
    TOASM_FUNC_STRUCT *f = QVPP_MEMBER(edt, QVPP_funcposPtr, TOASM_FUNC_STRUCT *);
    out_printf(o, "functions:\n");
    for (int i = 0; i < funcs; i++) {
        TOASM_FUNC_STRUCT *r = f + order[i];
        int file = POSWORD_FILE(r->line_pos);
        record_name(edt, r->function_RetParapos, name, sizeof name);
        type_text(edt, r->function_RetParapos, type, sizeof type);
        place_text(edt, place, sizeof place, file, POSWORD_LINE(r->line_pos));
        out_printf(o, "%s  %s\n    %s\n    code 0x%08X length %d frame %d arguments %d\n", place, name, type,
                   r->function_pos, r->function_len, r->function_autolen, r->function_arglen);
    }
    free(order);
    /* Classes of file scope, walked down from the table end, printed in
     * the order of definition. */
    int end = QVPP_MEMBER(edt, QVPP_stableCnt, int);
    POS_LIST classes = {0, 0, 0};
    for (int p = end - 4; p >= VAR_BLANK_HEAD;) {
        int id = *(int *)(table_of(edt) + p);
        if (id == LAYER_SEPARATOR) {
            p -= 4;
            continue;
        }
        int rec;
        if (!record_below(edt, p, 0, &rec))
            break;
        p = rec - 4;
        if (id <= 0 || !is_class_record(edt, rec))
            continue;
        if (!own_file(edt, POSWORD_FILE(record_word(edt, rec, VAR_FILEpos))))
            continue;
        if (!pos_add(&classes, rec)) {
            out_printf(o, "(out of memory: classes left out)\n");
            break;
        }
    }
    out_printf(o, "\nclasses:\n");
    for (int i = classes.cnt - 1; i >= 0; i--) {
        int rec = classes.pos[i];
        unsigned int pos = (unsigned int)record_word(edt, rec, VAR_FILEpos);
        record_name(edt, rec, name, sizeof name);
        place_text(edt, place, sizeof place, POSWORD_FILE(pos), POSWORD_LINE(pos));
        out_printf(o, "%s  %s %s  size %d\n", place, class_word(record_byte(edt, rec, VAR_BASETYPEpos)), name,
                   record_word(edt, rec, VAR_SIZEpos));
        list_members(edt, o, rec);
    }
    free(classes.pos);
}

/* ------------------------------------------------------------------------
 * y.pre: the pre-code rendered one source line per line, with a line
 * marker wherever the text of another file (or the rest of the including
 * file) begins.
 */
#define PRE_INCLUDE     6
#define PRE_TOKEN_LINE  8

static int pre_i32(const unsigned char *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24);
}

static void list_precode(QVPP *edt, OUT_TEXT *o, const unsigned char *pre, int len, const char *mainFile)
{
    char item[TEXT_MAX * 2];
    /* A marker is written when text of its file follows. */
    const char *markFile = mainFile;
    int markLine = 1, pending = 1;
    int ii = 0, last = 0, shown = 1;
    while (ii < len) {
        if (pre[ii] == PRE_INCLUDE && ii + 9 <= len) {
            int file = pre_i32(pre + ii + 1);
            const char *name = file_name(edt, file);
            shown = own_file(edt, file);
            markFile = name ? name : "?";
            markLine = pre_i32(pre + ii + 5);
            pending = 1;
            ii += 9;
            last = 0;
            continue;
        }
        int before = ii;
        int n = QV_compile_pre_get_item(edt, item, sizeof item - 1, pre, &ii, &last, 1);
        if (ii <= before)
            break;
        if (!shown || n <= 0)
            continue;
        if (pending) {
            if (o->cnt > 0 && o->buf[o->cnt - 1] != '\n')
                out_add(o, "\n", 1);
            out_printf(o, "#line %d \"%s\"\n", markLine, markFile);
            pending = 0;
        }
        out_add(o, item, n);
    }
    if (o->cnt > 0 && o->buf[o->cnt - 1] != '\n')
        out_add(o, "\n", 1);
}

/* ------------------------------------------------------------------------ */

static void write_errors(QVPP *edt)
{
    char *text = QVPP_MEMBER(edt, QVPP_Errptr, char *);
    int len = QVPP_MEMBER(edt, QVPP_Errlen, int);
    write_install_file("y.err", text, text ? len : 0);
    free(text);
    QVPP_MEMBER(edt, QVPP_Errptr, char *) = 0;
}

int main(int argc, char **argv)
{
    BUILD_DATA *bd = (BUILD_DATA *)argv;
    if (!bd || bd->exp_flag < MODE_BASE + MODE_COMPILE || bd->exp_flag > MODE_BASE + MODE_PRE)
        return 1;
    int mode = bd->exp_flag - MODE_BASE;
    QVPP *edt = (QVPP *)calloc(1, QVPP_SIZE);
    if (!edt)
        return 1;
    QV_BUFFER cmem = {0, 0, 0};
    char *src = (char *)bd->srcptr;
    const char *file = bd->cppfile ? bd->cppfile : "";
    main_file = file;
    OUT_TEXT out = {0, 0, 0, 0};
    int listing = mode == MODE_VAR || mode == MODE_DEF;
    QV_compile_begin(edt, src, bd->srclen, &cmem, file, listing, bd->test_flag, bd->time, 0);
    if (QVPP_MEMBER(edt, QVPP_lineErr, int) == 0) {
        if (mode == MODE_PRE) {
            char *pre = 0;
            int dcnt = 0, xcnt = 0;
            QVPP_MEMBER(edt, QVPP_lineNo, int) = 1;
            QV_cppPreCompile(edt, src, bd->srclen, &pre, &dcnt, &xcnt);
            if (pre)
                list_precode(edt, &out, (const unsigned char *)pre, dcnt, file);
            free(pre);
        } else {
            int argPos[4] = {0, 0, 0, 0};
            int exitPos = 0, retSize = 0;
            QV_compile_source(edt, src, bd->srclen, &cmem, 1, 0, argPos, &exitPos, &retSize);
            if (mode == MODE_VAR)
                list_variables(edt, &out);
            else if (mode == MODE_DEF)
                list_definitions(edt, &out);
        }
    }
    QV_compile_end(edt, CPP_STAY_WRERR);
    write_errors(edt);
    if (mode != MODE_COMPILE) {
        const char *name = mode == MODE_VAR ? "y.var" : (mode == MODE_DEF ? "y.def" : "y.pre");
        if (out.failed) {
            static const char lost[] = "(out of memory: no listing)\n";
            write_install_file(name, lost, (int)sizeof lost - 1);
        } else {
            write_install_file(name, out.buf, out.cnt);
        }
    }
    free(out.buf);
    free(cmem.buf);
    free(edt);
    return 0;
}
