/* emit_values.cpp - the small emitters of values: loads and stores by kind,
 * variable and member addresses, temporaries, dropping and discarding
 * values, constant pushes and their insertion and removal, zero tests,
 * scaling, zero fill of objects.
 *
 * Writers look at the last instruction through its closing opcode: the
 * last byte of a buffer names the last instruction, and the fixed length
 * of that opcode says where it begins. Cutting a trailing push is cheaper
 * than appending a pop and leaves the same stack.
 */
#include <string.h>
#include "compiler/expr/emit_internal.h"
#include "compiler/expr/pending.h"

#define LOC_UNINITIALIZED       1

/* Last opcode of the code, or -1 when it is empty. */
static int last_op(const QV_BUFFER *code)
{
    return code->cnt > 0 ? (unsigned char)code->buf[code->cnt - 1] : -1;
}

/* 1 when the code ends with the 6-byte instruction op. */
static int ends_with_int_op(const QV_BUFFER *code, int op)
{
    // Both ends of the instruction are compared, because the last byte alone says too little: the
    // six bytes are the opcode, a four-byte operand and the opcode again. The length test comes
    // before the read at cnt - ICODE_SIZE, which would otherwise fall in front of the buffer.
    return code->cnt >= ICODE_SIZE && last_op(code) == op &&
           (unsigned char)code->buf[code->cnt - ICODE_SIZE] == op;
}

static int is_class_kind(int kind)
{
    // A range test, so it depends on the struct, union and class kinds staying next to each other
    // in the numbering. It ignores pointers; callers that mean an object also test varStars == 0.
    return kind >= QV_VAR_struct && kind <= QV_VAR_class;
}

static int is_eight_byte_kind(int kind)
{
    return kind == QV_VAR_int64 || kind == QV_VAR_uint64 || kind == QV_VAR_double;
}

/* ------------------------------------------------------------------------
 * Loads
 */

/* C4700 for a local that is read before anything was stored into it. */
static void check_uninitialized_local(QVPP *edt, QV_VAR_ATTR *attr)
{
    int rec = attr->varParapos;
    // The range test must come first, since the tests further down read the symbol record at rec.
    // Values without a symbol have varParapos 0 and leave here.
    if (rec <= 0 || rec >= edt->qv_stable_cnt || (attr->varState & QV_VSTATE_valued))
        return;
    if (edt->for_cnt || edt->decltype_val)
        return;
    if (!IS_PARA_VAR_LOCAL(edt, rec))
        return;
    if (IS_PARA_STATE(edt, rec, QV_VSTATE_valued | QV_VSTATE_static | QV_VSTATE_extern |
                                    QV_VSTATE_constvar))
        return;
    if (attr->varBaseType == QV_VAR_array || QV_var_head(edt, rec)->baseType == QV_VAR_array)
        return;
    if (is_class_kind(attr->varType) && attr->varStars == 0) {
        int cls = attr->varStructpos;
        if (cls > 0 && cls < edt->qv_stable_cnt) {
            if (IS_PARA_STATE(edt, cls, QV_VSTATE_class_has_static | QV_VSTATE_class_zeroSize))
                return;
            // find_class_member takes the position by pointer, so it gets a copy and cls keeps its
            // value.
            int scan = cls;
            if (find_class_member(edt, &scan, QV_operator_name(edt, QV_OPERATOR_force), 1, 1))
                return;
        }
        if (QV_Get_STRUCT_parent(edt, rec) != 0)
            return;
    }
    QV_compile_err(4700, edt, rec, LOC_UNINITIALIZED, 0, 0, QV_LINE_ERR);
    // Marking the record as valued makes the next read of the same local leave at the state test
    // above, so it is reported once. While nowr_warn is set the mark is left off.
    if (edt->nowr_warn == 0)
        SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
}

// Expects the address of the object on top of the stack and appends the instruction that replaces
// it with the value. For a bit field it also rewrites attr to the promoted type, so callers must
// read the type from attr after the call, not before.
void load_lvalue(QVPP *edt, QV_VAR_ATTR *attr, QV_BUFFER *code)
{
    // An array is represented by its address, which is already on the stack, so nothing is loaded
    // and the uninitialized check is not reached.
    if (attr->varType == QV_VAR_array)
        return;
    attr->exState &= ~QV_exSTA_const_object;
    check_uninitialized_local(edt, attr);
    int kind = attr->varType;
    // Function and elementptr operands are loaded as four-byte addresses whatever varType says.
    // This has to precede the bit-field test and the switch, which both go by kind.
    if (attr->varState & (QV_VSTATE_function | QV_VSTATE_elementptr))
        kind = QV_VAR_address;
    if ((attr->varState & QV_VSTATE_bit) && kind <= QV_VAR_uint64 && attr->varStars == 0) {
        int rec = attr->varParapos;
        // Position and width live in the symbol record, not in attr. An operand without a record
        // falls back to position 0 and 32 bits.
        int bitPos = rec > 0 ? QV_var_head(edt, rec)->bitPos : 0;
        int bitLen = rec > 0 ? QV_var_head(edt, rec)->bitLen : 32;
        int isUnsigned = kind == QV_VAR_uchar || kind == QV_VAR_ushort || kind == QV_VAR_uint ||
                         kind == QV_VAR_uint64;
        int wide = kind == QV_VAR_int64 || kind == QV_VAR_uint64;
        int op = wide ? (isUnsigned ? QV_CODE_bitulload : QV_CODE_bitlload)
                      : (isUnsigned ? QV_CODE_bituiload : QV_CODE_bitiload);
        emit_op_bytes(edt, code, op, bitPos, bitLen);
        // The loaded field takes the promoted kind; an unsigned field as wide
        // as its promoted kind keeps the unsigned kind.
        int promoted = wide ? QV_VAR_int64 : QV_VAR_int;
        // An unsigned int field of 5 bits is read with bituiload but becomes int, as 0 to 31 fit
        // there; at 32 bits it stays unsigned int. Likewise an unsigned 64-bit field of 40 bits
        // becomes int64 and one of 64 bits stays uint64.
        if (kind == QV_VAR_uint && bitLen >= 32)
            promoted = QV_VAR_uint;
        if (kind == QV_VAR_uint64 && bitLen >= 64)
            promoted = QV_VAR_uint64;
        attr->varType = (unsigned char)promoted;
        attr->varBaseType = (unsigned char)promoted;
        // The bool or wchar_t mark would contradict the promoted kind just set, so it is cleared.
        if (attr->varStructpos == QV_VTYPE_bool || attr->varStructpos == QV_VTYPE_wchar_t)
            attr->varStructpos = 0;
        return;
    }
    switch (kind) {
    case QV_VAR_char: case QV_VAR_uchar:
        emit_op(edt, code, QV_CODE_cload);
        break;
    case QV_VAR_short: case QV_VAR_ushort:
        emit_op(edt, code, QV_CODE_sload);
        break;
    case QV_VAR_int: case QV_VAR_uint: case QV_VAR_address: case QV_VAR_func:
        emit_op(edt, code, QV_CODE_iload);
        break;
    case QV_VAR_int64: case QV_VAR_uint64:
        emit_op(edt, code, QV_CODE_lload);
        break;
    case QV_VAR_double:
        emit_op(edt, code, QV_CODE_dload);
        break;
    case QV_VAR_float:
        emit_op(edt, code, QV_CODE_fload);
        break;
    case QV_VAR_struct: case QV_VAR_union: case QV_VAR_class:
        // The copy is sized by varBaseSize, so attr must carry the full object size here.
        // discard_expression_value recognizes this trailing structload and cuts it off again.
        emit_structload(edt, code, attr->varBaseSize);
        break;
    default:
        break;
    }
}

/* ------------------------------------------------------------------------
 * Stores
 */

/* exstore kind: the target's kind with the unsigned kinds folded to their
 * signed twins, except that a right shift keeps the unsigned kind. */
static int exstore_kind(int kind, int op)
{
    // The sign decides what a right shift moves in at the top: a uint target folded to int would
    // get copies of bit 31 instead of zeros.
    if (op == QV_OP_SHR)
        return kind;
    switch (kind) {
    case QV_VAR_uchar: return QV_VAR_char;
    case QV_VAR_ushort: return QV_VAR_short;
    case QV_VAR_uint: return QV_VAR_int;
    case QV_VAR_uint64: return QV_VAR_int64;
    default: return kind;
    }
}

// Appends the store for target, choosing the instruction by kind. The stored value stays on the
// stack afterwards, which is why emit_store_int_to_var and emit_structstore_pop follow their
// stores with a pop.
void emit_typed_store(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *target, int op)
{
    int kind = target->varType;
    // Anything that holds an address is stored as a four-byte unsigned int. Without this a char
    // pointer would go by its pointed-to kind and be written with cstore, one byte wide.
    if (target->varStars > 0 || kind == QV_VAR_address || kind == QV_VAR_func ||
        (target->varState & (QV_VSTATE_elementptr | QV_VSTATE_function)))
        kind = QV_VAR_uint;
    if ((target->varState & QV_VSTATE_bit) && kind <= QV_VAR_uint64) {
        int rec = target->varParapos;
        int bitPos = rec > 0 ? QV_var_head(edt, rec)->bitPos : 0;
        int bitLen = rec > 0 ? QV_var_head(edt, rec)->bitLen : 32;
        // The chain of <= tests relies on the integer kinds being numbered by rising width, each
        // signed kind beside its unsigned one.
        int bop = kind <= QV_VAR_uchar ? QV_CODE_bitcstore
                  : kind <= QV_VAR_ushort ? QV_CODE_bitsstore
                  : kind <= QV_VAR_uint ? QV_CODE_bitistore : QV_CODE_bitlstore;
        emit_op_bytes(edt, code, bop, bitPos, bitLen);
        return;
    }
    int sop;
    switch (kind) {
    case QV_VAR_char: case QV_VAR_uchar: sop = QV_CODE_cstore; break;
    case QV_VAR_short: case QV_VAR_ushort: sop = QV_CODE_sstore; break;
    case QV_VAR_int: case QV_VAR_uint: sop = QV_CODE_istore; break;
    case QV_VAR_int64: case QV_VAR_uint64: sop = QV_CODE_lstore; break;
    case QV_VAR_double: sop = QV_CODE_dstore; break;
    case QV_VAR_float: sop = QV_CODE_fstore; break;
    case QV_VAR_struct: case QV_VAR_union: case QV_VAR_class:
        // Objects return here, before op is looked at; the exstore form below is for scalar kinds.
        emit_op_int(edt, code, QV_CODE_structstore, target->varBaseSize);
        return;
    default:
        return;
    }
    // A compound assignment uses one exstore that carries the kind and the operator as byte
    // operands. Plain assignment, and an op outside the range from ADD to SHR, takes the store
    // picked by the switch.
    if (op != QV_OP_EQU && op >= QV_OP_ADD && op <= QV_OP_SHR)
        emit_op_bytes(edt, code, QV_CODE_exstore, exstore_kind(kind, op), op);
    else
        emit_op(edt, code, sop);
}

/* ------------------------------------------------------------------------
 * Addresses and temporaries
 */
void emit_var_address(QVPP *edt, QV_BUFFER *code, int varPos)
{
    // The top bits of a variable number tell where it lives and the rest is its offset. The number
    // is made unsigned because a tag in bit 31 would make it negative. A local at offset 8 is 8 |
    // QV_ISVAR_LOCAL and becomes autopush 8; a global goes through unchanged.
    unsigned int v = (unsigned int)varPos;
    if ((v & QV_ISVAR_MASK) == QV_ISVAR_ARG)
        emit_op_int(edt, code, QV_CODE_argpush, (int)(v & 0x0FFFFFFFu));
    else if ((v & 0xE0000000u) == QV_ISVAR_LOCAL)
        emit_op_int(edt, code, QV_CODE_autopush, (int)(v & 0x1FFFFFFFu));
    else if ((v & 0xC0000000u) == QV_ISVAR_CLASS)
        emit_member_address(edt, code, varPos);
    else
        emit_op_int(edt, code, QV_CODE_globalpush, varPos);
}

void emit_member_address(QVPP *edt, QV_BUFFER *code, int memberPos)
{
    /* The object slot holds `this`, or a lambda's closure; a lambda that
     * captured `this` has the object's address in that closure. */
    if (push_captured_this(edt, code))
        emit_add_constant(edt, code, (int)((unsigned int)memberPos & 0x7FFFFFFFu));
    else
        emit_closure_address(edt, code, memberPos);
}

void emit_closure_address(QVPP *edt, QV_BUFFER *code, int itemPos)
{
    if (!reserve_code(edt, code, EMIT_MARGIN))
        return;
    // Slot 0 holds a pointer to the object, so its address is pushed, iload fetches the pointer
    // and the item's offset is added. takes_this_on_stack decides whether that slot is an argument
    // or a local one.
    emit_op_int(edt, code, takes_this_on_stack(edt, 0) ? QV_CODE_argpush : QV_CODE_autopush, 0);
    emit_op(edt, code, QV_CODE_iload);
    emit_add_constant(edt, code, (int)((unsigned int)itemPos & 0x7FFFFFFFu));
}

void emit_store_int_to_var(QVPP *edt, QV_BUFFER *code, int varPos)
{
    if (!reserve_code(edt, code, EMIT_MARGIN))
        return;
    // The int to store must already be on the stack. The address goes on top of it, istore writes
    // the value and leaves it there, and the pop restores the depth from before the value was
    // pushed.
    emit_var_address(edt, code, varPos);
    emit_op(edt, code, QV_CODE_istore);
    emit_op(edt, code, QV_CODE_pop);
}

void emit_load_int_from_var(QVPP *edt, QV_BUFFER *code, int varPos)
{
    emit_var_address(edt, code, varPos);
    emit_op(edt, code, QV_CODE_iload);
}

int alloc_local_temp(QVPP *edt, int *frame, int size)
{
    // A null frame or a counter of -1 means the caller has no counter of its own, so the slot is
    // taken from gautoLen.
    int *counter = frame && *frame != -1 ? frame : &edt->gautoLen;
    // Rounds up to a multiple of four: with the counter at 5 and size 4, the slot starts at 8 and
    // the counter moves to 12. A size of zero or less reserves nothing but still aligns the
    // counter.
    int at = (*counter + 3) & ~3;
    *counter = at + (size > 0 ? size : 0);
    // The offset is returned with the local tag, ready for emit_var_address, which strips the tag
    // again.
    return (int)((unsigned int)at | QV_ISVAR_LOCAL);
}

int spill_int_to_temp(QVPP *edt, QV_BUFFER *code, int *frame)
{
    int temp = alloc_local_temp(edt, frame, 4);
    // This consumes the int on the stack. A caller that still needs it reads it back with
    // emit_load_int_from_var on the returned number.
    emit_store_int_to_var(edt, code, temp);
    return temp;
}

void emit_structload(QVPP *edt, QV_BUFFER *code, int size)
{
    emit_op_int(edt, code, QV_CODE_structload, size);
}

void emit_structstore_pop(QVPP *edt, QV_BUFFER *code, int size)
{
    if (!reserve_code(edt, code, EMIT_MARGIN_SMALL))
        return;
    emit_op_int(edt, code, QV_CODE_structstore, size);
    emit_op(edt, code, QV_CODE_pop);
}

/* ------------------------------------------------------------------------
 * Dropping values
 */
void drop_last_push(QVPP *edt, QV_BUFFER *code)
{
    int op = last_op(code);
    switch (op) {
    case QV_CODE_argpush: case QV_CODE_autopush: case QV_CODE_globalpush: case QV_CODE_ipush:
    case QV_CODE_strpush: case QV_CODE_funcpush:
        // If the opening byte does not match, the last byte is not trusted as a push and the pop
        // at the end is emitted instead.
        if (ends_with_int_op(code, op)) {
            code->cnt -= ICODE_SIZE;
            return;
        }
        break;
    case QV_CODE_pusheax: case QV_CODE_pushf:
        // These pushes are one byte long. Cutting one leaves the code before it in place, so
        // whatever produced the value still runs.
        code->cnt -= 1;
        return;
    default:
        break;
    }
    emit_op(edt, code, QV_CODE_pop);
}

void discard_expression_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int kind)
{
    if (code->cnt <= 0)
        return;
    int isFunction = (attr->varState & QV_VSTATE_function) || attr->varType == QV_VAR_func;
    // A void expression left nothing on the stack, so a pop would unbalance it. A function operand
    // is excepted, because its address was pushed even if its type is void.
    if (attr->varType == QV_VAR_void && !isFunction)
        return;
    // The tail must equal the current end: once something has been appended after the ++ or --,
    // cutting back to the head would remove that too.
    if (edt->incdec_code_tail >= 0 && code->cnt == edt->incdec_code_tail &&
        edt->incdec_code_head >= 0 && edt->incdec_code_head <= code->cnt) {
        // The value read of a trailing ++/-- is not needed: its increment
        // lives in the deferred buffers.
        code->cnt = edt->incdec_code_head;
        // Clearing the tail keeps a later discard from cutting at the same mark again.
        edt->incdec_code_tail = -1;
        return;
    }
    // Addresses, functions and pointers fill a single slot whatever type they refer to, so they
    // skip the eight-byte and object cases and go to drop_last_push.
    if (kind != QV_EXPIS_addr && !isFunction && attr->varStars == 0) {
        if (is_eight_byte_kind(attr->varType)) {
            int op = last_op(code);
            if (op == QV_CODE_lpush && code->cnt >= LCODE_SIZE &&
                (unsigned char)code->buf[code->cnt - LCODE_SIZE] == QV_CODE_lpush) {
                code->cnt -= LCODE_SIZE;
            } else if (op == QV_CODE_pushrax || op == QV_CODE_pushd) {
                code->cnt -= 1;
            } else {
                emit_op(edt, code, QV_CODE_pop);
                // When vm_flag is set, an eight-byte value needs two pops to leave the stack.
                // Cutting a trailing push above needs no such distinction, since the value never
                // gets there.
                if (edt->vm_flag)
                    emit_op(edt, code, QV_CODE_pop);
            }
            return;
        }
        if (is_class_kind(attr->varType) && ends_with_int_op(code, QV_CODE_structload)) {
            // The object's address is dropped instead of its copy.
            code->cnt -= ICODE_SIZE;
            emit_op(edt, code, QV_CODE_pop);
            return;
        }
    }
    drop_last_push(edt, code);
}

/* ------------------------------------------------------------------------
 * Constants
 */

/* The push of attr's constant into out (6 or 10 bytes); its length. */
static int constant_push_bytes(const QV_VAR_ATTR *attr, unsigned char *out)
{
    // The star test matters: a pointer constant to double is four bytes and must take the short
    // form. For a double, vInt64 carries its bit pattern, so one copy serves all three eight-byte
    // kinds.
    if (attr->varStars == 0 && is_eight_byte_kind(attr->varType)) {
        out[0] = QV_CODE_lpush;
        memcpy(out + 1, &attr->vInt64, 8);
        out[9] = QV_CODE_lpush;
        return LCODE_SIZE;
    }
    int op = attr->varStars == 1 && attr->constStr ? QV_CODE_strpush : QV_CODE_ipush;
    out[0] = (unsigned char)op;
    // A float constant also comes through here, so the code relies on vFloat and vInt sharing
    // storage.
    QV_vm_set_int(out + 1, attr->vInt);
    out[5] = (unsigned char)op;
    return ICODE_SIZE;
}

static int kind_size(int kind)
{
    switch (kind) {
    case QV_VAR_char: case QV_VAR_uchar: return 1;
    case QV_VAR_short: case QV_VAR_ushort: return 2;
    case QV_VAR_int64: case QV_VAR_uint64: case QV_VAR_double: return 8;
    default: return 4;
    }
}

/* attr becomes a constant of the enumerator's or named constant's type and
 * value, without a symbol. */
static void constant_from_record(QVPP *edt, QV_VAR_ATTR *attr, int record)
{
    const VAR_HEAD *h = QV_var_head(edt, record);
    long long value = 0;
    read_constant_value(edt, record, &value);
    // An enum, or a kind numbered above float, gives way to its base type; if that is above float
    // as well, int is used. The result is thus a kind that constant_push_bytes can write.
    int kind = h->type == QV_VAR_enum || h->type > QV_VAR_float ? h->baseType : h->type;
    if (kind > QV_VAR_float)
        kind = QV_VAR_int;
    attr->varParapos = 0;
    attr->varType = (unsigned char)kind;
    attr->varBaseType = (unsigned char)kind;
    attr->varStars = 0;
    attr->varfStars = 0;
    attr->arr_num = 0;
    attr->varConst = 0;
    attr->varState = 0;
    attr->constStr = 0;
    attr->exState = 0;
    attr->exp_type = QV_EXPIS_const;
    // An enumerator keeps its link to the enum. For other constants a negative structPos is kept
    // and a positive one is dropped.
    attr->varStructpos = h->type == QV_VAR_enum ? h->structPos
                         : (h->structPos < 0 ? h->structPos : 0);
    attr->varBaseSize = kind_size(kind);
    if (kind == QV_VAR_float) {
        double d;
        // A float constant arrives as the bits of a double, so 1.5 must be read as a double and
        // then narrowed; casting the integer itself would give a meaningless number. vInt64 is
        // cleared first so that the bytes outside vFloat are zero.
        memcpy(&d, &value, 8);
        attr->vInt64 = 0;
        attr->vFloat = (float)d;
    } else if (kind == QV_VAR_double || kind == QV_VAR_int64 || kind == QV_VAR_uint64) {
        attr->vInt64 = value;
    } else {
        attr->vInt64 = 0;
        attr->vInt = (int)value;
    }
}

void emit_constant_push(QVPP *edt, QV_VAR_ATTR *attr, int record, QV_BUFFER *code)
{
    // With a valid record, attr is overwritten from it before the push. With record 0 the value
    // already in attr is pushed as it stands.
    if (record > 0 && record < edt->qv_stable_cnt)
        constant_from_record(edt, attr, record);
    unsigned char bytes[LCODE_SIZE];
    int n = constant_push_bytes(attr, bytes);
    emit_code_bytes(edt, code, bytes, n);
}

/* Length of the constant push at pos (ipush, strpush 6, lpush 10), or 0. */
static int constant_push_length(const QV_BUFFER *code, int pos)
{
    if (pos < 0 || pos >= code->cnt)
        return 0;
    int op = (unsigned char)code->buf[pos];
    int n = op == QV_CODE_lpush ? LCODE_SIZE
            : (op == QV_CODE_ipush || op == QV_CODE_strpush) ? ICODE_SIZE : 0;
    // The push must fit in the code and close with its own opcode; otherwise the length is 0 and
    // remove_constant_push leaves the code alone.
    if (n == 0 || pos + n > code->cnt || (unsigned char)code->buf[pos + n - 1] != op)
        return 0;
    return n;
}

void remove_constant_push(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int pos, int *end)
{
    (void)edt;
    (void)attr;
    int n = constant_push_length(code, pos);
    if (n == 0)
        return;
    remove_code_bytes(code, pos, n);
    // The caller's end mark moves with the bytes, by 6 or 10. When no constant push was found, it
    // keeps its value.
    if (end)
        *end -= n;
}

int insert_constant_push(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int pos, int *end)
{
    unsigned char bytes[LCODE_SIZE];
    int n = constant_push_bytes(attr, bytes);
    // The end mark is moved after the insertion has succeeded, so on a failure it still fits the
    // unchanged code.
    if (!insert_code_bytes(edt, code, pos, bytes, n))
        return 0;
    if (end)
        *end += n;
    return 1;
}

void emit_zero_constant(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int *kind)
{
    emit_op_int(edt, code, QV_CODE_ipush, 0);
    make_plain_int(attr);
    // make_plain_int leaves exp_type and the value fields alone, so both are set here to match the
    // zero just pushed.
    attr->exp_type = QV_EXPIS_const;
    attr->vInt64 = 0;
    if (kind)
        *kind = QV_EXPIS_const;
}

void insert_argbin(QVPP *edt, QV_BUFFER *code, int pos)
{
    unsigned char b = QV_CODE_argbin;
    insert_code_bytes(edt, code, pos, &b, 1);
}

/* ------------------------------------------------------------------------
 * Arithmetic helpers and zero tests
 */
/* The int on the stack combined with the constant n by opcode op. */
static void emit_constant_operation(QVPP *edt, QV_BUFFER *code, int n, int op)
{
    // Room for both instructions is claimed before either is written, so a failed reservation does
    // not leave a constant without its operation.
    if (!reserve_code(edt, code, EMIT_MARGIN_SMALL))
        return;
    emit_op_int(edt, code, QV_CODE_ipush, n);
    emit_op(edt, code, op);
}

void emit_add_constant(QVPP *edt, QV_BUFFER *code, int n)
{
    emit_constant_operation(edt, code, n, QV_CODE_iadd);
}

void emit_scale(QVPP *edt, QV_BUFFER *code, int n)
{
    if (n != 1)
        emit_constant_operation(edt, code, n, QV_CODE_imul);
}

void emit_scale_folded(QVPP *edt, QV_BUFFER *code, int n)
{
    if (n == 1)
        return;
    int c = code->cnt;
    // The bytes looked for are an ipush with both its opcodes, followed by iadd. The opening
    // opcode is then seven bytes before the end and the closing one is two bytes before it.
    if (c >= ICODE_SIZE + 1 && last_op(code) == QV_CODE_iadd &&
        (unsigned char)code->buf[c - 2] == QV_CODE_ipush &&
        (unsigned char)code->buf[c - 1 - ICODE_SIZE] == QV_CODE_ipush) {
        // (x + b) * n is written x * n + n * b, so that the constant part
        // stays foldable.
        if (!reserve_code(edt, code, EMIT_MARGIN_SMALL))
            return;
        // The pointer is taken after reserve_code, since growing the buffer may move it.
        unsigned char *p = (unsigned char *)code->buf + c - 1 - ICODE_SIZE;
        int b = QV_vm_get_int(p + 1);
        // With b = 3 and n = 4, the push of 3 becomes 4 and the iadd becomes imul, giving x * 4;
        // then ipush 12 and iadd are appended. The old constant must be read before it is
        // overwritten.
        QV_vm_set_int(p + 1, n);
        p[ICODE_SIZE] = QV_CODE_imul;
        // The product is formed in unsigned arithmetic so that an overflow wraps instead of being
        // undefined.
        emit_op_int(edt, code, QV_CODE_ipush, (int)((unsigned int)n * (unsigned int)b));
        emit_op(edt, code, QV_CODE_iadd);
        return;
    }
    emit_scale(edt, code, n);
}

void emit_test_nonzero(QVPP *edt, QV_BUFFER *code)
{
    if (!reserve_code(edt, code, EMIT_MARGIN_SMALL))
        return;
    // Leaves the code ending in an equality compare. emit_conditional_jump uses this to hide an
    // ordered float compare behind an int test that can be negated in place.
    emit_op_int(edt, code, QV_CODE_ipush, 0);
    emit_op(edt, code, QV_CODE_icmpne);
}

// Appends a compare of the value on the stack with a zero of its own width. A kind that has no
// such test, such as an object, writes nothing and returns 0, on which emit_conditional_jump
// reports error 2451. A failed reservation also returns 0.
int emit_test_against_zero(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int negate)
{
    if (!reserve_code(edt, code, EMIT_MARGIN))
        return 0;
    int kind = attr->varType;
    if (attr->varStars > 0 || kind == QV_VAR_address || kind == QV_VAR_array ||
        kind == QV_VAR_func || (attr->varState & (QV_VSTATE_function | QV_VSTATE_elementptr))) {
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_op(edt, code, negate ? QV_CODE_icmpeq : QV_CODE_icmpne);
        return 1;
    }
    switch (kind) {
    case QV_VAR_int64: case QV_VAR_uint64:
        emit_lpush(edt, code, 0);
        emit_op(edt, code, negate ? QV_CODE_lcmpeq : QV_CODE_lcmpne);
        return 1;
    case QV_VAR_double:
        // Floating zero has all bits clear, so an integer zero of the same width serves as the
        // operand; the float case does the same with ipush.
        emit_lpush(edt, code, 0);
        emit_op(edt, code, negate ? QV_CODE_dcmpeq : QV_CODE_dcmpne);
        return 1;
    case QV_VAR_float:
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_op(edt, code, negate ? QV_CODE_fcmpeq : QV_CODE_fcmpne);
        return 1;
    case QV_VAR_char: case QV_VAR_uchar: case QV_VAR_short: case QV_VAR_ushort:
    case QV_VAR_int: case QV_VAR_uint:
        // Only the low byte or halfword of a char or short slot is defined.
        emit_var2var(code, kind, QV_VAR_int);
        // attr follows the widening just emitted, so later code treats the slot as a full int. A
        // negative varStructpos described the narrower type and is cleared with it.
        attr->varType = QV_VAR_int;
        attr->varBaseType = QV_VAR_int;
        if (attr->varStructpos < 0)
            attr->varStructpos = 0;
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_op(edt, code, negate ? QV_CODE_icmpeq : QV_CODE_icmpne);
        return 1;
    default:
        return 0;
    }
}

/* ------------------------------------------------------------------------
 * Object zero fill
 */
void emit_autoclear(QVPP *edt, QV_BUFFER *code, int start, int end)
{
    if (!reserve_code(edt, code, LCODE_SIZE))
        return;
    unsigned char *p = (unsigned char *)code->buf + code->cnt;
    p[0] = QV_CODE_autoclear;
    QV_vm_set_int(p + 1, start);
    // The second operand is a length, not an end: a range from 16 to 40 is written as 16 and 24.
    // The instruction has the ten-byte layout of lpush, with its opcode at both ends, so it can be
    // recognized from its last byte.
    QV_vm_set_int(p + 5, end - start);
    p[9] = QV_CODE_autoclear;
    code->cnt += LCODE_SIZE;
}

void emit_object_zero_fill(QVPP *edt, QV_BUFFER *code, int start, int end, int objectPos,
                           const unsigned char *piece, int pieceLen, int skip)
{
    // An empty or reversed range emits nothing, not even the address, so the stack stays as it
    // was.
    if (start >= end)
        return;
    if (piece && pieceLen > 0) {
        // A given piece supplies the code for the object's address, and objectPos and skip are
        // then not consulted.
        if (!emit_code_bytes(edt, code, piece, pieceLen))
            return;
    } else {
        // Static objects start out zero.
        if (skip || (unsigned int)objectPos < 0x08000000u)
            return;
        emit_var_address(edt, code, objectPos);
        // For an argument, the slot contains the object's address rather than the object, so one
        // more load is needed before the clear.
        if (((unsigned int)objectPos & QV_ISVAR_MASK) == QV_ISVAR_ARG)
            emit_op(edt, code, QV_CODE_iload);
    }
    emit_autoclear(edt, code, start, end);
}

void set_new_var_target(QVPP *edt, int pos, QV_VAR_ATTR *attr)
{
    if (is_class_kind(attr->varType) && attr->varStars == 0) {
        edt->new_var_struct = attr->varStructpos;
        // The position is stored one higher, so position 0 becomes 1. For scalars and pointers
        // both fields keep what they held before.
        edt->new_var_pos = pos + 1;
    }
}
