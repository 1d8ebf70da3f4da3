#pragma once

#include <QString>

namespace ondrix {

// Local identifiers: a prefix and the microsecond clock, some with a secure random number after it.
QString microsecondsNow();
QString outgoingSendId(); // "out_<micros>_<random below 2^20>"
QString broadcastId();    // "broadcast_<micros>_<random below 2^20>"
QString stagedFileId();   // "<micros>_<random below 2^30>"

} // namespace ondrix
