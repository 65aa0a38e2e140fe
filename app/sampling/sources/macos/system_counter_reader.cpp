/*
 * Totals the received and sent bytes of the Ethernet-type interfaces from one kernel listing. A
 * read first fetches the whole listing into a buffer, then walks it message by message and adds up
 * the interface records that qualify. The buffer is kept between reads and only grows, so a
 * separate length marks how much of it belongs to the latest listing. A failed fetch, a malformed
 * message or a sum that does not fit gives no sample instead of a partial one.
 */
#include "app/sampling/sources/system_counter_reader.h"

#include <sys/socket.h>
#include <sys/sysctl.h>
#include <sys/types.h>

#include <net/if.h>
#include <net/if_types.h>
#include <net/route.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

namespace pellora {

namespace {

constexpr int kAttempts = 4;

// Sums the 64-bit counters of the routing table's interface list (NET_RT_IFLIST2): Ethernet-type
// interfaces only (wired and Wi-Fi), without loopback and point-to-point links or tunnels.
class DarwinSystemCounterReader final : public SystemCounterReader
{
  public:
    std::optional<CounterSample> read() override
    {
        try {
            if (!fetchInterfaceList())
                return std::nullopt;
            return sumInterfaces();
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
            // Leaves headroom for interfaces that appear before the second call: a reported 8000
            // bytes becomes 8000 + 1000 + 1024 = 10024.
            needed += needed / 8 + 1024;
            if (buffer_.size() < needed)
                buffer_.resize(needed);
            // Passed in as the room available and set by sysctl to the bytes written, which can be
            // fewer than the buffer holds.
            std::size_t length = buffer_.size();
            if (::sysctl(mib, kMibLength, buffer_.data(), &length, nullptr, 0) == 0) {
                length_ = length;
                return true;
            }
            // ENOMEM means the listing outgrew the buffer, the one failure that asking for the
            // size again can cure.
            if (errno != ENOMEM)
                return false;
        }
        return false;
    }

    std::optional<CounterSample> sumInterfaces() const
    {
        CounterSample total;
        std::size_t offset = 0;
        // Every routing message starts with its length, version and type.
        constexpr std::size_t kPrefix = offsetof(if_msghdr, ifm_type) + sizeof(u_char);
        while (offset < length_) {
            if (length_ - offset < kPrefix)
                return std::nullopt;
            u_short messageLength = 0;
            u_char messageType = 0;
            std::memcpy(&messageLength, buffer_.data() + offset + offsetof(if_msghdr, ifm_msglen),
                        sizeof(messageLength));
            std::memcpy(&messageType, buffer_.data() + offset + offsetof(if_msghdr, ifm_type),
                        sizeof(messageType));
            // A length below the prefix, zero above all, could keep the walk from advancing, and
            // one beyond the remaining bytes would lead it out of the listing.
            if (messageLength < kPrefix || messageLength > length_ - offset)
                return std::nullopt;
            if (messageType == RTM_IFINFO2) {
                if (messageLength < sizeof(if_msghdr2))
                    return std::nullopt;
                if_msghdr2 message;
                // Copied out because a message in a char buffer need not be aligned for the
                // struct.
                std::memcpy(&message, buffer_.data() + offset, sizeof(message));
                if (!add(total, message))
                    return std::nullopt;
            }
            offset += messageLength;
        }
        return total;
    }

    static bool add(CounterSample& total, const if_msghdr2& message)
    {
        // True here means skipped without error; false is kept for counters that cannot be summed.
        if ((message.ifm_flags & IFF_LOOPBACK) != 0 || (message.ifm_flags & IFF_POINTOPOINT) != 0 ||
            message.ifm_data.ifi_type != IFT_ETHER)
            return true;
        const std::uint64_t received = message.ifm_data.ifi_ibytes;
        const std::uint64_t sent = message.ifm_data.ifi_obytes;
        // An interface that has received nothing is left out whole, its sent bytes included.
        if (received == 0)
            return true;
        constexpr auto kHighest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (received > kHighest || sent > kHighest)
            return false;
        // If only the sent sum overflows, the received total has already changed, so the caller
        // must drop the total on false.
        return !__builtin_add_overflow(total.received, static_cast<std::int64_t>(received),
                                       &total.received) &&
               !__builtin_add_overflow(total.sent, static_cast<std::int64_t>(sent), &total.sent);
    }

    std::vector<char> buffer_;
    std::size_t length_ = 0;
};

} // namespace

std::unique_ptr<SystemCounterReader> makeSystemCounterReader()
{
    return std::make_unique<DarwinSystemCounterReader>();
}

} // namespace pellora
