#pragma once
// HostInfo seam: the machine's host name and its first IPv4 address, as the filing service
// records them with an e-file.

#include <string>

namespace tolvar {

class HostInfo {
public:
    virtual ~HostInfo() = default;
    virtual std::string HostName() const = 0;
    // Dotted form; empty when the machine has none.
    virtual std::string FirstIPv4Address() const = 0;
};

// The host name resolved; when that gives nothing but a loopback address, the first IPv4
// address of a network interface that is up and not the loopback one.
class PosixHostInfo final : public HostInfo {
public:
    std::string HostName() const override;
    std::string FirstIPv4Address() const override;
};

class FixedHostInfo final : public HostInfo {
public:
    FixedHostInfo(std::string name, std::string address) : name_(std::move(name)), address_(std::move(address)) {}
    std::string HostName() const override { return name_; }
    std::string FirstIPv4Address() const override { return address_; }

private:
    std::string name_;
    std::string address_;
};

}  // namespace tolvar
