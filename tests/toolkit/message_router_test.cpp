/*
 * Checks that an exception in a message handler ends as an empty reply for the sender and one
 * logged warning, without reaching the code that awaits the reply.
 */
#include "toolkit/message_router.h"

#include "tests/support/logged_messages.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace toolkit;

namespace {

TEST(MessageRouter, AHandlerThatThrowsGivesNoReplyAndOneWarning)
{
    MessageRouter router;
    router.setMessageHandler("pellora/test", [](BinaryMessage) -> QCoro::Task<BinaryReply> {
        throw std::runtime_error("handler broke");
        // Unreachable, but it makes the lambda a coroutine, so the exception is raised inside the
        // task.
        co_return BinaryReply{};
    });
    pellora::testing::LoggedMessages messages;
    EXPECT_EQ(QCoro::waitFor(router.send("pellora/test", {1, 2})), std::nullopt);
    EXPECT_EQ(messages.take(),
              QStringList{QStringLiteral(
                  "pellora.toolkit: the handler of channel pellora/test threw; the sender gets no reply")});
}

} // namespace
