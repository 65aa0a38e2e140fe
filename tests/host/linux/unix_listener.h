#pragma once

#include <QString>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace pellora::host {

// A Unix stream socket bound to a path in place of a display server's: one that only binds refuses
// every connection; one that also listens takes connections into its backlog and, unless someone
// accepts them, never answers.
class UnixListener
{
public:
    enum class Mode { Refusing, Listening };

    UnixListener(const QString& path, Mode mode)
        : descriptor_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const QByteArray name = path.toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (descriptor_ < 0 || name.size() >= qsizetype(sizeof(address.sun_path)))
            return;
        std::memcpy(address.sun_path, name.constData(), name.size());
        bound_ = ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                 (mode == Mode::Refusing || ::listen(descriptor_, 8) == 0);
    }
    ~UnixListener()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    UnixListener(const UnixListener&) = delete;
    UnixListener& operator=(const UnixListener&) = delete;

    bool isBound() const { return bound_; }
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
    bool bound_ = false;
};

} // namespace pellora::host
