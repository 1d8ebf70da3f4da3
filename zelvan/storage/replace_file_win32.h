#pragma once

// The Windows calls of the replace-by-rename writer, with standard types only, so that they build and are
// tested without Qt. Windows only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// The step of a replacement that failed, the file it failed on and the system's error code.
struct ReplaceFailure {
    std::string step;
    std::wstring path;
    unsigned long errorCode = 0;
};

// Replaces the whole content of `target` with `bytes`: they go to "<target>.tmp", which is flushed to the
// disk and moved over the target in one write-through move, so the target holds either the old or the new
// bytes at every moment. On failure the temporary file is deleted and the target is left as it was.
// `beforeReplace` runs between the flush and the move; an exception from it deletes the temporary file too
// and propagates.
std::optional<ReplaceFailure> replaceFileContent(const std::wstring &target, std::string_view bytes,
                                                 const std::function<void()> &beforeReplace = {});

} // namespace win32
