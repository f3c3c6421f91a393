// SPDX-License-Identifier: MIT
#include "tools/setip/plan_file.h"

#include <gtest/gtest.h>

#include "tests/support/fake_sockets.h"

namespace krt40 {
namespace {

using testing::TFakeSockets;

struct TExpectedLine {
    int LineNumber;
    std::string Device;
    std::string NewAddress;
};

struct TPlanCase {
    const char* Name;
    std::string Text;
    std::vector<TExpectedLine> Lines;
    std::vector<std::string> Faults;
    char Separator = ',';
};

void PrintTo(const TPlanCase& testCase, std::ostream* out) {
    *out << testCase.Name;
}

const std::string Nines(100 * 1024, '9');
const std::string LongName(100 * 1024, 'a');
const std::string Shown40Nines = std::string(40, '9') + "…";

const TPlanCase PlanCases[] = {
    {"Blanks",
     "10.1.2.3 10.1.3.3\n10.1.2.4\t \t10.1.3.4\n",
     {{1, "10.1.2.3", "10.1.3.3"}, {2, "10.1.2.4", "10.1.3.4"}},
     {}},
    {"CommasWithHeaderByteOrderMarkAndCrlf",
     "\xEF\xBB\xBF"
     "device,new\r\n10.1.2.3,10.1.3.3\r\n10.1.2.4, 10.1.3.4\r\n",
     {{2, "10.1.2.3", "10.1.3.3"}, {3, "10.1.2.4", "10.1.3.4"}},
     {}},
    {"SemicolonsQuotedCommentsAndBlankLines",
     "# plán pro halu 2\n\n\"10.1.2.3\";\"10.1.3.3\"\n   # vynecháno\n;;\n10.1.2.4 ; 10.1.3.4",
     {{3, "10.1.2.3", "10.1.3.3"}, {6, "10.1.2.4", "10.1.3.4"}},
     {},
     ';'},
    {"CzechHeaderWithBlanksInIt",
     "zařízení;nová adresa\n10.1.2.3;10.1.3.3\n",
     {{2, "10.1.2.3", "10.1.3.3"}},
     {},
     ';'},
    {"HostNameDeviceAndPaddedNewAddress",
     "tiskarna.hala2 010.001.003.003\n",
     {{1, "tiskarna.hala2", "10.1.3.3"}},
     {}},
    {"NewAddressEqualToItsOwnDevice", "10.1.2.3 10.1.2.3\n", {{1, "10.1.2.3", "10.1.2.3"}}, {}},
    {"NewAddressNotDottedOrZero",
     "10.1.2.3 host.name\n10.1.2.4 0.0.0.0\n10.1.2.5 1.2.3\n",
     {},
     {"Řádek 1: Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: host.name",
      "Řádek 2: Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: 0.0.0.0",
      "Řádek 3: Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: 1.2.3"}},
    {"DeviceThatDoesNotConvert",
     "no.such.host 10.1.3.3\n0.0.0.0 10.1.3.4\n",
     {},
     {"Řádek 1: Chybná IP adresa: no.such.host", "Řádek 2: Chybná IP adresa: 0.0.0.0"}},
    {"BroadcastToEveryDevice",
     "255.255.255.255 10.1.3.3\n",
     {},
     {"Řádek 1: ZAŘÍZENÍ 255.255.255.255 by v plánu oslovilo všechna zařízení v síti."}},
    {"SameNewAddressTwice",
     "10.1.2.3 10.1.3.3\n10.1.2.4 10.1.3.3\n10.1.2.5 010.1.3.3\n",
     {{1, "10.1.2.3", "10.1.3.3"}, {2, "10.1.2.4", "10.1.3.3"}, {3, "10.1.2.5", "10.1.3.3"}},
     {"Řádek 2: nová IP adresa 10.1.3.3 je už na řádku 1.",
      "Řádek 3: nová IP adresa 10.1.3.3 je už na řádku 1."}},
    {"SameDeviceTwiceAlsoByName",
     "10.1.2.9 10.1.3.3\ntiskarna.hala2 10.1.3.4\n",
     {{1, "10.1.2.9", "10.1.3.3"}, {2, "tiskarna.hala2", "10.1.3.4"}},
     {"Řádek 2: zařízení 10.1.2.9 (tiskarna.hala2) je už na řádku 1."}},
    {"SwapWhereTheOrderWouldDecide",
     "10.1.2.3 10.1.2.4\n10.1.2.4 10.1.2.3\n",
     {{1, "10.1.2.3", "10.1.2.4"}, {2, "10.1.2.4", "10.1.2.3"}},
     {"Řádek 1: nová IP adresa 10.1.2.4 je ZAŘÍZENÍM na řádku 2; o výsledku by rozhodlo pořadí.",
      "Řádek 2: nová IP adresa 10.1.2.3 je ZAŘÍZENÍM na řádku 1; o výsledku by rozhodlo pořadí."}},
    {"WrongCountOfFields",
     "10.1.2.3\n10.1.2.4 10.1.3.4 10.1.3.5\n",
     {},
     {"Řádek 1: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: 10.1.2.3",
      "Řádek 2: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: 10.1.2.4 10.1.3.4 10.1.3.5"}},
    {"InvalidUtf8IsNeverShown",
     "10.1.2.3 10.1.3.3\n10.1.2.4 \xFF\xFE\n10.1.2.5 \xC0\xAF\n10.1.2.6 \xED\xA0\x80\n"
     "10.1.2.7 \xE2\x82\n",
     {{1, "10.1.2.3", "10.1.3.3"}},
     {"Řádek 2: text není v kódování UTF-8.", "Řádek 3: text není v kódování UTF-8.",
      "Řádek 4: text není v kódování UTF-8.", "Řádek 5: text není v kódování UTF-8."}},
    {"HugeFieldsAndControlCharactersShownSafely",
     "10.1.2.3 " + Nines + "\n" + LongName + " 10.1.3.4\n10.1.2.5 \x1B[2J\n",
     {},
     {"Řádek 1: Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: " + Shown40Nines,
      "Řádek 2: Chybná IP adresa: " + std::string(40, 'a') + "…",
      "Řádek 3: Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ?[2J"}},
    {"EveryFaultInLineOrder",
     "device new\n10.1.2.3 10.1.3.3\n10.1.2.3 10.1.3.4\nx\n10.1.2.5 10.1.3.3\n",
     {{2, "10.1.2.3", "10.1.3.3"}, {3, "10.1.2.3", "10.1.3.4"}, {5, "10.1.2.5", "10.1.3.3"}},
     {"Řádek 3: zařízení 10.1.2.3 je už na řádku 2.",
      "Řádek 4: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: x",
      "Řádek 5: nová IP adresa 10.1.3.3 je už na řádku 2."}},
    {"Empty", "", {}, {"Plán neobsahuje žádné zařízení."}},
    {"OnlyHeaderAndComments",
     "\xEF\xBB\xBF# nic\r\ndevice;new\r\n\r\n",
     {},
     {"Plán neobsahuje žádné zařízení."},
     ';'},
};

class ReadPlanTest : public ::testing::TestWithParam<TPlanCase> {};

TEST_P(ReadPlanTest, LinesAndFaults) {
    const TPlanCase& testCase = GetParam();
    std::vector<std::string> log;
    TFakeSockets sockets(log);
    sockets.Hosts["tiskarna.hala2"] = IPv4AddressFromBytes({10, 1, 2, 9});
    ASSERT_EQ(sockets.Startup(), 0);
    const TPlan plan = ReadPlan(testCase.Text, sockets);
    EXPECT_EQ(plan.Faults, testCase.Faults);
    EXPECT_EQ(plan.Separator, testCase.Separator);
    std::vector<std::string> lines;
    for (const TPlanLine& line : plan.Lines) {
        lines.push_back(std::to_string(line.LineNumber) + " " + line.DeviceText + " " +
                        FormatIPAddress(line.NewAddress));
        EXPECT_EQ(ParseIPAddress(line.DeviceText, sockets), line.Device) << line.DeviceText;
    }
    std::vector<std::string> expected;
    for (const TExpectedLine& line : testCase.Lines) {
        expected.push_back(std::to_string(line.LineNumber) + " " + line.Device + " " +
                           line.NewAddress);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(sockets.Sends, 0);
}

INSTANTIATE_TEST_SUITE_P(Plans, ReadPlanTest, ::testing::ValuesIn(PlanCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace krt40
