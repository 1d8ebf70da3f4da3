/*
 * Splits the process's command line with the shell's parser and converts each entry after the
 * first from UTF-16 to UTF-8. An argument that cannot be converted stays in the list as an empty
 * string, so the positions of the others hold.
 */
#include "command_line.h"

#include <windows.h>
// shellapi.h needs the types that windows.h declares.
#include <cwchar>
#include <shellapi.h>

std::vector<std::string> CommandLineArgumentsUtf8() {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(Utf16ToUtf8(arguments[i]));
    LocalFree(arguments);
    return result;
}

std::string Utf16ToUtf8(const wchar_t *text) {
    constexpr size_t maxLength = 0x7fff;
    if (!text)
        return {};
    const int length = static_cast<int>(wcsnlen(text, maxLength));
    // The explicit length keeps the terminating zero out of the size; empty text gives 0.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string converted(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, converted.data(), size, nullptr,
                            nullptr) == 0)
        return {};
    return converted;
}
