#pragma once

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelvan_platform {

// Requests that only a phone's native side serves.
enum class PlatformMethod { liveIslandShow, liveIslandDismiss };

// Arguments of a request, keys in the order they were set.
using PlatformArguments = nlohmann::ordered_json;

// The one path by which framework code asks the operating system for phone-only services. A desktop has no
// native side: every request completes at once with no result and sends nothing.
class PlatformBridge {
public:
    template <typename T>
    static QCoro::Task<std::optional<T>> optional(PlatformMethod method, PlatformArguments arguments) {
        static_cast<void>(method);
        static_cast<void>(arguments);
        co_return std::nullopt;
    }
};

class PlatformRequests {
public:
    // {"id": "ondrix_transfer"}
    static PlatformArguments liveIslandDismiss();
};

} // namespace zelvan_platform
