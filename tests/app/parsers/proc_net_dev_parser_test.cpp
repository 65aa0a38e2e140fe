/*
 * Feeds text in the layout of /proc/net/dev to the parser and checks the name, received bytes and
 * sent bytes it reports for each interface. Accepted texts join the shared header to handwritten
 * or generated lines. Malformed ones depart from that layout in the header or in a line, and must
 * be refused as a whole. Results come back through a vector that the caller passes in, while the
 * return value tells success from refusal.
 */
#include "app/parsers/proc_net_dev_parser.h"

#include "tests/app/parsers/proc_net_dev_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora {
namespace {

using fixtures::kProcNetDevHeader;
using fixtures::procNetDevLine;

// As a 6.x kernel prints it, with a wide counter glued to a short name.
const std::string kRealShape = std::string(kProcNetDevHeader) +
                               "    lo:    3267      29    0    0    0     0          0         0     3267   "
                               "   29    0    0    0     0       0"
                               "          0\n"
                               "  eth0:123456789  190100    0    0    0     0          0         0    84734  "
                               "   963    0    0    0     0       0"
                               "          0\n"
                               "wlp2s0: 9223372036854775807 7 0 0 0 0 0 0 18 1 0 0 0 0 0 0\n"
                               "enp0s31f6:       0       0    0    0    0     0          0         0        "
                               "0       0    0    0    0     0       0"
                               "          0\n";

// Received bytes are the first of the sixteen counters after the colon and sent bytes are the
// ninth. For eth0 that means 123456789 and 84734, and not the 190100 packets that stand between
// them.
TEST(ProcNetDevParser, ReadsNamesAndTheReceiveAndTransmitByteColumns)
{
    std::vector<InterfaceCounters> interfaces;
    ASSERT_TRUE(parseProcNetDev(kRealShape, interfaces));
    const std::vector<InterfaceCounters> expected{
        {"lo", 3267, 3267},
        {"eth0", 123456789, 84734},
        {"wlp2s0", 9223372036854775807, 18},
        {"enp0s31f6", 0, 0},
    };
    EXPECT_EQ(interfaces, expected);

    // The generated lines take the same path, including a name that fills the six columns.
    const std::string generated = std::string(kProcNetDevHeader) + procNetDevLine("veth1a2b3c", 5, 6) +
                                  procNetDevLine("bond0", 123456789012, 7);
    // The counter of bond0 is wider than its column, so the line reads "bond0:123456789012" with
    // no blank after the colon. The vector is the one used above, and its four earlier entries
    // must be gone.
    ASSERT_TRUE(parseProcNetDev(generated, interfaces));
    EXPECT_EQ(interfaces, (std::vector<InterfaceCounters>{{"veth1a2b3c", 5, 6}, {"bond0", 123456789012, 7}}));
}

// A header without lines is a success with zero interfaces, which the return value keeps apart
// from a refused text.
TEST(ProcNetDevParser, HeaderOnlyMeansNoInterfacesAndReplacesEarlierResults)
{
    // The entry put in beforehand shows that parsing replaces the contents instead of appending to
    // them.
    std::vector<InterfaceCounters> interfaces{{"stale", 1, 1}};
    ASSERT_TRUE(parseProcNetDev(kProcNetDevHeader, interfaces));
    EXPECT_TRUE(interfaces.empty());
}

struct AcceptedCase
{
    const char* name;
    std::string line;
    InterfaceCounters expected;
};

// The number of digits decides nothing by itself. Leading zeros add no value, so a long counter
// worth 1000 reads as 1000, and the byte columns may go up to 18446744073709551615. The other
// columns have to be digits but may be of any size, so 99999999999999999999999 passes there.
TEST(ProcNetDevParser, ReadsCountersOfAnyWidthAndSpacing)
{
    // More than 64 blanks, so a counter placed after them starts beyond the first 64 bytes of its
    // line.
    const std::string wide(70, ' ');
    // In the last case, counting from the character after the colon, 12345678 takes offsets 60 to
    // 67 and straddles 64. Counting from the start of the line, 87654321 takes offsets 123 to 130
    // and straddles 128. Changing the blanks moves the digits off these borders.
    const AcceptedCase cases[] = {
        {"tabs between counters", "eth0:\t1000\t1 0 0 0 0 0 0\t2000 1 0 0 0 0 0 0\n", {"eth0", 1000, 2000}},
        {"zero-padded counters of more than 18 digits",
         "eth0: 0000000000000000000001000 1 0 0 0 0 0 0 00000000000000000000002000 1 0 0 0 0 0 0\n",
         {"eth0", 1000, 2000}},
        {"the largest transmit count",
         "eth0: 1 1 0 0 0 0 0 0 9223372036854775807 1 0 0 0 0 0 0\n",
         {"eth0", 1, 9223372036854775807}},
        {"byte counters past int64 and at the top of 64 bits",
         "eth0: 9223372036854775808 1 0 0 0 0 0 0 18446744073709551615 1 0 0 0 0 0 0\n",
         {"eth0", 9223372036854775808ULL, 18446744073709551615ULL}},
        {"columns not read at the top of 64 bits and past it",
         "eth0: 1000 18446744073709551615 99999999999999999999999 0 0 0 0 18446744073709551615 2000 "
         "18446744073709551615 0 0 0 0 0 00009223372036854775808\n",
         {"eth0", 1000, 2000}},
        {"counters far into a long line",
         "eth0:" + wide + "1000 1 0 0 0 0 0 0" + wide + "123456789012 1 0 0 0 0 0" + wide + "7\n",
         {"eth0", 1000, 123456789012}},
        {"counters across 64-byte steps",
         "eth0:" + std::string(60, ' ') + "12345678 1 0 0 0 0 0 0" + std::string(36, ' ') +
             "87654321 1 0 0 0 0 0 0\n",
         {"eth0", 12345678, 87654321}},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Alone (the text ends within the last 64 bytes looked at) and followed by more lines.
        // The names are views into the text, which therefore outlives each comparison.
        std::vector<InterfaceCounters> interfaces;
        const std::string alone = std::string(kProcNetDevHeader) + c.line;
        ASSERT_TRUE(parseProcNetDev(alone, interfaces));
        EXPECT_EQ(interfaces, std::vector<InterfaceCounters>{c.expected});
        // The added line shows that reading stops at the newline, and that the padding in front of
        // "lo" does not become part of the name.
        const std::string more = std::string(kProcNetDevHeader) + c.line + procNetDevLine("lo", 5, 6);
        ASSERT_TRUE(parseProcNetDev(more, interfaces));
        EXPECT_EQ(interfaces, (std::vector<InterfaceCounters>{c.expected, {"lo", 5, 6}}));
    }
}

struct MalformedCase
{
    const char* name;
    // Holds the complete text, header included, because several cases damage the header itself.
    std::string text;
};

// One fault refuses the whole text, even after good lines, so success is not reported for part of
// a list. A line needs sixteen numeric fields and a newline straight after them: fifteen fields,
// seventeen, a minus sign or a carriage return each lead to refusal.
TEST(ProcNetDevParser, RejectsAnyFileNotInTheKernelLayout)
{
    const std::string header(kProcNetDevHeader);
    // Valid by itself, so a case that contains it is refused for its own fault. Dropping its last
    // character leaves sixteen good fields without the newline.
    const std::string good = procNetDevLine("eth0", 1000, 2000);
    // Where "x" stands on a line of its own, a search for the colon that ran past the newline
    // would stop at the one after eth0 and take a name spanning two lines. The received count
    // 18446744073709551616 is one more than 64 bits can hold. A letter in a column that is not
    // read is still refused, although a huge number there is accepted.
    const MalformedCase cases[] = {
        {"empty file", ""},
        {"first header line only", header.substr(0, header.find('\n') + 1)},
        {"no header", good},
        {"different first header line",
         "Inter-|   Receive   |  Sent\n" + header.substr(header.find('\n') + 1) + good},
        {"transmit columns missing from header", "Inter-|   Receive   |  Transmit\n face |bytes    packets "
                                                 "errs drop fifo frame compressed multicast\n" +
                                                     good},
        {"receive group without bytes first", "Inter-|   Receive   |  Transmit\n face |packets bytes errs "
                                              "drop fifo frame compressed multicast|bytes "
                                              "packets errs drop fifo colls carrier compressed\n" +
                                                  good},
        {"extra header column", "Inter-|   Receive   |  Transmit\n face |bytes packets errs drop fifo frame "
                                "compressed multicast|bytes "
                                "packets errs drop fifo colls carrier compressed extra\n" +
                                    good},
        {"truncated last line", header + good + "  eth1:    1234    12    0"},
        {"complete last line without its newline", header + good.substr(0, good.size() - 1)},
        {"missing colon", header + "  eth0 1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0\n"},
        {"missing colon before a good line", header + "x\neth0: 1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0\n"},
        {"empty name", header + "      : 1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0\n"},
        {"blank inside name", header + "eth 0: 1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0\n"},
        {"fifteen fields", header + "  eth0: 1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0\n"},
        {"seventeen fields", header + "  eth0: 1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0 0\n"},
        {"negative counter", header + "  eth0: -1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0\n"},
        {"non-digit counter", header + "  eth0: 10x0 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0\n"},
        {"received bytes past 64 bits",
         header + "  eth0: 18446744073709551616 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0\n"},
        {"sent bytes past 64 bits", header + "  eth0: 1 1 0 0 0 0 0 0 99999999999999999999 1 0 0 0 0 0 0\n"},
        {"non-digit in a column not read", header + "  eth0: 1000 1 0 0 0 0 0 0 2000 1 0 0 0 x 0 0\n"},
        {"blank line", header + good + "\n" + good},
        {"bad line after good ones", header + good + good + "garbage\n"},
        {"carriage return before the newline", header + "  eth0: 1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0 0\r\n"},
        {"non-digit far into a long line",
         header + "  eth0: 1000 1 0 0 0 0 0 0 2000 1 0 0 0 0 0" + std::string(90, ' ') + "0x\n"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<InterfaceCounters> interfaces;
        EXPECT_FALSE(parseProcNetDev(c.text, interfaces));
    }
}

} // namespace
} // namespace pellora
