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

bool addChecked(CounterSample& total, const InterfaceCounters& counters)
{
    return !__builtin_add_overflow(total.received, counters.received, &total.received) &&
           !__builtin_add_overflow(total.sent, counters.sent, &total.sent);
}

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

std::optional<CounterSample> LinuxSystemCounterReader::read()
{
    try {
        if (!readCountersFile() || !parseProcNetDev({buffer_.data(), length_}, interfaces_))
            return std::nullopt;

        for (KnownInterface& known : known_)
            known.seen = false;
        deviceBacked_.clear();
        bool anyDeviceBacked = false;
        for (const InterfaceCounters& counters : interfaces_) {
            const bool backed = isDeviceBacked(counters.name);
            deviceBacked_.push_back(backed);
            anyDeviceBacked = anyDeviceBacked || backed;
        }
        std::erase_if(known_, [](const KnownInterface& known) { return !known.seen; });

        CounterSample total;
        for (std::size_t i = 0; i < interfaces_.size(); ++i) {
            const InterfaceCounters& counters = interfaces_[i];
            const bool counted = anyDeviceBacked ? deviceBacked_[i] : counters.name != "lo";
            if (counted && counters.received != 0 && !addChecked(total, counters))
                return std::nullopt;
        }
        return total;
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

bool LinuxSystemCounterReader::isDeviceBacked(std::string_view name)
{
    const auto found = std::find_if(known_.begin(), known_.end(),
                                    [name](const KnownInterface& known) { return known.name == name; });
    if (found != known_.end()) {
        found->seen = true;
        return found->deviceBacked;
    }
    const bool backed = resolveDeviceBacked(name);
    known_.push_back({std::string(name), backed, true});
    return backed;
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
