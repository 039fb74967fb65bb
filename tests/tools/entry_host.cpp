// A host of the compile/load/run entry points for the tests: one request on
// the command line, run in this process with the install folder given. What
// the compiled program prints goes to standard output; the host adds lines
// of its own, each starting with "host: " (result, boxes shown, exit-prompt
// state), and ends with "host: alive" when the request returned.
//
//   tool_entry_host <install folder> run <file> [program arguments]
//   tool_entry_host <install folder> runbuf <file>      the file's text as a buffer
//   tool_entry_host <install folder> runimage <file>    compiled first, then run as an image buffer
//   tool_entry_host <install folder> load <file>        kept loaded, object word shown, released
//   tool_entry_host <install folder> compile <file> <output> [test|bare]
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "qvapi.h"
#include "runtime/message_box.h"
#include "runtime/native_binding.h"
#include "tool_support.h"

static int show_box(const char *text, const char *caption, UINT)
{
    printf("host: box \"%s\" \"%s\"\n", caption, text);
    return IDOK;
}

static void finish(int result)
{
    fflush(stdout);
    printf("host: result %d\nhost: prompt %d\nhost: alive\n", result, QV_exe_exit_prompt(-1));
    fflush(stdout);
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: tool_entry_host <install folder> <request> <file> ...\n");
        return 2;
    }
    tool_start(tool_folder(argv[1]).c_str());
    qv_set_message_box_answerer(show_box);
    std::string request = argv[2];
    const char *file = argv[3];
    int result = -1;
    if (request == "run") {
        result = QV_cppRun(file, 0, argc - 3, argv + 3);
    } else if (request == "runbuf" || request == "runimage") {
        std::string bytes;
        if (!tool_read_file(file, &bytes)) {
            fprintf(stderr, "cannot read %s\n", file);
            return 2;
        }
        char *buf = (char *)malloc(bytes.size() + 1);
        memcpy(buf, bytes.data(), bytes.size());
        buf[bytes.size()] = 0;
        int len = (int)bytes.size();
        if (request == "runimage") {
            char *image = NULL;
            len = QV_cppCompile(&image, buf, len | 0x40000000, file);
            free(buf);
            buf = image;
            printf("host: image of %d bytes\n", len);
            fflush(stdout);
        }
        result = len > 0 ? QV_cppRun(buf, len, 0, NULL) : -1;
        free(buf);
    } else if (request == "load") {
        void *object = (void *)1;
        void *handle = QV_cppLoad(file, 0, &object, 7);
        fflush(stdout);
        printf("host: handle %s, object %d\n", handle ? "kept" : "none", (int)(intptr_t)object);
        fflush(stdout);
        QV_cppFree(handle);
        result = handle ? 0 : 1;
    } else if (request == "compile" && argc >= 5) {
        int flags = 0;
        if (argc >= 6 && strcmp(argv[5], "test") == 0)
            flags = (int)0x80000000u;
        if (argc >= 6 && strcmp(argv[5], "bare") == 0)
            flags = 0x40000000;
        char *image = NULL;
        int len = QV_cppCompile(&image, file, flags, NULL);
        fflush(stdout);
        if (len > 0) {
            QV_writefile(argv[4], image, len);
            printf("host: wrote %d bytes\n", len);
        } else {
            printf("host: diagnostics\n%s\n", image ? image : "");
        }
        free(image);
        result = len > 0 ? 0 : 1;
    } else {
        fprintf(stderr, "unknown request %s\n", request.c_str());
        return 2;
    }
    finish(result);
    return 0;
}
