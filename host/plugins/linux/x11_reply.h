#pragma once

#include <cstdlib>
#include <memory>

namespace pellora::host::x11 {

// An xcb reply, which the caller frees with std::free.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes ownership of an xcb reply; a null reply stays null.
template <typename Reply> ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

} // namespace pellora::host::x11
