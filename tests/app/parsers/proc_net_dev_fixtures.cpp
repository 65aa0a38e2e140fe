/*
 * Formats one interface line for the parser tests, with the received and sent counts as fields one
 * and nine of sixteen.
 */
#include "tests/app/parsers/proc_net_dev_fixtures.h"

#include <cstdio>

namespace pellora::fixtures {

std::string procNetDevLine(std::string_view name, unsigned long long received, unsigned long long sent)
{
    // "lo" gets four leading spaces; six or more characters get none, and the test keeps the
    // unsigned subtraction from wrapping.
    const std::string padded = std::string(name.size() < 6 ? 6 - name.size() : 0, ' ') + std::string(name);
    char line[512];
    std::snprintf(
        line, sizeof line,
        "%s:%8llu %7llu %4llu %4llu %4llu %5llu %10llu %9llu %8llu %7llu %4llu %4llu %4llu %5llu %7llu "
        "%10llu\n",
        padded.c_str(), received, 11ULL, 0ULL, 1ULL, 0ULL, 0ULL, 0ULL, 3ULL, sent, 12ULL, 0ULL, 0ULL, 0ULL,
        0ULL, 0ULL, 0ULL);
    return line;
}

} // namespace pellora::fixtures
