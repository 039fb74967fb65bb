// pair.js - reaches leaf.dll from a script page: the page embeds a C/C++
// block with a DLL import block that names leaf.dll, and cppRun compiles
// the block and runs it in this process; the library loads the DLL when the
// block starts and binds get_a_str by name.
var block = [
    '#include <stdio.h>',
    '',
    '#pragma lib("leaf.dll")',
    'extern "C" {',
    'const char *get_a_str(void);',
    '}',
    '',
    'int main()',
    '{',
    '    printf("%s\\n", get_a_str());',
    '    fflush(stdout);',
    '    return 0;',
    '}'
].join('\n');

if (cppRun(block) !== 0)
    print('pair.js: the C/C++ block did not run');
