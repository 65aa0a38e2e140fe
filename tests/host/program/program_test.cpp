// Starts the built pellora as a child process and checks what a user sees from outside: its exit
// status and what it writes.
#include "tests/host/linux/unix_listener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Failure messages show the text, not the code units.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The limit of each single wait, not of a whole test: starting a child and waiting for its end may
// together take twice as long.
constexpr int kWaitMs = 60'000;

// What a child left behind. The status is its exit code, or -1 after a crash or a kill, which none
// of the expected statuses 0, 1 and 2 can match.
struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

// The environment of this test less every display, with a runtime directory of its own so that no
// other pellora, a user's or another test's, is found running.
QProcessEnvironment isolatedEnvironment(const QString& runtimeDirectory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory);
    return environment;
}

// Works on a copy, so the caller's environment stays without a platform.
QProcessEnvironment offscreen(QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// ASSERT_TRUE needs a function that returns void, and it leaves only this one: after a failed
// start the caller goes on, and finish then records a failure too.
void start(QProcess& process, const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment)
{
    // The child gets its environment at the moment it starts, so this has to come first.
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(kWaitMs)) << process.errorString().toStdString();
}

// Reads both streams only after the child has ended, so that they are complete. A child that
// overruns the limit is recorded as a failure, and what it wrote so far is still returned.
Outcome finish(QProcess& process)
{
    EXPECT_TRUE(process.waitForFinished(kWaitMs)) << "still running";
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The process is local: a child that is still running after the limit is killed when this function
// returns.
Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    start(process, program, arguments, environment);
    return finish(process);
}

// One newline in all, at the very end. "a\n" passes, while an empty text, "a" and "a\nb\n" do not.
// A lone newline passes as well, so the callers also check what the line says.
bool isOneLine(const QString& text)
{
    return text.endsWith(u'\n') && text.count(u'\n') == 1;
}

class Program : public ::testing::Test
{
protected:
    QTemporaryDir runtime_;
    // Has to be declared after runtime_, because members are initialised in order of declaration
    // and this one needs the folder's path.
    QProcessEnvironment environment_ = isolatedEnvironment(runtime_.path());
};

// Empty texts mean different things here: an empty outContains matches whatever is written to
// standard output, while an empty errContains demands that nothing is written to standard error.
struct CommandLineCase
{
    QStringList arguments;
    int status;
    QString outContains;
    QString errContains;
};

// GoogleTest finds this through the namespace of CommandLineCase, so both have to stay in the same
// one. Without it a failure would show the raw bytes of the case.
void PrintTo(const CommandLineCase& testCase, std::ostream* out)
{
    *out << testCase.arguments.join(u' ').toStdString();
}

class CommandLine : public Program, public ::testing::WithParamInterface<CommandLineCase>
{
};

// No display in the environment: none of these may need one.
TEST_P(CommandLine, AnswersWithoutADisplay)
{
    const CommandLineCase& expected = GetParam();
    const Outcome outcome = run(QStringLiteral(PELLORA_PROGRAM), expected.arguments, environment_);
    EXPECT_EQ(outcome.status, expected.status) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.contains(expected.outContains)) << outcome.out.toStdString();
    if (expected.errContains.isEmpty()) {
        EXPECT_EQ(outcome.err, QString());
    } else {
        EXPECT_TRUE(outcome.err.contains(expected.errContains)) << outcome.err.toStdString();
    }
    // A refused command line may write to standard error only, so that a script reading the output
    // gets nothing.
    if (expected.status != 0) {
        EXPECT_EQ(outcome.out, QString());
    }
}

// The literals around PELLORA_VERSION are joined into one before the string is made: a version of
// 1.2.3 would give "pellora 1.2.3" and a newline.
const QString kVersionLine = QStringLiteral("pellora " PELLORA_VERSION "\n");

// Each case looks for one text, which is why --help and --frobnicate appear more than once. In the
// last case the unknown option outweighs the --help after it: status 2 and no help on standard
// output. The tests are numbered by position, so a case inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(CommandLineCase{{QStringLiteral("--help")}, 0, QStringLiteral("--version"), {}},
                      CommandLineCase{{QStringLiteral("-h")}, 0, QStringLiteral("Usage: "), {}},
                      CommandLineCase{{QStringLiteral("--version")}, 0, kVersionLine, {}},
                      CommandLineCase{{QStringLiteral("-v")}, 0, kVersionLine, {}},
                      CommandLineCase{{QStringLiteral("--help")}, 0, QStringLiteral("--history"), {}},
                      CommandLineCase{{QStringLiteral("--history"), QStringLiteral("--usage")},
                                      2,
                                      {},
                                      QStringLiteral("--history and --usage cannot be given together.")},
                      CommandLineCase{{QStringLiteral("--frobnicate")}, 2, {}, QStringLiteral("frobnicate")},
                      CommandLineCase{{QStringLiteral("--frobnicate")}, 2, {}, QStringLiteral("Usage: ")},
                      CommandLineCase{
                          {QStringLiteral("-x"), QStringLiteral("--help")}, 2, {}, QStringLiteral("'x'")}));

// The command line cases only look for the version line somewhere in the output; this comparison
// rules out anything around it.
TEST_F(Program, VersionIsTheWholeOutput)
{
    const Outcome outcome = run(QStringLiteral(PELLORA_PROGRAM), {QStringLiteral("--version")}, environment_);
    EXPECT_EQ(outcome.out, kVersionLine);
}

TEST_F(Program, UnknownOptionPrintsTheUsageLineAndTheOption)
{
    const Outcome outcome =
        run(QStringLiteral(PELLORA_PROGRAM), {QStringLiteral("--frobnicate")}, environment_);
    // Splitting at newlines leaves an empty piece after the last one, which is dropped here, so
    // two lines give two entries. The size is asserted before the entries are read, since an index
    // beyond the end must not be used.
    const QStringList lines = outcome.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << outcome.err.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("frobnicate")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Usage: ")));
}

struct DisplayCase
{
    // Becomes the last part of the test's name, such as Unset, so it has to be unique in its list
    // and made of letters, digits and underscores.
    const char* name;
    const char* display;
};

class NoDisplay : public Program, public ::testing::WithParamInterface<DisplayCase>
{
};

TEST_P(NoDisplay, EndsWithOneLineAskingForAGraphicalSession)
{
    // For an empty text DISPLAY stays out of the environment altogether, instead of being set to
    // nothing.
    if (*GetParam().display)
        environment_.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(GetParam().display));
    const Outcome outcome = run(QStringLiteral(PELLORA_PROGRAM), {}, environment_);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(isOneLine(outcome.err)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("graphical session"))) << outcome.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Session, NoDisplay,
                         ::testing::Values(DisplayCase{"Unset", ""}, DisplayCase{"Unreachable", ":4093"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt declares it fatal that it has no such platform plug-in.
TEST_F(Program, APlatformWithoutAPluginEndsWithOneLineOfItsOwn)
{
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nonexistentplugin"));
    const Outcome outcome = run(QStringLiteral(PELLORA_PROGRAM), {}, environment_);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(isOneLine(outcome.err)) << outcome.err.toStdString();
    // A missing display also ends with status 1 and one line, so the start of the line and the
    // plug-in's name are what tell the two ends apart.
    EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("pellora could not start: ")))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("nonexistentplugin"))) << outcome.err.toStdString();
    EXPECT_FALSE(outcome.err.contains(QStringLiteral("Reinstall"))) << outcome.err.toStdString();
}

// A copy of pellora and the toolkit in an installed layout (bin/ and lib/pellora/) of its own.
class Relocated : public Program
{
protected:
    // Puts the program and the toolkit library side by side in bin, without an App library: each
    // test adds one to bin or to lib/pellora, or goes without.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(prefix_.path()).mkpath(QStringLiteral("bin")));
        // The copy keeps the permissions of the original, so it can be executed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELLORA_PROGRAM), program()));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(PELLORA_TOOLKIT_LIBRARY),
                        bin() + u'/' + QFileInfo(QStringLiteral(PELLORA_TOOLKIT_LIBRARY)).fileName()));
        // Lets the program get past the choice of a display. A derived fixture that wants another
        // platform has to change this after calling this SetUp.
        environment_ = offscreen(environment_);
    }

    QString bin() const { return prefix_.path() + QStringLiteral("/bin"); }
    QString program() const { return bin() + QStringLiteral("/pellora"); }

    QTemporaryDir prefix_;
};

TEST_F(Relocated, WithoutTheAppLibraryEndsWithOneLineNamingWhereItLooked)
{
    const Outcome outcome = run(program(), {}, environment_);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(isOneLine(outcome.err)) << outcome.err.toStdString();
    // Both places have to be named: with a prefix of /tmp/x these are /tmp/x/bin and
    // /tmp/x/lib/pellora.
    EXPECT_TRUE(outcome.err.contains(bin())) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(prefix_.path() + QStringLiteral("/lib/pellora")))
        << outcome.err.toStdString();
}

// Qt looks for its plug-ins where qt.conf beside the program says, and finds none there, as where
// none is installed.
TEST_F(Relocated, WithoutQtsPlatformPluginsEndsWithOneLineOfItsOwn)
{
    QTemporaryDir plugins;
    QFile configuration(bin() + QStringLiteral("/qt.conf"));
    ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
    configuration.write("[Paths]\nPlugins = " + plugins.path().toLocal8Bit() + '\n');
    // Writes out what is still buffered; the child would otherwise start beside an empty or
    // partial qt.conf.
    configuration.close();
    const Outcome outcome = run(program(), {}, environment_);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(isOneLine(outcome.err)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("pellora could not start: ")))
        << outcome.err.toStdString();
    // The platform asked for is the one set in SetUp, so its name is the one to expect in the
    // message.
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("offscreen"))) << outcome.err.toStdString();
    EXPECT_FALSE(outcome.err.contains(QStringLiteral("Reinstall"))) << outcome.err.toStdString();
}

TEST_F(Relocated, FindsTheAppLibraryInTheInstalledLayout)
{
    ASSERT_TRUE(QDir(prefix_.path()).mkpath(QStringLiteral("lib/pellora")));
    // The bin folder holds no App library, so the expected failure can appear only if the program
    // also looks in lib/pellora. The copy takes the name the program loads, whatever the built
    // library is called.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELLORA_FAILING_SETALWAYSONTOP_APP),
                            prefix_.path() + QStringLiteral("/lib/pellora/" PELLORA_APP_LIBRARY_NAME)));
    // The entry that runs is the one from lib/pellora: it fails while preparing the window.
    const Outcome outcome = run(program(), {}, environment_);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("setAlwaysOnTop failed"))) << outcome.err.toStdString();
}

struct FailingStepCase
{
    const char* name;
    const char* library;
    QString message;
};

void PrintTo(const FailingStepCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class FailingWindowStep : public Relocated, public ::testing::WithParamInterface<FailingStepCase>
{
};

// The steps that prepare the window run in the entry, show and the rest detached from it: either way
// nothing is visible yet, so the program ends.
TEST_P(FailingWindowStep, BeforeAnythingIsVisibleEndsWithOneLine)
{
    // The cases differ only in the library they copy; each one goes into bin under the same name,
    // so the program loads it without being told of the case.
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(GetParam().library),
                            bin() + QStringLiteral("/" PELLORA_APP_LIBRARY_NAME)));
    const Outcome outcome = run(program(), {}, environment_);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(isOneLine(outcome.err)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(GetParam().message)) << outcome.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Window, FailingWindowStep,
                         ::testing::Values(FailingStepCase{"Prepare", PELLORA_FAILING_SETALWAYSONTOP_APP,
                                                           QStringLiteral("setAlwaysOnTop failed")},
                                           FailingStepCase{"Show", PELLORA_FAILING_SHOW_APP,
                                                           QStringLiteral("show failed")}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty platform stands for a user who made no choice; any other text is passed on as
// QT_QPA_PLATFORM.
struct WaylandCase
{
    const char* name;
    pellora::host::UnixListener::Mode mode;
    const char* platform;
};

void PrintTo(const WaylandCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// A Wayland socket in the runtime directory that nobody answers: nothing takes its connections, or
// they wait in its backlog unanswered. The App library beside the program ends the start-up at once
// with a line naming the platform Qt started, before any window shows.
class UnansweredWayland : public Relocated, public ::testing::WithParamInterface<WaylandCase>
{
protected:
    void SetUp() override
    {
        // Has to run first: it creates bin, which the copy below needs, and asks for the offscreen
        // platform, which is taken out again further down.
        Relocated::SetUp();
        // The socket is bound while the fixture is constructed, where no assertion can stop the
        // test, so the result is checked here. A runtime path too long for a socket address would
        // show up at this point.
        ASSERT_TRUE(socket_.isBound());
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELLORA_PLATFORM_NAME_APP),
                                bin() + QStringLiteral("/" PELLORA_APP_LIBRARY_NAME)));
        // The same name as the file of socket_. It is relative, so it is looked up in
        // XDG_RUNTIME_DIR, which isolatedEnvironment set to the folder of runtime_.
        environment_.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-unanswered"));
        environment_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (*GetParam().platform)
            environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(GetParam().platform));
    }

    // The folder belongs to a base class and so exists before this member, and GoogleTest sets the
    // parameter before it constructs the fixture. As a member the socket stays open until the
    // child has ended.
    pellora::host::UnixListener socket_{runtime_.filePath(QStringLiteral("wayland-unanswered")),
                                        GetParam().mode};
};

// isolatedEnvironment removed DISPLAY, so there is no X server to turn to, even in the case that
// lists xcb as its second choice.
TEST_P(UnansweredWayland, WithoutXEndsWithOneLineAboutTheDisplay)
{
    const Outcome outcome = run(program(), {}, environment_);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(isOneLine(outcome.err)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("display"))) << outcome.err.toStdString();
}

TEST_P(UnansweredWayland, StartsOnAnXDisplayThatAnswers)
{
    // Read from the environment of the test itself, because environment_ had its DISPLAY removed.
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "no X display to fall back to";
    environment_.insert(QStringLiteral("DISPLAY"), display);
    const Outcome outcome = run(program(), {}, environment_);
    EXPECT_EQ(outcome.status, 1);
    // Status 1 is no fault here: the App library throws as soon as it runs, and its message
    // carries the platform's name. Only the end is compared, so lines written before it are
    // allowed.
    EXPECT_TRUE(outcome.err.endsWith(QStringLiteral("pellora could not start: running on xcb\n")))
        << outcome.err.toStdString();
}

// The last case names wayland before xcb itself, so there xcb can be reached only by passing over
// the Wayland socket, not through a default order that begins with X.
INSTANTIATE_TEST_SUITE_P(
    Socket, UnansweredWayland,
    ::testing::Values(WaylandCase{"Refusing", pellora::host::UnixListener::Mode::Refusing, ""},
                      WaylandCase{"Silent", pellora::host::UnixListener::Mode::Listening, ""},
                      WaylandCase{"SilentListedFirst", pellora::host::UnixListener::Mode::Listening,
                                  "wayland;xcb"}),
    [](const auto& info) { return std::string(info.param.name); });

// A running pellora on the offscreen platform, in this test's runtime directory.
class Running : public Program
{
protected:
    // A started process has not necessarily taken the lock yet, and a second start made too early
    // could get it first. So this returns only once the requests folder is there. The caller keeps
    // the process and has to stop it.
    void startFirst(QProcess& process)
    {
        start(process, QStringLiteral(PELLORA_PROGRAM), {}, offscreen(environment_));
        // It watches for later starts once it holds the lock.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(requestsPath()).isDir(); }, kWaitMs));
    }

    QString requestsPath() const { return runtime_.filePath(QStringLiteral("pellora.requests")); }
    QString lockPath() const { return runtime_.filePath(QStringLiteral("pellora.lock")); }

    // Waits for the new process to end, so it suits only starts that are expected to leave. One
    // that took the lock would run until the limit and be recorded as a failure.
    Outcome startAgain() const { return run(QStringLiteral(PELLORA_PROGRAM), {}, offscreen(environment_)); }

    // Asks the process to end and kills it only if it is still there after the limit, so no
    // instance outlives its test.
    static void stop(QProcess& process)
    {
        process.terminate();
        if (!process.waitForFinished(kWaitMs))
            process.kill();
    }
};

TEST_F(Running, ASecondStartLeavesAtOnceAndTheFirstRuns)
{
    QProcess first;
    startFirst(first);
    const Outcome second = startAgain();
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, QStringLiteral("pellora is already running\n"));
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
}

TEST_F(Running, ALockLeftByAKilledInstanceIsTakenOver)
{
    QProcess killed;
    startFirst(killed);
    // A killed process gets no chance to remove its lock, which is how the leftover comes about.
    killed.kill();
    // Until the process is gone and has been waited for, its id still belongs to it, and the lock
    // would not yet be a leftover.
    ASSERT_TRUE(killed.waitForFinished(kWaitMs));
    ASSERT_TRUE(QFile::exists(lockPath())) << "kill -9 left no lock to take over";

    QProcess next;
    // startFirst would not do here: a requests folder left by the killed instance would end its
    // wait at once, before this process holds the lock.
    start(next, QStringLiteral(PELLORA_PROGRAM), {}, offscreen(environment_));
    const QByteArray pid = QByteArray::number(next.processId());
    // That the lock file exists proves nothing, as the killed instance left one. Its first line
    // has to be the new process's id: for a child with id 4242 the wait ends when that line reads
    // 4242.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Opened afresh on each attempt, so a file that is missing or replaced in between just
            // counts as not taken yet.
            QFile lock(lockPath());
            return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == pid;
        },
        kWaitMs))
        << "the next start did not take the lock";
    EXPECT_EQ(next.state(), QProcess::Running);
    // It holds the lock: a further start finds it running.
    EXPECT_EQ(startAgain().out, QStringLiteral("pellora is already running\n"));
    stop(next);
}

} // namespace
