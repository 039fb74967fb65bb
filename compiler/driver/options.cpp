// The option block: "#define QV..." lines at the very head of a source,
// read once by QV_compile_begin into the option members of the context.
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

// Walks the head of a source as a small scanner: read_option_block skips blanks and comments,
// hands each '#' to read_option_line, and stops at the first thing that is not a known option
// line. A recognised name becomes an index into option_table, a value is evaluated if the option
// takes one, and apply_option writes the result into the QVPP context. The scan position travels
// as an argument and return value, while OPTION_READER carries the text bounds and the per-block
// state. When the scan breaks off, pre_pos tells where ordinary reading can resume.
enum {
    OPT_QVVM, OPT_QVNV, OPT_QVNR, OPT_QVEXP, OPT_QVNOH, OPT_QVORG, OPT_QVBIT, OPT_QVHTM,
    OPT_QVLEV, OPT_QVZIP, OPT_QVEXT, OPT_QVFUN, OPT_QVOLD, OPT_QVMEM, OPT_QVSELF, OPT_QVTEST,
    OPT_QVLINE, OPT_QVPATH, OPT_QVICON, OPT_QVSTACK, OPT_COUNT
};

struct OPTION_ROW {
    const char *name;
    // 0 marks a bare option. 2 is used by QVICON, whose names go to read_icon_names before this
    // field is tested.
    int hasValue;       // 1: takes a value (with a default)
    int defaultValue;
};

// Indexed by the OPT_ values, so rows must stay in enum order. A name shorter than 4 or longer
// than 7 characters would also need the length limits in find_option changed.
static const OPTION_ROW option_table[OPT_COUNT] = {
    { "QVVM", 0, 0 }, { "QVNV", 0, 0 }, { "QVNR", 0, 0 }, { "QVEXP", 0, 0 }, { "QVNOH", 0, 0 },
    { "QVORG", 1, 0 }, { "QVBIT", 1, 1 }, { "QVHTM", 0, 0 }, { "QVLEV", 1, 1 }, { "QVZIP", 0, 0 },
    { "QVEXT", 0, 0 }, { "QVFUN", 1, 1 }, { "QVOLD", 1, 1 }, { "QVMEM", 1, 1 }, { "QVSELF", 0, 0 },
    { "QVTEST", 0, 0 }, { "QVLINE", 0, 0 }, { "QVPATH", 0, 0 }, { "QVICON", 2, 0 },
    { "QVSTACK", 1, 1 },
};

#define ICON_NAME_MAX 252

// State of one read_option_block call. src is borrowed, and end is the exclusive bound that the
// scans test before reading a byte, so the text needs no terminator.
struct OPTION_READER {
    QVPP *edt;
    char *src;
    int end;
    int iconLines;
    // Set once a valid QVBIT was applied; keeps the closing default from being considered.
    int bitSet;
};

static int is_name_char(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// Control bytes count as blanks too, but CR and LF do not, so an inline scan stops at the line
// end.
static int is_line_blank(unsigned char c)
{
    return c < '!' && c != '\n' && c != '\r';
}

// Skips a /* */ comment at pos (known to start one), counting its line
// feeds; an unclosed comment runs to the end of the text.
static int skip_block_comment(OPTION_READER *r, int pos)
{
    pos += 2;
    while (pos < r->end) {
        if (r->src[pos] == '*' && pos + 1 < r->end && r->src[pos + 1] == '/')
            return pos + 2;
        if (r->src[pos] == '\n')
            r->edt->lineNo++;
        pos++;
    }
    return r->end;
}

static int starts_block_comment(OPTION_READER *r, int pos)
{
    return pos + 1 < r->end && r->src[pos] == '/' && r->src[pos + 1] == '*';
}

static int starts_line_comment(OPTION_READER *r, int pos)
{
    return pos + 1 < r->end && r->src[pos] == '/' && r->src[pos + 1] == '/';
}

// Blanks and /* */ comments within a line.
static int skip_inline_space(OPTION_READER *r, int pos)
{
    // Loops because blanks and comments may alternate. A comment may contain line feeds, so one
    // option line can stretch over several physical lines.
    for (;;) {
        while (pos < r->end && is_line_blank((unsigned char)r->src[pos]))
            pos++;
        if (!starts_block_comment(r, pos))
            return pos;
        pos = skip_block_comment(r, pos);
    }
}

static int find_option(const char *name, int len)
{
    // The shortest name is QVVM and the longest QVSTACK; other lengths are turned away before the
    // table is searched. The match is exact and case-sensitive.
    if (len < 4 || len > 7)
        return -1;
    for (int i = 0; i < OPT_COUNT; i++) {
        if ((int)strlen(option_table[i].name) == len && memcmp(option_table[i].name, name, (size_t)len) == 0)
            return i;
    }
    return -1;
}

// The value of an option line from pos: text to the line end or "//",
// trailing blanks dropped, evaluated as a directive expression. *present
// tells whether there was any text; pos is moved to the end of the text.
static int read_option_value(OPTION_READER *r, int *pos, int *present)
{
    int p = skip_inline_space(r, *pos);
    int start = p;
    while (p < r->end && r->src[p] != '\n' && r->src[p] != '\r' && !starts_line_comment(r, p))
        p++;
    int stop = p;
    while (stop > start && (unsigned char)r->src[stop - 1] <= 32)
        stop--;
    *pos = p;
    *present = stop > start;
    if (!*present)
        return 0;
    // From here the text is known to be non-empty. Control bytes are normalized in the source
    // buffer itself, not in a copy.
    int len = stop - start;
    normalize_control_bytes((unsigned char *)r->src + start, len);
    int value = 0;
    // Raised only around the evaluation; both steps must stay paired so that the count leaves as
    // it came.
    r->edt->asmCnt++;
    int kind = eval_if_expression(r->edt, (const unsigned char *)r->src + start, len, NULL, &value, NULL);
    r->edt->asmCnt--;
    // A result of another kind yields 0 while *present stays 1, so the table default is not used:
    // for QVLEV that 0 leads to error 4088.
    return kind == 1 ? value : 0;
}

// Names of a QVICON line into the free icon_file slots.
static void read_icon_names(OPTION_READER *r, int *pos)
{
    QVPP *edt = r->edt;
    int p = *pos, taken = 0, slot = 0;
    // Slots already filled are kept; with all three taken, no name is read and 2103 is reported
    // below.
    while (slot < 3 && edt->icon_file[slot])
        slot++;
    while (slot < 3) {
        while (p < r->end && is_line_blank((unsigned char)r->src[p]))
            p++;
        if (p >= r->end || r->src[p] == '\n' || starts_line_comment(r, p))
            break;
        int start, stop;
        // Quotes allow blanks inside a name. An unquoted name runs to the next blank or control
        // byte, so a "//" within it belongs to the name.
        if (r->src[p] == '"') {
            start = ++p;
            while (p < r->end && r->src[p] != '"' && r->src[p] != '\n')
                p++;
        } else {
            start = p;
            while (p < r->end && (unsigned char)r->src[p] >= '!')
                p++;
        }
        stop = p;
        // A name counts only when the scan did not stop at the line feed or
        // the end of the text.
        if (stop == start || p >= r->end || r->src[p] == '\n')
            break;
        if (r->src[p] == '"')
            p++;
        int len = stop - start;
        if (len > ICON_NAME_MAX)
            len = ICON_NAME_MAX;
        // The context's icon_file slot takes over this block; nothing here frees it. Longer names
        // are cut to ICON_NAME_MAX bytes.
        char *name = (char *)malloc((size_t)len + 1);
        if (!name) {
            QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
            break;
        }
        memcpy(name, r->src + start, (size_t)len);
        name[len] = 0;
        edt->icon_file[slot++] = name;
        taken++;
    }
    if (!taken)
        QV_compile_err(2103, edt, 0, 0, 0, 0, QV_LINE_ERR);
    // The rest of the line is not read.
    while (p < r->end && r->src[p] != '\n')
        p++;
    *pos = p;
}

static void apply_option(OPTION_READER *r, int option, int value, int present)
{
    QVPP *edt = r->edt;
    // A bare "#define QVLEV" thus becomes 1 and stores warn_level 0. Text that evaluates to 0 does
    // not get the default.
    if (!present)
        value = option_table[option].defaultValue;
    switch (option) {
    case OPT_QVVM: edt->vm_flag = 1; break;
    case OPT_QVNV: edt->optimize_val = 1; break;
    case OPT_QVNR: edt->no_reg_opt = 1; break;
    case OPT_QVEXP:
        edt->create_exp = 1;
        // QVEXP and QVNOH together clear the origin, whichever comes first, hence the mirrored
        // test in both cases. A later QVORG can still set it again.
        if (edt->noh_flag)
            edt->code_org_pos = 0;
        break;
    case OPT_QVNOH:
        edt->noh_flag = 1;
        if (edt->create_exp)
            edt->code_org_pos = 0;
        break;
    case OPT_QVORG:
        // -1 selects export output with origin 0; another value, including the default 0, sets the
        // origin and withdraws an earlier QVEXP.
        if (value == -1) {
            edt->code_org_pos = 0;
            edt->create_exp = 1;
        } else {
            edt->code_org_pos = (unsigned int)value;
            edt->create_exp = 0;
        }
        break;
    case OPT_QVBIT:
        // The width is stored in bytes, so 32 becomes 4. A value must be written out here: a bare
        // QVBIT reports 4087 and leaves codeBit alone.
        if (present && (value == 16 || value == 32 || value == 64)) {
            edt->codeBit = value / 8;
            r->bitSet = 1;
        } else {
            QV_compile_err(4087, edt, 0, 0, 0, 0, QV_LINE_ERR);
        }
        break;
    case OPT_QVHTM: edt->html_flag = 1; break;
    case OPT_QVLEV: {
        // Only the low byte counts. Levels 1 to 5 are stored as 0 to 4, so 3 gives 2; 0 reports
        // 4088 and falls back to the lowest level.
        int n = value & 0xFF;
        if (n < 1 || n > 5) {
            QV_compile_err(4088, edt, 0, 0, 0, 0, QV_LINE_ERR);
            edt->warn_level = 0;
        } else {
            edt->warn_level = (unsigned char)(n - 1);
        }
        break;
    }
    case OPT_QVZIP: edt->exe_compress_flag = 1; break;
    case OPT_QVEXT: edt->disp_same_extern_func = 0; break;
    case OPT_QVFUN: edt->create_dll_func = value; break;
    case OPT_QVOLD: edt->yold = (unsigned char)value; break;
    case OPT_QVMEM: edt->loc_val_flag = (unsigned char)value; break;
    case OPT_QVSELF: edt->self_flag = 1; break;
    case OPT_QVTEST: edt->test_flag = 2; break;
    case OPT_QVLINE: edt->pre_lineflag = 1; break;
    case OPT_QVPATH: edt->path_flag = 1; break;
    case OPT_QVSTACK: {
        // Same scheme as QVLEV with the range 1 to 8: 8 is stored as 7, and 9 reports 4090 and
        // stores 0.
        int n = value & 0xFF;
        if (n < 1 || n > 8) {
            QV_compile_err(4090, edt, 0, 0, 0, 0, QV_LINE_ERR);
            edt->stacksize = 0;
        } else {
            edt->stacksize = (unsigned char)(n - 1);
        }
        break;
    }
    default: break;
    }
}

// One option line from the '#' at pos. Returns the position to go on from,
// or -1 when the line ends the block (pre_pos then names where).
static int read_option_line(OPTION_READER *r, int pos)
{
    QVPP *edt = r->edt;
    int p = skip_inline_space(r, pos + 1);
    // The length test comes first so that memcmp cannot read past the end of the text.
    if (p + 6 > r->end || memcmp(r->src + p, "define", 6) != 0)
        return -1;
    p += 6;
    if (p >= r->end || !is_line_blank((unsigned char)r->src[p]))
        return -1;
    p = skip_inline_space(r, p + 1);
    int nameStart = p;
    while (p < r->end && is_name_char((unsigned char)r->src[p]))
        p++;
    int option = find_option(r->src + nameStart, p - nameStart);
    // An ordinary "#define WIDTH 3" ends up here. pre_pos still names its '#', so the whole
    // directive is left for the normal reading.
    if (option < 0)
        return -1;
    if (option == OPT_QVICON) {
        // A second QVICON line ends the block, with pre_pos at its '#'.
        if (++r->iconLines > 1)
            return -1;
        read_icon_names(r, &p);
        return p;
    }
    if (option_table[option].hasValue) {
        int present = 0;
        int value = read_option_value(r, &p, &present);
        apply_option(r, option, value, present);
        return p;
    }
    // An option without value: anything left on the line ends the block.
    if (p < r->end && is_name_char((unsigned char)r->src[p]))
        return -1;
    // Applied before the rest of the line is checked: in "#define QVVM x" the option takes effect,
    // and the block then ends with pre_pos at the x.
    apply_option(r, option, 0, 0);
    p = skip_inline_space(r, p);
    if (p < r->end && r->src[p] != '\n' && r->src[p] != '\r' && !starts_line_comment(r, p)) {
        edt->pre_pos = p;
        return -2;
    }
    return p;
}

void read_option_block(QVPP *edt, char *srcbuf, int glen)
{
    // A null buffer gets length 0, so the loop is skipped and just the defaults below apply.
    OPTION_READER r = { edt, srcbuf, srcbuf ? glen : 0, 0, 0 };
    int pos = 0;
    edt->pre_pos = 0;
    while (pos < r.end) {
        // Recorded before each item, so that a break leaves the start of the unaccepted item here
        // unless read_option_line moved it further.
        edt->pre_pos = pos;
        unsigned char c = (unsigned char)srcbuf[pos];
        // Stops in front of the line feed, as the option readers do, so that the blank branch
        // below counts it exactly once.
        if (starts_line_comment(&r, pos)) {
            while (pos < r.end && srcbuf[pos] != '\n')
                pos++;
        } else if (starts_block_comment(&r, pos)) {
            pos = skip_block_comment(&r, pos);
        } else if (c < '!') {
            if (c == '\n')
                edt->lineNo++;
            pos++;
        } else if (c == '#') {
            int next = read_option_line(&r, pos);
            if (next < 0)
                break;
            pos = next;
        } else {
            break;
        }
    }
    // Without a valid QVBIT the width becomes 4 bytes, that is 32 bits, but a non-zero codeBit set
    // before the call is kept.
    if (!r.bitSet && edt->codeBit == 0)
        edt->codeBit = 4;
}
