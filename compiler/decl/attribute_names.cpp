/* attribute_names.cpp - the words of `__declspec(...)`, entered in the name
 * hash the first time a declspec is read, and the report of two
 * declaration specifiers that cannot be combined.
 */
#include <string.h>
#include "compiler/front.h"

#define NOTE_BAD_PAIR 1929

void register_declspec_names(QVPP *edt)
{
    struct { int *slot; const char *name; } words[] = {
        { &edt->CC_KEYW_naked, "naked" }, { &edt->CC_KEYW_noreturn, "noreturn" },
        { &edt->CC_KEYW_selectany, "selectany" }, { &edt->CC_KEYW_deprecated, "deprecated" },
        { &edt->CC_KEYW_dllimport, "dllimport" }, { &edt->CC_KEYW_dllexport, "dllexport" },
        { &edt->CC_KEYW_nothrow, "nothrow" }, { &edt->CC_KEYW_noalias, "noalias" },
        { &edt->CC_KEYW_restrict, "restrict" }, { &edt->CC_KEYW_noinline, "noinline" },
        { &edt->CC_KEYW_allocate, "allocate" }, { &edt->CC_KEYW_thread, "thread" },
    };
    for (size_t i = 0; i < sizeof words / sizeof words[0]; i++)
        if (*words[i].slot == 0)
            *words[i].slot = QV_hashAddA(&edt->qv_hashptr, words[i].name, (int)strlen(words[i].name));
}

void report_bad_specifier_pair(QVPP *edt, int keywordId, int *widthWord, unsigned int *specWords,
                               int width1, int width2)
{
    if (widthWord == NULL || specWords == NULL)
        return;
    report_specifier_conflict(edt, *widthWord, specWords[0], specWords[1], width1, width2, keywordId,
                              NOTE_BAD_PAIR, 2632);
    specWords[0] &= ~(DSPEC_REF | DSPEC_RVREF);
    *widthWord = 0;
}
