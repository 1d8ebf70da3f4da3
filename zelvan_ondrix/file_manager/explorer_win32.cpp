/*
 * Launches explorer.exe on one path and hands back either an owned process handle or a system
 * error code. startExplorer locates the program, shapes the path into explorer's argument, quotes
 * both pieces into one command line and creates the process. A caller that waits on the handle
 * must keep the StartedProcess alive until then, because its destructor closes the handle.
 */
#include "zelvan_ondrix/file_manager/explorer_win32.h"

#include <algorithm>
#include <utility>
#include <windows.h>

namespace ondrix::win32 {

namespace {

std::wstring explorerProgram() {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetWindowsDirectoryW(folder.data(), UINT(folder.size()));
    // Zero means the call failed. When the buffer is too small, the result is the size needed and
    // no path was copied, so neither case may reach the resize below.
    if (length == 0 || length >= folder.size())
        return {};
    folder.resize(length);
    return folder + L"\\explorer.exe";
}

} // namespace

std::wstring explorerArgument(ExplorerRequest request, std::wstring_view path) {
    std::wstring nativePath(path);
    std::replace(nativePath.begin(), nativePath.end(), L'/', L'\\');
    return request == ExplorerRequest::Select ? L"/select," + nativePath : nativePath;
}

std::wstring quoteCommandLineArgument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    // Backslashes are literal except in a run that ends at a quote; such a run is doubled, and so is the
    // run before the closing quote.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A quote after n backslashes gets 2n + 1 of them, the last escaping the quote itself: one
        // backslash and a quote become three and a quote. Before any other character the run is
        // written unchanged.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The source is left with null, so that only the new owner closes the handle.
StartedProcess::StartedProcess(StartedProcess &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_errorCode(other.m_errorCode) {}

StartedProcess::~StartedProcess() {
    if (m_handle)
        CloseHandle(m_handle);
}

StartedProcess startExplorer(ExplorerRequest request, std::wstring_view path) {
    const std::wstring program = explorerProgram();
    if (program.empty())
        return {nullptr, GetLastError()};
    // This string must stay writable, since CreateProcessW may modify the command line it is
    // given.
    std::wstring commandLine =
        quoteCommandLineArgument(program) + L" " + quoteCommandLineArgument(explorerArgument(request, path));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return {nullptr, GetLastError()};
    // Only the process is waited for; closing the thread's handle does not stop the thread.
    CloseHandle(started.hThread);
    return {started.hProcess, ERROR_SUCCESS};
}

} // namespace ondrix::win32
