/* qvwebget.h - web reads of the web module: the bodies of "http:" and
 * "https:" names through WinINet.
 *
 * One session per read, opened with the system's proxy settings; the cache
 * is neither read nor written. An "https:" name is fetched with the
 * certificate checks of the system left on. Only a status of 200-299 gives
 * a body. The body is read in steps into a buffer that grows as data
 * arrives, never past WEB_MAX_BODY; a length the server announced must be
 * within that limit before anything is read, and must equal what arrived.
 * Any failure gives length 0 and no buffer. Other names are local files
 * read with QV_readfile.
 */

#define WEB_MAX_BODY        (64 * 1024 * 1024)
#define WEB_READ_STEP       65536
#define WEB_TIMEOUT_MS      30000

static int web_name(const char *name)
{
    return _strnicmp(name, "http:", 5) == 0 || _strnicmp(name, "https:", 6) == 0;
}

/* Reads the rest of a request into *pbuf; the length, or -1. */
static int web_read_body(void *request, int announced, char **pbuf)
{
    int cap = announced > 0 ? announced : WEB_READ_STEP;
    int len = 0;
    char *buf = (char *)malloc(cap);
    if (!buf)
        return -1;
    for (;;) {
        unsigned long got = 0;
        if (len == cap) {
            if (cap >= WEB_MAX_BODY) {
                /* One byte more than the limit allows ends the read. */
                char probe;
                if (!InternetReadFile(request, &probe, 1, &got) || got) {
                    free(buf);
                    return -1;
                }
                break;
            }
            int ncap = cap * 2 > WEB_MAX_BODY ? WEB_MAX_BODY : cap * 2;
            char *nbuf = (char *)realloc(buf, ncap);
            if (!nbuf) {
                free(buf);
                return -1;
            }
            buf = nbuf;
            cap = ncap;
        }
        int step = cap - len > WEB_READ_STEP ? WEB_READ_STEP : cap - len;
        if (!InternetReadFile(request, buf + len, step, &got)) {
            free(buf);
            return -1;
        }
        if (got == 0)
            break;
        len += (int)got;
    }
    if (announced >= 0 && len != announced) {
        free(buf);
        return -1;
    }
    *pbuf = buf;
    return len;
}

static int web_fetch(const char *url, char **pbuf)
{
    void *net = InternetOpenA("QV", INTERNET_OPEN_TYPE_PRECONFIG, 0, 0, 0);
    if (!net)
        return 0;
    unsigned long timeout = WEB_TIMEOUT_MS;
    InternetSetOptionA(net, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionA(net, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    unsigned long flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                          INTERNET_FLAG_NO_COOKIES;
    if (_strnicmp(url, "https:", 6) == 0)
        flags |= INTERNET_FLAG_SECURE;
    void *request = InternetOpenUrlA(net, url, 0, 0, flags, 0);
    int len = -1;
    if (request) {
        unsigned long status = 0, size = sizeof status;
        unsigned long announced = 0, asize = sizeof announced;
        int known = HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, 0);
        if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced, &asize, 0))
            announced = (unsigned long)-1;
        if (known && status >= 200 && status < 300 &&
            (announced == (unsigned long)-1 || announced <= WEB_MAX_BODY))
            len = web_read_body(request, (int)announced, pbuf);
        InternetCloseHandle(request);
    }
    InternetCloseHandle(net);
    return len > 0 ? len : 0;
}

static int stdcall read_webfile(void *self, const char *url, char **pbuf)
{
    char *buf = 0;
    int len = 0;
    if (url) {
        if (web_name(url))
            len = web_fetch(url, &buf);
        else if ((len = QV_readfile(url, &buf)) < 0)
            len = 0;
    }
    if (len <= 0 && buf) {
        free(buf);
        buf = 0;
    }
    if (pbuf)
        *pbuf = buf;
    else
        free(buf);
    return buf ? len : 0;
}

static void stdcall free_mem_web(void *self, char *buf)
{
    free(buf);
}
