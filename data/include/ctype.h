/* ctype.h - character classes.
 *
 * The classifiers are calls of the run time's functions, not table macros.
 * isblank has no export in every run time: it is a body here.
 */
#ifndef _INC_CTYPE
#define _INC_CTYPE

#include <crtdefs.h>

#define _UPPER 0x1
#define _LOWER 0x2
#define _DIGIT 0x4
#define _SPACE 0x8
#define _PUNCT 0x10
#define _CONTROL 0x20
#define _BLANK 0x40
#define _HEX 0x80
#define _LEADBYTE 0x8000
#define _ALPHA (0x0100 | _UPPER | _LOWER)

const unsigned short *__pctype_func(void);
#define _pctype (__pctype_func())

int _isctype(int, int);
int _isctype_l(int, int, _locale_t);
int isalpha(int);
int _isalpha_l(int, _locale_t);
int isupper(int);
int _isupper_l(int, _locale_t);
int islower(int);
int _islower_l(int, _locale_t);
int isdigit(int);
int _isdigit_l(int, _locale_t);
int isxdigit(int);
int _isxdigit_l(int, _locale_t);
int isspace(int);
int _isspace_l(int, _locale_t);
int ispunct(int);
int _ispunct_l(int, _locale_t);
int _isblank_l(int, _locale_t);
int isalnum(int);
int _isalnum_l(int, _locale_t);
int isprint(int);
int _isprint_l(int, _locale_t);
int isgraph(int);
int _isgraph_l(int, _locale_t);
int iscntrl(int);
int _iscntrl_l(int, _locale_t);
int toupper(int);
int tolower(int);
int _tolower(int);
int _tolower_l(int, _locale_t);
int _toupper(int);
int _toupper_l(int, _locale_t);
int __isascii(int);
int __toascii(int);
int __iscsymf(int);
int __iscsym(int);
int isleadbyte(int);
int _isleadbyte_l(int, _locale_t);

int isblank(int c)
{
    return c == ' ' || c == '\t';
}

#endif
