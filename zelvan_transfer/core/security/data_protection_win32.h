#pragma once

// The Windows per-user data protection calls, with standard types only, so that they build and are tested
// without Qt. Windows only.

#include <optional>
#include <string>
#include <string_view>

namespace transfer::win32 {

// `clear` sealed with CryptProtectData for the current user, never prompting; no value when the call fails.
std::optional<std::string> protectForCurrentUser(std::string_view clear);

// The clear bytes of `sealed`; no value when it was not sealed for this user on this machine, or was altered.
std::optional<std::string> unprotectForCurrentUser(std::string_view sealed);

} // namespace transfer::win32
