#pragma once

#include "app/sampling/sources/proc_net_dev_parser.h"
#include "app/sampling/sources/system_counter_reader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pellora {

// Sums /proc/net/dev over the interfaces backed by a device: those whose sysfs entry does not
// resolve under devices/virtual (which drops lo, bridges, veth, tun/tap, wireguard, dummy, ifb).
// Without any such interface (a container) it counts every interface but lo. Interfaces that
// have received nothing are skipped; up or down does not matter.
class LinuxSystemCounterReader final : public SystemCounterReader
{
  public:
    explicit LinuxSystemCounterReader(std::string procNetDevPath = "/proc/net/dev",
                                      std::string sysClassNetPath = "/sys/class/net");

    std::optional<CounterSample> read() override;

  private:
    struct KnownInterface
    {
        std::string name;
        bool deviceBacked = false;
        bool seen = false;
    };

    bool readCountersFile();
    // Looks the name up in the cache, resolving its sysfs entry only the first time it is seen.
    bool isDeviceBacked(std::string_view name);
    bool resolveDeviceBacked(std::string_view name) const;

    std::string procNetDevPath_;
    std::string sysClassNetPath_;
    std::string virtualDevicesPrefix_;
    std::vector<char> buffer_;
    std::size_t length_ = 0;
    std::vector<InterfaceCounters> interfaces_;
    std::vector<bool> deviceBacked_;
    std::vector<KnownInterface> known_;
};

} // namespace pellora
