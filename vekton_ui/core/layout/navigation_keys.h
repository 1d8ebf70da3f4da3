#pragma once

#include <Qt>

// How the keyboard moves through the destinations of a navigation rail or tab bar.

// The destination `step` places after `index` among `count`, going round at either end (0 when there are
// none).
int vekSteppedIndex(int index, int step, int count);

// The step an arrow key takes along a row (`vertical` false) or a column of destinations: -1, +1, or 0 for
// any other key.
int vekArrowStep(int key, bool vertical);

// The destination a key chooses anywhere in the window, `current` being the selected one of `count`:
// Ctrl+Tab the next and Ctrl+Shift+Tab the previous, going round; Ctrl+1 to Ctrl+9 that one. -1 for any
// other key, and for a number beyond the last destination.
int vekDestinationForKey(int key, Qt::KeyboardModifiers modifiers, int current, int count);
