/* conio.h - console input and output and the i/o ports. */
#ifndef _INC_CONIO
#define _INC_CONIO

#include <crtdefs.h>

/* Declares console and port input and output as run time calls. _cgets takes its limit from the
   buffer: the caller puts the maximum length in byte 0, and the text starts at byte 2. */
char *_cgets(char *);
int _cprintf(const char *, ...);
int _cputs(const char *);
int _cscanf(const char *, ...);
int _getch(void);
int _getche(void);
int _inp(unsigned short);
unsigned short _inpw(unsigned short);
unsigned long _inpd(unsigned short);
int _kbhit(void);
int _outp(unsigned short, int);
unsigned short _outpw(unsigned short, unsigned short);
unsigned long _outpd(unsigned short, unsigned long);
int _putch(int);
int _ungetch(int);
int getch(void);

#endif
