#include "app/impl/sampling/sources/system/system_counter_reader.h"

#include "app/core/sampling/interface_deltas.h"

#include <sys/socket.h>
#include <sys/sysctl.h>
#include <sys/types.h>

#include <net/if.h>
#include <net/if_dl.h>
#include <net/if_types.h>
#include <net/route.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

namespace pellora {

namespace {

constexpr int kAttempts = 4;

// Lists the 64-bit counters of the routing table's interface list (NET_RT_IFLIST2). Its rule
// counts Ethernet-type interfaces only (wired and Wi-Fi), without loopback and point-to-point links
// or tunnels, and only those that have received something.
class DarwinSystemCounterReader final : public SystemCounterReader
{
public:
    std::optional<std::span<const InterfaceReading>> read() override
    {
        try {
            // A name listed twice fails the read.
            if (!fetchInterfaceList() || !listInterfaces() || !deltas_.update(readings_))
                return std::nullopt;
            return readings_;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

private:
    bool fetchInterfaceList()
    {
        int mib[] = {CTL_NET, PF_ROUTE, 0, 0, NET_RT_IFLIST2, 0};
        constexpr u_int kMibLength = sizeof(mib) / sizeof(mib[0]);
        // The list can grow between asking for its size and fetching it; retry with the new size.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            std::size_t needed = 0;
            if (::sysctl(mib, kMibLength, nullptr, &needed, nullptr, 0) != 0)
                return false;
            needed += needed / 8 + 1024;
            if (buffer_.size() < needed)
                buffer_.resize(needed);
            std::size_t length = buffer_.size();
            if (::sysctl(mib, kMibLength, buffer_.data(), &length, nullptr, 0) == 0) {
                length_ = length;
                return true;
            }
            if (errno != ENOMEM)
                return false;
        }
        return false;
    }

    bool listInterfaces()
    {
        readings_.clear();
        std::size_t offset = 0;
        // Every routing message starts with its length, version and type.
        constexpr std::size_t kPrefix = offsetof(if_msghdr, ifm_type) + sizeof(u_char);
        while (offset < length_) {
            if (length_ - offset < kPrefix)
                return false;
            u_short messageLength = 0;
            u_char messageType = 0;
            std::memcpy(&messageLength, buffer_.data() + offset + offsetof(if_msghdr, ifm_msglen),
                        sizeof(messageLength));
            std::memcpy(&messageType, buffer_.data() + offset + offsetof(if_msghdr, ifm_type),
                        sizeof(messageType));
            if (messageLength < kPrefix || messageLength > length_ - offset)
                return false;
            if (messageType == RTM_IFINFO2 && !addReading(offset, messageLength))
                return false;
            offset += messageLength;
        }
        return true;
    }

    // The interface message at offset: its counters, and its name from the link-layer address
    // that follows the header.
    bool addReading(std::size_t offset, std::size_t messageLength)
    {
        if (messageLength < sizeof(if_msghdr2))
            return false;
        if_msghdr2 message;
        std::memcpy(&message, buffer_.data() + offset, sizeof(message));
        constexpr std::size_t kNameAt = sizeof(if_msghdr2) + offsetof(sockaddr_dl, sdl_data);
        if ((message.ifm_addrs & RTA_IFP) == 0)
            return true; // nameless: nothing could count or choose it
        if (messageLength < kNameAt)
            return false;
        u_char nameLength = 0;
        std::memcpy(&nameLength,
                    buffer_.data() + offset + sizeof(if_msghdr2) + offsetof(sockaddr_dl, sdl_nlen),
                    sizeof(nameLength));
        if (nameLength == 0 || nameLength > messageLength - kNameAt)
            return false;

        const std::uint64_t received = message.ifm_data.ifi_ibytes;
        const std::uint64_t sent = message.ifm_data.ifi_obytes;
        const bool byRule = (message.ifm_flags & IFF_LOOPBACK) == 0 &&
                            (message.ifm_flags & IFF_POINTOPOINT) == 0 &&
                            message.ifm_data.ifi_type == IFT_ETHER;
        readings_.push_back({std::string_view(buffer_.data() + offset + kNameAt, nameLength), received, sent,
                             byRule && received != 0, message.ifm_index});
        return true;
    }

    std::vector<char> buffer_;
    std::size_t length_ = 0;
    std::vector<InterfaceReading> readings_; // names view buffer_
    InterfaceDeltas deltas_;                 // what the last read saw of each interface
};

} // namespace

std::unique_ptr<SystemCounterReader> makeSystemCounterReader()
{
    return std::make_unique<DarwinSystemCounterReader>();
}

} // namespace pellora
