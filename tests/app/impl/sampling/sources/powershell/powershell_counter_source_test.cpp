/*
 * Runs the PowerShell counter source against shell scripts named powershell that are found through
 * PATH. FakePowerShell writes such a script into a temporary directory; the source starts it, and
 * the test compares the returned sample and any records the script left in $state. PATH, the
 * working directory and the environment belong to the whole process, so the tests put them back
 * after changing them. Covered are launch, output collection, path lookup, timeouts, output limits
 * and descriptor use.
 */
#include "app/impl/sampling/sources/powershell/powershell_counter_source.h"

#include "tests/app/impl/sampling/sources/powershell/child_process_probe.h"
#include "tests/app/parsers/counter_sample_printer.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pellora {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr auto kGenerousTimeout = 60s; // only ever reached when something is wrong

// A missing file reads as empty text, just like an empty one, so a record the script never wrote
// fails a comparison instead of throwing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so a script is complete and no
    // longer open for writing when a child executes it.
    std::ofstream(path, std::ios::binary) << text;
}

// Puts a directory first on PATH for the lifetime of the object.
class PathPrefix
{
public:
    explicit PathPrefix(const QString& directory) : saved_(qgetenv("PATH"))
    {
        // The old PATH stays behind the new entry because the scripts still need tools such as
        // cat, head and sleep.
        qputenv("PATH", QFile::encodeName(directory) + ':' + saved_);
    }
    ~PathPrefix() { qputenv("PATH", saved_); }
    PathPrefix(const PathPrefix&) = delete;
    PathPrefix& operator=(const PathPrefix&) = delete;

private:
    QByteArray saved_;
};

// A "powershell" shell script in a temporary directory put first on PATH. Scripts see the
// directory for their records and fixtures as $state.
class FakePowerShell
{
public:
    FakePowerShell() : bin_(dir_.filePath("bin")), path_(bin_) { QDir().mkpath(bin_); }

    void install(const std::string& body, const std::string& interpreter = "/bin/sh")
    {
        const std::string script = bin_.toStdString() + "/powershell";
        writeFile(script, "#!" + interpreter + "\nstate='" + state() + "'\n" + body);
        // A newly written file has no execute permission, and without it the script could not be
        // started.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    std::string state() const { return dir_.path().toStdString(); }
    std::string record(const std::string& name) const { return readFile(state() + "/" + name); }
    void fixture(const std::string& name, const std::string& text) const
    {
        writeFile(state() + "/" + name, text);
    }

private:
    // The order of these fields matters: bin_ is built from dir_, and path_ from bin_. Destruction
    // runs in reverse, so PATH is restored before the directory is deleted.
    QTemporaryDir dir_;
    QString bin_;
    PathPrefix path_;
};

std::optional<CounterSample> readOnce(std::chrono::milliseconds timeout = kGenerousTimeout,
                                      std::size_t limit = PowerShellCounterSource::kDefaultOutputLimit)
{
    PowerShellCounterSource source(timeout, limit);
    return QCoro::waitFor(source.read());
}

// The two entries add up to the sample {300, 75}: 100 + 200 received and 50 + 25 sent.
constexpr const char* kGoodJson =
    R"([{"ReceivedBytes":100,"SentBytes":50},{"ReceivedBytes":200,"SentBytes":25}])";

TEST(PowerShellCounterSource, StartsTheChildDirectlyWithTheScriptAndAClosedStdin)
{
    QTemporaryDir workingDirectory;
    const QString savedDirectory = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workingDirectory.path()));
    qputenv("PELLORA_FAKE_MARK", "inherited-environment");

    FakePowerShell fake;
    fake.install(R"(printf '%s\0' "$@" > "$state/args"
echo "$PPID" > "$state/ppid"
pwd -P > "$state/cwd"
printf '%s' "$PELLORA_FAKE_MARK" > "$state/environment"
if cat > /dev/null; then echo eof > "$state/stdin"; fi
printf '%s' ')" + std::string(kGoodJson) +
                 R"('
exit 0
)");
    const auto sample = readOnce();

    // Undone before the results are checked, and before the temporary directory, still the current
    // one, is deleted.
    ASSERT_TRUE(QDir::setCurrent(savedDirectory));
    qunsetenv("PELLORA_FAKE_MARK");
    EXPECT_EQ(sample, (CounterSample{300, 75}));
    // The script ends each argument with a NUL, so the newlines inside the last one cannot be
    // mistaken for argument breaks. The s suffix keeps those NULs in the expected string.
    EXPECT_EQ(fake.record("args"), "-NoProfile\0-Command\0"s
                                   "Get-NetAdapterStatistics |\n"
                                   "Where-Object { $_.ReceivedBytes -gt 0 } |\n"
                                   "Select-Object ReceivedBytes, SentBytes |\n"
                                   "ConvertTo-Json\n\0"s);
    EXPECT_EQ(fake.record("ppid"), std::to_string(::getpid()) + "\n") << "a shell or helper ran in between";
    EXPECT_EQ(fake.record("cwd"),
              std::filesystem::canonical(workingDirectory.path().toStdString()).string() + "\n");
    EXPECT_EQ(fake.record("environment"), "inherited-environment");
    // The script writes this only after cat has ended successfully, so stdin must be readable and
    // already at its end; one left open would keep cat waiting.
    EXPECT_EQ(fake.record("stdin"), "eof\n");
}

struct ChildCase
{
    const char* name;
    std::string body;
    std::optional<CounterSample> expected;
};

TEST(PowerShellCounterSource, CollectsBothStreamsApartAndIgnoresTheExitStatus)
{
    const std::string printGood = "printf '%s' '"s + kGoodJson + "'\n";
    // The 200000 blanks exceed Linux's default pipe buffer of 65536 bytes, so a reader that waited
    // for the exit before draining would stall the child. Invalid bytes on stderr cost the sample
    // even though stdout is good.
    const ChildCase cases[] = {
        {"non-zero exit with good JSON", printGood + "exit 3\n", CounterSample{300, 75}},
        {"killed by a signal after printing", printGood + "kill -KILL $$\n", CounterSample{300, 75}},
        {"text on stderr is not mixed into stdout", "printf 'WARNING: slow\\r\\n' >&2\n" + printGood,
         CounterSample{300, 75}},
        {"invalid UTF-8 on stderr", "printf '\\355\\240\\200' >&2\n" + printGood, std::nullopt},
        {"output arriving in pieces",
         "printf '[{\"ReceivedBytes\":1,'\nsleep 0.2\nprintf '\"SentBytes\":2}'\nsleep 0.2\nprintf ']\\n'\n",
         CounterSample{1, 2}},
        {"output far past a pipe buffer", "head -c 200000 /dev/zero | tr '\\0' ' '\n" + printGood,
         CounterSample{300, 75}},
        {"nothing printed", "exit 0\n", std::nullopt},
    };
    FakePowerShell fake;
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.install(c.body);
        EXPECT_EQ(readOnce(), c.expected);
    }
}

TEST(PowerShellCounterSource, ResolvesThePathAtEachRead)
{
    PowerShellCounterSource source(kGenerousTimeout);
    {
        FakePowerShell first;
        first.install(R"(echo '{"ReceivedBytes":1,"SentBytes":1}')");
        EXPECT_EQ(QCoro::waitFor(source.read()), (CounterSample{1, 1}));
    }
    {
        FakePowerShell second;
        second.install(R"(echo '{"ReceivedBytes":2,"SentBytes":2}')");
        EXPECT_EQ(QCoro::waitFor(source.read()), (CounterSample{2, 2}));
    }
    {
        SCOPED_TRACE("no powershell on the path");
        QTemporaryDir empty;
        const QByteArray saved = qgetenv("PATH");
        // PATH is replaced here, not prefixed, so a powershell installed on the machine cannot be
        // found either.
        qputenv("PATH", QFile::encodeName(empty.path()));
        const auto sample = QCoro::waitFor(source.read());
        qputenv("PATH", saved);
        EXPECT_EQ(sample, std::nullopt);
    }
}

TEST(PowerShellCounterSource, AChildThatCannotBeExecutedFailsWithoutWaitingOutTheTimeout)
{
    FakePowerShell fake;
    // The script exists and is executable, so the lookup succeeds and only the execution fails.
    // The 30 s bound below is half the timeout, which proves that the failure itself ended the
    // read.
    fake.install("exit 0\n", "/nonexistent/interpreter");
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(readOnce(kGenerousTimeout), std::nullopt);
    EXPECT_LT(elapsed.elapsed(), 30'000);
}

TEST(PowerShellCounterSource, AHungChildIsKilledAfterTheTimeoutAndReapedWhileTheEventLoopRuns)
{
    FakePowerShell fake;
    // exec keeps the shell's process id, so the recorded number is that of the sleeping process
    // which must be killed.
    fake.install(R"(echo $$ > "$state/pid"
exec sleep 1000
)");
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);

    EXPECT_EQ(readOnce(3s), std::nullopt);
    EXPECT_GT(ticks, 0) << "the read blocked the event loop";
    const std::string pid = fake.record("pid");
    // std::stoi below would throw on an empty record.
    ASSERT_FALSE(pid.empty()) << "the fake never ran";
    EXPECT_TRUE(isGoneAndReaped(std::stoi(pid)));
}

TEST(PowerShellCounterSource, OutputPastTheLimitFailsTheRead)
{
    constexpr std::size_t kLimit = 1024 * 1024;
    FakePowerShell fake;
    // Valid JSON padded with 2 MiB of blanks on one stream.
    fake.fixture("padded", std::string(2 * kLimit, ' ') + kGoodJson);
    fake.fixture("good", kGoodJson);
    {
        SCOPED_TRACE("stdout over the limit");
        fake.install(R"(cat "$state/padded")");
        EXPECT_EQ(readOnce(kGenerousTimeout, kLimit), std::nullopt);
        // The same output passes under a 4 MiB limit, so it was the limit and not the padding that
        // failed the read above.
        EXPECT_EQ(readOnce(kGenerousTimeout, 4 * kLimit), (CounterSample{300, 75}));
    }
    {
        SCOPED_TRACE("stderr over the limit");
        fake.install(R"(cat "$state/padded" >&2; cat "$state/good")");
        EXPECT_EQ(readOnce(kGenerousTimeout, kLimit), std::nullopt);
        EXPECT_EQ(readOnce(kGenerousTimeout, 4 * kLimit), (CounterSample{300, 75}));
    }
    {
        SCOPED_TRACE("a child flooding without end is killed and reaped");
        fake.install(R"(echo $$ > "$state/pid"
exec yes
)");
        EXPECT_EQ(readOnce(kGenerousTimeout, kLimit), std::nullopt);
        EXPECT_TRUE(isGoneAndReaped(std::stoi(fake.record("pid"))));
    }
}

std::size_t openDescriptorCount()
{
    // The iterator's own open descriptor is counted too, but equally in every call, so differences
    // between two counts stay exact.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST(PowerShellCounterSource, RepeatedReadsLeakNoDescriptors)
{
    FakePowerShell fake;
    fake.install(R"(echo '{"ReceivedBytes":1,"SentBytes":2}'; echo 'note' >&2)");
    PowerShellCounterSource source(kGenerousTimeout);
    ASSERT_EQ(QCoro::waitFor(source.read()), (CounterSample{1, 2})); // lets Qt set up what it keeps
    const std::size_t before = openDescriptorCount();
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(QCoro::waitFor(source.read()), (CounterSample{1, 2}));
    // Losing a single descriptor per read would raise the count by 40. Fewer than before is fine.
    EXPECT_LE(openDescriptorCount(), before);
}

} // namespace
} // namespace pellora
