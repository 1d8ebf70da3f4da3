/*
 * Turns key presses into destination indices without keeping any state; the caller supplies the
 * current index and the count.
 */
#include "vekton_ui/core/layout/navigation_keys.h"

int vekSteppedIndex(int index, int step, int count) {
    if (count <= 0)
        return 0;
    // In C++ the remainder keeps the dividend's sign, hence the added count: index 0, step -1,
    // count 5 gives -1, then 4.
    return ((index + step) % count + count) % count;
}

int vekArrowStep(int key, bool vertical) {
    switch (key) {
    case Qt::Key_Up:
        return vertical ? -1 : 0;
    case Qt::Key_Down:
        return vertical ? 1 : 0;
    case Qt::Key_Left:
        return vertical ? 0 : -1;
    case Qt::Key_Right:
        return vertical ? 0 : 1;
    default:
        return 0;
    }
}

int vekDestinationForKey(int key, Qt::KeyboardModifiers modifiers, int current, int count) {
    // A digit of the number pad counts as the same digit.
    modifiers &= ~Qt::KeypadModifier;
    if (count <= 0)
        return -1;
    // Modifiers must match exactly, so Ctrl+Alt+Tab chooses nothing.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Tab)
        return vekSteppedIndex(current, 1, count);
    // Shift turns Tab into Backtab on most platforms, but not on all.
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
        (key == Qt::Key_Backtab || key == Qt::Key_Tab))
        return vekSteppedIndex(current, -1, count);
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Ctrl+3 means index 2, which needs at least three destinations.
        const int chosen = key - Qt::Key_1;
        return chosen < count ? chosen : -1;
    }
    return -1;
}
