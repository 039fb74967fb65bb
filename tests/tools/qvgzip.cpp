// tool_qvgzip: compresses (c) or decompresses (d) a whole file with the
// library's gzip codec, for interoperation checks against other gzip tools.
// Usage: tool_qvgzip c|d <input> <output>; exit code 0 on success.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"

int main(int argc, char **argv)
{
    if (argc != 4 || (strcmp(argv[1], "c") != 0 && strcmp(argv[1], "d") != 0)) {
        fprintf(stderr, "usage: tool_qvgzip c|d <input> <output>\n");
        return 2;
    }
    char *input = NULL;
    int in_len = QV_readfile(argv[2], &input);
    if (in_len < 0) {
        fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    char *output = NULL;
    int out_len = argv[1][0] == 'c' ? QV_compress(&output, input, in_len)
                                    : QV_uncompress(&output, input, in_len);
    free(input);
    if (out_len <= 0) {
        free(output);
        fprintf(stderr, "%s failed (%d)\n", argv[1][0] == 'c' ? "compression" : "decompression", out_len);
        return 1;
    }
    int written = QV_writefile(argv[3], output, out_len);
    free(output);
    if (written != out_len) {
        fprintf(stderr, "cannot write %s\n", argv[3]);
        return 2;
    }
    return 0;
}
