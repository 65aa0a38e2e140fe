// Costs of one counter read: the platform's system read, and the two pure parsers on fixed input.
#include "app/core/monotonic_clock.h"
#include "app/core/sampling/interface_totals.h"
#include "app/impl/sampling/sources/system/system_counter_reader.h"
#include "app/parsers/powershell_output_parser.h"
#include "app/parsers/proc_net_dev_parser.h"

#if defined(__linux__)
#include "app/impl/sampling/sources/system/linux/system_counter_reader.h"

#include <fcntl.h>
#include <unistd.h>
#endif

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace pellora {
namespace {

// Both the fixed and the generated listings begin with these two heading lines, the ones Linux
// writes before the first interface row.
constexpr const char* kProcNetDevHeader =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
    "drop fifo colls carrier compressed\n";

// Builds eight rows whose names run from 2 to 10 characters, so some are padded to the six-wide
// name column and others push the later columns right.
std::string procNetDevFixture()
{
    std::string text = kProcNetDevHeader;
    const char* names[] = {"lo", "eth0", "wlp2s0", "enp0s31f6", "docker0", "br-4f2a9c", "veth1a2b3c", "wg0"};
    unsigned long long received = 3267;
    for (const char* name : names) {
        char line[256];
        // At its minimum widths a row takes 123 characters, so 256 leaves room for long names and
        // counters; snprintf would cut a longer row and lose its newline.
        std::snprintf(line, sizeof line,
                      "%6s:%8llu %7llu %4d %4d %4d %5d %10d %9d %8llu %7llu %4d %4d %4d %5d %7d %10d\n", name,
                      received, received / 900, 0, 0, 0, 0, 0, 0, received / 3, received / 1000, 0, 0, 0, 0,
                      0, 0);
        text += line;
        // Spreads the magnitudes: 3267, then 3267 * 37 + 12345 = 133224, then 4941633, up to
        // 342696165460026 in the eighth row. From the fourth row on the received bytes outgrow
        // their eight-wide column.
        received = received * 37 + 12345;
    }
    return text;
}

// Imitates the layout of Windows PowerShell's ConvertTo-Json, with CRLF line ends and two spaces
// after each colon, for an array of 16 objects.
std::string powerShellFixture()
{
    std::string text = "[\r\n";
    for (int i = 0; i < 16; ++i) {
        // The LL suffix makes the products 64-bit: the second object already has 2469135780
        // received bytes, past a 32-bit int, and the last has 19753086240.
        text += "    {\r\n        \"ReceivedBytes\":  " + std::to_string(1'234'567'890LL * (i + 1)) +
                ",\r\n        \"SentBytes\":  " + std::to_string(98'765'432LL * (i + 1)) + "\r\n    }";
        // JSON allows no comma after the last element, so the object with i = 15 gets only the
        // line end.
        text += i < 15 ? ",\r\n" : "\r\n";
    }
    return text + "]\r\n";
}

// What SystemCounterSource::read does, without the coroutine around it: read, then total up.
std::optional<CounterSample> readTotal(SystemCounterReader& reader, InterfaceTotals& totals)
{
    const auto readings = reader.read();
    // A failed read gives nullopt and adds nothing to totals.
    return readings ? std::optional(totals.add(*readings)) : std::nullopt;
}

void systemRead(benchmark::State& state)
{
    const auto reader = makeSystemCounterReader();
    const SteadyClock clock;
    InterfaceTotals totals(clock);
    // This untimed read proves that the source works and gives totals its first readings, so the
    // loop times repeated reads on the same reader and totals.
    if (!readTotal(*reader, totals)) {
        state.SkipWithError("the system counters cannot be read here");
        // SkipWithError only marks the run as failed; the return is what leaves the function.
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(readTotal(*reader, totals));
}
BENCHMARK(systemRead);

std::string generatedName(int index)
{
    // The prefix depends on the index alone and the index stays in the name, so names never
    // collide: 0 gives eth0, 7 gives veth7, 10 gives eth10.
    return (index % 10 == 0 ? "eth" : "veth") + std::to_string(index);
}

// A /proc/net/dev listing of count interfaces, a tenth of them named eth and the rest veth; with
// traded, the second and third trade names.
std::string generatedListing(int count, bool traded = false)
{
    std::string text = kProcNetDevHeader;
    for (int i = 0; i < count; ++i) {
        const unsigned long long received = 1'000'000ULL * (i + 1);
        char line[256];
        // With traded, 3 - i turns row 1 into veth2 and row 2 into veth1 while each row keeps its
        // counters. Both names have five characters, so the traded listing has exactly as many
        // bytes as the plain one, which systemReadRelisted needs.
        std::snprintf(line, sizeof line,
                      "%6s:%8llu %7llu %4d %4d %4d %5d %10d %9d %8llu %7llu %4d %4d %4d %5d %7d %10d\n",
                      generatedName(traded && (i == 1 || i == 2) ? 3 - i : i).c_str(), received,
                      received / 1500, 0, 0, 0, 0, 0, 0, received / 4, received / 6000, 0, 0, 0, 0, 0, 0);
        text += line;
    }
    return text;
}

#if defined(__linux__)
// A /proc/net/dev listing of count interfaces and their sysfs entries under root, a tenth of them
// device-backed and the rest veths, as on a container host. Returns the listing's path.
std::filesystem::path writeGeneratedHost(const std::filesystem::path& root, int count)
{
    namespace fs = std::filesystem;
    fs::create_directories(root / "class" / "net");
    for (int i = 0; i < count; ++i) {
        const std::string name = generatedName(i);
        const std::string target =
            i % 10 == 0 ? "devices/pci0000:00/0000:00:03.0/net/" + name : "devices/virtual/net/" + name;
        fs::create_directories(root / target);
        // Indexes start at 2 and are distinct. The temporary stream closes at the end of the
        // statement, so the file is complete before a reader opens it.
        std::ofstream(root / target / "ifindex") << i + 2 << '\n';
        // The link is relative to class/net, so ../.. leads back to root and the tree resolves
        // wherever the temporary folder lies.
        fs::create_directory_symlink(fs::path("../..") / target, root / "class" / "net" / name);
    }
    const fs::path listing = root / "proc_net_dev";
    std::ofstream(listing) << generatedListing(count);
    return listing;
}

// One read of a generated listing of state.range(0) interfaces; every name is already known.
void systemReadGenerated(benchmark::State& state)
{
    // Declared first and so destroyed last: the folder is removed only after the reader that uses
    // its files is gone.
    const QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    const auto count = static_cast<int>(state.range(0));
    const std::filesystem::path listing = writeGeneratedHost(root, count);

    LinuxSystemCounterReader reader(listing.string(), (root / "class" / "net").string());
    const SteadyClock clock;
    InterfaceTotals totals(clock);
    // Besides making every name known before timing, this checks the split between listed and
    // counted interfaces. Indexes 0, 10, 20 and so on are device-backed, hence the rounding up: 8
    // interfaces give 1 counted, 64 give 7 and 500 give 50.
    if (!readTotal(reader, totals) || totals.listedNames().size() != static_cast<std::size_t>(count) ||
        totals.countedNames().size() != static_cast<std::size_t>((count + 9) / 10)) {
        state.SkipWithError("fixture does not read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(readTotal(reader, totals));
    state.counters["interfaces"] = count;
}
BENCHMARK(systemReadGenerated)->Arg(8)->Arg(64)->Arg(500);

// A read whose listing changed: two interfaces traded names since the read before, so every name's
// index is looked up again.
void systemReadRelisted(benchmark::State& state)
{
    const QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    const auto count = static_cast<int>(state.range(0));
    const std::filesystem::path listing = writeGeneratedHost(root, count);
    // Entry 0 equals what writeGeneratedHost has just put on disk; entry 1 is the same listing
    // with the two names exchanged.
    const std::string listings[] = {generatedListing(count), generatedListing(count, true)};

    LinuxSystemCounterReader reader(listing.string(), (root / "class" / "net").string());
    const SteadyClock clock;
    InterfaceTotals totals(clock);
    // Opened without O_TRUNC, because the loop overwrites the content in place through this one
    // descriptor.
    const int fd = ::open(listing.c_str(), O_WRONLY | O_CLOEXEC);
    if (!readTotal(reader, totals) || fd < 0) {
        state.SkipWithError("fixture does not read");
        return;
    }
    // Starts with the traded listing, since the file holds the plain one; the index then
    // alternates 1, 0, 1, so every iteration, the first included, reads a changed file.
    std::size_t next = 1;
    for (auto _ : state) {
        // Rewriting the file is preparation, so the timer stands still until the new text is in
        // place.
        state.PauseTiming();
        const std::string& text = listings[next];
        next = 1 - next;
        // Writing at offset 0 needs no seek between iterations, and the equal lengths of both
        // texts mean that no tail of the previous one remains.
        if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
            state.SkipWithError("fixture cannot be rewritten");
        state.ResumeTiming();
        benchmark::DoNotOptimize(readTotal(reader, totals));
    }
    ::close(fd);
    state.counters["interfaces"] = count;
}
BENCHMARK(systemReadRelisted)->Arg(8)->Arg(64)->Arg(500);

// The floor under systemReadGenerated: opening and reading the same listing, as the reader does.
void readGeneratedListingFile(benchmark::State& state)
{
    const QTemporaryDir dir;
    const std::string listing =
        writeGeneratedHost(dir.path().toStdString(), static_cast<int>(state.range(0)));
    // Allocated once outside the loop; even 500 rows of about 123 bytes fill only some 60 KB of
    // this 1 MiB.
    std::vector<char> buffer(1024 * 1024);
    for (auto _ : state) {
        const int fd = ::open(listing.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t length = 0;
        ssize_t count = 0;
        // One read may return less than the whole file, so each appends after the last until 0
        // marks the end or -1 a failure.
        while ((count = ::read(fd, buffer.data() + length, buffer.size() - length)) > 0)
            length += static_cast<std::size_t>(count);
        ::close(fd);
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(readGeneratedListingFile)->Arg(8)->Arg(64)->Arg(500);
#endif

// The parser's share of systemReadGenerated.
void parseProcNetDevGenerated(benchmark::State& state)
{
    const std::string text = generatedListing(static_cast<int>(state.range(0)));
    std::vector<InterfaceCounters> interfaces;
    // Checks the row count once before timing; the loop then hands the same vector to each call.
    if (!parseProcNetDev(text, interfaces) || interfaces.size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("fixture does not parse");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseProcNetDev(text, interfaces));
        // Makes the compiler treat the parsed counters as observed, so the writes into the vector
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(parseProcNetDevGenerated)->Arg(8)->Arg(64)->Arg(500);

void parseProcNetDevEightInterfaces(benchmark::State& state)
{
    const std::string text = procNetDevFixture();
    std::vector<InterfaceCounters> interfaces;
    // Eight is the number of names in procNetDevFixture, lo included, and has to change together
    // with that list.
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
    // Parses once untimed, so a fixture that the parser rejects is reported as an error and not
    // timed.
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
