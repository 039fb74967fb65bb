/* lookahead_table.cpp - the reader's side of the declarator look-ahead
 * table: a region that the declarator parser has already read is jumped
 * over, continuing at the recorded resume position and line.
 *
 * An entry says: when the reader arrives exactly at the key position, it
 * goes on at the resume position with lineNo set to the stored line. The
 * table never holds more than SKIP_TABLE_ENTRIES entries; a count outside
 * that range is read as empty.
 */
#include "compiler/front.h"

void skip_recorded_region(QVPP *edt, unsigned char *tokens, int *pos, int end, SKIP_TABLE *table,
                          unsigned char *next)
{
    if (table == NULL || pos == NULL || table->count <= 0 || table->count > SKIP_TABLE_ENTRIES)
        return;
    for (int i = 0; i < table->count; i++) {
        if (table->key[i] != *pos)
            continue;
        int p = table->resume[i];
        if (p < 0 || p > end)
            return;
        edt->lineNo = table->line[i];
        if (p >= end) {
            *pos = p;
            if (next)
                *next = 0;
            return;
        }
        unsigned char c = 0;
        p = sget_nextchar_fast(edt, tokens, p, end, &c);
        *pos = p;
        if (next)
            *next = p < end ? c : 0;
        return;
    }
}
