/*
 * Finds this machine's name and an IPv4 address the network can reach it by. The resolved host
 * name is used unless it is loopback. Otherwise the first interface that is up and not loopback is
 * used. The loopback address is the last choice, and empty comes back when neither lookup finds
 * anything.
 */
#include "platform/HostInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

namespace tolvar {

namespace {

std::string Dotted(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) ? std::string(text) : std::string();
}

bool IsLoopback(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

}  // namespace

std::string PosixHostInfo::HostName() const {
    char name[256] = {};
    // One byte is held back and the buffer starts zeroed, so even a cut-off name ends in a
    // terminator.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string PosixHostInfo::FirstIPv4Address() const {
    std::string loopback;
    const std::string name = HostName();
    if (!name.empty()) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0 && found != nullptr) {
            in_addr first{};
            // Only the first result is looked at, and it is copied out before the list is freed.
            std::memcpy(&first, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, sizeof first);
            freeaddrinfo(found);
            if (!IsLoopback(first)) return Dotted(first);
            loopback = Dotted(first);
        }
    }
    // Many machines name themselves 127.0.1.1; the address the network knows is an interface's.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        std::string address;
        for (ifaddrs* at = list; at != nullptr && address.empty(); at = at->ifa_next) {
            if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET) continue;
            if ((at->ifa_flags & IFF_UP) == 0 || (at->ifa_flags & IFF_LOOPBACK) != 0) continue;
            address = Dotted(reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr);
        }
        freeifaddrs(list);
        if (!address.empty()) return address;
    }
    return loopback;
}

}  // namespace tolvar
