#pragma once

// The program's icon group: seven sizes, the window class's icon.
#define IDI_APP_ICON 101
