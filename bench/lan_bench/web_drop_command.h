#pragma once

#include <QStringList>

// `lan_bench webdrop --save DIR --mode send|receive [--pin PIN] [--port N] [--alias NAME] [PATH...]`: runs a
// Web Drop server offering PATH... (send mode) or taking uploads into DIR (receive mode), prints one line
// {"url":"http://127.0.0.1:<port>/d/<token>"} once listening, and runs until the event loop is quit; then
// prints {"longestLoopStallMs":<ms>}, the longest time the event loop was held up while it ran.
// `arguments` are those after the command's name. Returns the exit code.
int runWebDropCommand(const QStringList &arguments);
