// Build tool: writes the support file "qv.ah" of an install folder. The
// folder's default header is compiled into the snapshot; the records are the
// files named on the command line in record order ("-" packs an empty
// record). A failure prints its cause and exits with 1.
//
//   qvahmake <install folder> <output file> <record file | ->...
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "compiler/driver/driver.h"
#include "runtime/install_folder.h"
#include "support/codepage.h"
#include "support/tracker.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: qvahmake <install folder> <output file> <record file | ->...\n");
        return 1;
    }
    std::string folder = argv[1];
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    init_tracker_lock();
    init_codepage_tables();
    install_folder_set_for_tests(folder.c_str());

    int count = argc - 3;
    std::vector<char *> bytes((size_t)count, (char *)NULL);
    std::vector<SUPPORT_RECORD> records((size_t)count);
    for (int i = 0; i < count; i++) {
        const char *name = argv[3 + i];
        int len = 0;
        if (strcmp(name, "-") != 0 && (len = QV_readfile(name, &bytes[(size_t)i])) <= 0) {
            fprintf(stderr, "qvahmake: cannot read record %d: %s\n", i, name);
            return 1;
        }
        records[(size_t)i].bytes = bytes[(size_t)i];
        records[(size_t)i].len = len;
    }

    unsigned char *snap = NULL;
    char *messages = NULL;
    int snapLen = 0, msgLen = 0;
    int ok = make_header_snapshot(folder.c_str(), &snap, &snapLen, &messages, &msgLen);
    if (!ok) {
        fprintf(stderr, "qvahmake: the default header of %s did not compile:\n%.*s\n", folder.c_str(),
                msgLen, messages ? messages : "");
        return 1;
    }
    free(messages);
    int fileLen = 0;
    unsigned char *file = assemble_support_file(records.data(), count, snap, snapLen, &fileLen);
    free(snap);
    for (char *b : bytes)
        free(b);
    if (!file) {
        fprintf(stderr, "qvahmake: out of memory\n");
        return 1;
    }
    FILE *out = fopen(argv[2], "wb");
    bool written = out && fwrite(file, 1, (size_t)fileLen, out) == (size_t)fileLen;
    if (out && fclose(out) != 0)
        written = false;
    free(file);
    if (!written) {
        remove(argv[2]);
        fprintf(stderr, "qvahmake: cannot write %s\n", argv[2]);
        return 1;
    }
    printf("qvahmake: %s, %d bytes, snapshot %d bytes\n", argv[2], fileLen, snapLen);
    return 0;
}
