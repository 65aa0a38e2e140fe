#pragma once

#include "toolkit/encodable_value.h"
#include "toolkit/message_router.h"
#include "toolkit/standard_codec.h"
#include "toolkit/toolkit_export.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>
#include <utility>

namespace toolkit {

// What a caller gets back.
class MethodReply final
{
public:
    enum class Kind { Success, Error, NotImplemented, MissingHandler };

    // No reply: the channel had no handler.
    MethodReply() = default;

    static MethodReply success(EncodableValue value)
    {
        MethodReply reply(Kind::Success);
        reply.value_ = std::move(value);
        return reply;
    }
    static MethodReply error(MethodError error)
    {
        MethodReply reply(Kind::Error);
        reply.error_ = std::move(error);
        return reply;
    }
    static MethodReply notImplemented() { return MethodReply(Kind::NotImplemented); }
    static MethodReply missingHandler() { return MethodReply(Kind::MissingHandler); }

    Kind kind() const { return kind_; }
    bool isSuccess() const { return kind_ == Kind::Success; }
    // Null unless kind() is Success.
    const EncodableValue& value() const { return value_; }
    // Empty unless kind() is Error.
    const MethodError& error() const { return error_; }

private:
    explicit MethodReply(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::MissingHandler;
    EncodableValue value_;
    MethodError error_;
};

// Error codes the channel itself answers with.
inline constexpr const char* decodeErrorCode = "decode-error";
inline constexpr const char* handlerExceptionCode = "handler-exception";

// Method calls over one named channel of a router, in the standard method codec. A channel is a
// light handle: copies, and channels of the same name on the same router, are one channel.
//
// Replies always arrive from the event loop, never inside invokeMethod(). Undecodable reply bytes
// give an Error with decodeErrorCode, and a handler that throws answers an Error with
// handlerExceptionCode. A call still in flight when the router is destroyed completes with
// MissingHandler from the event loop; the awaiting coroutine keeps no reference to the channel or
// the router, so either may go while a call is in flight.
class TOOLKIT_EXPORT MethodChannel final
{
public:
    using MethodCallHandler = std::function<QCoro::Task<MethodResponse>(MethodCall)>;

    MethodChannel(MessageRouter& router, std::string name);

    const std::string& name() const { return name_; }

    QCoro::Task<MethodReply> invokeMethod(std::string method, EncodableValue arguments = {}) const;
    // Replaces the channel's handler; an empty function removes it.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    MessageRouter* router_;
    std::string name_;
};

} // namespace toolkit
