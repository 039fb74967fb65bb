// The preprocessor test fixture, shared with this folder's program.
#include "../preprocessor/pp_fixture.cpp"
