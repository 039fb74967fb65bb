/* interfaces.h - the operations that the compile driver, preprocessor and
 * diagnostics call in subsystems 3 to 7, and the ones they offer to them.
 *
 * Operations of subsystems that are not in the tree yet are declared weak
 * (QV_LATER): an undefined weak function is NULL at run time, and callers
 * skip the step. QV_LATER goes away when those subsystems land.
 */
#pragma once

#include "qvapi.h"
#include "compiler/driver/qvpp.h"

#define QV_LATER __attribute__((weak))

/* Records of other subsystems, passed through by pointer. */
struct DECL_SPEC;
struct STATEMENT_CONTEXT;
struct SKIP_TABLE;
struct ARGDATA;
struct CLASSFUNCDAT;

/* ------------------------------------------------------------------------
 * Function-table row (x86 back end), 104 bytes
 */
typedef struct TOASM_FUNC_STRUCT {
    int function_pos;           /* VM code position (x86 position once translated) */
    int function_len;
    int function_autolen;       /* frame size, a multiple of 4 */
    int function_arglen;        /* argument bytes; 0 in row 0 */
    int function_RetParapos;    /* the function's record */
    int switchdata_len;
    int *db_buf;
    int db_cnt;
    int reg_head;               /* USE_ebx 1, USE_esi 2, USE_edi 4 */
    int line_pos;               /* position word of the definition */
    int orgVal;
    int org_lineNo;
    int org_headCurrentNo;
    int locvar_cnt;
    int *locvar_buf;            /* local-variable debugger rows, 5 ints each */
    int ebx_pos;
    int edi_pos;
    int esi_pos;
    unsigned char func_is_naked;
    unsigned char no_optimize;
    unsigned char has_arg;
    int alignVal;
    int func_class_Parapos;
    int file_pos;
    int *exindPtr;              /* functions referenced by the body */
    int exindCnt;
    int loc_align;
    int var_autolen;
} TOASM_FUNC_STRUCT;
static_assert(sizeof(TOASM_FUNC_STRUCT) == 104, "TOASM_FUNC_STRUCT is 104 bytes");

/* Statement modes of compile_statements. */
enum {
    STMT_MODE_FILE = 0, STMT_MODE_STRUCT = 1, STMT_MODE_UNION = 2, STMT_MODE_CLASS = 3,
    STMT_MODE_FOR_INIT = 4
};

/* Search types of QV_compile_get_variablename. */
#define QV_SEARCH_ALL           0
#define QV_SEARCH_LOCAL         1
#define QV_SEARCH_GLOBAL        2

/* ------------------------------------------------------------------------
 * Expressions and name lookup (subsystem 3)
 */
extern "C" QV_API int QV_compile_get_variablename(QVPP *edt, int *pVarpos, int searchType) QV_LATER;
int find_class_member(QVPP *edt, int *classPos, int nameId, int searchBases, int keepClass) QV_LATER;
/* A base of classRecord whose vector name ends in nameId: the vector (count
 * and up to 32 ids) goes to vector; its name id, 0 when none. */
int find_base_class_path(QVPP *edt, int nameId, int *vector, int classRecord) QV_LATER;
/* The record bound to a namespace path plus ids through the using-directives,
 * skipping `skip` hits; 0 when none. */
int lookup_via_using_directives(QVPP *edt, const int *ids, int count, int skip) QV_LATER;
/* Reads the operator-function name after `operator`; its hash position or 0. */
int parse_operator_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int nonMember,
                        unsigned char *next, int mode) QV_LATER;

/* ------------------------------------------------------------------------
 * Declarations and statements (subsystem 4)
 */
int compile_statements(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                       int *size, void *out, int funcRecord, int className,
                       struct STATEMENT_CONTEXT *context, int mode) QV_LATER;
TOASM_FUNC_STRUCT *add_function_row(QVPP *edt, int codeStart, int codeLen, int switchLen,
                                    int funcRecord, int frameSize, int argSize, int line,
                                    int *exindPtr, int exindCnt, int locAlign);
void emit_destructor_list(QVPP *edt, int *frameSize, QV_BUFFER *code, QV_BUFFER *list,
                          int throughRegister) QV_LATER;
/* Tells the running function's reference list of a function (a record
 * position, or minus a record position to note its name id). */
void note_function_reference(QVPP *edt, int record) QV_LATER;
/* Symbol record for a name made by the back end (run-time routines); both
 * type bytes = kind, state QV_VSTATE_function. */
int create_helper_symbol(QVPP *edt, const char *name, int len, int kind);
/* Binds a declared function to its native-function row: returns the name's
 * row + 1 (0 when it has none). */
int bind_inner_function(QVPP *edt, int hashPos, int funcRecord);
/* Static data image (compiler/decl/static_data.cpp). */
int reserve_static_data(QVPP *edt, int bytes);
void write_static_data(QVPP *edt, int kind, const QV_VAR_ATTR *target, const QV_VAR_ATTR *value,
                       int pos, int len, int prevEnd, const void *raw, int bitField,
                       int fixupKind);
void add_data_address_fixup(QVPP *edt, int taggedOffset, int len, int target);
void add_global_var_row(QVPP *edt, int pos, int len, int record, int varParapos,
                        int parentParapos);
/* Static-data slots of the back end's constant pools; the slot's data
 * address (position + qv_StringVar_pos). */
int place_double_constant(QVPP *edt, double value);
int place_float_constant(QVPP *edt, float value);

/* ------------------------------------------------------------------------
 * Classes and templates (subsystem 5)
 */
struct CLASSFUNCDAT *add_class_function_row(QVPP *edt, int funcRecord, int line, int flags) QV_LATER;
void add_friend_record(QVPP *edt, int nameId, int record, int line) QV_LATER;
int add_template_friend(QVPP *edt, unsigned char *tokens, int *pos, int end, int zero,
                        int record) QV_LATER;
void defer_friend_definition(QVPP *edt, unsigned char *tokens, int *pos, int end,
                             int funcRecord) QV_LATER;
int call_object_constructor(QVPP *edt, int className, int ctorSet, QV_VAR_ATTR *argAttr,
                            QV_BUFFER *code, const unsigned char *argCode, int argLen) QV_LATER;
int check_ambiguous_base(QVPP *edt, int classC, int baseB, int qualifierCount,
                         int memberRecord) QV_LATER;
void check_constructor_parameters(QVPP *edt, int funcRecord, int specialMark) QV_LATER;
int check_redeclaration(QVPP *edt, struct DECL_SPEC *spec, int nextChar, int newRecord) QV_LATER;
void check_typename_context(QVPP *edt) QV_LATER;
int compare_parameter_lists(QVPP *edt, int funcRecord, int firstParam, int length,
                            int merge) QV_LATER;
void compile_deferred_bodies(QVPP *edt, unsigned char *tokens, int funcRecord,
                             QV_BUFFER *code) QV_LATER;
int compile_parameter_list(QVPP *edt, unsigned char *tokens, int *pos, int end, int funcRecord,
                           int *firstParam, int *paramLen, int *argSize,
                           struct STATEMENT_CONTEXT *context) QV_LATER;
int complete_class_type(QVPP *edt, int record) QV_LATER;
void declare_forward_class(QVPP *edt, int nameId, int kind, int a, int b, int c) QV_LATER;
int find_copy_constructor(QVPP *edt, int classRecord) QV_LATER;
int find_converting_constructor(QVPP *edt, int classRecord, QV_VAR_ATTR *argAttr) QV_LATER;
int find_conversion_function(QVPP *edt, QV_VAR_ATTR *classValue, QV_VAR_ATTR *target,
                             QV_VAR_ATTR *result) QV_LATER;
int find_virtual_base_index(QVPP *edt, int classC, int classB) QV_LATER;
int find_vtable_slot(QVPP *edt, int classRecord, int funcRecord, int *slot) QV_LATER;
int get_base_offset(QVPP *edt, int classC, int baseB, int *path, int qualifierCount) QV_LATER;
int get_class_template_instance(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                int templateRecord, int enclosing, int *out) QV_LATER;
int has_base_path(QVPP *edt, int classC, int classB, int *pathLen) QV_LATER;
int has_base_vtable_pointer(QVPP *edt, int classRecord) QV_LATER;
void instantiate_member_definitions(QVPP *edt, int instance, int zero) QV_LATER;
int instantiate_template(QVPP *edt, unsigned char *tokens, int *pos, int endOrCount,
                         int templateRecord, int *nameId, int zero, int flags) QV_LATER;
int is_declarator_ahead(QVPP *edt, unsigned char *tokens, int pos, int end) QV_LATER;
int is_friend_of_class(QVPP *edt, int classRecord, int member) QV_LATER;
int is_friend_via_bases(QVPP *edt, int classRecord) QV_LATER;
int is_friend_via_enclosing(QVPP *edt, int classRecord, int other) QV_LATER;
int is_inside_class_of(QVPP *edt, int classRecord, int member) QV_LATER;
int is_pack_call_ahead(QVPP *edt, unsigned char *tokens, int pos, int end) QV_LATER;
void lookup_in_template_scope(QVPP *edt, int *record, int *nameId) QV_LATER;
int match_function_signature(QVPP *edt, int funcA, int funcB) QV_LATER;
int match_pack_expansion(QVPP *edt, unsigned char *tokens, int *pos, int end,
                         int *nextChar) QV_LATER;
int parse_align_value(QVPP *edt, unsigned char *tokens, int *pos, int end, int mode,
                      int flag) QV_LATER;
int parse_template_args(QVPP *edt, unsigned char *text, int *pos, int end, struct ARGDATA *rows,
                        int maxCount, int classRecord, int a, int b, int c, void *none) QV_LATER;
int parse_trailing_specifiers(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              int *nextChar, int classHead) QV_LATER;
int select_conversion_function(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result,
                               QV_VAR_ATTR *object) QV_LATER;
int store_token_text(QVPP *edt, void *block, int length, const unsigned char *bytes) QV_LATER;
void write_class_qualifier_tokens(QVPP *edt, unsigned char **text, int *length, int *capacity,
                                  int classRecord) QV_LATER;

/* ------------------------------------------------------------------------
 * x86 back end (subsystem 6)
 */
int link_program(QVPP *edt, int beginPos, int entryRecord, int entryKind, int *main_arg_pos,
                 int entryValue, int *pExit_pos, int *pRet_size);

/* ------------------------------------------------------------------------
 * Images, loading and running (subsystem 7). The install-folder services,
 * the message file, the native tables and the module interface objects are
 * declared in qvapi.h and runtime/ (install_folder.h, native_binding.h,
 * asm_module.h, web_module.h, runner.h).
 */
LDCPP_DATA *add_load_record(QVPP *edt) QV_LATER;
int compile_asm_block(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                      int naked) QV_LATER;
void compile_dll_import_block(QVPP *edt, unsigned char *tokens, int *pos, int libName) QV_LATER;
void emit_module_unloads(QVPP *edt, QV_BUFFER *code) QV_LATER;
int load_script_image(const char *path, char **image, int *length) QV_LATER;
/* Loads the extended native-function table from "qvfunc.cpp"; ends the
 * process when the module cannot be loaded. */
void load_func_table_module(void);
/* The extended native-function table once loaded: its row count (-1 while
 * not loaded) and the name at the head of row i. */
int native_extended_count(void);
const char *native_extended_name(int row);
extern "C" int __stdcall QV_exe_exit_prompt(int n);

/* ------------------------------------------------------------------------
 * Offered by the compile driver to subsystems 3 to 7. The token-stream
 * services and the preprocessor are declared in compiler/driver/precode.h
 * and preprocessor.h, the diagnostics and compiler queries in
 * compiler/driver/diagnostics.h.
 */
extern "C" QV_API void QV_compile_begin(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem,
                                        const char *cppfile, int toasmFlag, int tsFlag,
                                        long long cpp_time, int create_exp);
extern "C" QV_API int QV_compile_source(QVPP *edt, char *srcbuf, int glen, QV_BUFFER *pCmem,
                                        int line_Bin, int *pRetType, int *main_arg_pos,
                                        int *pExit_pos, int *pRet_size);
extern "C" QV_API void QV_compile_end(QVPP *edt, int stayFlag);
extern "C" QV_API char *QV_get_headfile(const char *nptr, int fpos);
extern "C" void __stdcall QV_compile_close_err(QVPP *edt);
extern "C" int __stdcall QV_set_headfile(char *head_file, char **hdBuf, int *hdLen,
                                         long long cpp_time, QVPP *edt, int *pHeadpos);
extern "C" int __stdcall QV_cpp_keyword(const char *text, int len);
extern "C" int __stdcall QV_pre_keyword(char *text, int len);
extern "C" void __stdcall QV_changefilename(char *desptr, int deslen, const char *dirptr,
                                            const char *srcptr, const char *extptr);
int load_module_by_name(const char *name, char **image, int *length);
/* Appends a symbol record (token-stream services); 0 when the table cannot grow. */
extern "C" int __stdcall QV_compile_create_variable(QVPP *edt, int varpos, int line_no, int expos,
                                                    int exSize);
void report_unreferenced(QVPP *edt);
void check_undefined_virtuals(QVPP *edt);
void write_function_listing(QVPP *edt, int vParapos);
/* Finds (add 0) or adds (add 1) a name in qv_hashptr; its hash position, 0
 * when absent or when the table cannot grow. */
int find_or_add_name(QVPP *edt, const char *name, int len, int add);
/* Restores the compiler-state snapshot of "qv.ah" (whole file of size
 * ahLen); 0 and a diagnostic when the snapshot is damaged. */
int load_header_snapshot(QVPP *edt, const unsigned char *ah_data, int ahLen);
