#pragma once

#include <initializer_list>

// Quits the application's event loop when one of the signals arrives, from the loop itself (the handler
// only writes to a pipe that the loop watches).
void quitOnSignals(std::initializer_list<int> signals);
