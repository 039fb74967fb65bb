// leaf.dll: the sample DLL. Its one export returns a fixed text in the
// Chinese ANSI code page (GBK): two lines that end with the build date and time.

extern "C" const char *get_a_str(void);

// "遥望洞庭山水翠 - 日期: " __DATE__ "\n" "白银盘里一青螺 - 时间: " __TIME__, as GBK bytes.
static const char leaf_text[] =
    "\xD2\xA3\xCD\xFB\xB6\xB4\xCD\xA5\xC9\xBD\xCB\xAE\xB4\xE4" " - " "\xC8\xD5\xC6\xDA" ": " __DATE__ "\n"
    "\xB0\xD7\xD2\xF8\xC5\xCC\xC0\xEF\xD2\xBB\xC7\xE0\xC2\xDD" " - " "\xCA\xB1\xBC\xE4" ": " __TIME__;

extern "C" const char *get_a_str(void)
{
    return leaf_text;
}
