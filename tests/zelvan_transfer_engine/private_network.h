#pragma once

#include <QString>

// Moves this test process into a network namespace of its own, in which only the loopback interface
// exists, is up, carries multicast, and routes the multicast range. Discovery tests run there so that
// no announcement ever leaves the machine. Returns an error text when the namespace cannot be made.
QString enterPrivateNetwork();
