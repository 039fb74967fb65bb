// The back end's in-process runner, shared with the back-end tests.
#include "../backend/exec_harness.cpp"
