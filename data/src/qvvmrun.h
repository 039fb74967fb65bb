/* qvvmrun.h - the VM runner of the web module: runs the VM code of a QVVM
 * image (and its exit function) in place of x86 code.
 *
 * The value stack is the run stack the caller hands over: 4-byte slots
 * growing down, the first argument of a call nearest the top, as on the
 * machine. A VM call puts a frame record under the argument block {return
 * position, caller's argument base, local base and frame record, caller's
 * object register, alloca blocks, stack after the call}; so VM calls do not
 * nest on the machine stack. A native function is called through a small
 * generated thunk that copies the argument block to the machine stack, sets
 * ecx to the object register and restores esp from ebp afterwards, so
 * callees that remove their arguments (stdcall, and fastcall, whose
 * arguments the x86 code also passes on the stack) and those that do not
 * both fit; a floating result is taken off the x87 stack. A VM function
 * handed to native code in a call's callback slot is replaced by a generated
 * entry that copies its arguments onto the value stack and runs the
 * function, on a stack and state of its own when native code calls it on
 * another thread (this is the only way native code reaches VM code: a VM
 * function address stored in memory is not callable by native code). _setjmp
 * and longjmp are done by the runner over VM frames; a long jump out of a
 * callback unwinds the native frames with the machine's longjmp. Anything
 * the runner cannot do (an unknown opcode, an asm block, a missing native
 * function, a stack overflow) ends the run with -1 and a line in "y.err".
 */

#include <setjmp.h>

/* Treats an address held in an int or a pointer as a 4-byte slot. Addresses and ints are cast to
   each other throughout, so the runner needs 32-bit pointers. */
#define VM_SLOT(p)          (*(int *)(p))
/* Copies of 4 and 8 bytes between unaligned places, without a call. */
#define VM_COPY4(d, s)      (*(int *)(d) = *(const int *)(s))
/* Moves the low half first, then the high half. Each argument is expanded twice, so pass no
   expression with a side effect. */
#define VM_COPY8(d, s)      (((int *)(d))[0] = ((const int *)(s))[0], ((int *)(d))[1] = ((const int *)(s))[1])
/* Rounds a byte count up to whole slots: 5 becomes 8, 8 stays 8. */
#define VM_ROUND4(n)        (((n) + 3) & ~3)
/* The record uses seven slots: +0 return position, +4 argument base, +8 local base, +12 caller's
   record, +16 object register, +20 head of the alloca list, +24 stack after the call. That is 28
   bytes, rounded up to 32. */
#define VM_FRAME_BYTES      32
/* Plain pushes do not test the limit; only a new frame, a call and an object load do. This reserve
   is what the pushes in between live on. */
#define VM_STACK_MARGIN     4096
#define VM_DEFAULT_STACK    65536
#define VM_NATIVE_ROWS      10000
/* A native function is named by VM_INNER_BASE plus its row. Base plus 10000 rows is 0x0F000000,
   but values from VM_INNER_MAXV up are refused, and VM_ALLOCA (row 9996) is taken out earlier, so
   rows 0 to 9995 can reach vm_native. */
#define VM_INNER_BASE       0x0EFFD8F0
#define VM_INNER_MAXV       0x0EFFFFFD
#define VM_ALLOCA           0x0EFFFFFC
#define VM_ROW_SETJMP       131
#define VM_ROW_LONGJMP      132
#define VM_CALLBACKS        1024
/* Room for one generated entry. The longest form in vm_wrap_callback takes 6+4+1+4+2+3 = 20 bytes;
   check this size when the entry code grows. */
#define VM_CALLBACK_BYTES   32
/* Written to the first word of a jump buffer by the runner's setjmp, so that a long jump can tell
   a buffer filled here from other memory. */
#define VM_JMP_MAGIC        0x4A4D5651
/* Runs nested deeper than this still execute but have no machine jump buffer, so a long jump to
   them is refused. */
#define VM_MAX_DEPTH        64
#define VM_THREAD_STACK     1048576

/* Ties a VM function to the machine code that native callers use. The address of the row is built
   into that code, so rows must stay where they are while an entry may be called. */
typedef struct vm_callback {
    unsigned char *code;        /* VM position 0 of its program */
    int pos;                    /* VM position of the function */
    int count;                  /* parameter slots, QV_CALL_FLAG when it pops them */
    unsigned char *entry;       /* its machine-code entry */
} vm_callback;

/* The registers and limits shared by the nested vm_exec calls of one run. Stack pointer, bases and
   frame record are locals of vm_exec instead, since each nested run has its own. */
typedef struct vm_state {
    unsigned char *code;        /* VM position 0 */
    unsigned char *limit;       /* lowest byte the value stack may use */
    /* Zero whenever no native call is under way; vm_callback_run relies on this to decide whether
       it may borrow the stack. */
    unsigned char *nativeSp;    /* value-stack top during a native call */
    /* eax and edx carry integer results (edx the high half of 8 bytes), and ecx is the object
       register, which a return restores from the frame record. */
    int eax, edx, ecx;
    /* Floating results stay here until opcode 0x84 pushes dax or 0x85 pushes fax. A float return
       and a native floating call fill both. */
    double dax;
    float fax;
    int depth;                  /* runs of vm_exec on the machine stack */
    unsigned int thread;        /* the thread the run belongs to */
    int *jumps;                 /* VM_MAX_DEPTH machine jump buffers */
    /* Set together with jumpValue just before the machine longjmp, because the run that wakes up
       can't see the locals of the run that jumped. */
    int *jumpBuffer;            /* a long jump on its way to an outer run */
    int jumpValue;
} vm_state;

/* out takes four ints: eax, edx, then a double in the last two, which is written only when fpu is
   nonzero. */
typedef int (*vm_thunk_fn)(void *target, unsigned char *args, int size, int ecx, int *out, int fpu);

/* Start of the one executable block: 64 bytes for the thunk and the thread-id routine, then the
   callback entries. It is made once and kept for later runs. */
static unsigned char *vm_thunk;
static unsigned char *vm_callback_area;
static vm_callback vm_callbacks[VM_CALLBACKS];
/* Jump buffers for runs started by vm_run_function. A callback on another thread allocates its own
   set, so the two do not overwrite each other. */
static int vm_jumps[VM_MAX_DEPTH * _JBLEN];
static unsigned char *vm_thread_id;
static int vm_callback_count;
/* Addresses by row; zero means not looked up yet, so a lookup that failed is tried again at the
   next call. */
static void *vm_native_cache[VM_NATIVE_ROWS];
/* The run that callbacks join. vm_run_function sets it and puts the previous one back afterwards. */
static vm_state *vm_current;

/* Appends one line, so earlier messages in the file are kept. If the path is too long or the file
   does not open, the message is dropped and the caller still fails its run. */
static void vm_report(const char *text, int value, int pos)
{
    char path[512];
    const char *dir = QV_path();
    FILE *f;
    if (!dir)
        dir = "";
    /* "y.err" and its end byte need 6 characters, so this test leaves a little room to spare. */
    if (strlen(dir) + 8 >= sizeof path)
        return;
    strcpy(path, dir);
    strcat(path, "y.err");
    f = fopen(path, "a");
    if (!f)
        return;
    fprintf(f, "VM code at %d: %s %d\n", pos, text, value);
    fclose(f);
}

/* The length is passed because the code strings contain zero bytes, where strlen would stop. */
static void vm_put(unsigned char **p, const char *bytes, int n)
{
    memcpy(*p, bytes, n);
    *p += n;
}

static void vm_put_int(unsigned char **p, int v)
{
    VM_COPY4(*p, &v);
    *p += 4;
}

/* The native-call thunk (C convention):
 * int thunk(target, args, size, ecx, out, fpu). */
static int vm_make_thunk(void)
{
    /* Builds the thunk on the first call and returns 1 at once on later ones. Returns 0 when
       memory is short. It must succeed before vm_this_thread, vm_wrap_callback or a native call is
       used, since all three rely on this block. */
    unsigned char *p;
    if (vm_thunk)
        return 1;
    vm_thunk = (unsigned char *)malloc(64 + VM_CALLBACKS * VM_CALLBACK_BYTES);
    if (!vm_thunk)
        return 0;
    QV_makeMemRun(vm_thunk, 64 + VM_CALLBACKS * VM_CALLBACK_BYTES);
    /* The thunk takes 55 bytes and the thread-id routine 7, 62 in all, so the entries can begin at
       byte 64. */
    vm_callback_area = vm_thunk + 64;
    p = vm_thunk;
    /* With ebp set, the parameters lie at fixed places: target +8, args +12, size +16, ecx +20,
       out +24, fpu +28. They remain reachable however the callee leaves esp. */
    vm_put(&p, "\x55\x8B\xEC\x56\x57\x53", 6);          /* push ebp; mov ebp, esp; push esi, edi, ebx */
    vm_put(&p, "\x8B\x4D\x10\x83\xE4\xF0\x2B\xE1", 8);  /* mov ecx, size; and esp, -16; sub esp, ecx */
    /* The copy goes upward from the lowest address, so the first argument ends up nearest the top,
       where a C callee expects it. */
    vm_put(&p, "\x8B\x75\x0C\x8B\xFC\xFC\xF3\xA4", 8);  /* mov esi, args; mov edi, esp; cld; rep movsb */
    /* ecx is loaded only now because rep movsb used it as its counter. */
    vm_put(&p, "\x8B\x4D\x14\x8B\x45\x08\xFF\xD0", 8);  /* mov ecx, object; mov eax, target; call eax */
    /* out is read again from the frame, since the callee may have changed ecx; eax and edx are
       stored before anything else can overwrite them. */
    vm_put(&p, "\x8B\x4D\x18\x89\x01\x89\x51\x04", 8);  /* mov ecx, out; mov [ecx], eax; mov [ecx+4], edx */
    /* The jump of 3 skips exactly the 3-byte fstp. Storing only for floating results keeps the x87
       stack balanced: a callee without such a result has left nothing to pop. */
    vm_put(&p, "\x83\x7D\x1C\x00\x74\x03\xDD\x59\x08", 9); /* fpu? fstp qword [ecx+8] */
    /* ebp-12 is where the three saved registers lie, so the pops are right whether or not the
       callee removed its arguments. */
    vm_put(&p, "\x8D\x65\xF4\x5B\x5F\x5E\x5D\xC3", 8);  /* lea esp, [ebp-12]; pop ebx, edi, esi, ebp; ret */
    vm_thread_id = p;
    vm_put(&p, "\x64\xA1\x24\x00\x00\x00\xC3", 7);  /* mov eax, fs:[0x24] (thread id); ret */
    return 1;
}

/* Declared early because the calls form a circle: vm_exec calls native code, which may call an
   entry, which runs vm_exec again. */
static int vm_exec(vm_state *vm, int pos, unsigned char *sp);

/* Entry of a wrapped callback: its arguments go onto the value stack below
 * the native call that is running. */
static unsigned int vm_this_thread(void)
{
    /* Works only after vm_make_thunk has set vm_thread_id. */
    return ((unsigned int (*)(void))(void *)vm_thread_id)();
}

/* A callback on a thread other than the run's (a thread's start routine):
 * a run of its own on a stack of its own. */
static long long vm_callback_on_thread(vm_callback *cb, unsigned char *args, int n)
{
    /* Also used when no run is current or the current one is not inside a native call. own is not
       made vm_current, so a callback made by native code beneath this run gets a fresh run again. */
    vm_state own;
    unsigned char *stack = (unsigned char *)malloc(VM_THREAD_STACK);
    int *jumps = (int *)malloc(VM_MAX_DEPTH * _JBLEN * sizeof(int));
    unsigned char *sp;
    long long r = 0;
    if (stack && jumps) {
        /* Clearing gives depth 0, no object register and no native call in progress. */
        memset(&own, 0, sizeof own);
        own.code = cb->code;
        own.limit = stack;
        own.thread = vm_this_thread();
        own.jumps = jumps;
        /* Leaves 64 bytes above the arguments and aligns down to 16. With the stack's end at
           0x00600000 and n = 4, 0x005FFFBC becomes 0x005FFFB0. */
        sp = (unsigned char *)(((unsigned int)(stack + VM_THREAD_STACK) - 64 - n) & ~15u);
        memcpy(sp, args, n);
        /* If an allocation or the run fails, r stays 0 and native code receives that. */
        if (vm_exec(&own, cb->pos, sp) == 0) {
            /* The cast keeps the sign of eax out of the high half: eax = -1 with edx = 0 gives
               0x00000000FFFFFFFF. */
            r = (unsigned int)own.eax;
            r |= (long long)own.edx << 32;
        }
    }
    free(jumps);
    free(stack);
    return r;
}

/* Called by the generated entries, with args pointing at the native caller's first parameter.
   Being stdcall it removes its own two parameters, so the entry can go straight to its ret. The
   8-byte result returns in edx:eax, which serves 4-byte results as well. */
static long long stdcall vm_callback_run(vm_callback *cb, unsigned char *args)
{
    vm_state *vm = vm_current;
    /* The low seven bits count the slots; bit 0x80 only tells the entry how to return. */
    int n = (cb->count & 0x7F) * 4;
    unsigned char *saved;
    unsigned char *sp;
    long long r;
    /* The value stack may be shared only while this same thread waits in a native call; otherwise
       the running code could still be using the bytes below the top. */
    if (!vm || !vm->nativeSp || vm->thread != vm_this_thread())
        return vm_callback_on_thread(cb, args, n);
    /* Native calls made by the callback set nativeSp to their own place and then to zero. It is
       put back so that the waiting native function can call back again. */
    saved = vm->nativeSp;
    sp = (unsigned char *)(((unsigned int)saved - 64 - n) & ~15u);
    memcpy(sp, args, n);
    /* A depth of its own gives the nested run its own slot in jumps. A long jump to an outer run
       skips the matching decrement, so that run resets depth itself. */
    vm->depth++;
    if (vm_exec(vm, cb->pos, sp) < 0)
        vm->eax = vm->edx = 0;
    vm->depth--;
    vm->nativeSp = saved;
    r = (unsigned int)vm->eax;
    r |= (long long)vm->edx << 32;
    return r;
}

/* Returns the machine-code address for a VM function, reusing the row when program, position and
   count all match. Native code therefore sees a steady address, and repeated calls do not fill the
   table. Returns 0 when the table is full. */
static void *vm_wrap_callback(unsigned char *code, int pos, int count)
{
    int i;
    unsigned char *p;
    for (i = 0; i < vm_callback_count; i++)
        if (vm_callbacks[i].code == code && vm_callbacks[i].pos == pos && vm_callbacks[i].count == count)
            return vm_callbacks[i].entry;
    if (vm_callback_count >= VM_CALLBACKS)
        return 0;
    vm_callback *cb = &vm_callbacks[vm_callback_count];
    cb->code = code;
    cb->pos = pos;
    cb->count = count;
    cb->entry = vm_callback_area + vm_callback_count * VM_CALLBACK_BYTES;
    vm_callback_count++;
    p = cb->entry;
    /* On entry the return address is on top, so esp+4 is the first parameter. It is pushed before
       cb because the last argument goes first. */
    vm_put(&p, "\x8D\x44\x24\x04\x50\x68", 6);          /* lea eax, [esp+4]; push eax; push cb */
    vm_put_int(&p, (int)cb);
    vm_put(&p, "\xB8", 1);                              /* mov eax, vm_callback_run; call eax */
    vm_put_int(&p, (int)(void *)vm_callback_run);
    vm_put(&p, "\xFF\xD0", 2);
    /* For three slots the count is 0x83 and the code becomes C2 0C 00. Two bytes are needed since
       127 slots make 508 bytes, or FC 01. */
    if (count & 0x80) {
        vm_put(&p, "\xC2", 1);                          /* ret n */
        *p++ = (unsigned char)((count & 0x7F) * 4);
        *p++ = (unsigned char)(((count & 0x7F) * 4) >> 8);
    } else {
        vm_put(&p, "\xC3", 1);
    }
    return cb->entry;
}

/* Returns the address for a row, or 0 for a row out of range or a function that is not found; the
   caller reports the latter. */
static void *vm_native(int row)
{
    void *f;
    if (row < 0 || row >= VM_NATIVE_ROWS)
        return 0;
    f = vm_native_cache[row];
    if (!f) {
        f = QV_get_a_innerfunc(VM_INNER_BASE + row);
        vm_native_cache[row] = f;
    }
    return f;
}

/* Blocks of alloca, freed with their frame. */
static void vm_free_blocks(int head)
{
    /* The first word of each block links to the next, so it is read before the block is freed. The
       head in the frame record is not cleared here; a record that stays in use needs that done by
       the caller. */
    void **b = (void **)head;
    while (b) {
        void **next = (void **)b[0];
        free(b);
        b = next;
    }
}

/* The value in kind of the slot(s) at p, as double / int64 / int. */
static int vm_is_eight(int kind)
{
    /* The kinds, as vm_convert reads them: 0 and 1 signed and unsigned char, 2 and 3 short, 4 and
       5 int, 6 and 7 8-byte integer, 8 double, 9 float. Below 8, odd means unsigned. */
    return kind == 6 || kind == 7 || kind == 8;
}

/* var2var: converts the value on top; returns the new top. */
static unsigned char *vm_convert(unsigned char *sp, int from, int to)
{
    /* The first switch pops the value and widens it, the second narrows it and pushes it. The top
       therefore moves when sizes differ: int to double leaves it 4 bytes lower, double to int 4
       bytes higher. */
    long long l = 0;
    unsigned long long u = 0;
    double d = 0;
    int isFloat = 0, isUnsigned = 0;
    switch (from) {
    /* Only the low byte of the slot counts, so whatever a load left in the upper bytes does no
       harm. The same goes for the other narrow kinds. */
    case 0: l = (signed char)VM_SLOT(sp); sp += 4; break;
    case 1: l = (unsigned char)VM_SLOT(sp); sp += 4; break;
    case 2: l = (short)VM_SLOT(sp); sp += 4; break;
    case 3: l = (unsigned short)VM_SLOT(sp); sp += 4; break;
    case 4: l = VM_SLOT(sp); sp += 4; break;
    case 6: VM_COPY8(&l, sp); sp += 8; break;
    case 7: VM_COPY8(&u, sp); sp += 8; isUnsigned = 1; break;
    case 8: VM_COPY8(&d, sp); sp += 8; isFloat = 1; break;
    case 9: { float f; VM_COPY4(&f, sp); d = f; sp += 4; isFloat = 1; break; }
    /* Unsigned int is zero-extended: 0xFFFFFFFF becomes 4294967295, which l holds exactly, so
       isUnsigned is needed only for kind 7. */
    default: l = (unsigned int)VM_SLOT(sp); sp += 4; break;
    }
    if (isUnsigned)
        l = (long long)u;
    switch (to) {
    case 8: {
        /* Taking u for kind 7 keeps values of 2^63 and above positive. */
        double r = isFloat ? d : isUnsigned ? (double)u : (double)l;
        sp -= 8;
        VM_COPY8(sp, &r);
        break;
    }
    case 9: {
        float r = isFloat ? (float)d : isUnsigned ? (float)u : (float)l;
        sp -= 4;
        VM_COPY4(sp, &r);
        break;
    }
    case 6: case 7: {
        long long r = isFloat ? (long long)d : l;
        sp -= 8;
        VM_COPY8(sp, &r);
        break;
    }
    default: {
        int r = isFloat ? (int)(long long)d : (int)l;
        if (isFloat && (to == 4 || to == 5))
            r = (int)d;
        /* Narrow results are cut to their width and extended back to a full slot: 300 to kind 0
           gives 44, and 200 gives -56 in kind 0 but 200 in kind 1. */
        if (to == 0) r = (signed char)r;
        else if (to == 1) r = (unsigned char)r;
        else if (to == 2) r = (short)r;
        else if (to == 3) r = (unsigned short)r;
        sp -= 4;
        VM_SLOT(sp) = r;
        break;
    }
    }
    return sp;
}

/* exstore: the value at a becomes (value at a) op v in kind. */
static void vm_exstore(unsigned char *a, unsigned char *v, int kind, int op)
{
    /* op counts through + - * / % & ^ | << >> from 0 to 9. For floating kinds only 0 to 3 do
       anything; another op writes the old value back. */
    if (kind == 8 || kind == 9) {
        double x, y;
        if (kind == 8) { VM_COPY8(&x, a); VM_COPY8(&y, v); }
        else { float fx, fy; VM_COPY4(&fx, a); VM_COPY4(&fy, v); x = fx; y = fy; }
        switch (op) {
        case 0: x = x + y; break;
        case 1: x = x - y; break;
        case 2: x = x * y; break;
        case 3: x = x / y; break;
        }
        if (kind == 8) VM_COPY8(a, &x);
        else { float fx = (float)x; VM_COPY4(a, &fx); }
        return;
    }
    /* Here v is a full 8 bytes, even for a shift count, which matches the 8 bytes opcode 0x0F pops
       for these kinds. */
    if (kind == 6 || kind == 7) {
        long long x, y;
        VM_COPY8(&x, a);
        VM_COPY8(&y, v);
        switch (op) {
        case 0: x += y; break;
        case 1: x -= y; break;
        case 2: x *= y; break;
        case 3: x = kind == 7 ? (long long)((unsigned long long)x / (unsigned long long)y) : x / y; break;
        case 4: x = kind == 7 ? (long long)((unsigned long long)x % (unsigned long long)y) : x % y; break;
        case 5: x &= y; break;
        case 6: x ^= y; break;
        case 7: x |= y; break;
        case 8: x <<= (int)y; break;
        case 9: x = kind == 7 ? (long long)((unsigned long long)x >> (int)y) : x >> (int)y; break;
        }
        VM_COPY8(a, &x);
        return;
    }
    {
        /* The right operand is a whole slot whatever the kind; only the value at a has the narrow
           width. */
        int x, y = VM_SLOT(v);
        unsigned int ux;
        switch (kind) {
        case 0: x = *(signed char *)a; break;
        case 1: x = *(unsigned char *)a; break;
        case 2: x = *(short *)a; break;
        case 3: x = *(unsigned short *)a; break;
        default: x = VM_SLOT(a); break;
        }
        ux = (unsigned int)x;
        switch (op) {
        case 0: x += y; break;
        case 1: x -= y; break;
        case 2: x *= y; break;
        /* kind & 1 selects unsigned arithmetic for kinds 1, 3 and 5; division, remainder and right
           shift are the operations where the sign matters. */
        case 3: x = (kind & 1) ? (int)(ux / (unsigned int)y) : x / y; break;
        case 4: x = (kind & 1) ? (int)(ux % (unsigned int)y) : x % y; break;
        case 5: x &= y; break;
        case 6: x ^= y; break;
        case 7: x |= y; break;
        case 8: x <<= y; break;
        case 9: x = (kind & 1) ? (int)(ux >> y) : x >> y; break;
        }
        /* Writes only the kind's own width, so neighbouring bytes are left alone, and the result
           wraps: 250 + 10 in kind 1 stores 4. */
        if (kind <= 1) *a = (unsigned char)x;
        else if (kind <= 3) *(short *)a = (short)x;
        else VM_SLOT(a) = x;
    }
}

static void vm_incdec(unsigned char *a, int kind, int step)
{
    /* Signed and unsigned kinds share a case because adding and cutting to width gives the same
       bits: 255 + 1 stores 0. Nothing is pushed; the caller drops the address. */
    switch (kind) {
    case 0: case 1: *a = (unsigned char)(*a + step); break;
    case 2: case 3: *(short *)a = (short)(*(short *)a + step); break;
    case 6: case 7: { long long x; VM_COPY8(&x, a); x += step; VM_COPY8(a, &x); break; }
    case 8: { double x; VM_COPY8(&x, a); x += step; VM_COPY8(a, &x); break; }
    case 9: { float x; VM_COPY4(&x, a); x += step; VM_COPY4(a, &x); break; }
    default: VM_SLOT(a) += step; break;
    }
}

/* Compare opcodes 0x4F-0x6E on the operands at sp; *width gets the bytes
 * of one operand. */
static int vm_compare(int op, unsigned char *sp, int *width)
{
    /* The opcodes form six groups: int, unsigned, 8-byte signed, 8-byte unsigned, float and
       double. Within a group the order is <=, >=, <, >, ==, !=; the unsigned groups stop after
       four because equality does not depend on the sign. The right operand is on top: 0x51 is a <
       b with b at sp. */
    int rel, r = 0;
    if (op <= 0x54) {
        int b = VM_SLOT(sp), a = VM_SLOT(sp + 4);
        rel = op - 0x4F;
        *width = 4;
        r = rel == 0 ? a <= b : rel == 1 ? a >= b : rel == 2 ? a < b : rel == 3 ? a > b : rel == 4 ? a == b : a != b;
    } else if (op <= 0x58) {
        /* The same bits can compare differently here: with a = -1 and b = 1, a >= b is true for
           0x56 but false for the signed 0x50. */
        unsigned int b = (unsigned int)VM_SLOT(sp), a = (unsigned int)VM_SLOT(sp + 4);
        rel = op - 0x55;
        *width = 4;
        r = rel == 0 ? a <= b : rel == 1 ? a >= b : rel == 2 ? a < b : a > b;
    } else if (op <= 0x5E) {
        long long a, b;
        VM_COPY8(&b, sp);
        VM_COPY8(&a, sp + 8);
        rel = op - 0x59;
        *width = 8;
        r = rel == 0 ? a <= b : rel == 1 ? a >= b : rel == 2 ? a < b : rel == 3 ? a > b : rel == 4 ? a == b : a != b;
    } else if (op <= 0x62) {
        unsigned long long a, b;
        VM_COPY8(&b, sp);
        VM_COPY8(&a, sp + 8);
        rel = op - 0x5F;
        *width = 8;
        r = rel == 0 ? a <= b : rel == 1 ? a >= b : rel == 2 ? a < b : a > b;
    } else if (op <= 0x68) {
        /* With a NaN on either side each relation but != gives 0, as in C. */
        float a, b;
        VM_COPY4(&b, sp);
        VM_COPY4(&a, sp + 4);
        rel = op - 0x63;
        *width = 4;
        r = rel == 0 ? a <= b : rel == 1 ? a >= b : rel == 2 ? a < b : rel == 3 ? a > b : rel == 4 ? a == b : a != b;
    } else {
        double a, b;
        VM_COPY8(&b, sp);
        VM_COPY8(&a, sp + 8);
        rel = op - 0x69;
        *width = 8;
        r = rel == 0 ? a <= b : rel == 1 ? a >= b : rel == 2 ? a < b : rel == 3 ? a > b : rel == 4 ? a == b : a != b;
    }
    return r;
}

/* Reads the call at pc; returns its length, 0 when malformed. */
static int vm_read_call(unsigned char *pc, unsigned int *func, int *argSize, int *cbCount, int *cbPos,
                        int *result)
{
    /* Layout: opcode, function (0x24 only), size byte, result kind, opcode again. A size byte up
       to 253 is the size itself; 254 means a 4-byte size follows; 255 puts the callback's count
       and slot before that size. A constant call with 8 argument bytes is 1+4+1+1+1 = 8 bytes
       long, one with a callback 14. */
    int op = pc[0];
    unsigned char *p = pc + 1;
    int sizeByte;
    *func = 0;
    *cbCount = *cbPos = 0;
    if (op == 0x24) {
        VM_COPY4(func, p);
        p += 4;
    }
    sizeByte = *p++;
    if (sizeByte <= 253) {
        *argSize = sizeByte;
    } else {
        if (sizeByte == 255) {
            *cbCount = p[0];
            *cbPos = p[1];
            p += 2;
        }
        VM_COPY4(argSize, p);
        p += 4;
    }
    *result = *p++;
    if ((*result & 0x3F) == 14)
        p += 4;
    /* The opcode repeated at the end shows that the fields were read at the right lengths. */
    if (*p != op)
        return 0;
    return (int)(p + 1 - pc);
}

/* Runs the VM function at pos whose argument block lies at sp, to its
 * return. 0, or -1 after a reported failure. */
static int vm_exec(vm_state *vm, int pos, unsigned char *sp)
{
    /* The main loop: decodes at pc, works on the value stack at sp and handles VM calls by
       switching records instead of recursing. Between the arguments at argbase and the locals at
       locbase lies the record fp. */
    unsigned char *code = vm->code;
    unsigned char *pc;
    unsigned char *argbase = sp, *locbase = sp, *fp;
    int op, n, k;
    /* Kept apart from vm->depth, which a callback may have raised when it leaves by a long jump. */
    int myDepth = vm->depth;
    int *ljb, ljval;

    fp = sp - VM_FRAME_BYTES;
    /* A negative return position marks the bottom record of this run: a return through it leaves
       vm_exec, and the walks over records stop there. */
    VM_SLOT(fp) = -1;
    VM_SLOT(fp + 4) = 0;
    VM_SLOT(fp + 8) = 0;
    VM_SLOT(fp + 12) = 0;
    VM_SLOT(fp + 16) = vm->ecx;
    VM_SLOT(fp + 20) = 0;
    /* The bottom frame has no caller to drop arguments for, so its stack after the return is the
       starting sp. */
    VM_SLOT(fp + 24) = (int)sp;
    sp = fp;
    pc = code + pos;
    for (;;) {
        op = *pc;
        switch (op) {
        case 0x00:                                  /* substk */
            n = VM_SLOT(pc + 1);
            /* The test counts the margin as well as the frame, so the function starts with at
               least 4096 bytes for temporaries. */
            if (n < 0 || sp - n - VM_STACK_MARGIN < vm->limit) {
                vm_report("stack overflow, frame of", n, (int)(pc - code));
                goto fail;
            }
            sp -= n;
            /* Locals are addressed upward from the lowest byte of the frame. */
            locbase = sp;
            pc += 6;
            break;
        case 0x01: sp -= 4; VM_SLOT(sp) = (int)(argbase + VM_SLOT(pc + 1)); pc += 6; break;
        case 0x02: sp -= 4; VM_SLOT(sp) = (int)(locbase + VM_SLOT(pc + 1)); pc += 6; break;
        case 0x03: case 0x8A: case 0x20:
            sp -= 4; VM_SLOT(sp) = VM_SLOT(pc + 1); pc += 6; break;
        /* Stores take the address from the top and the value from below it. */
        case 0x04: *(unsigned char *)VM_SLOT(sp) = (unsigned char)VM_SLOT(sp + 4); goto store4;
        case 0x05: *(short *)VM_SLOT(sp) = (short)VM_SLOT(sp + 4); goto store4;
        case 0x06: case 0x07: VM_SLOT(VM_SLOT(sp)) = VM_SLOT(sp + 4); goto store4;
        store4:
            /* The address moves into the value's slot and stays on the stack, so the stored object
               can be used further. */
            VM_SLOT(sp + 4) = VM_SLOT(sp);
            sp += 4;
            pc += 1;
            break;
        case 0x08: case 0x09:
            VM_COPY8((void *)VM_SLOT(sp), sp + 4);
            /* One address slot and an 8-byte value shrink to the address alone, 8 bytes up. */
            VM_SLOT(sp + 8) = VM_SLOT(sp);
            sp += 8;
            pc += 1;
            break;
        case 0x0A: {                                /* structstore */
            int a = VM_SLOT(sp);
            n = VM_SLOT(pc + 1);
            memmove((void *)a, sp + 4, n);
            /* The object fills whole slots: for n = 6 the address lands 8 bytes higher, in the
               last slot the object used. */
            sp += VM_ROUND4(n);
            VM_SLOT(sp) = a;
            pc += 6;
            break;
        }
        case 0x0B: case 0x0C: case 0x0D: {          /* bit stores of 1, 2, 4 bytes */
            unsigned char *a = (unsigned char *)VM_SLOT(sp);
            int bpos = pc[1], blen = pc[2];
            /* Position 3 and length 5 give 31 << 3 = 0xF8. Computing in 8 bytes lets a length of
               32 yield a full mask. */
            unsigned int mask = (unsigned int)(((1ULL << blen) - 1) << bpos);
            unsigned int v = ((unsigned int)VM_SLOT(sp + 4) << bpos) & mask;
            if (op == 0x0B) *a = (unsigned char)((*a & ~mask) | v);
            else if (op == 0x0C) *(unsigned short *)a = (unsigned short)((*(unsigned short *)a & ~mask) | v);
            else VM_SLOT(a) = (int)(((unsigned int)VM_SLOT(a) & ~mask) | v);
            VM_SLOT(sp + 4) = (int)a;
            sp += 4;
            pc += 4;
            break;
        }
        case 0x0E: {                                /* bitlstore */
            unsigned char *a = (unsigned char *)VM_SLOT(sp);
            int bpos = pc[1], blen = pc[2];
            /* A shift by 64 is undefined in C, so the full width has its own case. */
            unsigned long long mask = (blen >= 64 ? ~0ULL : ((1ULL << blen) - 1)) << bpos;
            unsigned long long v, w;
            VM_COPY8(&v, sp + 4);
            VM_COPY8(&w, a);
            w = (w & ~mask) | ((v << bpos) & mask);
            VM_COPY8(a, &w);
            VM_SLOT(sp + 8) = (int)a;
            sp += 8;
            pc += 4;
            break;
        }
        case 0x0F: {                                /* exstore */
            int kind = pc[1];
            unsigned char *a = (unsigned char *)VM_SLOT(sp);
            vm_exstore(a, sp + 4, kind, pc[2]);
            /* The operand is dropped and the address takes its last slot, as with the plain
               stores. */
            sp += vm_is_eight(kind) ? 8 : 4;
            VM_SLOT(sp) = (int)a;
            pc += 4;
            break;
        }
        /* The sign is always extended. For an unsigned char vm_convert with kind 1 takes just the
           low byte, so the right value still comes out. */
        case 0x10: VM_SLOT(sp) = *(signed char *)VM_SLOT(sp); pc += 1; break;
        case 0x11: VM_SLOT(sp) = *(short *)VM_SLOT(sp); pc += 1; break;
        case 0x12: case 0x13: VM_SLOT(sp) = VM_SLOT(VM_SLOT(sp)); pc += 1; break;
        case 0x14: case 0x15: {
            /* The address must be read first, because the 8 bytes loaded overwrite its slot. */
            unsigned char *a = (unsigned char *)VM_SLOT(sp);
            sp -= 4;
            VM_COPY8(sp, a);
            pc += 1;
            break;
        }
        case 0x16: {                                /* structload */
            unsigned char *a = (unsigned char *)VM_SLOT(sp);
            n = VM_SLOT(pc + 1);
            /* The next instruction would pop the object register, so both are done together: no
               copy is made, and 7 bytes skip this instruction and that one. */
            if (pc[6] == 0x7D) {
                /* An object taken as the object register is its address. */
                vm->ecx = (int)a;
                sp += 4;
                pc += 7;
                break;
            }
            if (n < 0 || sp - n - VM_STACK_MARGIN < vm->limit) {
                vm_report("stack overflow, object of", n, (int)(pc - code));
                goto fail;
            }
            /* Pops the address and makes room for the rounded object in one step: n = 6 moves the
               top down by 4. */
            sp = sp + 4 - VM_ROUND4(n);
            memmove(sp, a, n);
            pc += 6;
            break;
        }
        case 0x17: case 0x18: {                     /* bitiload, bituiload */
            unsigned int w = (unsigned int)VM_SLOT(VM_SLOT(sp));
            int bpos = pc[1], blen = pc[2];
            /* Example for 0x17: word 0xB8, position 3, length 5 gives 23; bit 4 is set, so the
               upper bits are filled and the result is -9. Opcode 0x18 leaves 23. */
            w >>= bpos;
            if (blen < 32) {
                w &= (1u << blen) - 1;
                if (op == 0x17 && (w >> (blen - 1)) & 1)
                    w |= ~((1u << blen) - 1);
            }
            VM_SLOT(sp) = (int)w;
            pc += 4;
            break;
        }
        case 0x19: case 0x1A: {                     /* bitlload, bitulload */
            unsigned long long w;
            int bpos = pc[1], blen = pc[2];
            VM_COPY8(&w, (void *)VM_SLOT(sp));
            w >>= bpos;
            /* At the full width there is nothing to mask or extend, and a shift by 64 would be
               undefined. */
            if (blen < 64) {
                w &= (1ULL << blen) - 1;
                if (op == 0x19 && (w >> (blen - 1)) & 1)
                    w |= ~((1ULL << blen) - 1);
            }
            sp -= 4;
            VM_COPY8(sp, &w);
            pc += 4;
            break;
        }
        /* In the two-operand opcodes the right operand is on top and the left one below; the
           result replaces the left one. */
        case 0x1B: VM_SLOT(sp + 4) += VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x1C: VM_SLOT(sp + 4) -= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x1D: VM_SLOT(sp + 4) *= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x1E: VM_SLOT(sp + 4) /= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x1F:
            VM_SLOT(sp + 4) = (int)((unsigned int)VM_SLOT(sp + 4) / (unsigned int)VM_SLOT(sp));
            sp += 4; pc += 1; break;
        case 0x2A: VM_SLOT(sp + 4) %= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x2B:
            VM_SLOT(sp + 4) = (int)((unsigned int)VM_SLOT(sp + 4) % (unsigned int)VM_SLOT(sp));
            sp += 4; pc += 1; break;
        case 0x2C: VM_SLOT(sp + 4) <<= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x2D: VM_SLOT(sp + 4) >>= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x2E:
            VM_SLOT(sp + 4) = (int)((unsigned int)VM_SLOT(sp + 4) >> VM_SLOT(sp));
            sp += 4; pc += 1; break;
        case 0x2F: VM_SLOT(sp + 4) &= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x30: VM_SLOT(sp + 4) ^= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x31: VM_SLOT(sp + 4) |= VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x32: VM_SLOT(sp) = -VM_SLOT(sp); pc += 1; break;
        case 0x33: VM_SLOT(sp) = ~VM_SLOT(sp); pc += 1; break;
        case 0x34: case 0x35: case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A:
        case 0x3E: case 0x3F: case 0x40: {          /* 8-byte integer pairs */
            long long a, b;
            VM_COPY8(&b, sp);
            VM_COPY8(&a, sp + 8);
            switch (op) {
            case 0x34: a += b; break;
            case 0x35: a -= b; break;
            case 0x36: a *= b; break;
            case 0x37: a /= b; break;
            case 0x38: a = (long long)((unsigned long long)a / (unsigned long long)b); break;
            case 0x39: a %= b; break;
            case 0x3A: a = (long long)((unsigned long long)a % (unsigned long long)b); break;
            case 0x3E: a &= b; break;
            case 0x3F: a ^= b; break;
            default: a |= b; break;
            }
            sp += 8;
            VM_COPY8(sp, &a);
            pc += 1;
            break;
        }
        case 0x3B: case 0x3C: case 0x3D: {          /* 8-byte shifts by a 4-byte count */
            long long a;
            /* The count takes one slot and the value two, so only 4 bytes are popped. */
            int c = VM_SLOT(sp);
            VM_COPY8(&a, sp + 4);
            if (op == 0x3B) a <<= c;
            else if (op == 0x3C) a >>= c;
            else a = (long long)((unsigned long long)a >> c);
            sp += 4;
            VM_COPY8(sp, &a);
            pc += 1;
            break;
        }
        case 0x41: case 0x42: {
            long long a;
            VM_COPY8(&a, sp);
            a = op == 0x41 ? -a : ~a;
            VM_COPY8(sp, &a);
            pc += 1;
            break;
        }
        case 0x43: case 0x44: case 0x45: case 0x46: {
            double a, b;
            VM_COPY8(&b, sp);
            VM_COPY8(&a, sp + 8);
            if (op == 0x43) a = a + b;
            else if (op == 0x44) a = a - b;
            else if (op == 0x45) a = a * b;
            else a = a / b;
            sp += 8;
            VM_COPY8(sp, &a);
            pc += 1;
            break;
        }
        case 0x47: {
            double a;
            VM_COPY8(&a, sp);
            a = -a;
            VM_COPY8(sp, &a);
            pc += 1;
            break;
        }
        case 0x48: case 0x49: case 0x4A: case 0x4B: {
            float a, b;
            VM_COPY4(&b, sp);
            VM_COPY4(&a, sp + 4);
            if (op == 0x48) a = a + b;
            else if (op == 0x49) a = a - b;
            else if (op == 0x4A) a = a * b;
            else a = a / b;
            sp += 4;
            VM_COPY4(sp, &a);
            pc += 1;
            break;
        }
        case 0x4C: {
            float a;
            VM_COPY4(&a, sp);
            a = -a;
            VM_COPY4(sp, &a);
            pc += 1;
            break;
        }
        /* The distance counts from its own field, not from the next instruction: 5 at position 100
           leads to 106. */
        case 0x4D: pc = pc + 1 + VM_SLOT(pc + 1); break;  /* jmp */
        case 0x6F: case 0x70: {                     /* structcmpeq, structcmpne */
            int w;
            n = VM_SLOT(pc + 1);
            w = VM_ROUND4(n);
            /* Compares n bytes, not the rounded width, so the padding of the last slot has no
               influence. */
            k = memcmp(sp, sp + w, n) == 0;
            if (op == 0x70)
                k = !k;
            sp += 2 * w;
            pc += 6;
            goto compared;
        }
        case 0x71: {                                /* switch */
            int i = VM_SLOT(sp);
            int count = VM_SLOT(pc + 5);
            /* The table's distance counts from pc+1 but its entries count from pc+5: an entry of
               20 at position 100 leads to 125. */
            unsigned char *table = pc + 1 + VM_SLOT(pc + 1);
            sp += 4;
            if (i < 0 || i >= count) {
                vm_report("switch index out of range:", i, (int)(pc - code));
                goto fail;
            }
            pc = pc + 5 + VM_SLOT(table + 4 * i);
            break;
        }
        case 0x72: {                                /* autocpy */
            unsigned char *a = (unsigned char *)VM_SLOT(sp);
            memcpy(a + VM_SLOT(pc + 1), (void *)VM_SLOT(pc + 5), VM_SLOT(pc + 9));
            sp += 4;
            pc += 14;
            break;
        }
        case 0x74: {                                /* autoclear */
            unsigned char *a = (unsigned char *)VM_SLOT(sp);
            memset(a + VM_SLOT(pc + 1), 0, VM_SLOT(pc + 5));
            sp += 4;
            pc += 10;
            break;
        }
        case 0x75: case 0x76:
            vm_incdec((unsigned char *)VM_SLOT(sp), pc[1], op == 0x75 ? 1 : -1);
            sp += 4;
            pc += 3;
            break;
        case 0x77: VM_SLOT(VM_SLOT(sp)) += VM_SLOT(pc + 1); sp += 4; pc += 6; break;
        case 0x78: VM_SLOT(VM_SLOT(sp)) -= VM_SLOT(pc + 1); sp += 4; pc += 6; break;
        case 0x79:                                  /* vfpush */
            sp -= 4;
            /* The object's first word points to its function table. The entry pushed can be called
               by 0x23, which takes its function from the top. */
            VM_SLOT(sp) = VM_SLOT(VM_SLOT(vm->ecx) + 4 * VM_SLOT(pc + 1));
            pc += 6;
            break;
        /* The adjusted object address is also saved in the first local slot, from where 0x7B with
           a zero byte can load it again. */
        case 0x7A: vm->ecx -= VM_SLOT(pc + 1); VM_SLOT(locbase) = vm->ecx; pc += 6; break;
        case 0x7B: vm->ecx = VM_SLOT(pc[1] ? argbase : locbase) + VM_SLOT(pc + 2); pc += 7; break;
        case 0x7C: sp -= 4; VM_SLOT(sp) = vm->ecx + VM_SLOT(pc + 1); pc += 6; break;
        case 0x7D: vm->ecx = VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x7E: vm->ecx += VM_SLOT(pc + 1); pc += 6; break;
        /* A null object register takes the jump, a set one goes on. The distance is one unsigned
           byte, so the jump goes forward only. */
        case 0x7F: pc = vm->ecx ? pc + 3 : pc + 1 + pc[1]; break;
        case 0x80: sp -= 4; VM_SLOT(sp) = vm->eax; pc += 1; break;
        case 0x81: sp -= 8; VM_SLOT(sp) = vm->eax; VM_SLOT(sp + 4) = vm->edx; pc += 1; break;
        case 0x82: vm->eax = VM_SLOT(sp); sp += 4; pc += 1; break;
        case 0x83: sp += 4; pc += 1; break;
        case 0x84: sp -= 8; VM_COPY8(sp, &vm->dax); pc += 1; break;
        case 0x85: sp -= 4; VM_COPY4(sp, &vm->fax); pc += 1; break;
        case 0x86: sp = vm_convert(sp, pc[1], pc[2]); pc += 4; break;
        case 0x87: pc += 3; break;
        case 0x88: case 0x89: case 0x8B: case 0x8C: case 0x8F: case 0x90: pc += 1; break;
        case 0x8D: {                                /* GetProcAddress */
            void *h = *(void **)VM_SLOT(pc + 1);
            *(void **)VM_SLOT(pc + 5) = QV_GetProcAddress(h, (const char *)VM_SLOT(pc + 9));
            pc += 14;
            break;
        }
        case 0x8E: pc += 18; break;
        case 0x22: sp -= 8; VM_COPY8(sp, pc + 1); pc += 10; break;
        case 0x21: sp -= 4; VM_SLOT(sp) = VM_SLOT(pc + 1); pc += 6; break;
        /* Results are taken off the stack before ret replaces sp. */
        case 0x25: vm->eax = VM_SLOT(sp); vm->edx = VM_SLOT(sp + 4); goto ret;
        case 0x26: vm->eax = VM_SLOT(sp); goto ret;
        case 0x28: VM_COPY8(&vm->dax, sp); goto ret;
        case 0x29: VM_COPY4(&vm->fax, sp); vm->dax = vm->fax; goto ret;
        case 0x27:
        ret: {
            unsigned char *rec = fp;
            /* Frees the frame's alloca blocks, then restores the caller's object register and
               stack. The saved sp lies above the arguments, so VM callers have nothing to remove. */
            vm_free_blocks(VM_SLOT(rec + 20));
            vm->ecx = VM_SLOT(rec + 16);
            sp = (unsigned char *)VM_SLOT(rec + 24);
            if (VM_SLOT(rec) < 0)
                return 0;
            pc = code + VM_SLOT(rec);
            argbase = (unsigned char *)VM_SLOT(rec + 4);
            locbase = (unsigned char *)VM_SLOT(rec + 8);
            fp = (unsigned char *)VM_SLOT(rec + 12);
            break;
        }
        case 0x23: case 0x24: {                     /* stkcall, constcall */
            unsigned int func, v;
            int argSize, cbCount, cbPos, result;
            int len = vm_read_call(pc, &func, &argSize, &cbCount, &cbPos, &result);
            unsigned char *args;
            if (!len) {
                vm_report("malformed call, opcode", op, (int)(pc - code));
                goto fail;
            }
            /* The function lies on top of the arguments and must be popped first, so that args
               points at the first one. */
            if (op == 0x23) {
                func = (unsigned int)VM_SLOT(sp);
                sp += 4;
            }
            args = sp;
            /* Bit 31 marks a tagged function: 0x80000120 is the VM function at position 288, and
               0x8EFFD973 is native row 131. Without the bit the value is a machine address; from
               0xC0000000 up it counts as unresolved. */
            v = func & 0x7FFFFFFFu;
            if ((func & 0x80000000u) && func < 0xC0000000u && v < VM_INNER_BASE) {
                /* a VM function */
                unsigned char *rec;
                /* A VM function begins with substk, whose six bytes start and end with 0x00;
                   anything else is refused before a frame is made. */
                if (code[v] != 0x00 || code[v + 5] != 0x00) {
                    vm_report("call of a VM position that starts no function:", (int)v, (int)(pc - code));
                    goto fail;
                }
                if (sp - VM_FRAME_BYTES - VM_STACK_MARGIN < vm->limit) {
                    vm_report("stack overflow, call of", (int)v, (int)(pc - code));
                    goto fail;
                }
                rec = sp - VM_FRAME_BYTES;
                /* Stored as an offset from code, so it is never confused with the negative mark of
                   a bottom record. */
                VM_SLOT(rec) = (int)(pc + len - code);
                VM_SLOT(rec + 4) = (int)argbase;
                VM_SLOT(rec + 8) = (int)locbase;
                VM_SLOT(rec + 12) = (int)fp;
                VM_SLOT(rec + 16) = vm->ecx;
                VM_SLOT(rec + 20) = 0;
                VM_SLOT(rec + 24) = (int)(args + argSize);
                fp = rec;
                sp = rec;
                /* The local base still belongs to the caller here; the callee's first instruction
                   sets its own. */
                argbase = args;
                pc = code + v;
                break;
            }
            if ((func & 0x80000000u) && v == VM_ALLOCA) {
                int size = VM_ROUND4(VM_SLOT(args));
                /* Eight bytes in front hold the link and keep the result aligned to 8: a request
                   of 10 becomes 12 and allocates 20. A request of 0 still gets a block of 16. */
                void **b = (void **)malloc(size + 8 > 8 ? size + 8 : 16);
                if (!b) {
                    vm_report("alloca: no memory for", size, (int)(pc - code));
                    goto fail;
                }
                /* Put at the head of the current frame's list, so the frame's return or unwinding
                   frees it. */
                b[0] = (void *)VM_SLOT(fp + 20);
                VM_SLOT(fp + 20) = (int)b;
                vm->eax = (int)(b + 2);
                sp = args + argSize;
                pc += len;
                break;
            }
            {
                void *target = (void *)func;
                int out[4];
                int kind = result & 0x3F;
                if ((func & 0x80000000u) && func < 0xC0000000u && v >= VM_INNER_BASE && v < VM_INNER_MAXV) {
                    int row = (int)(v - VM_INNER_BASE);
                    if (row == VM_ROW_SETJMP) {
                        int *jb = (int *)VM_SLOT(args);
                        /* The buffer records where and with which stack, bases, frame and depth to
                           resume, as if the call had just returned. It is usable only while that
                           frame is on the stack. */
                        jb[0] = VM_JMP_MAGIC;
                        jb[1] = (int)(pc + len - code);
                        jb[2] = (int)(args + argSize);
                        jb[3] = (int)argbase;
                        jb[4] = (int)locbase;
                        jb[5] = (int)fp;
                        jb[6] = vm->depth;
                        jb[7] = vm->ecx;
                        vm->eax = 0;
                        sp = args + argSize;
                        pc += len;
                        break;
                    }
                    if (row == VM_ROW_LONGJMP) {
                        ljb = (int *)VM_SLOT(args);
                        ljval = VM_SLOT(args + 4);
                        goto long_jump;
                    }
                    target = vm_native(row);
                    if (!target) {
                        vm_report("native function not found, row", row, (int)(pc - code));
                        goto fail;
                    }
                } else if (func & 0x80000000u) {
                    vm_report("call of an unresolved function", (int)func, (int)(pc - code));
                    goto fail;
                }
                /* Catches a null or very small function pointer before the thunk jumps to it. */
                if ((unsigned int)target < 0x10000) {
                    vm_report("call of the function address", (int)target, (int)(pc - code));
                    goto fail;
                }
                if (result == 0xFF) {
                    vm_report("bad result kind", result, (int)(pc - code));
                    goto fail;
                }
                /* cbPos is a slot index. Only a tagged VM position is replaced; null or a machine
                   address goes to the native function unchanged. */
                if (cbCount && cbPos * 4 < argSize) {
                    unsigned int cb = (unsigned int)VM_SLOT(args + cbPos * 4);
                    if ((cb & 0x80000000u) && cb < 0xC0000000u && (cb & 0x7FFFFFFFu) < VM_INNER_BASE) {
                        void *entry = vm_wrap_callback(code, (int)(cb & 0x7FFFFFFFu), cbCount);
                        if (!entry) {
                            vm_report("too many callbacks, function", (int)(cb & 0x7FFFFFFFu), (int)(pc - code));
                            goto fail;
                        }
                        VM_SLOT(args + cbPos * 4) = (int)entry;
                    }
                }
                /* Callbacks build their frames below this point, so the argument block stays whole
                   until the thunk has copied it. */
                vm->nativeSp = args;
                /* Must come before the thunk call and in this function, whose machine frame has to
                   be alive when the jump arrives. fp does not change in between, so the unwinding
                   below can still use it. */
                if (vm->depth < VM_MAX_DEPTH && _setjmp(vm->jumps + vm->depth * _JBLEN)) {
                    /* A long jump out of a callback into this run. */
                    vm->depth = myDepth;
                    vm->nativeSp = 0;
                    ljb = vm->jumpBuffer;
                    ljval = vm->jumpValue;
                    goto long_jump;
                }
                ((vm_thunk_fn)(void *)vm_thunk)(target, args, argSize, vm->ecx, out, kind == 8 || kind == 9);
                vm->nativeSp = 0;
                /* Both halves are taken for each kind of result; later opcodes fetch what the code
                   needs. */
                vm->eax = out[0];
                vm->edx = out[1];
                if (kind == 8 || kind == 9) {
                    VM_COPY8(&vm->dax, out + 2);
                    vm->fax = (float)vm->dax;
                }
                /* The value stack drops the arguments here for both calling conventions; the thunk
                   has settled the machine stack. */
                sp = args + argSize;
                pc += len;
                break;
            }
        }
        case 0x73:
            vm_report("an asm block is not run in VM code, length", VM_SLOT(pc + 5), (int)(pc - code));
            goto fail;
        default:
            if (op >= 0x4F && op <= 0x6E) {
                int w;
                k = vm_compare(op, sp, &w);
                sp += 2 * w;
                pc += 1;
                goto compared;
            }
            vm_report("unknown opcode", op, (int)(pc - code));
            goto fail;
        long_jump:
            /* A depth greater than this run's belongs to a nested run that is over; one at or past
               VM_MAX_DEPTH has no machine jump buffer. */
            if (ljb[0] != VM_JMP_MAGIC || ljb[6] > myDepth || ljb[6] >= VM_MAX_DEPTH) {
                vm_report("longjmp to a buffer not set by a running function, depth", myDepth, (int)(pc - code));
                goto fail;
            }
            /* Example: setjmp at depth 0, a native function calls back, and the callback at depth
               1 jumps. This run frees its blocks and wakes run 0 at its _setjmp, which comes here
               again with equal depths. */
            if (ljb[6] < myDepth) {
                /* The target runs below native code that called back. */
                while (VM_SLOT(fp) >= 0) {
                    vm_free_blocks(VM_SLOT(fp + 20));
                    fp = (unsigned char *)VM_SLOT(fp + 12);
                }
                vm_free_blocks(VM_SLOT(fp + 20));
                vm->jumpBuffer = ljb;
                vm->jumpValue = ljval;
                longjmp(vm->jumps + ljb[6] * _JBLEN, 1);
            }
            /* Drops the frames above the one that called setjmp. That frame keeps its own alloca
               blocks, since it goes on running. */
            while (fp != (unsigned char *)ljb[5] && VM_SLOT(fp) >= 0) {
                vm_free_blocks(VM_SLOT(fp + 20));
                VM_SLOT(fp + 20) = 0;
                fp = (unsigned char *)VM_SLOT(fp + 12);
            }
            /* The walk reached the bottom record without meeting the saved frame, so there is
               nothing to resume. */
            if (fp != (unsigned char *)ljb[5]) {
                vm_report("longjmp to a function that has returned, depth", myDepth, (int)(pc - code));
                goto fail;
            }
            pc = code + ljb[1];
            sp = (unsigned char *)ljb[2];
            argbase = (unsigned char *)ljb[3];
            locbase = (unsigned char *)ljb[4];
            vm->ecx = ljb[7];
            /* As in C, a long jump with value 0 makes setjmp return 1; otherwise the code would
               take it for the first return. */
            vm->eax = ljval ? ljval : 1;
            break;
        compared:
            /* A conditional jump right after a comparison uses k directly without pushing it. 0x4E
               has no case of its own, so it is valid only here. */
            if (*pc == 0x4E) {
                if (k) {
                    unsigned char *t = pc + 1 + VM_SLOT(pc + 1);
                    /* Two 0x8F bytes behind the jump leave a 1 on the stack for the taken path.
                       When the jump is not taken they run as the one-byte no-ops above. */
                    if (pc[6] == 0x8F && pc[7] == 0x8F) {
                        sp -= 4;
                        VM_SLOT(sp) = 1;
                    }
                    pc = t;
                } else {
                    pc += 6;
                }
            } else {
                sp -= 4;
                VM_SLOT(sp) = k;
            }
            break;
        }
    }
fail:
    /* Each record of this run is visited down to the bottom one, so alloca blocks are freed on
       failure too. */
    while (VM_SLOT(fp) >= 0) {
        vm_free_blocks(VM_SLOT(fp + 20));
        fp = (unsigned char *)VM_SLOT(fp + 12);
    }
    vm_free_blocks(VM_SLOT(fp + 20));
    return -1;
}

/* Slot 0: runs the VM function at vmPos (no arguments) of the program in
 * state on the stack that ends at stackTop. 0, or -1 on failure. */
static int vm_run_function(int vmPos, unsigned char *stackTop, QV_STATE_DATA *state)
{
    vm_state vm;
    /* A native function may start another run; the outer one is kept here and becomes current
       again below. */
    vm_state *outer = vm_current;
    int size, r;
    if (!state || !state->runTest.exeCodeptr || !stackTop || vmPos < 0)
        return -1;
    if (!vm_make_thunk())
        return -1;
    memset(&vm, 0, sizeof vm);
    vm.code = state->runTest.exeCodeptr;
    vm.thread = vm_this_thread();
    vm.jumps = vm_jumps;
    size = state->stacksize > 0 ? state->stacksize : VM_DEFAULT_STACK;
    /* Aligned before the limit is worked out, so the run has exactly size bytes below the aligned
       top. */
    stackTop = (unsigned char *)((unsigned int)stackTop & ~15u);
    vm.limit = stackTop - size;
    state->head_stkptr = stackTop;
    state->tail_stkptr = vm.limit;
    /* Entries of programs that have ended are given up when the table
     * fills, between runs. */
    if (!outer && vm_callback_count > VM_CALLBACKS * 3 / 4)
        vm_callback_count = 0;
    /* Set before the run starts, because a callback finds its state only through vm_current. */
    vm_current = &vm;
    r = vm_exec(&vm, vmPos, stackTop);
    vm_current = outer;
    /* The registers are handed back after a failure as well, so the return value alone tells
       whether they hold a result. */
    state->qv_eax = vm.eax;
    state->qv_edx = vm.edx;
    state->qv_ecx = vm.ecx;
    return r;
}
