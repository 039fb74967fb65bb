// ANSI/UTF-16 code-page tables.
#pragma once

// Fills both 65,536-entry tables; called once at library start-up.
void init_codepage_tables(void);
