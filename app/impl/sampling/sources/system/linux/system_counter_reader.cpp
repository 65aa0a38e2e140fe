/*
 * Reads the interface counters from a text listing and decides which interfaces count
 * automatically. Each read refills buffer_, parses it into interfaces_ and lines the rows up with
 * the last read through deltas_; sysfs is asked only about rows whose earlier answer may no longer
 * hold. The returned span points into readings_, so it is good only until the next read.
 */
#include "app/impl/sampling/sources/system/linux/system_counter_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace pellora {

namespace {

constexpr std::size_t kInitialBufferSize = 16 * 1024;
constexpr std::size_t kMaximumFileSize = 16 * 1024 * 1024;

} // namespace

LinuxSystemCounterReader::LinuxSystemCounterReader(std::string procNetDevPath, std::string sysClassNetPath)
    : procNetDevPath_(std::move(procNetDevPath)), sysClassNetPath_(std::move(sysClassNetPath)),
      buffer_(kInitialBufferSize)
{
    // sysfs links class/net/NAME to ../../devices/..., relative to the sysfs root.
    const std::filesystem::path virtualDevices =
        (std::filesystem::path(sysClassNetPath_) / ".." / ".." / "devices" / "virtual").lexically_normal();
    // Joining an empty path adds a closing slash, so only entries below the directory match. With
    // /sys/class/net as the path, the prefix is /sys/devices/virtual/.
    virtualDevicesPrefix_ = (virtualDevices / "").string();
}

LinuxSystemCounterReader::~LinuxSystemCounterReader()
{
    closeCountersFile();
}

std::optional<std::span<const InterfaceReading>> LinuxSystemCounterReader::read()
{
    try {
        // A name listed twice fails the read.
        if (!readCountersFile() || !parseProcNetDev(std::string_view(buffer_.data(), length_), interfaces_) ||
            !deltas_.lineUp(std::span<const InterfaceCounters>(interfaces_)))
            return std::nullopt;

        readings_.resize(interfaces_.size());
        // The new flags go into a second vector because resolve() still looks up deviceBacked_ by
        // the row positions of the last read.
        nextDeviceBacked_.resize(interfaces_.size());
        bool anyDeviceBacked = false;
        for (std::size_t i = 0; i < interfaces_.size(); ++i) {
            const InterfaceCounters& counters = interfaces_[i];
            const auto [deviceBacked, index] = resolve(counters, deltas_.lastPosition(i));
            nextDeviceBacked_[i] = deviceBacked;
            readings_[i] = {counters.name, counters.received, counters.sent, deviceBacked, index};
            anyDeviceBacked = anyDeviceBacked || deviceBacked;
        }
        // A second pass, since the rule depends on all rows. If eth0 is device-backed, a virtual
        // docker0 with 900 bytes received is not automatic, even while eth0 itself has received 0
        // and is left out too. With no device-backed row, all but "lo" qualify once they have
        // received something.
        for (InterfaceReading& reading : readings_) {
            const bool byRule = anyDeviceBacked ? reading.automatic : reading.name != "lo";
            reading.automatic = byRule && reading.received != 0;
        }
        // Done last, since resolve() compares with the previous read. The flags are swapped along
        // with it, so that both keep the same row order.
        deltas_.advance(readings_);
        deviceBacked_.swap(nextDeviceBacked_);
        return readings_;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool LinuxSystemCounterReader::readCountersFile()
{
    // A listing removed or replaced since it was opened is opened again by its path.
    struct stat status;
    if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || status.st_nlink == 0))
        closeCountersFile();
    if (fd_ < 0)
        fd_ = ::open(procNetDevPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    length_ = 0;
    bool complete = false;
    while (true) {
        if (length_ == buffer_.size()) {
            // Ten doublings take the buffer from 16 KiB to 16 MiB. A listing that fills even that
            // leaves complete false, so the read fails.
            if (buffer_.size() >= kMaximumFileSize)
                break;
            buffer_.resize(buffer_.size() * 2);
        }
        // The explicit offset starts each read at the beginning of the listing, although the
        // descriptor stays open between reads.
        const ssize_t count =
            ::pread(fd_, buffer_.data() + length_, buffer_.size() - length_, static_cast<off_t>(length_));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // Only a count of 0, the end of the file, makes the listing complete; an error
            // discards what was read so far.
            complete = count == 0;
            break;
        }
        length_ += static_cast<std::size_t>(count);
    }
    // A listing that failed is opened afresh for the next read.
    if (!complete)
        closeCountersFile();
    return complete;
}

void LinuxSystemCounterReader::closeCountersFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Reuses the last answer where it can. A row is stale if it is new or either counter fell, say
// received from 5000 to 100, and is then resolved afresh. If deltas_.relisted() alone is true, the
// index is read again and the link is followed only if the index changed.
std::pair<bool, int> LinuxSystemCounterReader::resolve(const InterfaceCounters& counters,
                                                       std::size_t lastPosition) const
{
    const bool listed = lastPosition != InterfaceDeltas::kNotListed;
    bool deviceBacked = listed && deviceBacked_[lastPosition] != 0;
    int index = listed ? deltas_.seenAt(lastPosition).index : 0;
    const bool stale = !listed || counters.received < deltas_.seenAt(lastPosition).received ||
                       counters.sent < deltas_.seenAt(lastPosition).sent;
    if (stale || deltas_.relisted()) {
        const int current = readIndex(counters.name);
        if (stale || current != index)
            deviceBacked = resolveDeviceBacked(counters.name);
        index = current;
    }
    return {deviceBacked, index};
}

bool LinuxSystemCounterReader::resolveDeviceBacked(std::string_view name) const
{
    // An entry that cannot be read (no sysfs, or the sysfs of another namespace) counts as virtual.
    const std::filesystem::path entry = std::filesystem::path(sysClassNetPath_) / std::string(name);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(entry, error);
    if (error)
        return false;
    // The link target is relative to the entry's directory: ../../devices/virtual/net/lo under
    // /sys/class/net becomes /sys/devices/virtual/net/lo, which has the prefix and so counts as
    // virtual.
    const std::string resolved = (entry.parent_path() / target).lexically_normal().string();
    return !resolved.starts_with(virtualDevicesPrefix_);
}

// Returns 0, which Linux gives to no interface, when the file cannot be opened, read or parsed, or
// holds a negative number.
int LinuxSystemCounterReader::readIndex(std::string_view name) const
{
    const std::string path = sysClassNetPath_ + '/' + std::string(name) + "/ifindex";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::array<char, 32> text;
    ssize_t length = -1;
    do
        length = ::read(fd, text.data(), text.size());
    while (length < 0 && errno == EINTR);
    ::close(fd);
    int index = 0;
    // The text has no terminating null, so length bounds the parse, which stops at the first
    // character that is not a digit: "2\n" gives 2.
    if (length <= 0 || std::from_chars(text.data(), text.data() + length, index).ec != std::errc{} ||
        index < 0)
        return 0;
    return index;
}

std::unique_ptr<SystemCounterReader> makeSystemCounterReader()
{
    return std::make_unique<LinuxSystemCounterReader>();
}

} // namespace pellora
