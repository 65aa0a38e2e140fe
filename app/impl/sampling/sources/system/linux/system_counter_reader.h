#pragma once

#include "app/core/sampling/interface_deltas.h"
#include "app/impl/sampling/sources/system/system_counter_reader.h"
#include "app/parsers/proc_net_dev_parser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellora {

// Lists /proc/net/dev. Its rule counts the interfaces backed by a device: those whose sysfs entry
// does not resolve under devices/virtual (which drops lo, bridges, veth, tun/tap, wireguard, dummy,
// ifb). Without any such interface (a container) it counts every interface but lo. Interfaces that
// have received nothing are not counted; up or down does not matter. Each reading carries the
// interface's index from sysfs, so a name taken over by another interface is told apart, and
// what it moved since the last read.
class LinuxSystemCounterReader final : public SystemCounterReader
{
public:
    explicit LinuxSystemCounterReader(std::string procNetDevPath = "/proc/net/dev",
                                      std::string sysClassNetPath = "/sys/class/net");
    ~LinuxSystemCounterReader() override;
    LinuxSystemCounterReader(const LinuxSystemCounterReader&) = delete;
    LinuxSystemCounterReader& operator=(const LinuxSystemCounterReader&) = delete;

    std::optional<std::span<const InterfaceReading>> read() override;

private:
    bool readCountersFile();
    void closeCountersFile();
    // Whether the name is device-backed and its index, from what the last read saw of it
    // (lastPosition). A name that is new (or back after a read without it) or whose counters fell
    // (a reset, or another interface made under the same name) is looked up again. So is one whose
    // index changed in a listing that changed: the kernel lists interfaces in the order of their
    // indexes and a rename keeps an interface in its place, so names that trade places change the
    // listing, and an unchanged listing needs no look-up at all.
    std::pair<bool, int> resolve(const InterfaceCounters& counters, std::size_t lastPosition) const;
    bool resolveDeviceBacked(std::string_view name) const;
    // The index sysfs gives the name, or 0.
    int readIndex(std::string_view name) const;

    std::string procNetDevPath_;
    std::string sysClassNetPath_;
    std::string virtualDevicesPrefix_;
    // The listing stays open from one read to the next and is read again from its start: the
    // kernel makes it anew for each read from offset 0, while opening it walks /proc/self/net
    // and makes its dentries each time, about 80 µs a read in the running program (a quarter of
    // its idle CPU, 4 % of it with traffic). -1 until it opens, and again after a failed read or
    // once the listing was removed or replaced.
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t length_ = 0;
    std::vector<InterfaceCounters> interfaces_;
    std::vector<InterfaceReading> readings_;
    InterfaceDeltas deltas_;         // what the last read saw of each interface
    std::vector<char> deviceBacked_; // for each interface of the last read
    std::vector<char> nextDeviceBacked_;
};

} // namespace pellora
