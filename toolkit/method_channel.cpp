/*
 * Turns typed method calls into byte messages on a router and back. A call is encoded, sent under
 * the channel's name, and the reply bytes become a MethodReply; on the answering side the handler
 * is wrapped so that it receives a decoded call and its response is encoded again. Handlers are
 * stored in the router, not in the channel.
 */
#include "toolkit/method_channel.h"

#include <exception>

namespace toolkit {
namespace {

// Keeps two silences apart: no bytes at all becomes MissingHandler, while a present but empty
// message decodes as NotImplemented.
MethodReply toReply(const BinaryReply& bytes)
{
    if (!bytes)
        return MethodReply::missingHandler();
    auto response = decodeResponse(*bytes);
    if (!response)
        return MethodReply::error({decodeErrorCode, "the reply could not be decoded", {}});
    switch (response->kind()) {
    case MethodResponse::Kind::Success:
        return MethodReply::success(response->value());
    case MethodResponse::Kind::Error:
        return MethodReply::error(response->error());
    case MethodResponse::Kind::NotImplemented:
        break;
    }
    return MethodReply::notImplemented();
}

// Free coroutines holding only what they were given, so a channel may go while they run.
QCoro::Task<MethodReply> awaitReply(QCoro::Task<BinaryReply> pending)
{
    co_return toReply(co_await pending);
}

// Takes the handler by value so that its closure stays in this frame across suspensions, even if
// the channel's handler is replaced meanwhile.
QCoro::Task<BinaryReply> answerCall(MethodChannel::MethodCallHandler handler, BinaryMessage message)
{
    auto call = decodeMethodCall(message);
    if (!call)
        co_return encodeResponse(
            MethodResponse::error({decodeErrorCode, "the call could not be decoded", {}}));
    MethodResponse response = MethodResponse::notImplemented();
    try {
        response = co_await handler(std::move(*call));
    } catch (const std::exception& error) {
        response = MethodResponse::error({handlerExceptionCode, error.what(), {}});
    } catch (...) {
        response = MethodResponse::error({handlerExceptionCode, "unknown exception", {}});
    }
    co_return encodeResponse(response);
}

} // namespace

MethodChannel::MethodChannel(MessageRouter& router, std::string name)
    : router_(&router), name_(std::move(name))
{
}

QCoro::Task<MethodReply> MethodChannel::invokeMethod(std::string method, EncodableValue arguments) const
{
    // The call is encoded before any task exists, so an exception from the codec leaves
    // invokeMethod() directly.
    return awaitReply(router_->send(name_, encodeMethodCall({std::move(method), std::move(arguments)})));
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (!handler) {
        router_->setMessageHandler(name_, {});
        return;
    }
    router_->setMessageHandler(name_, [handler = std::move(handler)](BinaryMessage message) {
        return answerCall(handler, std::move(message));
    });
}

} // namespace toolkit
