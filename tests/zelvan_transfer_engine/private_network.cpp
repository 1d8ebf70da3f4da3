/*
 * Unshares the network namespace, then uses ioctl calls on one datagram socket to raise lo with
 * multicast on and add a multicast route through it. The first step that fails ends the run with
 * its name and the errno text; an empty string means success.
 */
#include "private_network.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString failure(const char *step) {
    return QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

void setIPv4(sockaddr *target, const char *address) {
    sockaddr_in value{};
    value.sin_family = AF_INET;
    inet_pton(AF_INET, address, &value.sin_addr);
    std::memcpy(target, &value, sizeof value);
}

} // namespace

QString enterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0)
        return failure("unshare");
    // Opened after unshare because a socket belongs to the namespace it was created in.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return failure("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        close(fd);
        return failure("SIOCGIFFLAGS");
    }
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_MULTICAST);
    if (ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
        close(fd);
        return failure("SIOCSIFFLAGS");
    }
    rtentry route{};
    setIPv4(&route.rt_dst, "224.0.0.0");
    setIPv4(&route.rt_genmask, "240.0.0.0");
    route.rt_flags = RTF_UP;
    char device[] = "lo";
    route.rt_dev = device;
    const bool routed = ioctl(fd, SIOCADDRT, &route) == 0;
    // The text is built before close, which may overwrite errno.
    const QString error = routed ? QString() : failure("SIOCADDRT");
    close(fd);
    return error;
}
