/* assert.h - assert follows NDEBUG at every include: that part stands
 * outside the guard. */
#ifndef _INC_ASSERT
#define _INC_ASSERT

void _assert(const char *, const char *, unsigned int);
void _wassert(const wchar_t *, const wchar_t *, unsigned int);

#endif

#undef assert
#ifdef NDEBUG
#define assert(e) ((void)0)
#else
#define assert(e) ((void)((e) || (_assert(#e, __FILE__, __LINE__), 0)))
#endif
