/* asm_block.cpp - the asm statement and the body of a naked function,
 * handed to the inline assembler of the run-time module "qvasm.cpp".
 *
 * The module is loaded on the first block of the process. Without it every
 * block is skipped: no code and no report, as its load failure was shown
 * then. The assembler's virtual operations are callee-pops with the object
 * first.
 */
#include "compiler/interfaces.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/decl/declarator.h"
#include "runtime/module_interfaces.h"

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
    edt->isAsmFunc = (unsigned char)naked;
    qvasm_compile_asm_process_fn process =
        (qvasm_compile_asm_process_fn)qvasm_object->vtable[QVASM_SLOT_compile_asm_process];
    return process(qvasm_object, edt, tokens, pos, end, code);
}
