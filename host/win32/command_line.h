#pragma once

#include <string>
#include <vector>

// The process's command-line arguments after the program's own path, in UTF-8.
std::vector<std::string> CommandLineArgumentsUtf8();

// `text` in UTF-8, read up to its terminating zero but no further than 32767 characters. None, or text
// that is not valid UTF-16 (an unpaired surrogate), gives the empty string.
std::string Utf16ToUtf8(const wchar_t *text);
