/* qvfunc.cpp - the extended native-function table.
 *
 * Loaded kept by the library before the first compilation that restores the
 * system headers' state: main receives the address of the entry word in
 * argc and stores qv_get_function there, which the library calls once to
 * take both tables. Function row n is native position QV_INNER_BASE + 928 + n;
 * the library fills the address and handle fields.
 *
 * Compiled images carry row numbers, so both lists only grow at their end.
 * They are also the source of the self-contained stub's compiled-in copy:
 * every row is one line, { "DLL name", 0 } or { "function name", DLL row, 0 }
 * with its number in a comment, and each list ends with a line "};".
 */

static DLL_DATA qv_dll_rows[] = {
    { "msvcrt.dll", 0 },        /* 0 */
    { "qvapi.dll", 0 },         /* 1 */
    { "kernel32.dll", 0 },      /* 2 */
    { "gdi32.dll", 0 },         /* 3 */
    { "user32.dll", 0 },        /* 4 */
    { "ws2_32.dll", 0 },        /* 5 */
    { "Iphlpapi.dll", 0 },      /* 6 */
    { "advapi32.dll", 0 },      /* 7 */
    { "winmm.dll", 0 },         /* 8 */
    { "comdlg32.dll", 0 },      /* 9 */
    { "ole32.dll", 0 },         /* 10 */
    { "version.dll", 0 },       /* 11 */
    { "wsock32.dll", 0 },       /* 12 */
    { "msimg32.dll", 0 },       /* 13 */
    { "opengl32.dll", 0 },      /* 14 */
    { "shell32.dll", 0 },       /* 15 */
    { "comctl32.dll", 0 },      /* 16 */
    { "ddraw.dll", 0 },         /* 17 */
    { "dsound.dll", 0 },        /* 18 */
    { "glu32.dll", 0 },         /* 19 */
    { "glut32.dll", 0 },        /* 20 */
    { "oleaut32.dll", 0 },      /* 21 */
    { "dinput.dll", 0 },        /* 22 */
    { "dinput8.dll", 0 },       /* 23 */
    { "imm32.dll", 0 },         /* 24 */
    { "msvfw32.dll", 0 },       /* 25 */
    { "quartz.dll", 0 },        /* 26 */
    { "avifil32.dll", 0 },      /* 27 */
    { "odbc32.dll", 0 },        /* 28 */
    { "imagehlp.dll", 0 },      /* 29 */
    { "UxTheme.dll", 0 },       /* 30 */
    { "wininet.dll", 0 },       /* 31 */
};

static FUN_DATA qv_fun_rows[] = {
    { "QV_cin", 1, 0 },                         /* 928 */
    { "QV_cout", 1, 0 },                        /* 929 */
    { "QV_wcin", 1, 0 },                        /* 930 */
    { "QV_wcout", 1, 0 },                       /* 931 */
    { "QV_cio", 1, 0 },                         /* 932 */
    { "QV_test", 1, 0 },                        /* 933 */
    { "QV_RunFunction", 1, 0 },                 /* 934 */
    { "__p__timezone", 0, 0 },                  /* 935 */
    { "__p__daylight", 0, 0 },                  /* 936 */
    { "__p__tzname", 0, 0 },                    /* 937 */
    { "CreateThread", 2, 0 },                   /* 938 */
    { "GetExitCodeThread", 2, 0 },              /* 939 */
    { "WaitForSingleObject", 2, 0 },            /* 940 */
    { "CloseHandle", 2, 0 },                    /* 941 */
    { "LoadLibraryA", 2, 0 },                   /* 942 */
    { "GetProcAddress", 2, 0 },                 /* 943 */
    { "FreeLibrary", 2, 0 },                    /* 944 */
    { "GetModuleFileNameA", 2, 0 },             /* 945 */
    { "GetWindowsDirectoryA", 2, 0 },           /* 946 */
    { "GetSystemDefaultLangID", 2, 0 },         /* 947 */
    { "GetACP", 2, 0 },                         /* 948 */
    { "MultiByteToWideChar", 2, 0 },            /* 949 */
    { "GetLogicalDrives", 2, 0 },               /* 950 */
    { "GetDriveTypeA", 2, 0 },                  /* 951 */
    { "GetDiskFreeSpaceA", 2, 0 },              /* 952 */
    { "CreateFileA", 2, 0 },                    /* 953 */
    { "SetFileTime", 2, 0 },                    /* 954 */
    { "FindFirstFileA", 2, 0 },                 /* 955 */
    { "FindNextFileA", 2, 0 },                  /* 956 */
    { "FindClose", 2, 0 },                      /* 957 */
    { "SetFileAttributesA", 2, 0 },             /* 958 */
    { "GetTickCount", 2, 0 },                   /* 959 */
    { "Sleep", 2, 0 },                          /* 960 */
    { "GetLastError", 2, 0 },                   /* 961 */
    { "GetCurrentProcessId", 2, 0 },            /* 962 */
    { "GetModuleHandleA", 2, 0 },               /* 963 */
    { "GetCommandLineA", 2, 0 },                /* 964 */
    { "GetStdHandle", 2, 0 },                   /* 965 */
    { "GetConsoleMode", 2, 0 },                 /* 966 */
    { "QueryPerformanceCounter", 2, 0 },        /* 967 */
    { "QueryPerformanceFrequency", 2, 0 },      /* 968 */
    { "WideCharToMultiByte", 2, 0 },            /* 969 */
    { "ExitProcess", 2, 0 },                    /* 970 */
    { "MessageBoxA", 4, 0 },                    /* 971 */
    { "DialogBoxIndirectParamA", 4, 0 },        /* 972 */
    { "EndDialog", 4, 0 },                      /* 973 */
    { "SendMessageA", 4, 0 },                   /* 974 */
    { "GetDialogBaseUnits", 4, 0 },             /* 975 */
    { "GetSystemMetrics", 4, 0 },               /* 976 */
    { "BeginPaint", 4, 0 },                     /* 977 */
    { "EndPaint", 4, 0 },                       /* 978 */
    { "DefWindowProcA", 4, 0 },                 /* 979 */
    { "SetClassLongA", 4, 0 },                  /* 980 */
    { "GetDlgItem", 4, 0 },                     /* 981 */
    { "GetDlgItemTextA", 4, 0 },                /* 982 */
    { "SetDlgItemTextA", 4, 0 },                /* 983 */
    { "GetActiveWindow", 4, 0 },                /* 984 */
    { "CoInitialize", 10, 0 },                  /* 985 */
    { "CoCreateInstance", 10, 0 },              /* 986 */
    { "CoUninitialize", 10, 0 },                /* 987 */
    { "SHGetMalloc", 15, 0 },                   /* 988 */
    { "SHGetSpecialFolderLocation", 15, 0 },    /* 989 */
    { "SHGetPathFromIDListA", 15, 0 },          /* 990 */
    { "SHFileOperationA", 15, 0 },              /* 991 */
    { "ExtractIconA", 15, 0 },                  /* 992 */
    { "QV_ostream_insert", 1, 0 },              /* 993 */
    { "QV_istream_extract", 1, 0 },             /* 994 */
    { "QV_ios_control", 1, 0 },                 /* 995 */
};

/* Hands both tables to the library; the built-in table is not needed. */
void qv_get_function(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount, FUN_DATA *builtin,
                     int builtinCount)
{
    *pFun = qv_fun_rows;
    *pFunCount = sizeof qv_fun_rows / sizeof qv_fun_rows[0];
    *pDll = qv_dll_rows;
    *pDllCount = sizeof qv_dll_rows / sizeof qv_dll_rows[0];
}

int main(int argc, char **argv)
{
    if (argc)
        *(void **)argc = (void *)qv_get_function;
    return 0;
}
