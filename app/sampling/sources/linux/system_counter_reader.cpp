/*
 * Reads the kernel's interface counters and marks which interfaces the automatic rule counts. Each
 * read loads the listing into a reused buffer, parses it in place, lines it up with what is known
 * of each name, and consults sysfs only for names that are new, whose counters fell, or when the
 * listing changed. The names returned point into that buffer, so a result lasts only until the
 * next read. Any failure gives nullopt.
 */
#include "app/sampling/sources/linux/system_counter_reader.h"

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
// A listing that fills this much fails even if it ends exactly there, because no read is left to
// see its end.
constexpr std::size_t kMaximumFileSize = 16 * 1024 * 1024;

} // namespace

LinuxSystemCounterReader::LinuxSystemCounterReader(std::string procNetDevPath, std::string sysClassNetPath)
    : procNetDevPath_(std::move(procNetDevPath)), sysClassNetPath_(std::move(sysClassNetPath)),
      buffer_(kInitialBufferSize)
{
    // sysfs links class/net/NAME to ../../devices/..., relative to the sysfs root.
    const std::filesystem::path virtualDevices =
        (std::filesystem::path(sysClassNetPath_) / ".." / ".." / "devices" / "virtual").lexically_normal();
    // The empty last part adds a trailing slash, so the prefix matches only paths inside the
    // directory: /sys/class/net gives /sys/devices/virtual/.
    virtualDevicesPrefix_ = (virtualDevices / "").string();
}

LinuxSystemCounterReader::~LinuxSystemCounterReader()
{
    closeCountersFile();
}

std::optional<std::span<const InterfaceReading>> LinuxSystemCounterReader::read()
{
    // Allocation and path handling can throw; that becomes a failed read like the others.
    try {
        // A name listed twice fails the read, as it would fail the totals.
        if (!readCountersFile() || !parseProcNetDev(std::string_view(buffer_.data(), length_), interfaces_) ||
            !known_.lineUp(std::span<const InterfaceCounters>(interfaces_)))
            return std::nullopt;

        const std::span<KnownInterface> known = known_.states();
        readings_.resize(interfaces_.size());
        bool anyDeviceBacked = false;
        for (std::size_t i = 0; i < interfaces_.size(); ++i) {
            const InterfaceCounters& counters = interfaces_[i];
            refresh(counters, known[i], known_.relisted());
            readings_[i] = {counters.name, counters.received, counters.sent, known[i].deviceBacked,
                            known[i].index};
            anyDeviceBacked = anyDeviceBacked || known[i].deviceBacked;
        }
        // Keeping the lining up comes after the refresh, so the next read compares against these
        // counters and indexes.
        known_.keep();

        // This needs a second pass because the rule depends on the whole listing: with no
        // device-backed interface at all, every one but lo qualifies. Until here automatic holds
        // just the device-backed flag.
        for (InterfaceReading& reading : readings_) {
            const bool byRule = anyDeviceBacked ? reading.automatic : reading.name != "lo";
            reading.automatic = byRule && reading.received != 0;
        }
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
            if (buffer_.size() >= kMaximumFileSize)
                break;
            buffer_.resize(buffer_.size() * 2);
        }
        // The explicit offset rereads the listing from its start each time, though the descriptor
        // stays open between reads.
        const ssize_t count =
            ::pread(fd_, buffer_.data() + length_, buffer_.size() - length_, static_cast<off_t>(length_));
        if (count < 0 && errno == EINTR)
            continue;
        // Only a count of 0, the end of the file, makes the text complete; after an error the
        // partial text is not parsed.
        if (count <= 0) {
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

void LinuxSystemCounterReader::refresh(const InterfaceCounters& counters, KnownInterface& known,
                                       bool listingChanged) const
{
    // A counter that fell may mean another interface has taken the name, so the kept answer is no
    // longer relied on.
    const bool stale = !known.resolved || counters.received < known.received || counters.sent < known.sent;
    if (stale || listingChanged) {
        const int index = readIndex(counters.name);
        // A listing that merely changed order or gained a name costs one index read per known
        // interface; the link is followed again only if the index differs.
        if (stale || index != known.index)
            known.deviceBacked = resolveDeviceBacked(counters.name);
        known.index = index;
    }
    known.resolved = true;
    known.received = counters.received;
    known.sent = counters.sent;
}

bool LinuxSystemCounterReader::resolveDeviceBacked(std::string_view name) const
{
    // An entry that cannot be read (no sysfs, or the sysfs of another namespace) counts as virtual.
    const std::filesystem::path entry = std::filesystem::path(sysClassNetPath_) / std::string(name);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(entry, error);
    if (error)
        return false;
    // The link is relative to the directory holding the entry: ../../devices/virtual/net/lo under
    // /sys/class/net becomes /sys/devices/virtual/net/lo, which has the prefix and so is not
    // device backed.
    const std::string resolved = (entry.parent_path() / target).lexically_normal().string();
    return !resolved.starts_with(virtualDevicesPrefix_);
}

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
    // Parsing stops at the first non-digit, so "7" and a newline give 7. Unreadable, malformed or
    // negative text gives 0, the value for no index.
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
