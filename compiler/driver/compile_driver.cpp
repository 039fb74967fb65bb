// The compile driver: QV_compile_begin opens a compilation on a fresh
// context, QV_compile_source preprocesses and compiles it and calls the link
// step, QV_compile_end releases the tables and closes the diagnostics.
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "backend/encoder.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "runtime/install_folder.h"

#define FUNC_HASH_USED      (HASH_BIN + 4 * QV_HASHFUNC_PRIME)
#define NAME_HASH_USED      (HASH_BIN + 4 * QV_HASHPTR_PRIME)
#define CODE_GROW_MIN       32768
#define EXIT_CODE_ROOM      256

// Location number of the driver's own C1111 at the start of a compilation.
#define LOC_SYMBOL_TABLE 1

const char *const operator_names[QV_OPERATOR_COUNT] = {
    "operator new", "operator delete", "operator new[]", "operator delete[]", "operator+",
    "operator-", "operator*", "operator/", "operator%", "operator<<", "operator>>", "operator&",
    "operator^", "operator|", "operator+=", "operator-=", "operator*=", "operator/=", "operator%=",
    "operator<<=", "operator>>=", "operator&=", "operator^=", "operator|=", "operator<",
    "operator>", "operator<=", "operator>=", "operator&&", "operator||", "operator==",
    "operator!=", "operator=", "operator ++", "operator --", "operator[]", "operator +",
    "operator -", "operator~", "operator,", "operator!", "operator++", "operator--",
    "operator->", "operator *", "operator &", "operator force", "operator()",
};

// A hash table of m_prime empty buckets whose block has room for `allocated`
// bytes; NULL when malloc cannot give it.
static HASH_TABLE *make_hash_table(int m_prime, int used, int allocated)
{
    HASH_TABLE *tab = (HASH_TABLE *)malloc((size_t)allocated);
    if (!tab)
        return NULL;
    tab->used = used;
    tab->allocated = allocated;
    tab->m_prime = m_prime;
    memset((char *)tab + HASH_BIN, 0xFF, (size_t)m_prime * 4);
    return tab;
}

int find_or_add_name(QVPP *edt, const char *name, int len, int add)
{
    if (add)
        return QV_hashAddA(&edt->qv_hashptr, name, len);
    return edt->qv_hashptr ? QV_hashFindA(edt->qv_hashptr, name, len) : 0;
}

static int add_name(QVPP *edt, const char *name)
{
    return QV_hashAddA(&edt->qv_hashptr, name, (int)strlen(name));
}

// Restores the snapshot of "qv.ah"; 0 after a diagnostic when the file
// cannot be read or its snapshot is damaged.
static int restore_system_headers(QVPP *edt)
{
    char path[MAX_PATH];
    path[0] = 0;
    QV_getFile(path, MAX_PATH, "qv.ah");
    char *data = NULL;
    int len = path[0] ? QV_readfile(path, &data) : 0;
    if (len <= 0 || !data) {
        free(data);
        QV_compile_err(1084, edt, (intptr_t)"qv.ah", 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int ok = load_header_snapshot(edt, (const unsigned char *)data, len);
    free(data);
    return ok;
}

// Names of the built-in native-function table, row i under function index
// i + 1.
static void enter_builtin_names(QVPP *edt)
{
    for (int row = 0; row < QV_BUILTIN_FUNC_ROWS; row++) {
        const char *name = native_row_name(row);
        if (!name || !name[0])
            continue;
        int pos = add_name(edt, name);
        if (pos && QV_hashGetFunc(edt->qv_hashptr, pos) == 0)
            QV_hashSetFunc(edt->qv_hashptr, pos, row + 1);
    }
}

// Names of the extended native-function table, row i under function index
// 929 + i. The table is loaded unless the main file is its own module.
static void enter_extended_names(QVPP *edt, const char *cppfile)
{
    char path[MAX_PATH];
    path[0] = 0;
    QV_getFile(path, MAX_PATH, "qvfunc.cpp");
    if (cppfile && strcmp(cppfile, path) == 0)
        return;
    if (native_extended_count() < 0)
        load_func_table_module();
    int rows = native_extended_count();
    for (int i = 0; i < rows; i++) {
        const char *name = native_extended_name(i);
        if (!name)
            continue;
        int pos = add_name(edt, name);
        if (pos)
            QV_hashSetFunc(edt->qv_hashptr, pos, QV_BUILTIN_FUNC_ROWS + 1 + i);
    }
}

// QV_compile_begin, and with `header` set the compilation of the default
// header that the snapshot is made from: no snapshot restored, no extended
// names, the built-in names entered as the snapshot must hold them.
static void open_compilation(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem,
                             const char *cppfile, int toasmFlag, int tsFlag, long long cpp_time,
                             int create_exp, int header)
{
    memset(edt, 0, sizeof(*edt));
    edt->is_compiling_qv_header = (unsigned char)header;
    if (pCmem)
        memset(pCmem, 0, sizeof(*pCmem));
    QV_exe_exit_prompt(0);
    edt->toasm_flag = (unsigned char)toasmFlag;
    edt->test_flag = (unsigned char)tsFlag;
    edt->code_org_pos = QV_NO_ORIGIN;
    edt->qv_align = 1;

    edt->qv_hashfunc = make_hash_table(QV_HASHFUNC_PRIME, FUNC_HASH_USED, 8 * QV_HASHFUNC_PRIME);
    edt->qv_hashptr = make_hash_table(QV_HASHPTR_PRIME, NAME_HASH_USED, 8 * QV_HASHPTR_PRIME);

    edt->noName_cnt = QV_KEYW_NO_NAME;
    // The symbol table starts as a block of its 4 unused bytes: a table
    // that is there marks the compilation as open until QV_compile_end.
    edt->qv_sTable = (unsigned char *)calloc(1, 4);
    edt->qv_stable_cnt = 4;
    edt->qv_stable_len = 4;
    edt->qv_Define_cnt = 4;
    edt->break_cnt = -1;
    edt->continue_cnt = -1;
    edt->case_cnt = -1;

    if (create_exp != -1) {
        edt->create_exp = create_exp;
        const char *banner = QV_author();
        compile_msg_printf(edt, "%s\n\n", banner ? banner : "");
        if (cppfile)
            compile_msg_printf(edt, "%s\n", cppfile);
    }
    edt->cpp_name = cppfile;
    edt->disp_same_extern_func = 1;
    edt->lineNo = 1;
    if (!edt->qv_sTable)
        QV_compile_err(1111, edt, LOC_SYMBOL_TABLE, 0, 0, 0, QV_LINE_ERR);

    read_option_block(edt, srcbuf, glen);
    enter_keywords(edt);

    if (header) {
        enter_builtin_names(edt);
    } else if (edt->code_org_pos == QV_NO_ORIGIN && !edt->noh_flag) {
        // Diagnostics of the restore belong to no file of the list yet.
        int optionFile = edt->qv_headCurrentNo;
        edt->qv_headCurrentNo = -1;
        int restored = restore_system_headers(edt);
        edt->qv_headCurrentNo = optionFile;
        if (!restored) {
            // No compilation goes on without the system headers' state: the
            // attempt ends here, counted in lineErr, with a clean context.
            edt->qv_headCurrentNo = -1;
            return;
        }
        enter_extended_names(edt, cppfile);
    } else if (edt->code_org_pos == QV_NO_ORIGIN) {
        // Without the snapshot the built-in native functions have no names
        // yet: they are entered as the snapshot holds them, so that a
        // program declaring one of them binds it by name.
        enter_builtin_names(edt);
    }

    edt->qv_headCurrentNo = cppfile
        ? QV_set_headfile((char *)cppfile, &edt->qv_headBuf, &edt->qv_headLen, cpp_time, NULL, NULL)
        : -1;
}

extern "C" QV_API void QV_compile_begin(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem,
                                        const char *cppfile, int toasmFlag, int tsFlag,
                                        long long cpp_time, int create_exp)
{
    if (edt)
        open_compilation(edt, srcbuf, glen, pCmem, cppfile, toasmFlag, tsFlag, cpp_time,
                         create_exp, 0);
}

void begin_header_compile(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem, const char *file)
{
    if (edt)
        open_compilation(edt, srcbuf, glen, pCmem, file, 0, 0, 0, -1, 1);
}

// Special names, type words and operator-function names of step 1.
static void enter_special_names(QVPP *edt)
{
    edt->pos_defCnt = 1;
    edt->CC_KEYW_this = add_name(edt, "this");
    edt->CC_KEYW_main = add_name(edt, "main");
    edt->CC_KEYW_WinMain = add_name(edt, "WinMain");
    edt->CC_KEYW_npack = add_name(edt, "0npk");
    edt->CC_KEYW_pack = add_name(edt, "0beg");
    edt->CC_KEYW_endpack = add_name(edt, "0end");
    edt->CC_KEYW_noarg = add_name(edt, "0nar");
    edt->CC_KEYW_final = add_name(edt, "final");
    edt->CC_KEYW_sealed = add_name(edt, "sealed");
    edt->CC_KEYW_begin = add_name(edt, "begin");
    edt->CC_KEYW_end = add_name(edt, "end");
    edt->CC_KEYW_align = add_name(edt, "align");
    edt->CC_KEYW_dup = add_name(edt, "dup");
    edt->CC_KEYW_malloc = add_name(edt, "malloc");
    edt->CC_KEYW_free = add_name(edt, "free");

    struct { int *slot; const char *name; } words[] = {
        { &edt->KEYW_const, "const" }, { &edt->KEYW_operator, "operator" },
        { &edt->KEYW_void, "void" }, { &edt->KEYW_char, "char" }, { &edt->KEYW_short, "short" },
        { &edt->KEYW_int, "int" }, { &edt->KEYW_long, "long" }, { &edt->KEYW_int64, "int64" },
        { &edt->KEYW_double, "double" }, { &edt->KEYW_float, "float" },
        { &edt->KEYW_signed, "signed" }, { &edt->KEYW_volatile, "volatile" },
        { &edt->KEYW_unsigned, "unsigned" }, { &edt->KEYW_wchar_t, "wchar_t" },
        { &edt->KEYW_bool, "bool" }, { &edt->KEYW_decltype, "decltype" },
        { &edt->KEYW_nullptr, "nullptr" },
    };
    for (size_t i = 0; i < sizeof(words) / sizeof(words[0]); i++)
        *words[i].slot = find_or_add_name(edt, words[i].name, (int)strlen(words[i].name), 1);

    int vector[3];
    vector[0] = 2;
    vector[1] = find_or_add_name(edt, "std", 3, 1);
    vector[2] = find_or_add_name(edt, "initializer_list", 16, 1);
    edt->KEYW_initializer_list = QV_hashAddA(&edt->qv_hashptr, (const char *)vector, (int)sizeof(vector));

    for (int n = 1; n <= QV_OPERATOR_COUNT; n++) {
        int pos = add_name(edt, operator_names[n - 1]);
        if (pos)
            QV_hashSetMacro(edt->qv_hashptr, pos, n);
        edt->KEYW_buf_operator[n - 1] = pos;
    }
}

static void compile_body(QVPP *edt, unsigned char *pre, int rec)
{
    if (rec > 0 && rec < edt->qv_stable_cnt && GET_PARA_VALUE(edt, rec) == QV_VAR_NOT_DEFINED)
        compile_deferred_bodies(edt, pre, rec, NULL);
}

// Step 5: main's body, then the bodies that compiled code refers to, in
// function-table order; rows added meanwhile are walked too.
static void compile_bodies_on_demand(QVPP *edt, unsigned char *pre)
{
    if (edt->main_parapos)
        compile_deferred_bodies(edt, pre, edt->main_parapos, NULL);
    for (int k = 0; k <= edt->funcpos_cnt; k++) {
        if (edt->exind_staticCnt > 0) {
            int *list = edt->exind_staticPtr;
            int cnt = edt->exind_staticCnt;
            edt->exind_staticPtr = NULL;
            edt->exind_staticCnt = 0;
            for (int i = 0; i < cnt; i++)
                compile_body(edt, pre, list[i]);
            free(list);
        }
        if (k >= edt->funcpos_cnt)
            continue;
        // The table may move while bodies compile: the row's list is taken
        // off the row first.
        int *list = edt->funcpos_ptr[k].exindPtr;
        int cnt = edt->funcpos_ptr[k].exindCnt;
        edt->funcpos_ptr[k].exindPtr = NULL;
        edt->funcpos_ptr[k].exindCnt = 0;
        for (int i = 0; i < cnt; i++) {
            int entry = list[i];
            if (entry >= 0) {
                compile_body(edt, pre, entry);
            } else {
                int varpos = -entry;
                int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
                if (varpos != QV_KEYW_hasName_noDef && varpos != QV_KEYW_noName)
                    compile_body(edt, pre, rec);
            }
        }
        if (list)
            free(list);
    }
}

// Room for n more bytes in qv_CodeFunc, grown by at least `step`; C1111
// and 0 when it cannot grow, and nothing is written then.
static int reserve_code(QVPP *edt, int n, int step)
{
    QV_BUFFER *code = &edt->qv_CodeFunc;
    if (code->len - code->cnt >= n)
        return 1;
    int grow = n > step ? n : step;
    long long size = (long long)code->len + grow;
    if (size > 0x7FFFFFFF || !QV_realloc(&code->buf, (int)size)) {
        QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    code->len = (int)size;
    return 1;
}

static void put_code_byte(QVPP *edt, int b)
{
    edt->qv_CodeFunc.buf[edt->qv_CodeFunc.cnt++] = (char)b;
}

static void put_code_bytes(QVPP *edt, const void *src, int n)
{
    if (n > 0) {
        memcpy(edt->qv_CodeFunc.buf + edt->qv_CodeFunc.cnt, src, (size_t)n);
        edt->qv_CodeFunc.cnt += n;
    }
}

// The frame instruction: 0x00, the 4-byte frame size, 0x00.
static void put_frame_instruction(QVPP *edt, int frame)
{
    put_code_byte(edt, 0x00);
    put_code_bytes(edt, &frame, 4);
    put_code_byte(edt, 0x00);
}

// The record and function-table row of a synthesised function.
static void declare_synthesised(QVPP *edt, const char *name, int codePos, int frame)
{
    int nameId = find_or_add_name(edt, name, (int)strlen(name), 1);
    int rec = QV_compile_create_variable(edt, nameId, 0, 0, 0);
    if (!rec)
        return;
    QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) = QV_VAR_void;
    QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char) = QV_VAR_void;
    SET_PARA_STATE(edt, rec, QV_VSTATE_function);
    add_function_row(edt, codePos, edt->qv_CodeFunc.cnt - codePos, 0, rec, frame, 0, 0, NULL, 0, 0);
}

// Step 8: "qv_begin" with the DLL import start-up code and the file-scope
// code; -1 when there is none.
static int make_startup_function(QVPP *edt, QV_BUFFER *fileCode)
{
    int dllLen = edt->dllCmem.cnt, fileLen = fileCode ? fileCode->cnt : 0;
    if (dllLen <= 0 && fileLen <= 0)
        return -1;
    if (!reserve_code(edt, dllLen + fileLen + 32, CODE_GROW_MIN))
        return -1;
    int pos = edt->qv_CodeFunc.cnt;
    put_frame_instruction(edt, edt->gautoLen);
    put_code_bytes(edt, edt->dllCmem.buf, dllLen);
    put_code_bytes(edt, fileCode ? fileCode->buf : NULL, fileLen);
    put_code_byte(edt, 0x27);
    declare_synthesised(edt, "qv_begin", pos, edt->gautoLen);
    return pos;
}

// Step 9: "qv_end" with the global destructors and the module releases; 0
// when there is none.
static int make_exit_function(QVPP *edt)
{
    if (edt->globalDestructormem.cnt <= 0 && edt->loadcpp_cnt <= 0)
        return 0;
    if (!reserve_code(edt, EXIT_CODE_ROOM, CODE_GROW_MIN))
        return 0;
    int pos = edt->qv_CodeFunc.cnt;
    edt->gautoLen = 0;
    put_frame_instruction(edt, 0);
    if (edt->globalDestructormem.cnt > 0)
        emit_destructor_list(edt, &edt->gautoLen, &edt->qv_CodeFunc, &edt->globalDestructormem, 0);
    memcpy(edt->qv_CodeFunc.buf + pos + 1, &edt->gautoLen, 4);
    if (edt->loadcpp_cnt > 0)
        emit_module_unloads(edt, &edt->qv_CodeFunc);
    if (!reserve_code(edt, 1, CODE_GROW_MIN)) {
        edt->qv_CodeFunc.cnt = pos;
        return 0;
    }
    put_code_byte(edt, 0x27);
    declare_synthesised(edt, "qv_end", pos, edt->gautoLen);
    return pos;
}

static int record_is_defined(QVPP *edt, int rec)
{
    unsigned int state = GET_PARA_STATE(edt, rec);
    int func = QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char) == QV_VAR_func ||
               (state & QV_VSTATE_function);
    return func && (state & QV_VSTATE_valued);
}

// The entry point: "main", else "WinMain"; kind 1, 2 or 0.
static int choose_entry_point(QVPP *edt, int *entryRec, int *entryValue)
{
    *entryRec = 0;
    *entryValue = QV_KEYW_noName;
    int mainPos = edt->CC_KEYW_main;
    int mainRec = QV_compile_get_variablename(edt, &mainPos, QV_SEARCH_ALL);
    int mainFound = mainPos != QV_KEYW_hasName_noDef && mainPos != QV_KEYW_noName && mainRec > 0;
    int winPos = edt->CC_KEYW_WinMain;
    int winRec = QV_compile_get_variablename(edt, &winPos, QV_SEARCH_ALL);
    int winFound = winPos != QV_KEYW_hasName_noDef && winPos != QV_KEYW_noName && winRec > 0;
    if (mainFound) {
        SET_PARA_STATE(edt, mainRec, QV_VSTATE_referenced);
        if (winFound && record_is_defined(edt, winRec)) {
            int saved = edt->qv_headCurrentNo;
            edt->qv_headCurrentNo = QV_get_FILEpos(edt, winRec);
            QV_compile_err(2276, edt, winRec, mainRec, 0, 0, QV_get_LINEpos(edt, winRec));
            edt->qv_headCurrentNo = saved;
        }
        if (record_is_defined(edt, mainRec)) {
            *entryRec = mainRec;
            *entryValue = mainPos;
            return 1;
        }
    }
    if (winFound) {
        SET_PARA_STATE(edt, winRec, QV_VSTATE_referenced);
        if (record_is_defined(edt, winRec)) {
            *entryRec = winRec;
            *entryValue = winPos;
            return 2;
        }
    }
    return 0;
}

static void free_buffer(QV_BUFFER *b)
{
    free(b->buf);
    b->buf = NULL;
    b->cnt = 0;
    b->len = 0;
}

#define FREE_MEMBER(p) do { free(p); (p) = NULL; } while (0)

// The jump lists of every loop depth: a closed row keeps its block.
static void free_loop_lists(FOR_STRUCT *rows, int *capacity)
{
    for (int i = 0; rows && i < *capacity; i++)
        free(rows[i].ptr);
    *capacity = 0;
}

// Step 14: the working lists of the compile.
static void free_working_lists(QVPP *edt, QV_BUFFER *pCmem)
{
    FREE_MEMBER(edt->waitPtr);
    FREE_MEMBER(edt->exind_staticPtr);
    edt->exind_staticCnt = 0;
    free_loop_lists(edt->pbreak, &edt->break_tal);
    FREE_MEMBER(edt->pbreak);
    free_loop_lists(edt->pcontinue, &edt->continue_tal);
    FREE_MEMBER(edt->pcontinue);
    FREE_MEMBER(edt->vfunc_ptr);
    FREE_MEMBER(edt->zeroPos);
    FREE_MEMBER(edt->onePos);
    free_buffer(&edt->globalDestructormem);
    free_buffer(&edt->alloca_Mem);
    free_buffer(&edt->askMem);
    free_buffer(&edt->pre_plusMem);
    free_buffer(&edt->after_plusMem);
    free_buffer(&edt->funcExMem);
    FREE_MEMBER(edt->auto_file);
    FREE_MEMBER(edt->class_init_ptr);
    FREE_MEMBER(edt->templateName);
    FREE_MEMBER(edt->pbaseBuf);
    FREE_MEMBER(edt->func_casePtr);
    FREE_MEMBER(edt->func_switchPtr);
    FREE_MEMBER(edt->labelgoto.gotoptr);
    FREE_MEMBER(edt->labelgoto.labelptr);
    FREE_MEMBER(edt->fun_abuf);
    free_buffer(&edt->dllCmem);
    FREE_MEMBER(edt->friend_outPtr);
    FREE_MEMBER(edt->temp_funcBuf);
    if (pCmem)
        free_buffer(pCmem);
    FREE_MEMBER(edt->lambPos);
    FREE_MEMBER(edt->pos_defPtr);
    FREE_MEMBER(edt->nsBuf);
}

extern "C" QV_API int QV_compile_source(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem,
                                        int line_Bin, int *pRetType, int *main_arg_pos,
                                        int *pExit_pos, int *pRet_size)
{
    if (!edt)
        return 0;
    enter_special_names(edt);
    edt->lineNo = line_Bin;
    char *pre = NULL;
    int dcnt = 0, xcnt = 0;
    QV_cppPreCompile(edt, srcbuf, glen, &pre, &dcnt, &xcnt);
    if (main_arg_pos)
        memset(main_arg_pos, 0, 4 * sizeof(int));
    int entryKind = 0;
    if (!pre) {
        free_working_lists(edt, pCmem);
        return 0;
    }

    // The function bodies' VM code is about as long as the pre-code: room
    // for twice that up front spares the copies of a doubling buffer, and
    // untouched pages cost no memory. Without it the buffer grows as usual.
    QV_BUFFER *vm = &edt->qv_CodeFunc;
    if (dcnt > 0 && dcnt < 0x20000000 && vm->len < 2 * dcnt && vm->len < MEM_MAX_SIZE &&
        QV_realloc(&vm->buf, 2 * dcnt))
        vm->len = 2 * dcnt;

    unsigned char *code = (unsigned char *)pre;
    edt->qv_vapstatic = edt->qv_GlobalVar_pos;
    edt->preSrc = code;
    edt->pCmem = pCmem;
    int pos = 0;
    compile_statements(edt, code, &pos, dcnt, pCmem, &edt->gautoLen, NULL, 0, 0, NULL,
                       STMT_MODE_FILE);
    if (edt->curNS != 0)
        QV_compile_err(1076, edt, 0, 0, 0, 0, QV_LINE_ERR);
    int fileScopeEnd = edt->qv_headCurrentNo;

    compile_bodies_on_demand(edt, code);
    if (edt->html_flag) {
        int firstNew = edt->funcpos_cnt;
        compile_deferred_bodies(edt, code, 0, NULL);
        for (int k = firstNew; k < edt->funcpos_cnt; k++) {
            FREE_MEMBER(edt->funcpos_ptr[k].exindPtr);
            edt->funcpos_ptr[k].exindCnt = 0;
        }
    }
    edt->gautoLen = (edt->gautoLen + 3) & ~3;

    int beginPos = make_startup_function(edt, pCmem);
    int exitPos = make_exit_function(edt);

    if (!edt->html_flag) {
        int strPos = edt->qv_StringVar_pos, strNum = edt->qv_string_num;
        int codeEnd = edt->qv_CodeFunc.cnt, vapstatic = edt->qv_vapstatic;
        edt->compile_unused++;
        compile_deferred_bodies(edt, code, 0, NULL);
        edt->compile_unused--;
        edt->qv_StringVar_pos = strPos;
        edt->qv_string_num = strNum;
        edt->qv_CodeFunc.cnt = codeEnd;
        edt->qv_vapstatic = vapstatic;
    }

    edt->qv_headCurrentNo = fileScopeEnd;
    edt->qv_GlobalVar_pos = edt->qv_vapstatic;
    edt->alloca_Mem.cnt = 0;
    edt->zeroCnt = 0;
    edt->oneCnt = 0;

    int entryRec = 0, entryValue = QV_KEYW_noName;
    entryKind = choose_entry_point(edt, &entryRec, &entryValue);
    if (edt->warn_level != 0)
        report_unreferenced(edt);

    if (main_arg_pos && edt->lineErr == 0) {
        if (pRet_size)
            *pRet_size = 0;
        if (pExit_pos)
            *pExit_pos = exitPos;
        check_undefined_virtuals(edt);
        // Every body is compiled: nothing reads the pre-code any more, and
        // the link step, which holds VM code and x86 code at once, runs
        // without it. A virtual function without a body was reported
        // above: no link (it would report the function again).
        FREE_MEMBER(edt->preSrc);
        if (edt->lineErr == 0) {
            int result = link_program(edt, beginPos, entryRec, entryKind, main_arg_pos, entryValue,
                                      pExit_pos, pRet_size);
            if (pRetType)
                *pRetType = result;
        }
    }

    free_working_lists(edt, pCmem);
    return entryKind;
}

static void shrink_block(void *pBlock, int used)
{
    if (*(void **)pBlock && used > 0)
        QV_realloc(pBlock, used);
}

extern "C" void __stdcall QV_compile_close_err(QVPP *edt)
{
    if (!edt)
        return;
    shrink_block(&edt->qv_sTable, edt->qv_stable_cnt);
    if (edt->qv_sTable)
        edt->qv_stable_len = edt->qv_stable_cnt;
    shrink_block(&edt->qv_Defineptr, edt->qv_Define_cnt);
    if (edt->qv_Defineptr)
        edt->qv_Define_len = edt->qv_Define_cnt;
    shrink_block(&edt->arg_defPtr, edt->arg_defCnt);
    if (edt->arg_defPtr)
        edt->arg_defLen = edt->arg_defCnt;
    if (edt->template_srcPointer) {
        for (int i = 0; i < edt->template_srccnt; i++) {
            if (edt->template_srcPointer[i].flag == 0)
                free(edt->template_srcPointer[i].buf);
        }
    }
    FREE_MEMBER(edt->template_srcPointer);
    edt->template_srccnt = 0;
    edt->template_srclen = 0;
    // Blocks the image builder copies out between QV_compile_source and
    // QV_compile_end; they are cleared so that nothing is freed twice.
    FREE_MEMBER(edt->preSrc);
    for (int i = 0; i < 3; i++)
        FREE_MEMBER(edt->icon_file[i]);
    FREE_MEMBER(edt->pDataPos);
    FREE_MEMBER(edt->qv_staticDataPtr);
    FREE_MEMBER(edt->global_addrPtr);
    FREE_MEMBER(edt->code_addrPtr);
    FREE_MEMBER(edt->switch_addrPtr);
    FREE_MEMBER(edt->innerFuncPtr);
    FREE_MEMBER(edt->qv_addrPtr);
    FREE_MEMBER(edt->gloVariPtr);
    FREE_MEMBER(edt->qv_string_ind);
    FREE_MEMBER(edt->qv_StringVar_ptr);
    FREE_MEMBER(edt->qv_CodeFunc.buf);
    FREE_MEMBER(edt->classfunc_ptr);
    FREE_MEMBER(edt->structFill_ptr);
    FREE_MEMBER(edt->pCaseBuf);
    FREE_MEMBER(edt->qv_autofileBuf);
    FREE_MEMBER(edt->packPtr);
    FREE_MEMBER(edt->pcase);
    FREE_MEMBER(edt->declBuf);
    FREE_MEMBER(edt->arrBuf);
    FREE_MEMBER(edt->pvirBuf);
    FREE_MEMBER(edt->parPtr);
    FREE_MEMBER(edt->pvirfPtr);
    FREE_MEMBER(edt->vdat);
    FREE_MEMBER(edt->qv_hashfunc);
}

extern "C" QV_API void QV_compile_end(QVPP *edt, int stayFlag)
{
    // The messages echoed to standard output are flushed once, here.
    fflush(stdout);
    if (!edt || !edt->qv_sTable)
        return;
    if (stayFlag != CPP_STAY_IN_MEM)
        QV_compile_close_err(edt);
    free_name_tree(&edt->treeNamePtr);
    if (edt->loadcpp_buf) {
        for (int i = 0; i < edt->loadcpp_cnt; i++)
            free(edt->loadcpp_buf[i].codeptr);
    }
    FREE_MEMBER(edt->loadcpp_buf);
    edt->loadcpp_cnt = 0;
    if (edt->funcasm_ptr) {
        // Most rows hold no block: the library call is left out for them.
        for (int i = 0; i < edt->funcasm_cnt; i++)
            if (edt->funcasm_ptr[i].db_buf)
                free(edt->funcasm_ptr[i].db_buf);
    }
    FREE_MEMBER(edt->funcasm_ptr);
    if (edt->funcpos_ptr) {
        for (int i = 0; i < edt->funcpos_cnt; i++) {
            if (edt->funcpos_ptr[i].locvar_buf)
                free(edt->funcpos_ptr[i].locvar_buf);
            if (edt->funcpos_ptr[i].exindPtr)
                free(edt->funcpos_ptr[i].exindPtr);
        }
    }
    FREE_MEMBER(edt->funcpos_ptr);
    FREE_MEMBER(edt->qv_Defineptr);
    FREE_MEMBER(edt->qv_headBuf);
    FREE_MEMBER(edt->arg_defPtr);
    FREE_MEMBER(edt->qv_hashptr);
    FREE_MEMBER(edt->qv_sTable);
    FREE_MEMBER(edt->preStr_ptr);

    if (stayFlag == CPP_STAY_NONE || stayFlag == CPP_STAY_WRERR) {
        const char *name = edt->cpp_name ? edt->cpp_name : "";
        if (edt->lineErr != 0 || edt->lineWarn != 0) {
            if (edt->lineWarn != 0)
                compile_msg_printf(edt, "\n%s - %d error(s), %d warning(s)\n", name, edt->lineErr,
                                   edt->lineWarn);
            else
                compile_msg_printf(edt, "\n%s - %d error(s)\n", name, edt->lineErr);
        }
        if (edt->lineErr == 0 && edt->cpp_name && edt->cpp_name[0])
            compile_msg_printf(edt, "%s - compiled OK.\n", edt->cpp_name);
    }
    if (stayFlag == CPP_STAY_NONE) {
        char path[MAX_PATH];
        const char *folder = QV_path();
        snprintf(path, sizeof(path), "%sy.err", folder ? folder : "");
        QV_writefile(path, edt->qv_Errptr ? edt->qv_Errptr : "", edt->qv_Errptr ? edt->qv_Errlen : 0);
        FREE_MEMBER(edt->qv_Errptr);
        edt->qv_Errlen = 0;
    }
    fflush(stdout);
}
