#include "app/sampling/sources/linux/system_counter_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
    virtualDevicesPrefix_ = (virtualDevices / "").string();
}

std::optional<std::span<const InterfaceReading>> LinuxSystemCounterReader::read()
{
    try {
        if (!readCountersFile() || !parseProcNetDev(std::string_view(buffer_.data(), length_), interfaces_))
            return std::nullopt;

        if (!listsSameNames())
            relist();
        readings_.clear();
        bool anyDeviceBacked = false;
        for (std::size_t i = 0; i < interfaces_.size(); ++i) {
            const InterfaceCounters& counters = interfaces_[i];
            const bool backed = isDeviceBacked(counters, known_[i]);
            readings_.push_back({counters.name, counters.received, counters.sent, backed});
            anyDeviceBacked = anyDeviceBacked || backed;
        }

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
    const int fd = ::open(procNetDevPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    length_ = 0;
    bool complete = false;
    while (true) {
        if (length_ == buffer_.size()) {
            if (buffer_.size() >= kMaximumFileSize)
                break;
            buffer_.resize(buffer_.size() * 2);
        }
        const ssize_t count = ::read(fd, buffer_.data() + length_, buffer_.size() - length_);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            complete = count == 0;
            break;
        }
        length_ += static_cast<std::size_t>(count);
    }
    ::close(fd);
    return complete;
}

bool LinuxSystemCounterReader::listsSameNames() const
{
    return !repeated_ && std::equal(interfaces_.begin(), interfaces_.end(), known_.begin(), known_.end(),
                                    [](const InterfaceCounters& counters, const KnownInterface& known) {
                                        return counters.name == known.name;
                                    });
}

void LinuxSystemCounterReader::relist()
{
    relisted_.clear();
    relistedPositions_.clear();
    repeated_ = false;
    for (const InterfaceCounters& counters : interfaces_) {
        const auto [position, first] =
            relistedPositions_.insert_or_assign(std::string(counters.name), relisted_.size());
        repeated_ = repeated_ || !first;
        const auto known = positions_.find(counters.name);
        if (first && known != positions_.end())
            relisted_.push_back(known_[known->second]);
        else
            relisted_.push_back({std::string(counters.name)});
    }
    known_.swap(relisted_);
    positions_.swap(relistedPositions_);
}

bool LinuxSystemCounterReader::isDeviceBacked(const InterfaceCounters& counters, KnownInterface& known) const
{
    if (!known.resolved || counters.received < known.received || counters.sent < known.sent)
        known.deviceBacked = resolveDeviceBacked(counters.name);
    known.resolved = true;
    known.received = counters.received;
    known.sent = counters.sent;
    return known.deviceBacked;
}

bool LinuxSystemCounterReader::resolveDeviceBacked(std::string_view name) const
{
    // An entry that cannot be read (no sysfs, or the sysfs of another namespace) counts as virtual.
    const std::filesystem::path entry = std::filesystem::path(sysClassNetPath_) / std::string(name);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(entry, error);
    if (error)
        return false;
    const std::string resolved = (entry.parent_path() / target).lexically_normal().string();
    return !resolved.starts_with(virtualDevicesPrefix_);
}

std::unique_ptr<SystemCounterReader> makeSystemCounterReader()
{
    return std::make_unique<LinuxSystemCounterReader>();
}

} // namespace pellora
