// Console flavour of the launcher stub: the process ends with 0 unless the
// program it runs ends it first.
#include "launcher/run_appended_image.h"

int main(int argc, char **argv, char **envp)
{
    run_appended_image(argc, argv, envp, 0, NULL, NULL, 0);
    return 0;
}
