/*
 * Checks the text of a desktop autostart entry, both the quoting of the program path by
 * desktopExecArgument and the complete entry built by autostartEntry.
 */
#include "app/settings/autostart_entry.h"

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

// The expected values are raw strings, so each backslash shown is really in the output. Inside
// quotes, a reserved character is escaped once for the Exec argument and that backslash is doubled
// for the entry file's own string escaping: $ becomes \\$ and one backslash becomes four. A space
// or an apostrophe only calls for quotes. A percent sign is doubled, since a single one starts a
// field code, and needs no quotes by itself.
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
                                                      "Exec=/home/me/bin/pellora\n");
}

} // namespace
} // namespace pellora
