// End-of-scope reports: unreferenced names of the innermost scope, virtual
// functions that were never defined, and the listing line of a DLL import
// function.
#include <stdio.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "compiler/driver/diagnostics.h"

// Picks the diagnostics for names and virtual functions left unused or undefined, and writes one
// listing line. report_unreferenced walks the symbol table backwards from its end to the nearest
// layer separator and asks unreferenced_number which warning, if any, a record earns.
// check_undefined_virtuals scans the separate vfunc_ptr rows instead, and write_function_listing
// appends to funcfp. All three return at once when their table or output is absent.
static int is_native_function_value(int value)
{
    // -1 needs its own test: it masks to 0x7FFFFFFF, the largest int, and would pass the range
    // check.
    return value < 0 && value != -1 && (int)((unsigned int)value & 0x7FFFFFFF) >= QV_INNER_BASE;
}

// The number to report for record rec, 0 when it is not reported.
static int unreferenced_number(QVPP *edt, int rec)
{
    unsigned int state = GET_PARA_STATE(edt, rec);
    int value = GET_PARA_VALUE(edt, rec);
    int baseKind = QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char);
    int level = edt->warn_level;
    int isFunction = (state & QV_VSTATE_function) != 0;
    if (edt->qv_layer != 0 && !isFunction) {
        if ((unsigned int)value >= 0xE0000000u && (unsigned int)value <= 0xE7FFFFFFu)
            return level >= 4 ? 4100 : 0;
        return (state & QV_VSTATE_valued) ? 4189 : 4101;
    }
    if (baseKind != QV_VAR_func && !isFunction) {
        // Outside any layer, a variable counts only if its file position is at or past qv_headCnt.
        if (level >= 2 && QV_get_FILEpos(edt, rec) >= edt->qv_headCnt)
            return (state & QV_VSTATE_valued) ? 4188 : 4102;
        return 0;
    }
    if (isFunction) {
        if (level >= 2 && (state & QV_VSTATE_valued) && !is_native_function_value(value))
            return 4103;
        return 0;
    }
    // Only non-function records of base type QV_VAR_func get this far.
    if (edt->qv_layer == 0 && level >= 3)
        return (state & QV_VSTATE_valued) ? 4187 : 4103;
    return 0;
}

void report_unreferenced(QVPP *edt)
{
    if (!edt || !edt->qv_sTable)
        return;
    int savedFile = edt->qv_headCurrentNo;
    int end = edt->qv_stable_cnt;
    while (end - 4 >= VAR_BLANK_HEAD) {
        // A block opens its layer with a bare separator word, so an empty
        // layer ends at once; the word before it is no length word.
        if (*(int *)(edt->qv_sTable + end - 4) == QV_KEYW_LAY_SEP)
            break;
        int lengthWord = *(int *)(edt->qv_sTable + end - 8);
        // The lower bound makes each step move back at least VAR_BLANK_HEAD bytes, so the walk
        // ends; the upper bound keeps rec inside the table.
        if (lengthWord < VAR_BLANK_HEAD - 4 || lengthWord > end - 8)
            break;
        // With end 1000 and 96 in the length word at 992, the record starts at 900, which becomes
        // the next end.
        int rec = end - 4 - lengthWord;
        end = rec;
        int nameId = QV_PARA_NAME(edt, rec);
        if (nameId == QV_KEYW_LAY_SEP)
            break;
        unsigned int state = GET_PARA_STATE(edt, rec);
        int kind = QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char);
        // Extern variables are skipped, but extern functions still go on to the checks below.
        if ((state & QV_VSTATE_extern) && !(state & QV_VSTATE_function))
            continue;
        if (kind == QV_VAR_typedef || kind == QV_VAR_template || (state & QV_VSTATE_referenced))
            continue;
        edt->qv_headCurrentNo = QV_get_FILEpos(edt, rec);
        int number = unreferenced_number(edt, rec);
        if (number && QV_GET_PARA_NAME(edt, rec) >= 0) {
            // While the file field holds the QV_CLASS_BEING marker, QV_LINE_ERR is passed in place
            // of a recorded line.
            int line = QV_VAR_FIELD(edt, rec, VAR_FILEpos, int) == QV_CLASS_BEING ? QV_LINE_ERR
                                                                                : QV_get_LINEpos(edt, rec);
            QV_compile_err(number, edt, rec, 0, 0, 0, line);
        }
    }
    edt->qv_headCurrentNo = savedFile;
}

void check_undefined_virtuals(QVPP *edt)
{
    if (!edt || !edt->vfunc_ptr)
        return;
    for (int i = 0; i < edt->vfunc_cnt; i++) {
        vFuncDATA row = edt->vfunc_ptr[i];
        int rec = row.varParapos;
        // The range test must come first, since GET_PARA_VALUE reads the table at rec.
        if (rec <= 0 || rec >= edt->qv_stable_cnt || GET_PARA_VALUE(edt, rec) != QV_VAR_NOT_DEFINED)
            continue;
        edt->qv_headCurrentNo = row.fileNo;
        edt->lineNo = row.lineNo;
        unsigned int state = GET_PARA_STATE(edt, rec);
        if (state & QV_VSTATE_delete)
            continue;
        QV_compile_err((state & QV_VSTATE_purevirtual) ? 4259 : 4904, edt, rec, 0, 0, 0, QV_LINE_ERR);
    }
}

void write_function_listing(QVPP *edt, int vParapos)
{
    if (!edt || !edt->funcfp || !edt->create_dll_func)
        return;
    char name[260];
    // Keeps the name an empty string if the lookup writes nothing.
    name[0] = 0;
    QV_compile_get_name_parapos(edt, vParapos, name, (int)sizeof(name), 0);
    char line[260];
    // The empty string padded to 24 gives the indent: name f with create_dll_func 3 yields 24
    // spaces, then {"f", 3},
    snprintf(line, sizeof(line), "%24s{\"%s\", %d},\n", "", name, edt->create_dll_func);
    fputs(line, edt->funcfp);
}
