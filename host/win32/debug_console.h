#pragma once

// Opens a console for the process and points standard output and error at it.
void CreateDebugConsole();
