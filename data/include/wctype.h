/* wctype.h - wide character classes.
 *
 * iswblank and the __iswcsym pair have no export in every run time: they
 * are bodies here.
 */
#ifndef _INC_WCTYPE
#define _INC_WCTYPE

#include <crtdefs.h>

#ifndef WEOF
#define WEOF ((wint_t)0xFFFF)
#endif

const unsigned short *__pwctype_func(void);
/* The macro calls the function at each use, so the pointer is fetched afresh and not kept. */
#define _pwctype (__pwctype_func())

int iswalpha(wint_t);
int _iswalpha_l(wint_t, _locale_t);
int iswupper(wint_t);
int _iswupper_l(wint_t, _locale_t);
int iswlower(wint_t);
int _iswlower_l(wint_t, _locale_t);
int iswdigit(wint_t);
int _iswdigit_l(wint_t, _locale_t);
int iswxdigit(wint_t);
int _iswxdigit_l(wint_t, _locale_t);
int iswspace(wint_t);
int _iswspace_l(wint_t, _locale_t);
int iswpunct(wint_t);
int _iswpunct_l(wint_t, _locale_t);
int _iswblank_l(wint_t, _locale_t);
int iswalnum(wint_t);
int _iswalnum_l(wint_t, _locale_t);
int iswprint(wint_t);
int _iswprint_l(wint_t, _locale_t);
int iswgraph(wint_t);
int _iswgraph_l(wint_t, _locale_t);
int iswcntrl(wint_t);
int _iswcntrl_l(wint_t, _locale_t);
int iswascii(wint_t);
wint_t towupper(wint_t);
wint_t _towupper_l(wint_t, _locale_t);
wint_t towlower(wint_t);
wint_t _towlower_l(wint_t, _locale_t);
int iswctype(wint_t, wctype_t);
int _iswctype_l(wint_t, wctype_t, _locale_t);
int _iswcsymf_l(wint_t, _locale_t);
int _iswcsym_l(wint_t, _locale_t);
int is_wctype(wint_t, wctype_t);

/* Only space and tab match, whatever the locale; a no-break space (0xA0) or a line feed gives 0. */
int iswblank(wint_t c)
{
    return c == ' ' || c == '\t';
}

/* Tests the first character of a C identifier, so digits fail here and pass in __iswcsym. The ||
   turns whatever nonzero value iswalpha returns into 1. */
int __iswcsymf(wint_t c)
{
    return iswalpha(c) || c == '_';
}

/* Which characters beyond ASCII are accepted depends on the run time's iswalnum; only the
   underscore is added here. */
int __iswcsym(wint_t c)
{
    return iswalnum(c) || c == '_';
}

#endif
