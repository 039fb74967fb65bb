// The inline-assembler module and its interface object.
#pragma once

// Word 0 is the table of virtual operations (stdcall, object first).
struct qvasmCLASS {
    void **vtable;
};

// Virtual slots of the assembler object.
enum {
    QVASM_SLOT_compile_asm_process = 0,
    QVASM_SLOT_asm_process_asmcode = 1,
    QVASM_SLOT_asm_get_nameStr_varpos = 2,
    QVASM_SLOT_asm_process_funcode = 3
};

// The assembler object, NULL until the module has been loaded (and for good
// when it could not be).
extern qvasmCLASS *qvasm_object;

// Loads the module on the first call only; a failure shows a box (unless a
// prompt was declined) and leaves qvasm_object NULL.
void load_asm_module(void);
// Releases the module when it was loaded; called by runtime_detach.
void asm_module_release(void);
