/*
 * Reopens the C output streams on a newly allocated console.
 */
#include "debug_console.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>

void CreateDebugConsole() {
    // Fails if the process already has a console, leaving its streams untouched.
    if (!AllocConsole())
        return;
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}
