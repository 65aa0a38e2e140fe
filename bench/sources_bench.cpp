// Costs of one counter read: the platform's system read, and the two pure parsers on fixed input.
#include "app/sampling/sources/powershell_output_parser.h"
#include "app/sampling/sources/proc_net_dev_parser.h"
#include "app/sampling/sources/system_counter_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pellora {
namespace {

std::string procNetDevFixture()
{
    std::string text =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
        "drop fifo colls carrier compressed\n";
    const char* names[] = {"lo", "eth0", "wlp2s0", "enp0s31f6", "docker0", "br-4f2a9c", "veth1a2b3c", "wg0"};
    unsigned long long received = 3267;
    for (const char* name : names) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%6s:%8llu %7llu %4d %4d %4d %5d %10d %9d %8llu %7llu %4d %4d %4d %5d %7d %10d\n", name,
                      received, received / 900, 0, 0, 0, 0, 0, 0, received / 3, received / 1000, 0, 0, 0, 0,
                      0, 0);
        text += line;
        received = received * 37 + 12345;
    }
    return text;
}

std::string powerShellFixture()
{
    std::string text = "[\r\n";
    for (int i = 0; i < 16; ++i) {
        text += "    {\r\n        \"ReceivedBytes\":  " + std::to_string(1'234'567'890LL * (i + 1)) +
                ",\r\n        \"SentBytes\":  " + std::to_string(98'765'432LL * (i + 1)) + "\r\n    }";
        text += i < 15 ? ",\r\n" : "\r\n";
    }
    return text + "]\r\n";
}

void systemRead(benchmark::State& state)
{
    const auto reader = makeSystemCounterReader();
    if (!reader->read()) {
        state.SkipWithError("the system counters cannot be read here");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(reader->read());
}
BENCHMARK(systemRead);

void parseProcNetDevEightInterfaces(benchmark::State& state)
{
    const std::string text = procNetDevFixture();
    std::vector<InterfaceCounters> interfaces;
    if (!parseProcNetDev(text, interfaces) || interfaces.size() != 8) {
        state.SkipWithError("fixture does not parse");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseProcNetDev(text, interfaces));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(parseProcNetDevEightInterfaces);

void parsePowerShellSixteenAdapters(benchmark::State& state)
{
    const std::string text = powerShellFixture();
    if (!parsePowerShellOutput(text, "")) {
        state.SkipWithError("fixture does not parse");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(parsePowerShellOutput(text, ""));
}
BENCHMARK(parsePowerShellSixteenAdapters);

} // namespace
} // namespace pellora

BENCHMARK_MAIN();
