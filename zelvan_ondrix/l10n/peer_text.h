#pragma once

#include <QString>

namespace ondrix {

// A text a peer chose (a file name, a device name), made safe to set beside the screen's own words. Direction
// marks in it, or right-to-left letters, would otherwise reorder what follows: a name holding a right-to-left
// override shows the size after it as "B 01". Such a text is wrapped in a directional isolate; any other text
// comes back unchanged.
QString peerText(const QString &text);

} // namespace ondrix
