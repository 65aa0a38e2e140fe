/*
 * Pins the text of the desktop entry that starts the program. One table checks how a path becomes
 * an Exec argument, one test compares a whole entry, and a second table checks the TryExec line
 * inside it. The two lines follow different escaping rules, so the same path can look different in
 * each.
 */
#include "app/core/settings/autostart_entry.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

struct ExecCase
{
    const char* program;
    const char* exec;
};

class DesktopExecArgument : public ::testing::TestWithParam<ExecCase>
{
};

TEST_P(DesktopExecArgument, QuotesReservedCharactersAndEscapesTheQuotedOnes)
{
    EXPECT_EQ(desktopExecArgument(GetParam().program), GetParam().exec);
}

// Two layers of escaping meet in the expected text. Quoting puts a backslash before a double
// quote, backtick, dollar sign or backslash, and the string-value layer then doubles that
// backslash: a$b gets two backslashes before the dollar sign, and one backslash in the path ends
// as four. A space or an apostrophe brings the quotes but no backslash, and % is doubled with or
// without quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopExecArgument,
    ::testing::Values(ExecCase{"/usr/bin/pellora", "/usr/bin/pellora"},
                      ExecCase{"/opt/my apps/pellora", R"("/opt/my apps/pellora")"},
                      ExecCase{"/opt/a$b/pellora", R"("/opt/a\\$b/pellora")"},
                      ExecCase{"/opt/say \"hi\"/pellora", R"("/opt/say \\"hi\\"/pellora")"},
                      ExecCase{"/opt/back\\slash/pellora", R"("/opt/back\\\\slash/pellora")"},
                      ExecCase{"/opt/`tick`/pellora", R"("/opt/\\`tick\\`/pellora")"},
                      ExecCase{"/opt/it's/pellora", R"("/opt/it's/pellora")"},
                      ExecCase{"/opt/100%/pellora", "/opt/100%%/pellora"},
                      ExecCase{"/opt/50% off/pellora", R"("/opt/50%% off/pellora")"}));

TEST(AutostartEntry, StartsTheProgramAsAnApplicationNamedPellora)
{
    EXPECT_EQ(autostartEntry("/home/me/bin/pellora"), "[Desktop Entry]\n"
                                                      "Type=Application\n"
                                                      "Name=pellora\n"
                                                      "TryExec=/home/me/bin/pellora\n"
                                                      "Exec=/home/me/bin/pellora\n");
}

struct TryExecCase
{
    const char* program;
    const char* tryExec;
};

class AutostartTryExec : public ::testing::TestWithParam<TryExecCase>
{
};

// TryExec is a path, not a command line: neither quoted nor with its '%' doubled, only escaped as a
// string value.
TEST_P(AutostartTryExec, NamesTheProgramAsAPlainString)
{
    const std::string entry = autostartEntry(GetParam().program);
    // The newlines around the searched text tie the key to the start of its line and the value to
    // its end, so an added quote or a doubled % fails the search.
    EXPECT_NE(entry.find(std::string("\nTryExec=") + GetParam().tryExec + "\n"), std::string::npos) << entry;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutostartTryExec,
    ::testing::Values(TryExecCase{"/opt/my apps/pellora", "/opt/my apps/pellora"},
                      TryExecCase{"/opt/100%/pellora", "/opt/100%/pellora"},
                      TryExecCase{"/opt/a$b \"c\"/pellora", "/opt/a$b \"c\"/pellora"},
                      TryExecCase{"/opt/back\\slash/pellora", R"(/opt/back\\slash/pellora)"},
                      TryExecCase{"/opt/new\nline/pellora", R"(/opt/new\nline/pellora)"}));

} // namespace
} // namespace pellora
