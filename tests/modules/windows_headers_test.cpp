// The Windows headers of "include\" with the extended table: every function
// a header declares binds to its DLL's row, the structures, constants and
// GUIDs are those of the cross g++ with mingw-w64's headers, programs calling
// several DLLs print what the g++ build prints, and COM slots are called as
// the system calls them.
#include "module_fixture.h"
#include <io.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <set>

namespace {

class WindowsHeaders : public ModuleTest {
protected:
    // Compiles and runs source, its standard output in *out (the compile's
    // banner is not caught); the QV_RUN_* code.
    int run_printing(const std::string &source, const char *file, std::string *out, std::string *diagnostics)
    {
        out->clear();
        CProgram program;
        if (!compile_c_program(source, file, &program)) {
            *diagnostics = program.diagnostics;
            return QV_RUN_COMPILEERR;
        }
        std::string path = folder + "out.txt";
        fflush(stdout);
        int saved = _dup(1);
        int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
        if (saved < 0 || fd < 0) {
            ADD_FAILURE() << "cannot catch standard output in " << path;
            return -1;
        }
        _dup2(fd, 1);
        int result = 0;
        int code = run_c_image(program, &result);
        fflush(stdout);
        _dup2(saved, 1);
        _close(saved);
        _close(fd);
        *out = read_whole_file(path);
        return code;
    }
};

// The functions a header declares: the names after "WINAPI ", "WINAPIV "
// or "WSAAPI " that a "(" follows.
std::vector<std::string> declared_functions(const std::string &text)
{
    std::vector<std::string> names;
    for (const char *word : {"WINAPI ", "WINAPIV ", "WSAAPI "}) {
        size_t at = 0, len = strlen(word);
        while ((at = text.find(word, at)) != std::string::npos) {
            size_t p = at + len;
            at = p;
            if (p > len && (isalnum((unsigned char)text[p - len - 1]) || text[p - len - 1] == '_'))
                continue;
            size_t e = p;
            while (e < text.size() && (isalnum((unsigned char)text[e]) || text[e] == '_'))
                e++;
            size_t q = e;
            while (q < text.size() && text[q] == ' ')
                q++;
            if (e > p && q < text.size() && text[q] == '(')
                names.push_back(text.substr(p, e - p));
        }
    }
    return names;
}

// The Windows headers and the DLL row their functions come from (0: any).
struct HeaderDll {
    const char *header;
    int dll;
};
const HeaderDll windows_headers[] = {
    {"winbase.h", 2}, {"winnls.h", 2},   {"wincon.h", 2},  {"wingdi.h", 0},   {"winuser.h", 4},
    {"winreg.h", 7},  {"objbase.h", 10}, {"oleauto.h", 21}, {"shellapi.h", 15}, {"shlobj.h", 15},
    {"commdlg.h", 9}, {"mmsystem.h", 8}, {"winver.h", 0},   {"winsock2.h", 5}, {"ws2tcpip.h", 5},
    {"commctrl.h", 16}, {"wininet.h", 31},
};

// Per header, a program includes it alone and takes the address of every
// declared function: each name has an extended row of the header's DLL, the
// declarations bind to the rows, and the loader finds every one in its DLL
// ("y.mem" stays away).
TEST_F(WindowsHeaders, EveryDeclaredFunctionBindsToItsDll)
{
    ASSERT_TRUE(load_function_table());
    std::set<std::string> seen;
    for (const HeaderDll &h : windows_headers) {
        std::string text = read_whole_file(folder + "include\\" + h.header);
        ASSERT_FALSE(text.empty()) << h.header;
        std::vector<std::string> names = declared_functions(text);
        EXPECT_GT(names.size(), 2u) << h.header;
        // The header alone: it includes what it needs.
        std::string source = std::string("#include <") + h.header + ">\nvoid *addresses[" +
                             std::to_string(names.size()) + "];\nint main()\n{\n";
        for (size_t i = 0; i < names.size(); i++) {
            int row = extended_row(names[i].c_str());
            EXPECT_GE(row, 0) << h.header << ": " << names[i] << " has no row";
            if (row >= 0 && h.dll)
                EXPECT_EQ(table.funs[row].dllno, h.dll) << h.header << ": " << names[i];

            EXPECT_TRUE(seen.insert(names[i]).second) << names[i] << " is declared twice";
            source += "    addresses[" + std::to_string(i) + "] = (void *)" + names[i] + ";\n";
        }
        source += "    return 0;\n}\n";
        int result = -1;
        std::string diagnostics;
        EXPECT_EQ(run_source(source, "binding.cpp", NULL, NULL, &result, &diagnostics), QV_RUN_EXE)
            << h.header << "\n" << diagnostics;
        EXPECT_FALSE(file_exists(folder + "y.mem")) << h.header << "\n" << read_whole_file(folder + "y.mem");
        DeleteFileA((folder + "y.mem").c_str());
    }
}

class WindowsReference : public WindowsHeaders, public testing::WithParamInterface<const char *> {};

// The program built by the library and by the cross g++ prints the same
// lines (compared one by one, so that a difference names its item).
TEST_P(WindowsReference, PrintsWhatTheReferenceBuildPrints)
{
    ASSERT_TRUE(load_function_table());
    std::string name = GetParam();
    DWORD code = 0;
    std::string expected = run_program_piped("\"" + program_folder() + "gcc_win_" + name + ".exe\"", &code);
    ASSERT_EQ(code, 0u);
    std::string source = read_whole_file(QV_TEST_SOURCE_DIR "tests\\modules\\programs\\" + name + ".cpp");
    ASSERT_FALSE(source.empty());
    std::string out, diagnostics;
    ASSERT_EQ(run_printing(source, (name + ".cpp").c_str(), &out, &diagnostics), QV_RUN_EXE) << diagnostics;
    expect_same_lines(expected, out);
    EXPECT_FALSE(file_exists(folder + "y.mem")) << read_whole_file(folder + "y.mem");
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsReference, testing::Values("winlayout", "winapi"));

// An object of this (g++-built) program with the layout of a COM object:
// the table's slots take the object first on the stack; nothing lies in
// front of the table.
struct NativeObject;
struct NativeTable {
    long(__stdcall *query)(NativeObject *self, const GUID *iid, void **out);
    unsigned long(__stdcall *add_ref)(NativeObject *self);
    unsigned long(__stdcall *release)(NativeObject *self);
    long(__stdcall *store)(NativeObject *self, int a, const char *text, double d);
};
struct NativeObject {
    const NativeTable *table;
    int refs;
    int a;
    char text[16];
    double d;
};

long __stdcall native_query(NativeObject *self, const GUID *iid, void **out)
{
    *out = iid->Data1 == 0x12345678 ? self : NULL;
    return *out ? 0 : (long)0x80004002;
}
unsigned long __stdcall native_add_ref(NativeObject *self)
{
    return (unsigned long)++self->refs;
}
unsigned long __stdcall native_release(NativeObject *self)
{
    return (unsigned long)--self->refs;
}
long __stdcall native_store(NativeObject *self, int a, const char *text, double d)
{
    self->a = a;
    strncpy(self->text, text, sizeof self->text - 1);
    self->d = d;
    return 77;
}

// A compiled program calls the slots of another program's object through
// interfaces with a uuid (the interface of a slot and a derived one): the
// object, the arguments and the results arrive as the native ABI has them.
TEST_F(WindowsHeaders, ComSlotsAreCalledWithTheObjectOnTheStack)
{
    ASSERT_TRUE(load_function_table());
    static const NativeTable table_ = {native_query, native_add_ref, native_release, native_store};
    NativeObject object = {&table_, 1, 0, {0}, 0};
    const char *source =
        "#include <objbase.h>\n"
        "struct declspec(uuid(\"12345678-0000-0000-C000-000000000046\")) IStore : public IUnknown {\n"
        "    virtual HRESULT STDMETHODCALLTYPE Store(int a, const char *text, double d) = 0;\n"
        "};\n"
        "int main(int argc, char **argv)\n"
        "{\n"
        "    int *out = (int *)argc;\n"
        "    IUnknown *u = (IUnknown *)out[0];\n"
        "    out[1] = u->AddRef();\n"
        "    IStore *s = 0;\n"
        "    out[2] = u->QueryInterface(__uuidof(IStore), (void **)&s);\n"
        "    out[3] = s == (IStore *)u;\n"
        "    out[4] = s->Store(-5, \"stored\", 2.5);\n"
        "    out[5] = s->Release();\n"
        "    void *none = (void *)1;\n"
        "    out[6] = u->QueryInterface(IID_IUnknown, &none);\n"
        "    out[7] = none == 0;\n"
        "    return 0;\n"
        "}\n";
    int out[8] = {(int)(intptr_t)&object};
    int result = -1;
    std::string diagnostics;
    ASSERT_EQ(run_source(source, "com.cpp", out, NULL, &result, &diagnostics), QV_RUN_EXE) << diagnostics;
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 1);
    EXPECT_EQ(out[4], 77);
    EXPECT_EQ(out[5], 1);
    EXPECT_EQ(out[6], (int)0x80004002);
    EXPECT_EQ(out[7], 1);
    EXPECT_EQ(object.a, -5);
    EXPECT_STREQ(object.text, "stored");
    EXPECT_EQ(object.d, 2.5);
}

// A native function of this program that uses a COM object through the
// table of its interface, as the system would: IPersist's GetClassID
// (slot 3) and AddRef (slot 1).
struct PersistTable {
    void *query;
    unsigned long(__stdcall *add_ref)(void *self);
    void *release;
    long(__stdcall *get_class_id)(void *self, GUID *id);
};
int __stdcall use_persist(void *object)
{
    const PersistTable *t = *(const PersistTable **)object;
    GUID id = {};
    long hr = t->get_class_id(object, &id);
    unsigned long refs = t->add_ref(object);
    return hr == 0 && id.Data1 == 0x00021401 ? (int)refs : -1;
}

// A class of the program implementing COM interfaces: its overriders run
// as the system calls them, through the first base and through an
// interface at a second base (entered through an adjustor that moves the
// object pointer), from the program and from native code; a non-stdcall
// overrider there would need another adjustor and is refused.
TEST_F(WindowsHeaders, ComInterfacesImplementedInAProgram)
{
    ASSERT_TRUE(load_function_table());
    const char *source =
        "#include <shlobj.h>\n"
        "struct Both : public IMalloc, public IPersist {\n"
        "    int refs;\n"
        "    int last;\n"
        "    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **p)\n"
        "    {\n"
        "        if (IsEqualIID(riid, IID_IPersist))\n"
        "            *p = (IPersist *)this;\n"
        "        else\n"
        "            *p = (IMalloc *)this;\n"
        "        return S_OK;\n"
        "    }\n"
        "    ULONG STDMETHODCALLTYPE AddRef(void) { return ++refs; }\n"
        "    ULONG STDMETHODCALLTYPE Release(void) { return --refs; }\n"
        "    void *STDMETHODCALLTYPE Alloc(SIZE_T cb) { return (void *)(cb + refs); }\n"
        "    void *STDMETHODCALLTYPE Realloc(void *pv, SIZE_T cb) { return pv; }\n"
        "    void STDMETHODCALLTYPE Free(void *pv) { last = (int)pv; }\n"
        "    SIZE_T STDMETHODCALLTYPE GetSize(void *pv) { return 3; }\n"
        "    int STDMETHODCALLTYPE DidAlloc(void *pv) { return 1; }\n"
        "    void STDMETHODCALLTYPE HeapMinimize(void) {}\n"
        "    HRESULT STDMETHODCALLTYPE GetClassID(CLSID *id) { *id = CLSID_ShellLink; last = -1; return S_OK; }\n"
        "};\n"
        "typedef int (WINAPI *USE)(IPersist *);\n"
        "int main(int argc, char **argv)\n"
        "{\n"
        "    int *out = (int *)argc;\n"
        "    Both b;\n"
        "    b.refs = 1;\n"
        "    b.last = 0;\n"
        "    IMalloc *m = &b;\n"
        "    IPersist *p = &b;\n"
        "    out[0] = m->AddRef();\n"
        "    out[1] = (int)m->Alloc(40);\n"
        "    m->Free((void *)9);\n"
        "    out[2] = b.last;\n"
        "    out[3] = p->AddRef();\n"
        "    IUnknown *u = 0;\n"
        "    out[4] = p->QueryInterface(IID_IPersist, (void **)&u) == S_OK && u == p;\n"
        "    CLSID id;\n"
        "    out[5] = p->GetClassID(&id) == S_OK && IsEqualCLSID(id, CLSID_ShellLink) && b.last == -1;\n"
        "    out[6] = ((USE)out[7])(p);\n"
        "    out[7] = b.refs;\n"
        "    return 0;\n"
        "}\n";
    int out[8] = {0, 0, 0, 0, 0, 0, 0, (int)(intptr_t)use_persist};
    int result = -1;
    std::string diagnostics;
    ASSERT_EQ(run_source(source, "impl.cpp", out, NULL, &result, &diagnostics), QV_RUN_EXE) << diagnostics;
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 42);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(out[3], 3) << "AddRef through the second base";
    EXPECT_EQ(out[4], 1);
    EXPECT_EQ(out[5], 1) << "GetClassID through the second base";
    EXPECT_EQ(out[6], 4) << "native calls through the second base";
    EXPECT_EQ(out[7], 4);

    // A member without a convention takes its object in ecx: the adjustor
    // moves ecx; a destructor moves its object back itself.
    const char *second =
        "#include <objbase.h>\n"
        "struct declspec(uuid(\"00000003-0000-0000-C000-000000000046\")) IPlain {\n"
        "    virtual int f(int k) = 0;\n"
        "    virtual ~IPlain() {}\n"
        "};\n"
        "struct Other { virtual void g() {} int x; };\n"
        "int gone;\n"
        "struct Both : public Other, public IPlain {\n"
        "    int f(int k) { return x * 10 + k; }\n"
        "    ~Both() { gone = x; }\n"
        "};\n"
        "int main(int argc, char **argv)\n"
        "{\n"
        "    int *out = (int *)argc;\n"
        "    Both *b = new Both;\n"
        "    b->x = 7;\n"
        "    IPlain *p = b;\n"
        "    out[0] = p->f(3);\n"
        "    delete p;\n"
        "    out[1] = gone;\n"
        "    return 0;\n"
        "}\n";
    int plain[2] = {0, 0};
    ASSERT_EQ(run_source(second, "second.cpp", plain, NULL, &result, &diagnostics), QV_RUN_EXE) << diagnostics;
    EXPECT_EQ(plain[0], 73) << "ecx member through the second base";
    EXPECT_EQ(plain[1], 7) << "virtual destructor through the second base";

    // An overrider must keep the convention the slot is called in.
    const char *mixed =
        "#include <objbase.h>\n"
        "struct declspec(uuid(\"00000003-0000-0000-C000-000000000046\")) IStd {\n"
        "    virtual int STDMETHODCALLTYPE f(int k) = 0;\n"
        "};\n"
        "struct Impl : public IStd { int f(int k) { return k; } };\n"
        "int main() { Impl i; IStd *p = &i; return p->f(1); }\n";
    CProgram program;
    EXPECT_FALSE(compile_c_program(mixed, "mixed.cpp", &program));
    EXPECT_NE(program.diagnostics.find("error C2555: 'int Impl::f(int k)' : overriding virtual function differs "
                                       "from 'virtual int stdcall IStd::f(int k) = 0' only by return type or "
                                       "calling convention"),
              std::string::npos)
        << program.diagnostics;
}

}  // namespace
