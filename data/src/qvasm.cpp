/* qvasm.cpp - the inline assembler.
 *
 * Loaded kept by the library at the first asm block: main receives the
 * address of the object word in argc and stores the assembler object there,
 * whose four stdcall slots take the object first.
 *
 * Slot 0 reads one asm block (the brace group of `asm { ... }`, the braces
 * the preprocessor puts around the one-line form, or a naked function's
 * whole body) from the compiler's pre-code, one instruction a line, in Intel
 * syntax, and assembles it at once: jumps to labels of the block are sized
 * here (short when they reach), every other operand is final except the
 * references to C objects and labels, which become fix-ups. The block record
 * appended behind QV_CODE_asm is {magic, flags, callee-saved registers
 * written, code length, fix-up count, fix-ups {kind, code offset, value},
 * x86 code}. A jump to a C label gets a VM jump to that label behind the
 * block and a call of a C function a VM call of it, both jumped over, so
 * that the back end sees the label as a target and binds the function.
 * Slot 3 (the back end's prepass) relocates the static-data positions once
 * and returns the registers written; slot 1 copies the code into the x86
 * buffer and resolves the fix-ups from the frame of the translated row:
 * locals at [ebp + offset - frame size], arguments at [ebp + 8 + offset],
 * static data through the back end's relocated-address writer, C labels
 * through the translator's jump records, functions through the back end's
 * call writer or the native-reference list.
 */
#include "qvasmc.h"
#include "qvasm.h"

#define MAX_INSNS       65536
#define FIRST_INSNS     64
#define MAX_LABELS      1024
#define MAX_FIXUPS      4096
#define MAX_CODE        (16 << 20)
#define NAME_LEN        64

/* Operand kinds. */
#define OP_NONE 0
#define OP_REG 1
#define OP_MEM 2
#define OP_IMM 3
#define OP_ST 4
#define OP_LABEL 5
#define OP_FUNC 6

typedef struct ASM_OPND {
    int kind;
    int reg;
    int size;
    int base;
    int index;
    int scale;
    int disp;
    int fix;
    int fixval;
    int label;
} ASM_OPND;

typedef struct ASM_INSN {
    char name[16];
    int nameId;
    int prefix;
    int nopnd;
    ASM_OPND op[3];
    int offset;
    int size;
    int longJump;
} ASM_INSN;

typedef struct ASM_LABEL {
    int id;
    int insn;
} ASM_LABEL;

typedef struct ASM_FIX {
    int kind;
    int at;
    int value;
} ASM_FIX;

typedef struct ASM_TOKEN {
    int kind;           /* 0 end of block, 1 end of instruction, 2 name, 3 number, 4 character */
    int id;
    int value;
    char text[NAME_LEN];
} ASM_TOKEN;

#define TK_END 0
#define TK_EOL 1
#define TK_NAME 2
#define TK_NUM 3
#define TK_CHAR 4

typedef struct ASM_STATE {
    QVPP *edt;
    unsigned char *t;
    int pos;
    int end;
    int depth;
    int failed;
    int lastRecord;
    int validating;
    int atBreak;
    int regs;
    ASM_TOKEN tok;
    int peeked;
    ASM_INSN *insns;
    int ninsn;
    int insnCap;
    ASM_LABEL labels[MAX_LABELS];
    int nlabel;
    ASM_FIX fix[MAX_FIXUPS];
    int nfix;
    unsigned char *code;
    int ncode;
} ASM_STATE;

typedef struct asm_object {
    void **vtable;
} asm_object;

static void *asm_slots[4];
static asm_object assembler;

static int rd32(const unsigned char *p)
{
    return (int)((unsigned int)p[0] | (unsigned int)p[1] << 8 | (unsigned int)p[2] << 16 |
                 (unsigned int)p[3] << 24);
}

static void wr32(unsigned char *p, int v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

static int fits8(int v)
{
    return v >= -128 && v <= 127;
}

static void lower_text(char *s)
{
    int i;
    for (i = 0; s[i]; i++)
        if (s[i] >= 'A' && s[i] <= 'Z')
            s[i] = (char)(s[i] + 32);
}

/* One diagnostic per block. C2414 and C2045 take a name id in place of
 * the text. */
static void report(ASM_STATE *a, int errNo, const char *text)
{
    if (a->failed)
        return;
    a->failed = 1;
    QV_compile_err(errNo, a->edt, (int)text, 0, 0, 0, -1);
}

/* ------------------------------------------------------------------------
 * Pre-code tokens
 */
static int mark_size(const unsigned char *p)
{
    if (p[0] == QVASM_PC_INCLUDE)
        return 9;
    if (p[0] == QVASM_PC_ORG)
        return 6;
    if (p[0] == QVASM_PC_LINE)
        return 9 + (rd32(p + 5) > 0 ? rd32(p + 5) : 0);
    return 1;
}

/* Bytes of the pre-code token at p. */
static int token_size(const unsigned char *p)
{
    int b = p[0];
    if (b < QVASM_PC_NAME)
        return mark_size(p);
    if (b == QVASM_PC_CHAR || b == QVASM_PC_MACNAME || b == QVASM_PC_DEF_ARG)
        return 2;
    if (b == QVASM_PC_USHORT)
        return 3;
    if (b >= QVASM_PC_DOUBLE && b <= QVASM_PC_UINT64)
        return 9;
    if (b < QVASM_PC_FIRST_CHAR && b != 23 && b != 24)
        return 5;
    return 1;
}

/* Reads the next token; a line break, `asm` or a brace ends an instruction,
 * ';' starts a comment to the line end. */
static void read_token(ASM_STATE *a)
{
    ASM_TOKEN *k = &a->tok;
    unsigned char uu = 0;
    for (;;) {
        /* a line end is reported before it is passed, so that a diagnostic
         * of the instruction names its line; passing it counts the lines */
        int passing = a->atBreak;
        a->atBreak = 0;
        int p = a->pos;
        while (p < a->end && a->t[p] < QVASM_PC_NAME) {
            if (a->t[p] == QVASM_PC_OA && !passing) {
                a->pos = p;
                a->atBreak = 1;
                k->kind = TK_EOL;
                return;
            }
            if (a->t[p] == 0)
                break;
            p += mark_size(a->t + p);
        }
        if (p >= a->end || a->t[p] == 0 || a->pos >= a->end) {
            k->kind = TK_END;
            a->pos = a->end;
            return;
        }
        int q = QV_compile_sget_nextchar(a->edt, a->t, a->pos, a->end, &uu);
        if (q > p)
            q = p;
        a->pos = q;
        unsigned char b = a->t[q];
        if (b == ';') {
            while (a->pos < a->end && a->t[a->pos] != QVASM_PC_OA && a->t[a->pos] != '}' && a->t[a->pos] != 0)
                a->pos += token_size(a->t + a->pos);
            continue;
        }
        if (b == '{') {
            a->depth++;
            a->pos = q + 1;
            k->kind = TK_EOL;
            return;
        }
        if (b == '}') {
            a->depth--;
            a->pos = q + 1;
            k->kind = a->depth <= 0 ? TK_END : TK_EOL;
            return;
        }
        if (b == QVASM_PC_NAME) {
            k->kind = TK_NAME;
            k->id = rd32(a->t + q + 1);
            int n = QV_compile_get_name_varpos(a->edt, k->id, k->text, NAME_LEN - 1, 0);
            if (n < 0 || n >= NAME_LEN)
                n = 0;
            k->text[n] = 0;
            lower_text(k->text);
            a->pos = q + 5;
            if (!strcmp(k->text, "asm") || !strcmp(k->text, "_asm") || !strcmp(k->text, "__asm")) {
                k->kind = TK_EOL;
                return;
            }
            return;
        }
        if (b == QVASM_PC_INT || b == QVASM_PC_UINT) {
            k->kind = TK_NUM;
            k->value = rd32(a->t + q + 1);
            a->pos = q + 5;
            return;
        }
        if (b == QVASM_PC_INT64 || b == QVASM_PC_UINT64) {
            k->kind = TK_NUM;
            k->value = rd32(a->t + q + 1);
            a->pos = q + 9;
            return;
        }
        if (b == QVASM_PC_CHAR) {
            k->kind = TK_NUM;
            k->value = a->t[q + 1];
            a->pos = q + 2;
            return;
        }
        if (b == QVASM_PC_USHORT) {
            k->kind = TK_NUM;
            k->value = a->t[q + 1] | a->t[q + 2] << 8;
            a->pos = q + 3;
            return;
        }
        if (b >= QVASM_PC_FIRST_CHAR) {
            k->kind = TK_CHAR;
            k->value = b;
            a->pos = q + 1;
            return;
        }
        /* strings, floating constants, records: not assembler operands */
        k->kind = TK_CHAR;
        k->value = 0;
        a->pos = q + (b == QVASM_PC_DOUBLE ? 9 : 5);
        return;
    }
}

static ASM_TOKEN *peek(ASM_STATE *a)
{
    if (!a->peeked) {
        read_token(a);
        a->peeked = 1;
    }
    return &a->tok;
}

static void take(ASM_STATE *a)
{
    peek(a);
    a->peeked = 0;
}

static int at_char(ASM_STATE *a, int c)
{
    ASM_TOKEN *k = peek(a);
    return k->kind == TK_CHAR && k->value == c;
}

static int at_stop(ASM_STATE *a)
{
    ASM_TOKEN *k = peek(a);
    return k->kind == TK_END || k->kind == TK_EOL;
}

/* ------------------------------------------------------------------------
 * Names
 */
static int find_name(const char **names, int n, const char *text)
{
    int i;
    for (i = 0; i < n; i++)
        if (!strcmp(names[i], text))
            return i;
    return -1;
}

/* Register number and size of a register name, size 0 when none. */
static int register_of(const char *text, int *size)
{
    int r = find_name(qvasm_reg32, 8, text);
    *size = 4;
    if (r < 0) {
        r = find_name(qvasm_reg16, 8, text);
        *size = 2;
    }
    if (r < 0) {
        r = find_name(qvasm_reg8, 8, text);
        *size = 1;
    }
    if (r < 0)
        *size = 0;
    return r;
}

static void note_register(ASM_STATE *a, int r, int size)
{
    if (size == 1)
        r = r & 3;
    if (r == 3)
        a->regs |= QVASM_USE_ebx;
    else if (r == 6 && size != 1)
        a->regs |= QVASM_USE_esi;
    else if (r == 7 && size != 1)
        a->regs |= QVASM_USE_edi;
}

static int size_word(const char *text)
{
    int i = find_name(qvasm_size_names, QVASM_SIZE_COUNT, text);
    return i < 0 ? 0 : qvasm_size_bytes[i];
}

/* Access size of a C object from its type text: the element of an array,
 * 4 for a pointer. */
static int object_size(ASM_STATE *a, int rec)
{
    char text[128];
    int n = QV_compile_typeStr_from_parapos(a->edt, rec, text, 127, 0);
    if (n < 0 || n > 127)
        n = 0;
    text[n] = 0;
    int i;
    for (i = 0; text[i]; i++) {
        if (text[i] == '*')
            return 4;
        if (text[i] == '[') {
            text[i] = 0;
            break;
        }
    }
    while (i > 0 && text[i - 1] == ' ')
        text[--i] = 0;
    if (strstr(text, "double") || strstr(text, "long long") || strstr(text, "int64"))
        return 8;
    if (strstr(text, "char") || strstr(text, "bool"))
        return 1;
    if (strstr(text, "short") || strstr(text, "wchar_t"))
        return 2;
    return 4;
}

/* A function (not a pointer to one) by its type text. */
static int is_function_type(ASM_STATE *a, int rec)
{
    char text[128];
    int n = QV_compile_typeStr_from_parapos(a->edt, rec, text, 127, 0);
    if (n < 0 || n > 127)
        n = 0;
    text[n] = 0;
    char *paren = strchr(text, '(');
    return paren && paren[1] != '*' && paren[1] != '&';
}

/* A C object named by the token: its fix-up kind and value and its access
 * size; 0 when the name is no object, -1 for one the assembler cannot
 * address (a member of this), -2 for a function (its record in *value). */
static int c_object(ASM_STATE *a, int id, int *fix, int *value, int *size)
{
    int word = id;
    int rec = QV_compile_get_variablename(a->edt, &word, 0);
    a->lastRecord = rec;
    if ((unsigned int)word >= (unsigned int)QVASM_NOT_FOUND && (unsigned int)word < 0x0F0003E8u)
        return 0;
    if (rec <= 0)
        return 0;
    if (is_function_type(a, rec)) {
        *value = rec;
        return -2;
    }
    unsigned int v = (unsigned int)word;
    if ((v & 0xF8000000u) == QVASM_ISVAR_ARG) {
        *fix = QVASM_FIX_ARG;
        *value = (int)(v & 0x0FFFFFFFu);
    } else if ((v & 0xE0000000u) == QVASM_ISVAR_LOCAL) {
        *fix = QVASM_FIX_LOCAL;
        *value = (int)(v & 0x1FFFFFFFu);
    } else if ((v & 0xC0000000u) == 0) {
        *fix = QVASM_FIX_GLOBAL;
        *value = (int)v;
    } else {
        return -1;
    }
    *size = object_size(a, rec);
    return 1;
}

/* ------------------------------------------------------------------------
 * Operands
 */
static int parse_number(ASM_STATE *a, int *value);

/* `.member` (repeated) behind a C object of struct or class type: the
 * member's offset goes into the displacement, its size into the operand's.
 * 0 after a diagnostic. */
static int member_path(ASM_STATE *a, ASM_OPND *o, int rec)
{
    while (at_char(a, '.')) {
        take(a);
        ASM_TOKEN *k = peek(a);
        if (k->kind != TK_NAME) {
            report(a, QVASM_ERR_SYNTAX, 0);
            return 0;
        }
        int attr[QVASM_ATTR_INTS];
        memset(attr, 0, sizeof attr);
        QV_compile_parapos_to_pattr(a->edt, rec, (QV_VAR_ATTR *)attr);
        int cls = attr[QVASM_ATTR_STRUCTPOS];
        int base = 0;
        int member = cls > 0 ? QV_get_struct_element(a->edt, &cls, k->id, rec, &base) : 0;
        if (member <= 0) {
            report(a, QVASM_ERR_OPERAND, k->text);
            return 0;
        }
        take(a);
        o->disp += base + (int)((unsigned int)QV_compile_get_defpos(a->edt, member) & 0x3FFFFFFFu);
        o->size = object_size(a, member);
        rec = member;
    }
    return 1;
}

static int parse_factor(ASM_STATE *a, int *value)
{
    ASM_TOKEN *k = peek(a);
    if (k->kind == TK_NUM) {
        *value = k->value;
        take(a);
        return 1;
    }
    if (k->kind == TK_CHAR && (k->value == '-' || k->value == '+' || k->value == '~')) {
        int c = k->value;
        take(a);
        if (!parse_factor(a, value))
            return 0;
        if (c == '-')
            *value = -*value;
        else if (c == '~')
            *value = ~*value;
        return 1;
    }
    if (k->kind == TK_CHAR && k->value == '(') {
        take(a);
        if (!parse_number(a, value) || !at_char(a, ')'))
            return 0;
        take(a);
        return 1;
    }
    return 0;
}

static int parse_term(ASM_STATE *a, int *value)
{
    if (!parse_factor(a, value))
        return 0;
    while (at_char(a, '*') || at_char(a, '/')) {
        int c = peek(a)->value;
        int r = 0;
        take(a);
        if (!parse_factor(a, &r))
            return 0;
        if (c == '*')
            *value = *value * r;
        else if (r)
            *value = *value / r;
        else
            return 0;
    }
    return 1;
}

static int parse_number(ASM_STATE *a, int *value)
{
    if (!parse_term(a, value))
        return 0;
    while (at_char(a, '+') || at_char(a, '-')) {
        int c = peek(a)->value;
        int r = 0;
        take(a);
        if (!parse_term(a, &r))
            return 0;
        *value = c == '+' ? *value + r : *value - r;
    }
    return 1;
}

static void add_index(ASM_STATE *a, ASM_OPND *o, int r, int scale)
{
    if (scale != 1 && scale != 2 && scale != 4 && scale != 8) {
        report(a, QVASM_ERR_SCALE, "scale");
        return;
    }
    if (scale == 1 && o->base < 0) {
        o->base = r;
        return;
    }
    if (o->index >= 0) {
        if (scale == 1 && o->base < 0) {
            o->base = r;
            return;
        }
        report(a, QVASM_ERR_INDEX, qvasm_reg32[r]);
        return;
    }
    o->index = r;
    o->scale = scale;
}

/* Inside [ ]: registers, register*scale, numbers and C objects joined by
 * + and -. */
static void parse_address(ASM_STATE *a, ASM_OPND *o)
{
    int sign = 1;
    for (;;) {
        ASM_TOKEN *k = peek(a);
        if (k->kind == TK_CHAR && k->value == ']')
            break;
        if (k->kind == TK_NAME) {
            int size = 0;
            int r = register_of(k->text, &size);
            if (r >= 0) {
                if (size != 4 || sign < 0) {
                    report(a, QVASM_ERR_REGISTER, k->text);
                    return;
                }
                take(a);
                int scale = 1;
                if (at_char(a, '*')) {
                    take(a);
                    if (peek(a)->kind != TK_NUM) {
                        report(a, QVASM_ERR_SCALE, "scale");
                        return;
                    }
                    scale = peek(a)->value;
                    take(a);
                }
                note_register(a, r, 4);
                add_index(a, o, r, scale);
            } else {
                int fix = 0, value = 0, osize = 0;
                char name[NAME_LEN];
                strcpy(name, k->text);
                int id = k->id;
                take(a);
                int found = c_object(a, id, &fix, &value, &osize);
                if (found <= 0 || o->fix || sign < 0) {
                    report(a, found < 0 ? QVASM_ERR_NOT_YET : QVASM_ERR_OPERAND, name);
                    return;
                }
                o->fix = fix;
                o->fixval = value;
                if (!o->size)
                    o->size = osize;
            }
        } else {
            int v = 0;
            if (k->kind == TK_CHAR && (k->value == '+' || k->value == '-')) {
                sign = k->value == '-' ? -1 : 1;
                take(a);
                continue;
            }
            if (!parse_term(a, &v)) {
                report(a, QVASM_ERR_SYNTAX, 0);
                return;
            }
            if (at_char(a, '*')) {
                report(a, QVASM_ERR_SYNTAX, 0);
                return;
            }
            o->disp += sign * v;
        }
        sign = 1;
        if (at_char(a, ']'))
            break;
        if (at_char(a, '+') || at_char(a, '-')) {
            sign = peek(a)->value == '-' ? -1 : 1;
            take(a);
            continue;
        }
        report(a, QVASM_ERR_SYNTAX, 0);
        return;
    }
    take(a);
}

static void parse_operand(ASM_STATE *a, ASM_INSN *in, ASM_OPND *o)
{
    o->kind = OP_NONE;
    o->base = -1;
    o->index = -1;
    o->scale = 1;
    ASM_TOKEN *k = peek(a);
    if (k->kind == TK_NAME) {
        int s = size_word(k->text);
        if (s) {
            take(a);
            o->size = s;
            k = peek(a);
            if (k->kind == TK_NAME && !strcmp(k->text, "ptr"))
                take(a);
            k = peek(a);
        }
        if (k->kind == TK_NAME && (!strcmp(k->text, "short") || !strcmp(k->text, "near"))) {
            take(a);
            k = peek(a);
        }
    }
    if (k->kind == TK_NAME && !strcmp(k->text, "offset")) {
        take(a);
        k = peek(a);
        int fix = 0, value = 0, size = 0;
        if (k->kind != TK_NAME || c_object(a, k->id, &fix, &value, &size) <= 0 || fix != QVASM_FIX_GLOBAL) {
            report(a, QVASM_ERR_OPERAND, "offset");
            return;
        }
        take(a);
        o->kind = OP_IMM;
        o->fix = QVASM_FIX_GLOBAL_IMM;
        o->fixval = value;
        if (at_char(a, '+') || at_char(a, '-')) {
            int v = 0;
            if (!parse_number(a, &v)) {
                report(a, QVASM_ERR_SYNTAX, 0);
                return;
            }
            o->disp = v;
        }
        return;
    }
    if (k->kind == TK_CHAR && k->value == '[') {
        take(a);
        o->kind = OP_MEM;
        parse_address(a, o);
        return;
    }
    if (k->kind == TK_NAME) {
        int size = 0;
        int r = register_of(k->text, &size);
        if (r >= 0) {
            take(a);
            o->kind = OP_REG;
            o->reg = r;
            o->size = size;
            note_register(a, r, size);
            return;
        }
        if (!strcmp(k->text, "st")) {
            take(a);
            o->kind = OP_ST;
            o->reg = 0;
            if (at_char(a, '(')) {
                take(a);
                if (peek(a)->kind != TK_NUM || peek(a)->value < 0 || peek(a)->value > 7) {
                    report(a, QVASM_ERR_REGISTER, "st");
                    return;
                }
                o->reg = peek(a)->value;
                take(a);
                if (!at_char(a, ')')) {
                    report(a, QVASM_ERR_SYNTAX, 0);
                    return;
                }
                take(a);
            }
            return;
        }
        int fix = 0, value = 0, osize = 0;
        int found = c_object(a, k->id, &fix, &value, &osize);
        if (found == -2 && !strcmp(in->name, "call")) {
            /* a C function: called directly */
            take(a);
            o->kind = OP_FUNC;
            o->fixval = value;
            return;
        }
        if (found < 0) {
            report(a, QVASM_ERR_NOT_YET, k->text);
            return;
        }
        if (found) {
            take(a);
            o->kind = OP_MEM;
            o->fix = fix;
            o->fixval = value;
            int explicitSize = o->size;
            if (!o->size)
                o->size = osize;
            if (at_char(a, '.')) {
                if (!member_path(a, o, a->lastRecord))
                    return;
                if (explicitSize)
                    o->size = explicitSize;
            }
            if (at_char(a, '[')) {
                take(a);
                parse_address(a, o);
            } else if (at_char(a, '+') || at_char(a, '-')) {
                int v = 0;
                if (!parse_number(a, &v)) {
                    report(a, QVASM_ERR_SYNTAX, 0);
                    return;
                }
                o->disp += v;
            }
            return;
        }
        /* anything else names a label */
        o->kind = OP_LABEL;
        o->label = k->id;
        take(a);
        return;
    }
    int v = 0;
    if (!parse_number(a, &v)) {
        report(a, QVASM_ERR_SYNTAX, 0);
        return;
    }
    if (at_char(a, '[')) {
        /* 4[ebp] */
        take(a);
        o->kind = OP_MEM;
        o->disp = v;
        parse_address(a, o);
        return;
    }
    o->kind = OP_IMM;
    o->disp = v;
}

static int validate(ASM_STATE *a, ASM_INSN *in);

/* One instruction or label; 0 at the end of the block. */
static int parse_line(ASM_STATE *a)
{
    ASM_TOKEN *k = peek(a);
    if (k->kind == TK_END)
        return 0;
    if (k->kind == TK_EOL) {
        take(a);
        return 1;
    }
    if (k->kind != TK_NAME) {
        report(a, QVASM_ERR_SYNTAX, 0);
        return 0;
    }
    if (a->ninsn >= a->insnCap) {
        /* the instructions of a block, grown as it is read */
        int cap = a->insnCap ? 2 * a->insnCap : FIRST_INSNS;
        ASM_INSN *grown = cap <= MAX_INSNS ? (ASM_INSN *)realloc(a->insns, cap * sizeof(ASM_INSN)) : 0;
        if (!grown) {
            report(a, QVASM_ERR_MEMORY, 0);
            return 0;
        }
        a->insns = grown;
        a->insnCap = cap;
    }
    ASM_INSN *in = a->insns + a->ninsn;
    memset(in, 0, sizeof(ASM_INSN));
    int id = k->id;
    char first[NAME_LEN];
    strcpy(first, k->text);
    take(a);
    if (at_char(a, ':')) {
        take(a);
        if (at_char(a, ':')) {
            report(a, QVASM_ERR_SYNTAX, 0);
            return 0;
        }
        int i;
        for (i = 0; i < a->nlabel; i++)
            if (a->labels[i].id == id) {
                report(a, QVASM_ERR_LABEL, (const char *)id);
                return 0;
            }
        if (a->nlabel >= MAX_LABELS) {
            report(a, QVASM_ERR_MEMORY, 0);
            return 0;
        }
        a->labels[a->nlabel].id = id;
        a->labels[a->nlabel].insn = a->ninsn;
        a->nlabel++;
        return 1;
    }
    if (!strcmp(first, "rep") || !strcmp(first, "repe") || !strcmp(first, "repz") || !strcmp(first, "repne") ||
        !strcmp(first, "repnz") || !strcmp(first, "lock")) {
        in->prefix = first[0] == 'l' ? 0xF0 : (!strcmp(first, "repne") || !strcmp(first, "repnz")) ? 0xF2 : 0xF3;
        k = peek(a);
        if (k->kind != TK_NAME) {
            report(a, QVASM_ERR_SYNTAX, 0);
            return 0;
        }
        strcpy(first, k->text);
        take(a);
    }
    if (strlen(first) >= 16) {
        report(a, QVASM_ERR_SYNTAX, 0);
        return 0;
    }
    strcpy(in->name, first);
    in->nameId = id;
    while (!at_stop(a) && !a->failed) {
        if (in->nopnd >= 3) {
            report(a, QVASM_ERR_COUNT, (const char *)in->nameId);
            return 0;
        }
        parse_operand(a, in, in->op + in->nopnd);
        in->nopnd++;
        if (at_stop(a))
            break;
        if (!at_char(a, ',')) {
            report(a, QVASM_ERR_SYNTAX, 0);
            return 0;
        }
        take(a);
    }
    if (a->failed)
        return 0;
    /* encoded once here, so that a diagnostic names the instruction's line */
    if (!validate(a, in))
        return 0;
    a->ninsn++;
    return 1;
}

/* ------------------------------------------------------------------------
 * Encoding
 */
typedef struct ENC {
    ASM_STATE *a;
    unsigned char b[32];
    int n;
    ASM_FIX fix[3];
    int nfix;
    int pc;
    int bad;
} ENC;

static void eb(ENC *e, int v)
{
    if (e->n < 32)
        e->b[e->n++] = (unsigned char)v;
}

static void ew(ENC *e, int v)
{
    eb(e, v);
    eb(e, v >> 8);
}

static void ed(ENC *e, int v)
{
    eb(e, v);
    eb(e, v >> 8);
    eb(e, v >> 16);
    eb(e, v >> 24);
}

static void efix(ENC *e, int kind, int value)
{
    if (e->nfix < 3) {
        e->fix[e->nfix].kind = kind;
        e->fix[e->nfix].at = e->n;
        e->fix[e->nfix].value = value;
        e->nfix++;
    }
}

static void modrm(ENC *e, int rf, ASM_OPND *o)
{
    rf &= 7;
    if (o->kind == OP_REG || o->kind == OP_ST) {
        eb(e, 0xC0 | rf << 3 | o->reg);
        return;
    }
    int base = o->base, index = o->index, scale = o->scale, disp = o->disp;
    int fix = o->fix;
    if (fix == QVASM_FIX_LOCAL || fix == QVASM_FIX_ARG) {
        if (base >= 0 && index >= 0) {
            report(e->a, QVASM_ERR_INDEX, "ebp");
            e->bad = 1;
            return;
        }
        if (base >= 0) {
            index = base;
            scale = 1;
        }
        base = 5;
    }
    if (index == 4) {
        report(e->a, QVASM_ERR_REGISTER, "esp");
        e->bad = 1;
        return;
    }
    int ss = scale == 8 ? 3 : scale == 4 ? 2 : scale == 2 ? 1 : 0;
    int mod;
    if (base < 0) {
        if (index < 0) {
            eb(e, rf << 3 | 5);
        } else {
            eb(e, rf << 3 | 4);
            eb(e, ss << 6 | index << 3 | 5);
        }
        if (fix)
            efix(e, fix, o->fixval);
        ed(e, disp);
        return;
    }
    if (fix)
        mod = 2;
    else if (disp == 0 && base != 5)
        mod = 0;
    else if (fits8(disp))
        mod = 1;
    else
        mod = 2;
    if (index < 0 && base != 4) {
        eb(e, mod << 6 | rf << 3 | base);
    } else {
        eb(e, mod << 6 | rf << 3 | 4);
        eb(e, ss << 6 | (index < 0 ? 4 : index) << 3 | base);
    }
    if (mod == 1)
        eb(e, disp);
    else if (mod == 2) {
        if (fix)
            efix(e, fix, o->fixval);
        ed(e, disp);
    }
}

static void imm(ENC *e, ASM_OPND *o, int size)
{
    if (o->fix == QVASM_FIX_GLOBAL_IMM)
        efix(e, QVASM_FIX_GLOBAL_IMM, o->fixval);
    if (size == 1)
        eb(e, o->disp);
    else if (size == 2)
        ew(e, o->disp);
    else
        ed(e, o->disp);
}

static int is_rm(ASM_OPND *o)
{
    return o->kind == OP_REG || o->kind == OP_MEM;
}

static int opsize(ENC *e, int size)
{
    if (size == 2)
        eb(e, 0x66);
    return size;
}

static int bad(ENC *e, const char *name)
{
    report(e->a, QVASM_ERR_OPERAND, name);
    e->bad = 1;
    return 0;
}

static int find_label(ASM_STATE *a, int id)
{
    int i;
    for (i = 0; i < a->nlabel; i++)
        if (a->labels[i].id == id)
            return i;
    return -1;
}

static int label_offset(ASM_STATE *a, int k)
{
    int i = a->labels[k].insn;
    if (a->ninsn == 0)
        return 0;
    return i < a->ninsn ? a->insns[i].offset : a->insns[a->ninsn - 1].offset + a->insns[a->ninsn - 1].size;
}

/* A jump or call to a label: short form op8 (or -1), long form op32 (one or
 * two bytes in op32a/op32b). */
static void jump(ENC *e, ASM_INSN *in, ASM_OPND *o, int op8, int op32a, int op32b)
{
    int k = find_label(e->a, o->label);
    if (e->a->validating) {
        /* label offsets are known once the block is read */
        eb(e, op32a >= 0 ? op32a : op8);
        ed(e, 0);
        return;
    }
    if (k < 0) {
        if (op32a < 0) {
            report(e->a, QVASM_ERR_OPERAND, in->name);
            e->bad = 1;
            return;
        }
        eb(e, op32a);
        if (op32b >= 0)
            eb(e, op32b);
        efix(e, QVASM_FIX_CLABEL, o->label);
        ed(e, 0);
        return;
    }
    int target = label_offset(e->a, k);
    if (op8 >= 0 && !in->longJump) {
        int d = target - (e->pc + e->n + 2);
        if (fits8(d) || op32a < 0) {
            if (!fits8(d) && !e->a->failed) {
                report(e->a, QVASM_ERR_OPERAND, in->name);
                e->bad = 1;
            }
            eb(e, op8);
            eb(e, d);
            return;
        }
        in->longJump = 1;
    }
    eb(e, op32a);
    if (op32b >= 0)
        eb(e, op32b);
    ed(e, target - (e->pc + e->n + 4));
}

static int cond_code(const char *suffix)
{
    int i = find_name(qvasm_cc_names, QVASM_CC_COUNT, suffix);
    return i < 0 ? -1 : qvasm_cc_codes[i];
}

/* Operand size of a two-operand form: the register's, else the memory's. */
static int pair_size(ASM_OPND *x, ASM_OPND *y)
{
    if (x->kind == OP_REG)
        return x->size;
    if (y->kind == OP_REG)
        return y->size;
    return x->size;
}

static const char *alu_names[8] = { "add", "or", "adc", "sbb", "and", "sub", "xor", "cmp" };
static const char *shift_names[8] = { "rol", "ror", "rcl", "rcr", "shl", "shr", "sal", "sar" };
static const char *farith_names[8] = { "fadd", "fmul", "fcom", "fcomp", "fsub", "fsubr", "fdiv", "fdivr" };
static const char *fiarith_names[8] = { "fiadd", "fimul", "ficom", "ficomp", "fisub", "fisubr", "fidiv", "fidivr" };
static const char *fparith_names[8] = { "faddp", "fmulp", "", "", "fsubp", "fsubrp", "fdivp", "fdivrp" };

typedef struct SIMPLE_OP {
    const char *name;
    int b0;
    int b1;
    int b2;
} SIMPLE_OP;

/* Instructions without operands: their bytes (-1 ends). */
static SIMPLE_OP simple_ops[] = {
    { "nop", 0x90, -1, -1 }, { "ret", 0xC3, -1, -1 }, { "leave", 0xC9, -1, -1 }, { "cdq", 0x99, -1, -1 },
    { "cwde", 0x98, -1, -1 }, { "cbw", 0x66, 0x98, -1 }, { "cwd", 0x66, 0x99, -1 }, { "int3", 0xCC, -1, -1 },
    { "hlt", 0xF4, -1, -1 }, { "clc", 0xF8, -1, -1 }, { "stc", 0xF9, -1, -1 }, { "cmc", 0xF5, -1, -1 },
    { "cld", 0xFC, -1, -1 }, { "std", 0xFD, -1, -1 }, { "sahf", 0x9E, -1, -1 }, { "lahf", 0x9F, -1, -1 },
    { "pushad", 0x60, -1, -1 }, { "popad", 0x61, -1, -1 }, { "pushfd", 0x9C, -1, -1 }, { "popfd", 0x9D, -1, -1 },
    { "pusha", 0x60, -1, -1 }, { "popa", 0x61, -1, -1 }, { "pushf", 0x9C, -1, -1 }, { "popf", 0x9D, -1, -1 },
    { "movsb", 0xA4, -1, -1 }, { "movsw", 0x66, 0xA5, -1 }, { "movsd", 0xA5, -1, -1 },
    { "stosb", 0xAA, -1, -1 }, { "stosw", 0x66, 0xAB, -1 }, { "stosd", 0xAB, -1, -1 },
    { "lodsb", 0xAC, -1, -1 }, { "lodsw", 0x66, 0xAD, -1 }, { "lodsd", 0xAD, -1, -1 },
    { "scasb", 0xAE, -1, -1 }, { "scasw", 0x66, 0xAF, -1 }, { "scasd", 0xAF, -1, -1 },
    { "cmpsb", 0xA6, -1, -1 }, { "cmpsw", 0x66, 0xA7, -1 }, { "cmpsd", 0xA7, -1, -1 },
    { "ud2", 0x0F, 0x0B, -1 }, { "cpuid", 0x0F, 0xA2, -1 }, { "rdtsc", 0x0F, 0x31, -1 }, { "wait", 0x9B, -1, -1 }, { "fwait", 0x9B, -1, -1 },
    { "fnop", 0xD9, 0xD0, -1 }, { "fchs", 0xD9, 0xE0, -1 }, { "fabs", 0xD9, 0xE1, -1 }, { "ftst", 0xD9, 0xE4, -1 },
    { "fxam", 0xD9, 0xE5, -1 }, { "fld1", 0xD9, 0xE8, -1 }, { "fldl2t", 0xD9, 0xE9, -1 },
    { "fldl2e", 0xD9, 0xEA, -1 }, { "fldpi", 0xD9, 0xEB, -1 }, { "fldlg2", 0xD9, 0xEC, -1 },
    { "fldln2", 0xD9, 0xED, -1 }, { "fldz", 0xD9, 0xEE, -1 }, { "f2xm1", 0xD9, 0xF0, -1 },
    { "fyl2x", 0xD9, 0xF1, -1 }, { "fptan", 0xD9, 0xF2, -1 }, { "fpatan", 0xD9, 0xF3, -1 },
    { "fxtract", 0xD9, 0xF4, -1 }, { "fprem1", 0xD9, 0xF5, -1 }, { "fdecstp", 0xD9, 0xF6, -1 },
    { "fincstp", 0xD9, 0xF7, -1 }, { "fprem", 0xD9, 0xF8, -1 }, { "fyl2xp1", 0xD9, 0xF9, -1 },
    { "fsqrt", 0xD9, 0xFA, -1 }, { "fsincos", 0xD9, 0xFB, -1 }, { "frndint", 0xD9, 0xFC, -1 },
    { "fscale", 0xD9, 0xFD, -1 }, { "fsin", 0xD9, 0xFE, -1 }, { "fcos", 0xD9, 0xFF, -1 },
    { "fcompp", 0xDE, 0xD9, -1 }, { "fucompp", 0xDA, 0xE9, -1 }, { "fninit", 0xDB, 0xE3, -1 },
    { "finit", 0x9B, 0xDB, 0xE3 }, { "fnclex", 0xDB, 0xE2, -1 }, { "fclex", 0x9B, 0xDB, 0xE2 },
    { 0, 0, 0, 0 }
};

static int encode_x87(ENC *e, ASM_INSN *in);

/* Writes in's bytes into e; 0 when the operands do not fit. */
static int encode(ENC *e, ASM_INSN *in)
{
    const char *m = in->name;
    ASM_OPND *x = in->op, *y = in->op + 1, *z = in->op + 2;
    int n = in->nopnd;
    int i, s;
    if (in->prefix)
        eb(e, in->prefix);
    if (n == 0) {
        for (i = 0; simple_ops[i].name; i++)
            if (!strcmp(simple_ops[i].name, m)) {
                eb(e, simple_ops[i].b0);
                if (simple_ops[i].b1 >= 0)
                    eb(e, simple_ops[i].b1);
                if (simple_ops[i].b2 >= 0)
                    eb(e, simple_ops[i].b2);
                /* registers these change without naming them */
                if (!strcmp(m, "cpuid"))
                    e->a->regs |= QVASM_USE_ebx;
                if (!strcmp(m, "popad") || !strcmp(m, "popa"))
                    e->a->regs |= QVASM_USE_ebx | QVASM_USE_esi | QVASM_USE_edi;
                if (!strncmp(m, "movs", 4) || !strncmp(m, "lods", 4) || !strncmp(m, "cmps", 4))
                    e->a->regs |= QVASM_USE_esi;
                if (!strncmp(m, "movs", 4) || !strncmp(m, "stos", 4) || !strncmp(m, "scas", 4) ||
                    !strncmp(m, "cmps", 4))
                    e->a->regs |= QVASM_USE_edi;
                return 1;
            }
    }
    /* a byte of code as given */
    if ((!strcmp(m, "_emit") || !strcmp(m, "__emit")) && n == 1 && x->kind == OP_IMM && !x->fix) {
        eb(e, x->disp);
        return 1;
    }
    /* integer ALU group */
    i = find_name(alu_names, 8, m);
    if (i >= 0 && n == 2) {
        if (y->kind == OP_IMM && is_rm(x)) {
            s = opsize(e, x->size ? x->size : 4);
            if (!x->size)
                return bad(e, m);
            if (s == 1) {
                if (x->kind == OP_REG && x->reg == 0) {
                    eb(e, 0x04 + 8 * i);
                } else {
                    eb(e, 0x80);
                    modrm(e, i, x);
                }
                imm(e, y, 1);
            } else if (fits8(y->disp) && !y->fix) {
                eb(e, 0x83);
                modrm(e, i, x);
                imm(e, y, 1);
            } else {
                if (x->kind == OP_REG && x->reg == 0) {
                    eb(e, 0x05 + 8 * i);
                } else {
                    eb(e, 0x81);
                    modrm(e, i, x);
                }
                imm(e, y, s);
            }
            return 1;
        }
        if (y->kind == OP_REG && is_rm(x)) {
            if (x->kind == OP_REG && x->size != y->size)
                return bad(e, m);
            s = opsize(e, y->size);
            eb(e, 8 * i + (s == 1 ? 0 : 1));
            modrm(e, y->reg, x);
            return 1;
        }
        if (x->kind == OP_REG && y->kind == OP_MEM) {
            s = opsize(e, x->size);
            eb(e, 8 * i + (s == 1 ? 2 : 3));
            modrm(e, x->reg, y);
            return 1;
        }
        return bad(e, m);
    }
    if (!strcmp(m, "mov") && n == 2) {
        if (x->kind == OP_REG && y->kind == OP_IMM) {
            s = opsize(e, x->size);
            eb(e, (s == 1 ? 0xB0 : 0xB8) + x->reg);
            imm(e, y, s);
            return 1;
        }
        if (x->kind == OP_MEM && y->kind == OP_IMM) {
            if (!x->size)
                return bad(e, m);
            s = opsize(e, x->size);
            eb(e, s == 1 ? 0xC6 : 0xC7);
            modrm(e, 0, x);
            imm(e, y, s);
            return 1;
        }
        if (x->kind == OP_REG && y->kind == OP_REG) {
            if (x->size != y->size)
                return bad(e, m);
            s = opsize(e, x->size);
            eb(e, s == 1 ? 0x88 : 0x89);
            modrm(e, y->reg, x);
            return 1;
        }
        if (x->kind == OP_REG && y->kind == OP_MEM) {
            s = opsize(e, x->size);
            if (x->reg == 0 && y->base < 0 && y->index < 0 && (!y->fix || y->fix == QVASM_FIX_GLOBAL)) {
                eb(e, s == 1 ? 0xA0 : 0xA1);
                if (y->fix)
                    efix(e, y->fix, y->fixval);
                ed(e, y->disp);
                return 1;
            }
            eb(e, s == 1 ? 0x8A : 0x8B);
            modrm(e, x->reg, y);
            return 1;
        }
        if (x->kind == OP_MEM && y->kind == OP_REG) {
            s = opsize(e, y->size);
            if (y->reg == 0 && x->base < 0 && x->index < 0 && (!x->fix || x->fix == QVASM_FIX_GLOBAL)) {
                eb(e, s == 1 ? 0xA2 : 0xA3);
                if (x->fix)
                    efix(e, x->fix, x->fixval);
                ed(e, x->disp);
                return 1;
            }
            eb(e, s == 1 ? 0x88 : 0x89);
            modrm(e, y->reg, x);
            return 1;
        }
        return bad(e, m);
    }
    if ((!strcmp(m, "movzx") || !strcmp(m, "movsx")) && n == 2 && x->kind == OP_REG && is_rm(y)) {
        if (y->size != 1 && y->size != 2)
            return bad(e, m);
        opsize(e, x->size);
        eb(e, 0x0F);
        eb(e, (m[3] == 'z' ? 0xB6 : 0xBE) + (y->size == 2));
        modrm(e, x->reg, y);
        return 1;
    }
    if (!strcmp(m, "lea") && n == 2 && x->kind == OP_REG && y->kind == OP_MEM) {
        opsize(e, x->size);
        eb(e, 0x8D);
        modrm(e, x->reg, y);
        return 1;
    }
    if (!strcmp(m, "test") && n == 2) {
        if (y->kind == OP_IMM && is_rm(x)) {
            if (!x->size)
                return bad(e, m);
            s = opsize(e, x->size);
            if (x->kind == OP_REG && x->reg == 0) {
                eb(e, s == 1 ? 0xA8 : 0xA9);
            } else {
                eb(e, s == 1 ? 0xF6 : 0xF7);
                modrm(e, 0, x);
            }
            imm(e, y, s);
            return 1;
        }
        if (is_rm(x) && y->kind == OP_REG) {
            s = opsize(e, y->size);
            eb(e, s == 1 ? 0x84 : 0x85);
            modrm(e, y->reg, x);
            return 1;
        }
        if (x->kind == OP_REG && y->kind == OP_MEM) {
            s = opsize(e, x->size);
            eb(e, s == 1 ? 0x84 : 0x85);
            modrm(e, x->reg, y);
            return 1;
        }
        return bad(e, m);
    }
    if (!strcmp(m, "xchg") && n == 2) {
        if (x->kind == OP_REG && y->kind == OP_REG && x->size == 4 && y->size == 4 && (x->reg == 0 || y->reg == 0)) {
            eb(e, 0x90 + (x->reg == 0 ? y->reg : x->reg));
            return 1;
        }
        if (y->kind == OP_REG && is_rm(x)) {
            s = opsize(e, y->size);
            eb(e, s == 1 ? 0x86 : 0x87);
            modrm(e, y->reg, x);
            return 1;
        }
        if (x->kind == OP_REG && y->kind == OP_MEM) {
            s = opsize(e, x->size);
            eb(e, s == 1 ? 0x86 : 0x87);
            modrm(e, x->reg, y);
            return 1;
        }
        return bad(e, m);
    }
    if ((!strcmp(m, "inc") || !strcmp(m, "dec")) && n == 1 && is_rm(x)) {
        if (!x->size)
            return bad(e, m);
        s = opsize(e, x->size);
        if (x->kind == OP_REG && s != 1) {
            eb(e, (m[0] == 'i' ? 0x40 : 0x48) + x->reg);
            return 1;
        }
        eb(e, s == 1 ? 0xFE : 0xFF);
        modrm(e, m[0] == 'i' ? 0 : 1, x);
        return 1;
    }
    {
        static const char *unary[6] = { "not", "neg", "mul", "imul", "div", "idiv" };
        i = find_name(unary, 6, m);
        if (i >= 0 && n == 1 && is_rm(x)) {
            if (!x->size)
                return bad(e, m);
            s = opsize(e, x->size);
            eb(e, s == 1 ? 0xF6 : 0xF7);
            modrm(e, i + 2, x);
            return 1;
        }
    }
    if (!strcmp(m, "imul") && x->kind == OP_REG && x->size != 1 && (n == 2 || n == 3)) {
        ASM_OPND *src = y;
        ASM_OPND *k = n == 3 ? z : (y->kind == OP_IMM ? y : 0);
        if (n == 2 && y->kind == OP_IMM)
            src = x;
        if (!is_rm(src))
            return bad(e, m);
        opsize(e, x->size);
        if (!k) {
            eb(e, 0x0F);
            eb(e, 0xAF);
            modrm(e, x->reg, src);
            return 1;
        }
        if (k->kind != OP_IMM)
            return bad(e, m);
        if (fits8(k->disp)) {
            eb(e, 0x6B);
            modrm(e, x->reg, src);
            eb(e, k->disp);
        } else {
            eb(e, 0x69);
            modrm(e, x->reg, src);
            imm(e, k, x->size);
        }
        return 1;
    }
    i = find_name(shift_names, 8, m);
    if (i >= 0 && n == 2 && is_rm(x)) {
        if (i == 6)
            i = 4;
        if (!x->size)
            return bad(e, m);
        s = opsize(e, x->size);
        if (y->kind == OP_REG && y->reg == 1 && y->size == 1) {
            eb(e, s == 1 ? 0xD2 : 0xD3);
            modrm(e, i, x);
        } else if (y->kind == OP_IMM && y->disp == 1) {
            eb(e, s == 1 ? 0xD0 : 0xD1);
            modrm(e, i, x);
        } else if (y->kind == OP_IMM) {
            eb(e, s == 1 ? 0xC0 : 0xC1);
            modrm(e, i, x);
            eb(e, y->disp);
        } else {
            return bad(e, m);
        }
        return 1;
    }
    if ((!strcmp(m, "shld") || !strcmp(m, "shrd")) && n == 3 && is_rm(x) && y->kind == OP_REG) {
        opsize(e, y->size);
        eb(e, 0x0F);
        if (z->kind == OP_IMM) {
            eb(e, m[2] == 'l' ? 0xA4 : 0xAC);
            modrm(e, y->reg, x);
            eb(e, z->disp);
        } else if (z->kind == OP_REG && z->reg == 1 && z->size == 1) {
            eb(e, m[2] == 'l' ? 0xA5 : 0xAD);
            modrm(e, y->reg, x);
        } else {
            return bad(e, m);
        }
        return 1;
    }
    if (!strcmp(m, "push") && n == 1) {
        if (x->kind == OP_REG && x->size != 1) {
            opsize(e, x->size);
            eb(e, 0x50 + x->reg);
        } else if (x->kind == OP_IMM) {
            if (fits8(x->disp) && !x->fix) {
                eb(e, 0x6A);
                eb(e, x->disp);
            } else {
                eb(e, 0x68);
                imm(e, x, 4);
            }
        } else if (x->kind == OP_MEM) {
            opsize(e, x->size == 2 ? 2 : 4);
            eb(e, 0xFF);
            modrm(e, 6, x);
        } else {
            return bad(e, m);
        }
        return 1;
    }
    if (!strcmp(m, "pop") && n == 1) {
        if (x->kind == OP_REG && x->size != 1) {
            opsize(e, x->size);
            eb(e, 0x58 + x->reg);
        } else if (x->kind == OP_MEM) {
            opsize(e, x->size == 2 ? 2 : 4);
            eb(e, 0x8F);
            modrm(e, 0, x);
        } else {
            return bad(e, m);
        }
        return 1;
    }
    if (!strcmp(m, "ret") && n == 1 && x->kind == OP_IMM) {
        eb(e, 0xC2);
        ew(e, x->disp);
        return 1;
    }
    if (!strcmp(m, "int") && n == 1 && x->kind == OP_IMM) {
        if (x->disp == 3) {
            eb(e, 0xCC);
        } else {
            eb(e, 0xCD);
            eb(e, x->disp);
        }
        return 1;
    }
    if (!strcmp(m, "bswap") && n == 1 && x->kind == OP_REG && x->size == 4) {
        eb(e, 0x0F);
        eb(e, 0xC8 + x->reg);
        return 1;
    }
    if ((!strcmp(m, "bsf") || !strcmp(m, "bsr")) && n == 2 && x->kind == OP_REG && is_rm(y)) {
        opsize(e, x->size);
        eb(e, 0x0F);
        eb(e, m[2] == 'f' ? 0xBC : 0xBD);
        modrm(e, x->reg, y);
        return 1;
    }
    {
        static const char *bits[4] = { "bt", "bts", "btr", "btc" };
        i = find_name(bits, 4, m);
        if (i >= 0 && n == 2 && is_rm(x)) {
            if (y->kind == OP_REG) {
                opsize(e, y->size);
                eb(e, 0x0F);
                eb(e, 0xA3 + 8 * i);
                modrm(e, y->reg, x);
            } else if (y->kind == OP_IMM && x->size) {
                opsize(e, x->size);
                eb(e, 0x0F);
                eb(e, 0xBA);
                modrm(e, 4 + i, x);
                eb(e, y->disp);
            } else {
                return bad(e, m);
            }
            return 1;
        }
    }
    if ((!strcmp(m, "xadd") || !strcmp(m, "cmpxchg")) && n == 2 && is_rm(x) && y->kind == OP_REG) {
        s = opsize(e, y->size);
        eb(e, 0x0F);
        eb(e, (m[0] == 'x' ? 0xC0 : 0xB0) + (s != 1));
        modrm(e, y->reg, x);
        return 1;
    }
    /* jumps and calls */
    if (!strcmp(m, "jmp") && n == 1) {
        if (x->kind == OP_LABEL) {
            jump(e, in, x, 0xEB, 0xE9, -1);
        } else if (is_rm(x)) {
            eb(e, 0xFF);
            modrm(e, 4, x);
        } else {
            return bad(e, m);
        }
        return 1;
    }
    if (!strcmp(m, "call") && n == 1) {
        if (x->kind == OP_FUNC) {
            eb(e, 0xE8);
            efix(e, QVASM_FIX_CALL, x->fixval);
            ed(e, 0);
        } else if (x->kind == OP_LABEL) {
            if (find_label(e->a, x->label) < 0 && !e->a->validating) {
                report(e->a, QVASM_ERR_NOT_YET, "call");
                e->bad = 1;
                return 0;
            }
            in->longJump = 1;
            jump(e, in, x, -1, 0xE8, -1);
        } else if (is_rm(x)) {
            eb(e, 0xFF);
            modrm(e, 2, x);
        } else {
            return bad(e, m);
        }
        return 1;
    }
    if (m[0] == 'j' && n == 1 && x->kind == OP_LABEL) {
        if (!strcmp(m, "jecxz")) {
            jump(e, in, x, 0xE3, -1, -1);
            return 1;
        }
        int cc = cond_code(m + 1);
        if (cc >= 0) {
            jump(e, in, x, 0x70 + cc, 0x0F, 0x80 + cc);
            return 1;
        }
    }
    if ((!strcmp(m, "loop") || !strcmp(m, "loope") || !strcmp(m, "loopz") || !strcmp(m, "loopne") ||
         !strcmp(m, "loopnz")) && n == 1 && x->kind == OP_LABEL) {
        jump(e, in, x, m[4] == 0 ? 0xE2 : m[5] == 'e' || m[5] == 'z' ? 0xE1 : 0xE0, -1, -1);
        return 1;
    }
    if (m[0] == 's' && m[1] == 'e' && m[2] == 't' && n == 1 && is_rm(x)) {
        int cc = cond_code(m + 3);
        if (cc >= 0 && (x->size == 1 || (x->kind == OP_MEM && !x->size))) {
            eb(e, 0x0F);
            eb(e, 0x90 + cc);
            modrm(e, 0, x);
            return 1;
        }
    }
    if (m[0] == 'c' && m[1] == 'm' && m[2] == 'o' && m[3] == 'v' && n == 2 && x->kind == OP_REG && is_rm(y)) {
        int cc = cond_code(m + 4);
        if (cc >= 0) {
            opsize(e, x->size);
            eb(e, 0x0F);
            eb(e, 0x40 + cc);
            modrm(e, x->reg, y);
            return 1;
        }
    }
    /* x87 */
    if (m[0] == 'f')
        return encode_x87(e, in);
    report(e->a, QVASM_ERR_SYNTAX, 0);
    e->bad = 1;
    return 0;
}

/* ------------------------------------------------------------------------
 * x87
 */
static int encode_x87(ENC *e, ASM_INSN *in)
{
    const char *m = in->name;
    ASM_OPND *x = in->op, *y = in->op + 1;
    int n = in->nopnd;
    int i;
    if (!strcmp(m, "fld") || !strcmp(m, "fst") || !strcmp(m, "fstp")) {
        int d = m[2] == 'd' ? 0 : m[3] == 'p' ? 3 : 2;
        if (n != 1)
            return bad(e, m);
        if (x->kind == OP_ST) {
            eb(e, d == 0 ? 0xD9 : 0xDD);
            eb(e, (d == 0 ? 0xC0 : d == 2 ? 0xD0 : 0xD8) + x->reg);
            return 1;
        }
        if (x->kind != OP_MEM)
            return bad(e, m);
        if (x->size == 4) {
            eb(e, 0xD9);
            modrm(e, d, x);
        } else if (x->size == 8) {
            eb(e, 0xDD);
            modrm(e, d, x);
        } else if (x->size == 10 && d != 2) {
            eb(e, 0xDB);
            modrm(e, d == 0 ? 5 : 7, x);
        } else {
            return bad(e, m);
        }
        return 1;
    }
    if (!strcmp(m, "fild") || !strcmp(m, "fist") || !strcmp(m, "fistp")) {
        int d = m[2] == 'l' ? 0 : m[4] == 'p' ? 3 : 2;
        if (n != 1 || x->kind != OP_MEM)
            return bad(e, m);
        if (x->size == 2) {
            eb(e, 0xDF);
            modrm(e, d, x);
        } else if (x->size == 4) {
            eb(e, 0xDB);
            modrm(e, d, x);
        } else if (x->size == 8 && d != 2) {
            eb(e, 0xDF);
            modrm(e, d == 0 ? 5 : 7, x);
        } else {
            return bad(e, m);
        }
        return 1;
    }
    i = find_name(farith_names, 8, m);
    if (i >= 0) {
        if (n == 0 && (i == 2 || i == 3)) {
            eb(e, 0xD8);
            eb(e, 0xC1 + 8 * i);
            return 1;
        }
        if (n == 1 && x->kind == OP_MEM) {
            if (x->size != 4 && x->size != 8)
                return bad(e, m);
            eb(e, x->size == 4 ? 0xD8 : 0xDC);
            modrm(e, i, x);
            return 1;
        }
        if (n == 1 && x->kind == OP_ST && (i == 2 || i == 3)) {
            eb(e, 0xD8);
            eb(e, 0xC0 + 8 * i + x->reg);
            return 1;
        }
        if (n == 2 && x->kind == OP_ST && y->kind == OP_ST && (i < 2 || i > 3)) {
            if (x->reg == 0) {
                eb(e, 0xD8);
                eb(e, 0xC0 + 8 * i + y->reg);
                return 1;
            }
            if (y->reg == 0) {
                /* st(i), st: sub and subr, div and divr trade their digits */
                int d = i >= 4 ? i ^ 1 : i;
                eb(e, 0xDC);
                eb(e, 0xC0 + 8 * d + x->reg);
                return 1;
            }
        }
        return bad(e, m);
    }
    i = find_name(fparith_names, 8, m);
    if (i >= 0 && fparith_names[i][0]) {
        int r = 1;
        if (n == 2 && x->kind == OP_ST && y->kind == OP_ST && y->reg == 0)
            r = x->reg;
        else if (n != 0)
            return bad(e, m);
        eb(e, 0xDE);
        eb(e, 0xC0 + 8 * (i >= 4 ? i ^ 1 : i) + r);
        return 1;
    }
    i = find_name(fiarith_names, 8, m);
    if (i >= 0) {
        if (n != 1 || x->kind != OP_MEM || (x->size != 2 && x->size != 4))
            return bad(e, m);
        eb(e, x->size == 2 ? 0xDE : 0xDA);
        modrm(e, i, x);
        return 1;
    }
    if (!strcmp(m, "fxch") || !strcmp(m, "ffree") || !strcmp(m, "fucom") || !strcmp(m, "fucomp") ||
        !strcmp(m, "fcomi") || !strcmp(m, "fcomip") || !strcmp(m, "fucomi") || !strcmp(m, "fucomip")) {
        int r = 1;
        if (n == 1 && x->kind == OP_ST)
            r = x->reg;
        else if (n == 2 && x->kind == OP_ST && x->reg == 0 && y->kind == OP_ST)
            r = y->reg;
        else if (n != 0)
            return bad(e, m);
        if (!strcmp(m, "fxch")) { eb(e, 0xD9); eb(e, 0xC8 + r); }
        else if (!strcmp(m, "ffree")) { eb(e, 0xDD); eb(e, 0xC0 + r); }
        else if (!strcmp(m, "fucom")) { eb(e, 0xDD); eb(e, 0xE0 + r); }
        else if (!strcmp(m, "fucomp")) { eb(e, 0xDD); eb(e, 0xE8 + r); }
        else if (!strcmp(m, "fcomi")) { eb(e, 0xDB); eb(e, 0xF0 + r); }
        else if (!strcmp(m, "fcomip")) { eb(e, 0xDF); eb(e, 0xF0 + r); }
        else if (!strcmp(m, "fucomi")) { eb(e, 0xDB); eb(e, 0xE8 + r); }
        else { eb(e, 0xDF); eb(e, 0xE8 + r); }
        return 1;
    }
    if (!strcmp(m, "fnstsw") || !strcmp(m, "fstsw")) {
        if (m[2] != 's')
            eb(e, 0x9B);
        if (n == 1 && x->kind == OP_REG && x->reg == 0 && x->size == 2) {
            eb(e, 0xDF);
            eb(e, 0xE0);
            return 1;
        }
        if (n == 1 && x->kind == OP_MEM) {
            eb(e, 0xDD);
            modrm(e, 7, x);
            return 1;
        }
        return bad(e, m);
    }
    if (!strcmp(m, "fnstcw") || !strcmp(m, "fstcw") || !strcmp(m, "fldcw")) {
        if (n != 1 || x->kind != OP_MEM)
            return bad(e, m);
        if (m[2] == 't')
            eb(e, 0x9B);
        eb(e, 0xD9);
        modrm(e, m[2] == 'd' ? 5 : 7, x);
        return 1;
    }
    report(e->a, QVASM_ERR_SYNTAX, 0);
    e->bad = 1;
    return 0;
}

/* ------------------------------------------------------------------------
 * The block
 */
static int encode_one(ASM_STATE *a, ASM_INSN *in, int pc, ENC *e)
{
    memset(e, 0, sizeof(ENC));
    e->a = a;
    e->pc = pc;
    encode(e, in);
    return !e->bad && !a->failed;
}

static int validate(ASM_STATE *a, ASM_INSN *in)
{
    ENC e;
    a->validating = 1;
    int ok = encode_one(a, in, 0, &e);
    a->validating = 0;
    return ok;
}

/* Sizes the jumps (short until a pass finds one that does not reach, which
 * then stays long) and writes the code and its fix-ups. */
static int assemble(ASM_STATE *a)
{
    int pass, i, changed = 1;
    ENC e;
    for (pass = 0; changed && pass < 32; pass++) {
        int pc = 0;
        changed = 0;
        for (i = 0; i < a->ninsn; i++) {
            ASM_INSN *in = a->insns + i;
            int was = in->longJump;
            in->offset = pc;
            if (!encode_one(a, in, pc, &e))
                return 0;
            if (in->size != e.n || in->longJump != was)
                changed = 1;
            in->size = e.n;
            pc += e.n;
        }
    }
    a->ncode = 0;
    a->nfix = 0;
    int size = 16;
    for (i = 0; i < a->ninsn; i++)
        size += a->insns[i].size;
    a->code = size <= MAX_CODE ? (unsigned char *)malloc(size) : 0;
    if (!a->code) {
        report(a, QVASM_ERR_MEMORY, 0);
        return 0;
    }
    for (i = 0; i < a->ninsn; i++) {
        ASM_INSN *in = a->insns + i;
        int k;
        if (!encode_one(a, in, a->ncode, &e))
            return 0;
        if (a->ncode + e.n > size || a->nfix + e.nfix > MAX_FIXUPS) {
            report(a, QVASM_ERR_MEMORY, 0);
            return 0;
        }
        for (k = 0; k < e.nfix; k++) {
            a->fix[a->nfix] = e.fix[k];
            a->fix[a->nfix].at += a->ncode;
            a->nfix++;
        }
        memcpy(a->code + a->ncode, e.b, e.n);
        a->ncode += e.n;
    }
    return 1;
}

/* Room left in the compiler's code buffer (the hook reserves it). */
static int room(QV_BUFFER *code)
{
    int cap = code->len < 0 ? -code->len : code->len >= MEM_MAX_SIZE ? MEM_BUF_SIZE : code->len;
    return cap - code->cnt;
}

/* Appends the block: one QV_CODE_asm record for each stretch of code
 * between two labels, each label of the block made a C label of the
 * function between them (so that goto and other blocks reach it; the
 * records' code stays contiguous, so the jumps inside the block hold).
 * Behind the records, for the C labels the block jumps to and the C
 * functions it calls, a VM jump over VM jumps to those labels and VM calls
 * of those functions: the back end sees the labels as targets and binds the
 * functions; such a fix-up's value is the offset of its VM instruction
 * from the end of its record. */
static int append_record(ASM_STATE *a, QV_BUFFER *code)
{
    int i, s, dead = 0;
    int cuts[MAX_LABELS + 2];
    int ncut = 0;
    for (i = 0; i < a->nlabel; i++) {
        int off = label_offset(a, i);
        if (off > 0 && off < a->ncode && (ncut == 0 || cuts[ncut - 1] != off))
            cuts[ncut++] = off;
    }
    cuts[ncut++] = a->ncode;
    for (i = 0; i < a->nfix; i++)
        dead += a->fix[i].kind == QVASM_FIX_CLABEL ? 6 : a->fix[i].kind == QVASM_FIX_CALL ? 8 : 0;
    int records = 0;
    for (s = 0; s < ncut; s++) {
        int from = s ? cuts[s - 1] : 0;
        if (cuts[s] == from)
            continue;
        records += QVASM_ASM_HEAD + QVASM_REC_FIXUPS + cuts[s] - from;
    }
    records += a->nfix * QVASM_FIX_SIZE;
    int total = records + (dead ? 6 + dead : 0);
    if (room(code) < total) {
        report(a, QVASM_ERR_MEMORY, 0);
        return 0;
    }
    int deadAt = code->cnt + records;
    unsigned char *j = (unsigned char *)code->buf + deadAt;
    int k = 6;
    int nextLabel = 0;
    for (s = 0; s < ncut; s++) {
        int from = s ? cuts[s - 1] : 0, to = cuts[s];
        while (nextLabel < a->nlabel && label_offset(a, nextLabel) <= from) {
            QV_compile_set_label(a->edt, a->labels[nextLabel].id, code, -1);
            nextLabel++;
        }
        if (to == from)
            continue;
        int nf = 0;
        for (i = 0; i < a->nfix; i++)
            if (a->fix[i].at >= from && a->fix[i].at < to)
                nf++;
        int recLen = QVASM_REC_FIXUPS + nf * QVASM_FIX_SIZE + to - from;
        int at = code->cnt;
        int recEnd = at + QVASM_ASM_HEAD + recLen;
        unsigned char *p = (unsigned char *)code->buf + at;
        p[0] = QVASM_CODE_asm;
        wr32(p + 1, 0);
        wr32(p + 5, recLen);
        unsigned char *r = p + QVASM_ASM_HEAD;
        wr32(r + QVASM_REC_MAGIC, QVASM_MAGIC);
        wr32(r + QVASM_REC_FLAGS, 0);
        wr32(r + QVASM_REC_REGS, a->regs);
        wr32(r + QVASM_REC_CODELEN, to - from);
        wr32(r + QVASM_REC_FIXCNT, nf);
        unsigned char *f = r + QVASM_REC_FIXUPS;
        for (i = 0; i < a->nfix; i++) {
            int kind = a->fix[i].kind;
            if (a->fix[i].at < from || a->fix[i].at >= to)
                continue;
            wr32(f, kind);
            wr32(f + 4, a->fix[i].at - from);
            if (kind == QVASM_FIX_CLABEL) {
                wr32(f + 8, deadAt + k - recEnd);
                j[k] = QVASM_CODE_jmp;
                wr32(j + k + 1, 0);
                j[k + 5] = QVASM_CODE_jmp;
                QV_compile_set_gotopos(a->edt, a->fix[i].value, deadAt + k + 1, -1);
                k += 6;
            } else if (kind == QVASM_FIX_CALL) {
                wr32(f + 8, deadAt + k - recEnd);
                j[k] = QVASM_CODE_constcall;
                wr32(j + k + 1, QV_compile_get_defpos(a->edt, a->fix[i].value));
                j[k + 5] = 0;
                j[k + 6] = QVASM_CALL_VOID;
                j[k + 7] = QVASM_CODE_constcall;
                k += 8;
            } else {
                wr32(f + 8, a->fix[i].value);
            }
            f += QVASM_FIX_SIZE;
        }
        memcpy(f, a->code + from, to - from);
        code->cnt = recEnd;
    }
    while (nextLabel < a->nlabel) {
        QV_compile_set_label(a->edt, a->labels[nextLabel].id, code, -1);
        nextLabel++;
    }
    if (dead) {
        j[0] = QVASM_CODE_jmp;
        wr32(j + 1, 5 + dead);
        j[5] = QVASM_CODE_jmp;
        code->cnt = deadAt + 6 + dead;
    }
    return 1;
}

/* Slot 0: one asm block or naked body at *pos ('{'); the position moves
 * behind its closing brace. Returns 1, 0 after a diagnostic. */
static int stdcall compile_asm_process(void *self, QVPP *edt, unsigned char *tokens, int *pos, int end,
                                       QV_BUFFER *code)
{
    ASM_STATE *a = (ASM_STATE *)malloc(sizeof(ASM_STATE));
    if (!a) {
        QV_compile_err(QVASM_ERR_MEMORY, edt, 0, 0, 0, 0, -1);
        return 0;
    }
    memset(a, 0, sizeof(ASM_STATE));
    a->edt = edt;
    a->t = tokens;
    a->pos = *pos;
    a->end = end;
    ASM_TOKEN *k = peek(a);
    if (k->kind != TK_EOL || a->depth != 1) {
        QV_compile_err(QVASM_ERR_SYNTAX, edt, 0, 0, 0, 0, -1);
        free(a);
        return 0;
    }
    while (parse_line(a))
        ;
    /* a failed line: the rest of the block is passed */
    while (a->failed && a->depth > 0 && a->pos < a->end) {
        a->peeked = 0;
        read_token(a);
        if (a->tok.kind == TK_END)
            break;
    }
    int ok = !a->failed && assemble(a) && append_record(a, code);
    *pos = a->pos;
    free(a->insns);
    free(a->code);
    free(a);
    return ok;
}

/* Slot 1: the block's x86 code at *cursor, with its fix-ups resolved. */
static int stdcall asm_process_asmcode(void *self, QVPP *edt, QV_BUFFER *pCmem, unsigned char *block, int vmPos,
                                       int blockLen, unsigned char **cursor, unsigned char *vmFunc, int *posbuf,
                                       unsigned char *sizeTable, int *records, int *recordCnt,
                                       unsigned char *row)
{
    if (blockLen < QVASM_REC_FIXUPS || rd32(block + QVASM_REC_MAGIC) != QVASM_MAGIC)
        return 0;
    int codeLen = rd32(block + QVASM_REC_CODELEN);
    int nfix = rd32(block + QVASM_REC_FIXCNT);
    if (codeLen < 0 || nfix < 0 || QVASM_REC_FIXUPS + nfix * QVASM_FIX_SIZE + codeLen > blockLen)
        return 0;
    unsigned char *src = block + QVASM_REC_FIXUPS + nfix * QVASM_FIX_SIZE;
    unsigned char *c = *cursor;
    int start = (int)(c - (unsigned char *)pCmem->buf);
    int i;
    memcpy(c, src, codeLen);
    for (i = 0; i < nfix; i++) {
        unsigned char *f = block + QVASM_REC_FIXUPS + i * QVASM_FIX_SIZE;
        int kind = rd32(f), at = rd32(f + 4), value = rd32(f + 8);
        if (at < 1 || at + 4 > codeLen)
            return 0;
        unsigned char *d = c + at;
        if (kind == QVASM_FIX_LOCAL) {
            wr32(d, rd32(d) + value - rd32(row + QVASM_ROW_VAR_AUTOLEN));
        } else if (kind == QVASM_FIX_ARG) {
            wr32(d, rd32(d) + value + 8);
        } else if (kind == QVASM_FIX_GLOBAL || kind == QVASM_FIX_GLOBAL_IMM) {
            /* the back end's writer records the relocation; it writes the
             * byte in front of the address again */
            unsigned char *w = d - 1;
            QV_set_Mem_acc(edt, pCmem, &w, d[-1], rd32(d) + value, 0, QVASM_REG_is_global, 0, QVASM_BIT_32);
        } else if (kind == QVASM_FIX_CALL) {
            /* the function of the VM call behind the block, bound by the
             * prepass: a native row through the native-reference list, a
             * compiled function through the back end's call writer */
            unsigned char *j = block + blockLen + value;
            if (value < 6 || j[0] != QVASM_CODE_constcall)
                return 0;
            unsigned int ref = (unsigned int)rd32(j + 1);
            if (ref >= QVASM_EXTERN_REQUEST)
                return 0;
            if ((ref & 0x7FFFFFFFu) >= QVASM_INNER_BASE) {
                QV_gen_set_innerFunc_pos(edt, start + at);
                wr32(d, (int)ref);
            } else {
                unsigned char *w = d - 1;
                QV_gen_set_call_funcpos(edt, pCmem, &w, (int)ref, 0, 1);
            }
        } else if (kind == QVASM_FIX_CLABEL) {
            /* the target is that of the VM jump behind the block */
            unsigned char *j = block + blockLen + value;
            if (value < 6 || j[0] != QVASM_CODE_jmp)
                return 0;
            int *r = records + *recordCnt * QVASM_JUMP_RECORD_INTS;
            r[0] = start + at;
            r[1] = QVASM_J_LONG;
            r[2] = (int)(j + 1 - vmFunc);
            r[3] = rd32(j + 1);
            *recordCnt = *recordCnt + 1;
        } else {
            return 0;
        }
    }
    *cursor = c + codeLen;
    return 1;
}

/* Slot 2: names of the assembler's own ids. */
static const char *stdcall asm_get_nameStr_varpos(void *self, int id)
{
    int k = id - 0x0F0003E8;
    if (k >= 0 && k < 8)
        return qvasm_reg32[k];
    if (k >= 8 && k < 16)
        return qvasm_reg16[k - 8];
    if (k >= 16 && k < 24)
        return qvasm_reg8[k - 16];
    return 0;
}

/* Slot 3: the back end's prepass. Static-data positions get the data base
 * once; the result is the callee-saved registers the block writes. */
static int stdcall asm_process_funcode(void *self, QVPP *edt, unsigned char *block, int blockLen, int vglobal_pos,
                                       int entry_len)
{
    if (blockLen < QVASM_REC_FIXUPS || rd32(block + QVASM_REC_MAGIC) != QVASM_MAGIC)
        return -1;
    int flags = rd32(block + QVASM_REC_FLAGS);
    int nfix = rd32(block + QVASM_REC_FIXCNT);
    if (nfix < 0 || QVASM_REC_FIXUPS + nfix * QVASM_FIX_SIZE > blockLen)
        return -1;
    if (!(flags & QVASM_FLAG_RELOCATED)) {
        int i;
        for (i = 0; i < nfix; i++) {
            unsigned char *f = block + QVASM_REC_FIXUPS + i * QVASM_FIX_SIZE;
            int kind = rd32(f);
            if (kind == QVASM_FIX_GLOBAL || kind == QVASM_FIX_GLOBAL_IMM)
                wr32(f + 8, rd32(f + 8) + vglobal_pos);
        }
        wr32(block + QVASM_REC_FLAGS, flags | QVASM_FLAG_RELOCATED);
    }
    return rd32(block + QVASM_REC_REGS) & (QVASM_USE_ebx | QVASM_USE_esi | QVASM_USE_edi);
}

int main(int argc, char **argv)
{
    asm_slots[0] = (void *)compile_asm_process;
    asm_slots[1] = (void *)asm_process_asmcode;
    asm_slots[2] = (void *)asm_get_nameStr_varpos;
    asm_slots[3] = (void *)asm_process_funcode;
    assembler.vtable = asm_slots;
    if (argc)
        *(void **)argc = &assembler;
    return 0;
}
