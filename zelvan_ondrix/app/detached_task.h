#pragma once

#include <QCoro/QCoroTask>

namespace ondrix {

// Runs `task` to its end without anyone waiting for it; a failure goes to the debug log, never further.
void detach(QCoro::Task<> task, const char *what);

} // namespace ondrix
