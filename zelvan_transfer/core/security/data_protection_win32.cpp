/*
 * Seals and unseals byte strings with the Windows data protection API for the current user. Both
 * public functions hand a small lambda to one shared helper, which wraps the input in a blob,
 * makes the call and copies the result out.
 */
#include "zelvan_transfer/core/security/data_protection_win32.h"

#include <windows.h>
// dpapi.h needs the types that windows.h declares.
#include <dpapi.h>

namespace transfer::win32 {

namespace {

// Runs CryptProtectData or CryptUnprotectData over `input`; no value when the call fails.
template <typename Call>
std::optional<std::string> transformBlob(std::string_view input, Call call) {
    DATA_BLOB in{DWORD(input.size()), reinterpret_cast<BYTE *>(const_cast<char *>(input.data()))};
    DATA_BLOB out{};
    if (!call(&in, &out))
        return std::nullopt;
    std::string result(reinterpret_cast<const char *>(out.pbData), out.cbData);
    // Windows allocates the output and leaves it to the caller to free. It is wiped first because
    // after unsealing it holds the clear bytes.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

} // namespace

std::optional<std::string> protectForCurrentUser(std::string_view clear) {
    return transformBlob(clear, [](DATA_BLOB *in, DATA_BLOB *out) {
        return CryptProtectData(in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out);
    });
}

std::optional<std::string> unprotectForCurrentUser(std::string_view sealed) {
    return transformBlob(sealed, [](DATA_BLOB *in, DATA_BLOB *out) {
        return CryptUnprotectData(in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out);
    });
}

} // namespace transfer::win32
