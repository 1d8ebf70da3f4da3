/*
 * Replaces a file's content by way of a sibling temporary file. writeAndFlush has to finish with
 * its handle closed before the move, because CreateFileW opens the temporary with share mode 0,
 * which keeps it from being renamed while the handle is open. A failure's error code is stored
 * before the cleanup in replaceFileContent calls DeleteFileW, which could change it.
 */
#include "zelvan/storage/replace_file_win32.h"

#include <windows.h>

namespace win32 {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle)
        : m_handle(handle) {}
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle() { close(); }

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    // Resets the handle even when CloseHandle fails, so a later call, the destructor's included,
    // does nothing and returns true.
    bool close() {
        const bool closed = !valid() || CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

std::optional<ReplaceFailure> writeAndFlush(const std::wstring &path, std::string_view bytes) {
    // The returned value is built before `file` is destroyed, so the destructor's CloseHandle
    // can't overwrite the error code read here.
    const auto failure = [&path](const char *step) { return ReplaceFailure{step, path, GetLastError()}; };
    FileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return failure("open");
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count: 5,368,709,120 bytes go as 4,294,967,295 and then
        // 1,073,741,825 if each write is complete. Empty input skips the loop and leaves an empty
        // file.
        const DWORD chunk = bytes.size() > MAXDWORD ? MAXDWORD : DWORD(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr))
            return failure("write");
        bytes.remove_prefix(written);
    }
    if (!FlushFileBuffers(file.get()))
        return failure("sync");
    if (!file.close())
        return failure("close");
    return std::nullopt;
}

} // namespace

std::optional<ReplaceFailure> replaceFileContent(const std::wstring &target, std::string_view bytes,
                                                 const std::function<void()> &beforeReplace) {
    const std::wstring temporary = target + L".tmp";
    std::optional<ReplaceFailure> failure;
    try {
        failure = writeAndFlush(temporary, bytes);
        if (!failure && beforeReplace)
            beforeReplace();
        if (!failure && !MoveFileExW(temporary.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            failure = ReplaceFailure{"rename", temporary, GetLastError()};
    } catch (...) {
        DeleteFileW(temporary.c_str());
        throw;
    }
    if (failure)
        DeleteFileW(temporary.c_str());
    return failure;
}

} // namespace win32
