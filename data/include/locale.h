/* locale.h - locales and their number formats. */
#ifndef _INC_LOCALE
#define _INC_LOCALE

#include <crtdefs.h>

/* Numbers the locale categories and declares the calls that select a locale and describe its
   formats. setlocale with a null name only queries. localeconv returns storage of the run time,
   not to be freed, while a _create_locale result goes back through _free_locale. */
#define LC_ALL 0
#define LC_COLLATE 1
#define LC_CTYPE 2
#define LC_MONETARY 3
#define LC_NUMERIC 4
#define LC_TIME 5
#define LC_MIN LC_ALL
#define LC_MAX LC_TIME

struct lconv {
    char *decimal_point;
    char *thousands_sep;
    /* Each byte is a group size counted from the right: a single 3 turns 1234567 into 1,234,567. */
    char *grouping;
    char *int_curr_symbol;
    char *currency_symbol;
    char *mon_decimal_point;
    char *mon_thousands_sep;
    char *mon_grouping;
    char *positive_sign;
    char *negative_sign;
    /* CHAR_MAX in these char members means the locale gives no value. */
    char int_frac_digits;
    char frac_digits;
    char p_cs_precedes;
    char p_sep_by_space;
    char n_cs_precedes;
    char n_sep_by_space;
    char p_sign_posn;
    char n_sign_posn;
};

char *setlocale(int, const char *);
struct lconv *localeconv(void);
_locale_t _get_current_locale(void);
_locale_t _create_locale(int, const char *);
void _free_locale(_locale_t);
wchar_t *_wsetlocale(int, const wchar_t *);

#endif
