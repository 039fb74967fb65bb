#define QVPATH
/* qvc.cpp - the command-line compiler behind qvc.exe.
 *
 *   qvc [options] file
 *
 * Builds one source file into an executable (x.exe, the image starts with
 * "MZ") or a module file (x.exp), or only compiles it or writes a listing
 * through the listing module; ".js" sources are built by the web module on
 * a worker thread. Everything goes through the library's public interface.
 * QVPATH (above) keeps the install folder out of the image, so qvc.exe
 * takes qvapi.dll from its own folder first.
 *
 * A source name is completed with the current folder and given ".cpp" when
 * it has no extension; a missing x.cpp falls back to x.c and then x.js. The
 * old x.exp and x.exe are deleted before a build, so a failed build leaves
 * neither. Bounds: names hold 260 characters (a longer one is reported as a
 * file that cannot be opened); each argument list holds 64 entries, and
 * arguments beyond that are ignored without a warning.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <direct.h>
#include <time.h>
#include <windows.h>

#define NAME_MAX_LEN    260
#define ARG_LIST_MAX    64
#define JS_STACK_SIZE   1048576
#define POLL_MS         10
#define LENGTH_TEST     0x80000000
#define LENGTH_MODULE   0x40000000

typedef struct JSY_RUN_DATA {
    const char *cppfile;
    int jsexeFlag;
    int errNum;
} JSY_RUN_DATA;

static char cppfile[NAME_MAX_LEN];
static int sfile[ARG_LIST_MAX];
static int sfileNum;
static int unknown[ARG_LIST_MAX];
static int unknownNum;
static int test_flag;
static int exp_flag;
static int only_compile;
static int jsexeFlag;
static char err_file[NAME_MAX_LEN + 8];     /* the install folder and "y.err" or "j.err" */

static const char *listing_names[5] = { "", "", "y.var", "y.def", "y.pre" };

static void print_banner(void)
{
    QV_cppCompile(0, 0, 0, 0);
}

static void print_usage(void)
{
    printf("usage:\nqvc filename      build c/c++, javaScript exe file\n");
    printf("qvc -c filename   Only compile c/c++ file or build & run javaScript exe code\n");
    printf("\nc/c++ options: \n-t   create test exe file \n-p   create exp file \n-v   create y.var \n"
           "-d   Create y.def \n-r   create y.pre \n");
}

static DWORD WINAPI qv_jsy_thread(LPVOID param)
{
    JSY_RUN_DATA *data = (JSY_RUN_DATA *)param;
    void *page = QV_htmlLoad(data->cppfile, NULL, NULL, NULL, NULL, NULL, data->jsexeFlag, HTML_EXE, 1, NULL);
    data->errNum = QV_htmlFree(page);
    return 0;
}

/* The script build on a worker thread; a thread that cannot be started, or
 * whose state cannot be read, does not keep the main thread waiting: the
 * build then runs on the main thread, or the wait ends. */
static void build_script(const char *name)
{
    JSY_RUN_DATA data;
    DWORD id = 0;
    DWORD code = 0;
    data.cppfile = name;
    data.jsexeFlag = jsexeFlag ? JS_build_all : JS_build_one;
    data.errNum = 0;
    HANDLE thread = CreateThread(NULL, JS_STACK_SIZE, qv_jsy_thread, &data, 0, &id);
    if (!thread) {
        qv_jsy_thread(&data);
    } else {
        for (;;) {
            if (!GetExitCodeThread(thread, &code)) {
                WaitForSingleObject(thread, INFINITE);
                break;
            }
            if (code != STILL_ACTIVE)
                break;
            WaitForSingleObject(thread, POLL_MS);
        }
        CloseHandle(thread);
    }
    if (data.errNum != 0) {
        strcat(err_file, "j.err");
        printf("%s --- %d script error(s)\n", name, data.errNum);
        printf("\nsee errors in file - \"%s\"  ERRORrrrrrrrrrrrrrrrrrrr\n", err_file);
    }
    printf("\n");
}

static void qv_display_unknown(char **argv)
{
    int i;
    if (sfileNum == 0 && unknownNum == 0)
        return;
    printf("\n");
    for (i = 0; i < sfileNum; i++)
        printf("Command line warning D4027 : source file '%s' ignored \n", argv[sfile[i]]);
    for (i = 0; i < unknownNum; i++)
        printf("Command line warning D4002 : ignoring unknown option '%s' \n", argv[unknown[i]]);
}

/* Replaces the extension at ext (the last '.' of the source name); the
 * name has room for four characters of extension beyond its own. */
static void set_extension(char *ext, const char *newExt)
{
    strcpy(ext, newExt);
}

static int is_output_name(const char *ext)
{
    return strcmpi(ext, ".exe") == 0 || strcmpi(ext, ".exp") == 0;
}

static void open_error(const char *typed, int extGiven, char *ext)
{
    printf("\n");
    print_banner();
    printf("fatal error: Cannot open source file: \"%s\" \n", typed ? typed : cppfile);
    if (!extGiven && !typed) {
        set_extension(ext, ".c");
        printf("             Cannot open source file: \"%s\" \n", cppfile);
        set_extension(ext, ".js");
        printf("             Cannot open source file: \"%s\" \n", cppfile);
    }
}

/* The source name completed in cppfile; 0 when it does not fit. */
static int complete_name(const char *arg)
{
    char cwd[NAME_MAX_LEN];
    int n;
    if (!getcwd(cwd, NAME_MAX_LEN - 1))
        cwd[0] = 0;
    n = (int)strlen(cwd);
    if (n == 0 || cwd[n - 1] != '\\') {
        cwd[n] = '\\';
        cwd[n + 1] = 0;
        n++;
    }
    cppfile[0] = 0;
    if ((arg[0] == '\\' || arg[0] == '/') && (arg[1] == '\\' || arg[1] == '/')) {
        /* a UNC name has no drive to take */
    } else if (arg[0] == '\\') {
        cppfile[0] = cwd[0];
        cppfile[1] = cwd[1];
        cppfile[2] = 0;
    } else if (arg[0] == 0 || arg[1] != ':') {
        strcpy(cppfile, cwd);
    }
    /* ".cpp", ".exe" or ".exp" may follow or replace the extension later */
    if ((int)(strlen(cppfile) + strlen(arg)) + 4 >= NAME_MAX_LEN)
        return 0;
    strcat(cppfile, arg);
    return 1;
}

/* Normalises cppfile; a UNC name keeps its two leading separators. */
static void tidy_name(void)
{
    if ((cppfile[0] == '\\' || cppfile[0] == '/') && (cppfile[1] == '\\' || cppfile[1] == '/')) {
        QV_tidyPath(cppfile + 1);
        cppfile[0] = '/';
    } else {
        QV_tidyPath(cppfile);
    }
}

static void qv_TranslateCppToExe(int argc, char **argv)
{
    int i;
    int source = 0;
    int help = argc <= 1;
    int extGiven;
    int srclen;
    char *srcbuf = NULL;
    char *ext;
    char *folderEnd;
    char *slash;
    char *dot;
    char savedExt[NAME_MAX_LEN];
    clock_t start;
    unsigned int flaggedLen;

    for (i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] == '-' || arg[0] == '/') {
            const char *opt = arg + 1;
            if (strcmp(opt, "?") == 0) {
                help = 1;
            } else if (strcmpi(opt, "t") == 0) {
                test_flag = 1;
            } else if (strcmpi(opt, "p") == 0) {
                exp_flag = 1;
            } else if (strcmpi(opt, "c") == 0) {
                only_compile = 1;
                jsexeFlag = 1;
            } else if (strcmpi(opt, "v") == 0) {
                only_compile = 2;
            } else if (strcmpi(opt, "d") == 0) {
                only_compile = 3;
            } else if (strcmpi(opt, "r") == 0) {
                only_compile = 4;
            } else if (unknownNum < ARG_LIST_MAX) {
                unknown[unknownNum++] = i;
            }
        } else if (!source) {
            source = i;
        } else if (sfileNum < ARG_LIST_MAX) {
            sfile[sfileNum++] = i;
        }
    }
    if (help) {
        print_banner();
        print_usage();
        return;
    }
    if (!source) {
        print_banner();
        printf("Command line error D2003 : missing source filename \n");
        return;
    }

    if (!complete_name(argv[source])) {
        open_error(argv[source], 1, NULL);
        return;
    }
    /* the folder ends at the last separator of either kind: the completed
     * name has backslashes even when the typed part uses slashes */
    folderEnd = strrchr(cppfile, '\\');
    slash = strrchr(cppfile, '/');
    if (slash > folderEnd)
        folderEnd = slash;
    dot = strrchr(cppfile, '.');
    extGiven = dot && (!folderEnd || dot > folderEnd);
    if (!extGiven)
        strcat(cppfile, ".cpp");
    tidy_name();
    ext = strrchr(cppfile, '.');
    strcpy(err_file, QV_path());
    start = clock();

    if (strcmpi(ext, ".js") == 0) {
        if (QV_readfile(cppfile, NULL) < 0) {
            open_error(NULL, 1, ext);
            return;
        }
        printf("\n");
        build_script(cppfile);
        printf("time: %d ms\n", (int)(clock() - start));
        flushall();
        return;
    }
    if (is_output_name(ext)) {
        /* the build would delete its own source before reading it back */
        printf("\n");
        print_banner();
        printf("fatal error: source file \"%s\" has the name of an output file \n", cppfile);
        return;
    }
    srclen = QV_readfile(cppfile, &srcbuf);
    if (srclen < 0 && !extGiven) {
        set_extension(ext, ".c");
        srclen = QV_readfile(cppfile, &srcbuf);
        if (srclen <= 0) {
            if (srcbuf)
                free(srcbuf);
            srcbuf = NULL;
            srclen = -1;
            set_extension(ext, ".js");
            if (QV_readfile(cppfile, NULL) > 0) {
                build_script(cppfile);
                printf("time: %d ms\n", (int)(clock() - start));
                flushall();
                return;
            }
            set_extension(ext, ".cpp");
        }
    }
    if (srclen < 0) {
        open_error(NULL, extGiven, ext);
        return;
    }
    if (srclen == 0 && srcbuf) {
        free(srcbuf);
        srcbuf = NULL;
    }

    qv_display_unknown(argv);
    printf("\n");
    flaggedLen = (unsigned int)srclen;
    if (test_flag)
        flaggedLen |= LENGTH_TEST;
    else if (exp_flag)
        flaggedLen |= LENGTH_MODULE;

    if (only_compile == 0) {
        char *image = NULL;
        char message[NAME_MAX_LEN + 64];
        int len;
        int written;
        FILE *fp;
        strcpy(savedExt, ext);
        set_extension(ext, ".exp");
        remove(cppfile);
        set_extension(ext, ".exe");
        remove(cppfile);
        set_extension(ext, savedExt);
        strcat(err_file, "y.err");
        len = QV_cppCompile(&image, srcbuf, (int)flaggedLen, cppfile);
        if (len > 0 && image) {
            if (image[0] == 'M' && image[1] == 'Z')
                set_extension(ext, ".exe");
            else
                set_extension(ext, ".exp");
            written = QV_writefile(cppfile, image, len);
            if (written == len)
                sprintf(message, "%s - has been generated. (%d)", cppfile, QV_readfile(cppfile, NULL));
            else if (written > 0)
                sprintf(message, "write file \"%s\" error", cppfile);
            else
                sprintf(message, "cannot open file \"%s\"  XXXXXXXXXXXXXXXXXXXX", cppfile);
            printf("%s", message);
            fp = fopen(err_file, "ab");
            if (fp) {
                fwrite("\n", 1, 1, fp);
                fwrite(message, 1, strlen(message), fp);
                fclose(fp);
            }
            printf("\n");
        } else {
            printf("\nsee errors in file - \"%s\"  ERRORrrrrrrrrrrrrrrrrrrr", err_file);
            QV_writefile(err_file, image ? image : "", image ? (int)strlen(image) : 0);
        }
        if (image)
            free(image);
        printf("\n");
    } else {
        QV_cppCompile((char **)(only_compile - 1), srcbuf, (int)flaggedLen, cppfile);
        if (only_compile >= 2) {
            printf("%s%s    has been created.\n", QV_path(), listing_names[only_compile]);
            printf("\n");
        }
    }
    if (srcbuf)
        free(srcbuf);
    printf("time: %d ms\n", (int)(clock() - start));
    flushall();
}

int main(int argc, char **argv)
{
    qv_TranslateCppToExe(argc, argv);
    return 0;
}
