/* mbstring.h - multibyte strings of the current code page. */
#ifndef _INC_MBSTRING
#define _INC_MBSTRING

#include <crtdefs.h>
#include <mbctype.h>

/* Declares string routines that treat a lead byte and its trail byte as one character, so text in
   a double-byte code page can be walked without landing inside a character. Strings are unsigned
   char so that bytes from 0x80 up stay positive when widened to the unsigned int that carries one
   character. In the bounded copies and compares, nb limits by bytes and a plain n by characters. */
unsigned int _mbbtombc(unsigned int);
/* The second argument tells what came before: 1 tests the byte as a trail byte, other values as a
   single or lead byte. */
int _mbbtype(unsigned char, int);
unsigned int _mbctombb(unsigned int);
int _mbsbtype(const unsigned char *, size_t);
unsigned char *_mbscat(unsigned char *, const unsigned char *);
unsigned char *_mbschr(const unsigned char *, unsigned int);
int _mbscmp(const unsigned char *, const unsigned char *);
int _mbscoll(const unsigned char *, const unsigned char *);
unsigned char *_mbscpy(unsigned char *, const unsigned char *);
size_t _mbscspn(const unsigned char *, const unsigned char *);
/* Takes the string start, then the current position, because one byte alone can't show where the
   previous character began. The result is NULL when the position is not past the start. */
unsigned char *_mbsdec(const unsigned char *, const unsigned char *);
unsigned char *_mbsdup(const unsigned char *);
int _mbsicmp(const unsigned char *, const unsigned char *);
int _mbsicoll(const unsigned char *, const unsigned char *);
unsigned char *_mbsinc(const unsigned char *);
size_t _mbslen(const unsigned char *);
unsigned char *_mbslwr(unsigned char *);
unsigned char *_mbsnbcat(unsigned char *, const unsigned char *, size_t);
int _mbsnbcmp(const unsigned char *, const unsigned char *, size_t);
int _mbsnbcoll(const unsigned char *, const unsigned char *, size_t);
/* Turns a character count into bytes: three characters, one of them double-byte, give 4. _mbsnccnt
   goes from bytes to characters. */
size_t _mbsnbcnt(const unsigned char *, size_t);
unsigned char *_mbsnbcpy(unsigned char *, const unsigned char *, size_t);
int _mbsnbicmp(const unsigned char *, const unsigned char *, size_t);
int _mbsnbicoll(const unsigned char *, const unsigned char *, size_t);
unsigned char *_mbsnbset(unsigned char *, unsigned int, size_t);
unsigned char *_mbsncat(unsigned char *, const unsigned char *, size_t);
size_t _mbsnccnt(const unsigned char *, size_t);
int _mbsncmp(const unsigned char *, const unsigned char *, size_t);
int _mbsncoll(const unsigned char *, const unsigned char *, size_t);
unsigned char *_mbsncpy(unsigned char *, const unsigned char *, size_t);
unsigned int _mbsnextc(const unsigned char *);
int _mbsnicmp(const unsigned char *, const unsigned char *, size_t);
int _mbsnicoll(const unsigned char *, const unsigned char *, size_t);
unsigned char *_mbsninc(const unsigned char *, size_t);
unsigned char *_mbsnset(unsigned char *, unsigned int, size_t);
unsigned char *_mbspbrk(const unsigned char *, const unsigned char *);
unsigned char *_mbsrchr(const unsigned char *, unsigned int);
unsigned char *_mbsrev(unsigned char *);
unsigned char *_mbsset(unsigned char *, unsigned int);
size_t _mbsspn(const unsigned char *, const unsigned char *);
unsigned char *_mbsspnp(const unsigned char *, const unsigned char *);
unsigned char *_mbsstr(const unsigned char *, const unsigned char *);
/* Writes terminators into its first argument, so that can't be a literal; NULL there continues the
   previous scan. */
unsigned char *_mbstok(unsigned char *, const unsigned char *);
unsigned char *_mbsupr(unsigned char *);
size_t _mbclen(const unsigned char *);
void _mbccpy(unsigned char *, const unsigned char *);
int _ismbcalnum(unsigned int);
int _ismbcalpha(unsigned int);
int _ismbcdigit(unsigned int);
int _ismbcgraph(unsigned int);
int _ismbclegal(unsigned int);
int _ismbclower(unsigned int);
int _ismbcprint(unsigned int);
int _ismbcpunct(unsigned int);
int _ismbcspace(unsigned int);
int _ismbcupper(unsigned int);
unsigned int _mbctolower(unsigned int);
unsigned int _mbctoupper(unsigned int);
/* Needs the string start as well as the position, since the same byte value can be a lead or a
   trail byte. */
int _ismbslead(const unsigned char *, const unsigned char *);
int _ismbstrail(const unsigned char *, const unsigned char *);
int _ismbchira(unsigned int);
int _ismbckata(unsigned int);
int _ismbcsymbol(unsigned int);
int _ismbcl0(unsigned int);
int _ismbcl1(unsigned int);
int _ismbcl2(unsigned int);
unsigned int _mbcjistojms(unsigned int);
unsigned int _mbcjmstojis(unsigned int);
unsigned int _mbctohira(unsigned int);
unsigned int _mbctokata(unsigned int);

#endif
