// Takes the place of the desktop window manager's library in the host program under test, since Wine's
// keeps no window attributes: the title-bar theme a window is given is kept as the window's property
// "ImmersiveDarkMode" (the value plus one), where the test reads it.

#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    constexpr DWORD immersiveDarkModeAttribute = 20;
    if (attribute != immersiveDarkModeAttribute)
        return S_OK;
    if (size != sizeof(BOOL))
        return E_INVALIDARG;
    const BOOL dark = *static_cast<const BOOL *>(value);
    SetPropW(window, L"ImmersiveDarkMode", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dark) + 1));
    return S_OK;
}
