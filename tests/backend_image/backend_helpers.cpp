// backend_helpers.cpp - the VM code builder and the checking call thunk of
// the back-end tests, compiled into this program as well.
#include "../backend/vm_builder.cpp"
#include "../backend/exec_harness.cpp"
