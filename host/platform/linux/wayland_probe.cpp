#include "host/platform/linux/wayland_probe.h"

#include <QDeadlineTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pellora::host {
namespace {

// The Wayland wire format: each message starts with the object's id, then its size in bytes in the
// upper half of a word and its opcode in the lower, in the host's byte order.
constexpr std::uint32_t kDisplayObject = 1;
constexpr std::uint32_t kCallbackObject = 2; // the first id a client allocates
constexpr std::uint32_t kSyncOpcode = 0;     // wl_display.sync(new_id callback)
constexpr std::uint32_t kDoneOpcode = 0;     // wl_callback.done(uint serial)
constexpr std::uint32_t kHeaderWords = 2;

constexpr std::uint32_t header(std::uint32_t size, std::uint32_t opcode)
{
    return size << 16 | opcode;
}

class Descriptor
{
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// Reads size bytes into buffer unless the deadline passes first or the peer ends the connection.
bool readFully(int descriptor, char* buffer, std::size_t size, const QDeadlineTimer& deadline)
{
    std::size_t done = 0;
    while (done < size) {
        pollfd readable{descriptor, POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::recv(descriptor, buffer + done, size - done, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

} // namespace

QByteArray waylandSocketPath(const QByteArray& display, const QByteArray& runtimeDirectory)
{
    return display.startsWith('/') ? display : runtimeDirectory + '/' + display;
}

bool waylandCompositorAnswers(const QByteArray& path, std::chrono::milliseconds timeout)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));

    // Not blocking: a listener whose backlog is full refuses at once rather than holding the connect.
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0 ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;

    const std::array<std::uint32_t, 3> sync{kDisplayObject, header(sizeof(sync), kSyncOpcode),
                                            kCallbackObject};
    if (::send(socket.get(), sync.data(), sizeof(sync), MSG_NOSIGNAL) != ssize_t(sizeof(sync)))
        return false;

    std::array<std::uint32_t, kHeaderWords> reply{};
    if (!readFully(socket.get(), reinterpret_cast<char*>(reply.data()), sizeof(reply),
                   QDeadlineTimer(timeout)))
        return false;
    return reply[0] == kCallbackObject && (reply[1] & 0xffff) == kDoneOpcode;
}

} // namespace pellora::host
