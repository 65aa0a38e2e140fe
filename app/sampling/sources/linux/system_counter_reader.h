#pragma once

#include "app/sampling/sources/aligned_listing.h"
#include "app/sampling/sources/proc_net_dev_parser.h"
#include "app/sampling/sources/system_counter_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellora {

// Lists /proc/net/dev. Its rule counts the interfaces backed by a device: those whose sysfs entry
// does not resolve under devices/virtual (which drops lo, bridges, veth, tun/tap, wireguard, dummy,
// ifb). Without any such interface (a container) it counts every interface but lo. Interfaces that
// have received nothing are not counted; up or down does not matter. Each reading carries the
// interface's index from sysfs, so a name taken over by another interface is told apart.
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
    // What sysfs said about a name, and its counters when last listed.
    struct KnownInterface
    {
        bool deviceBacked = false;
        bool resolved = false; // deviceBacked and index hold for this name while it stays listed
        int index = 0;         // 0 where sysfs has none
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
    };

    bool readCountersFile();
    void closeCountersFile();
    // Brings what is known of a name up to date. A name that is new (or back after a read without
    // it) or whose counters fell (a reset, or another interface made under the same name) is
    // resolved again. So is one whose index changed in a listing that changed (listingChanged):
    // the kernel lists interfaces in the order of their indexes and a rename keeps an interface
    // in its place, so names that trade places change the listing, and an unchanged listing needs
    // no look-up at all.
    void refresh(const InterfaceCounters& counters, KnownInterface& known, bool listingChanged) const;
    bool resolveDeviceBacked(std::string_view name) const;
    // The index sysfs gives the name, or 0.
    int readIndex(std::string_view name) const;

    std::string procNetDevPath_;
    std::string sysClassNetPath_;
    std::string virtualDevicesPrefix_;
    // The listing stays open from one read to the next and is read again from its start: the
    // kernel makes it anew for each read from offset 0, and opening /proc/net/dev costs a path
    // walk and a dentry each time. -1 until it opens, and again after a failed read or once the
    // listing was removed or replaced.
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t length_ = 0;
    std::vector<InterfaceCounters> interfaces_;
    std::vector<InterfaceReading> readings_;
    AlignedListing<KnownInterface> known_; // the interfaces of the last read
};

} // namespace pellora
