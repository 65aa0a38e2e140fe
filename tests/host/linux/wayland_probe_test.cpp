#include "host/platform/linux/wayland_probe.h"

#include "tests/host/linux/unix_listener.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <poll.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace pellora::host {
namespace {

using namespace std::chrono_literals;

// A compositor that stays silent is waited for this long; one that answers gets much longer, so
// that a busy machine does not fail the test.
constexpr std::chrono::milliseconds kSilentWait = 200ms;
constexpr std::chrono::milliseconds kAnswerWait = 30s;

// wl_callback.done on the probe's callback, then wl_display.delete_id of it, as a compositor replies.
const std::vector<std::uint32_t> kSyncReply{2, 12u << 16 | 0, 7, 1, 12u << 16 | 1, 2};

// Takes one connection on listener, reads the request and sends reply, from a thread of its own.
class FakeCompositor
{
public:
    FakeCompositor(const UnixListener& listener, std::vector<std::uint32_t> reply)
        : thread_([this, &listener, reply = std::move(reply)] { serve(listener.descriptor(), reply); })
    {
    }
    ~FakeCompositor()
    {
        if (thread_.joinable())
            thread_.join();
    }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    // The request the probe sent, once the connection is over.
    std::array<std::uint32_t, 3> request()
    {
        thread_.join();
        return request_;
    }

private:
    void serve(int listener, const std::vector<std::uint32_t>& reply)
    {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, int(std::chrono::milliseconds(kAnswerWait).count())) != 1)
            return;
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            return;
        if (::recv(connection, request_.data(), sizeof(request_), MSG_WAITALL) == ssize_t(sizeof(request_)) &&
            !reply.empty())
            ::send(connection, reply.data(), reply.size() * sizeof(std::uint32_t), MSG_NOSIGNAL);
        ::close(connection);
    }

    std::array<std::uint32_t, 3> request_{};
    std::thread thread_;
};

class WaylandProbe : public ::testing::Test
{
protected:
    QByteArray socketPath() const { return runtime_.filePath(QStringLiteral("wayland-test")).toLocal8Bit(); }

    QTemporaryDir runtime_;
};

TEST_F(WaylandProbe, ACompositorThatRepliesToTheSyncAnswers)
{
    const UnixListener listener(QString::fromLocal8Bit(socketPath()), UnixListener::Mode::Listening);
    ASSERT_TRUE(listener.isBound());
    FakeCompositor compositor(listener, kSyncReply);
    EXPECT_TRUE(waylandCompositorAnswers(socketPath(), kAnswerWait));
    // wl_display.sync, with the first id a client allocates for its callback.
    EXPECT_EQ(compositor.request(), (std::array<std::uint32_t, 3>{1, 12u << 16 | 0, 2}));
}

TEST_F(WaylandProbe, NoSocketDoesNotAnswer)
{
    EXPECT_FALSE(waylandCompositorAnswers(socketPath(), kSilentWait));
    EXPECT_FALSE(waylandCompositorAnswers(QByteArray(), kSilentWait));
}

TEST_F(WaylandProbe, ASocketNobodyListensOnDoesNotAnswer)
{
    const UnixListener listener(QString::fromLocal8Bit(socketPath()), UnixListener::Mode::Refusing);
    ASSERT_TRUE(listener.isBound());
    EXPECT_FALSE(waylandCompositorAnswers(socketPath(), kSilentWait));
}

TEST_F(WaylandProbe, ASocketWhoseConnectionsWaitUnansweredDoesNotAnswer)
{
    const UnixListener listener(QString::fromLocal8Bit(socketPath()), UnixListener::Mode::Listening);
    ASSERT_TRUE(listener.isBound());
    EXPECT_FALSE(waylandCompositorAnswers(socketPath(), kSilentWait));
}

struct ReplyCase
{
    const char* name;
    std::vector<std::uint32_t> reply;
};

void PrintTo(const ReplyCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class WaylandProbeReply : public WaylandProbe, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(WaylandProbeReply, AnythingButTheCallbackDoneIsNoAnswer)
{
    const UnixListener listener(QString::fromLocal8Bit(socketPath()), UnixListener::Mode::Listening);
    ASSERT_TRUE(listener.isBound());
    FakeCompositor compositor(listener, GetParam().reply);
    EXPECT_FALSE(waylandCompositorAnswers(socketPath(), kAnswerWait));
}

INSTANTIATE_TEST_SUITE_P(Replies, WaylandProbeReply,
                         ::testing::Values(ReplyCase{"HangsUp", {}},
                                           // wl_display.error: the object, a code and an empty message.
                                           ReplyCase{"DisplayError", {1, 20u << 16 | 0, 1, 0, 0}},
                                           ReplyCase{"HalfAHeader", {2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaylandSocketPath, ARelativeNameIsInTheRuntimeDirectory)
{
    EXPECT_EQ(waylandSocketPath("wayland-0", "/run/user/1000"), "/run/user/1000/wayland-0");
    EXPECT_EQ(waylandSocketPath("/tmp/compositor", "/run/user/1000"), "/tmp/compositor");
}

} // namespace
} // namespace pellora::host
