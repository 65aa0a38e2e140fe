#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace pellora {

// The state letter of pid from /proc (R, S, Z, ...), or 0 when there is no such process.
inline char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.empty())
        return 0;
    return text[text.rfind(')') + 2];
}

// True when pid is neither running nor a zombie child of this process. It only looks: WNOWAIT
// leaves a zombie as it is, so only a wait by the code under test can make this true.
inline bool isGoneAndReaped(pid_t pid)
{
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT | __WALL) != -1 ||
        errno != ECHILD)
        return false;
    // The number may already belong to an unrelated process; it must not be ours.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.empty())
        return true;
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent != ::getpid();
}

} // namespace pellora
