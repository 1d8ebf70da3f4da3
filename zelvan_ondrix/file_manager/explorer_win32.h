#pragma once

// Starting explorer on Windows, with standard types only, so that it builds and is tested without Qt.
// Windows only.

#include <string>
#include <string_view>

namespace ondrix::win32 {

enum class ExplorerRequest {
    Open,   // open the file with its program
    Select, // show the file selected in its folder
};

// explorer's one argument for `request` on `path`: the path, or "/select," and the path; slashes become
// backslashes, since explorer takes a path with forward slashes for no path at all.
std::wstring explorerArgument(ExplorerRequest request, std::wstring_view path);

// `argument` written for a command line so that the standard split of a command line gives it back whole.
std::wstring quoteCommandLineArgument(std::wstring_view argument);

// A started process, or the system's error code when it could not start. Closes its handle when it goes.
class StartedProcess {
public:
    StartedProcess(void *handle, unsigned long errorCode)
        : m_handle(handle)
        , m_errorCode(errorCode) {}
    StartedProcess(StartedProcess &&other) noexcept;
    StartedProcess &operator=(StartedProcess &&) = delete;
    ~StartedProcess();

    explicit operator bool() const { return m_handle != nullptr; }
    // The process handle, signalled when the process ends.
    void *handle() const { return m_handle; }
    unsigned long errorCode() const { return m_errorCode; }

private:
    void *m_handle;
    unsigned long m_errorCode;
};

// Starts explorer.exe of the Windows folder (never a program of that name elsewhere, and never through a
// shell) with the argument for `request` on `path`.
StartedProcess startExplorer(ExplorerRequest request, std::wstring_view path);

} // namespace ondrix::win32
