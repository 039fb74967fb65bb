/* asm_block.cpp - the asm statement and the body of a naked function,
 * handed to the inline assembler of the run-time module "qvasm.cpp".
 *
 * The module is loaded on the first block of the process. Without it every
 * block is skipped: no code and no report, as its load failure was shown
 * then. The assembler's virtual operations are callee-pops with the object
 * first. The module appends its record without growing the code buffer: room
 * for it is reserved here, from the size of the block's pre-code.
 */
#include "compiler/interfaces.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/decl/declarator.h"
#include "runtime/module_interfaces.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/lookup.h"

/* Bytes of code a block's record may take per byte of its pre-code: an
 * instruction is at least one token, and its code, its fix-ups and the VM
 * jump to a C label stay below this. */
#define ASM_RECORD_PER_BYTE 16

/* End of the brace group at pos (behind its '}'), or end. */
static int brace_group_end(const unsigned char *t, int pos, int end)
{
    int depth = 0;
    while (pos < end) {
        int c = t[pos];
        if (c == 0)
            break;
        if (c == '{')
            depth++;
        else if (c == '}' && --depth <= 0)
            return pos + 1;
        int n = precode_token_size(t + pos);
        pos += n > 0 ? n : 1;
    }
    return end;
}

/* The locals a block names count as set: the block may store into them. */
static void mark_named_locals(QVPP *edt, const unsigned char *t, int pos, int end)
{
    while (pos < end && t[pos] != 0) {
        if (t[pos] == QV_HEAD_BYTE_VARIABLE && pos + 5 <= end) {
            int word = precode_i32(t + pos + 1);
            int rec = QV_compile_get_variablename(edt, &word, QV_SEARCH_ALL);
            if (rec > 0 && rec < edt->qv_stable_cnt && IS_PARA_VAR_LOCAL(edt, rec))
                SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
        }
        int n = precode_token_size(t + pos);
        pos += n > 0 ? n : 1;
    }
}

int compile_asm_block(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                      int naked)
{
    if (!qvasm_object)
        load_asm_module();
    if (!qvasm_object) {
        if (*pos < end && tokens[*pos] == '{') {
            (*pos)++;
            scan_group_types(edt, tokens, pos, end, GROUP_BRACES);
        } else {
            QV_compile_skip_source_code(edt, tokens, pos, end, 9, NULL);
        }
        return 1;
    }
    int blockEnd = brace_group_end(tokens, *pos, end);
    if (!reserve_code(edt, code, (blockEnd - *pos) * ASM_RECORD_PER_BYTE + 64))
        return 0;
    mark_named_locals(edt, tokens, *pos, blockEnd);
    edt->isAsmFunc = (unsigned char)naked;
    qvasm_compile_asm_process_fn process =
        (qvasm_compile_asm_process_fn)qvasm_object->vtable[QVASM_SLOT_compile_asm_process];
    return process(qvasm_object, edt, tokens, pos, end, code);
}
