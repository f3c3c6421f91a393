// SPDX-License-Identifier: MIT
#include "plan/plan_file.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <streambuf>

#include "plan/plan_names.h"
#include "tests/support/fake_lookup_clock.h"
#include "tests/support/fake_sockets.h"
#include "tests/support/row_name.h"
#include "tests/support/setip_cli_fixture.h"

namespace krt40 {
namespace {

using test::TFakeSockets;
using namespace std::string_literals;

struct TExpectedLine {
    std::size_t LineNumber;
    std::string Device;
    std::string NewAddress;
};

// One row of the table for ReadPlan. Lines and Faults are not alternatives: a line that parses but
// clashes with another, such as a repeated device, is expected in both, while a line refused on
// its own is expected in Faults alone.
struct TPlanCase {
    const char* Name;
    std::string Text;
    std::vector<TExpectedLine> Lines;
    // The whole fault list in order, since the test compares the vectors as they are. A line can
    // bring two faults, and past 20 faults one closing entry counts the rest.
    std::vector<std::string> Faults;
    // The separator the plan is expected to report. The comma is also what comes back when no
    // separator was met, as for plans with blanks, an empty plan or UTF-16 text. Where the first
    // line has a semicolon and the second a comma, the semicolon is expected.
    char Separator = ',';
    // The machine's own subnets as handed to ReadPlan. The members from Separator on have
    // defaults, so a row can end after Faults; a row that needs Networks must also spell out the
    // separator before it.
    std::vector<TLocalNetwork> Networks = {};
    TEdgeOctet Edge = TEdgeOctet::Refused;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TPlanCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TPlanCase& testCase, std::ostream* out) {
    *out << testCase.Name;
}

// The parts go in reading order, so Address(10, 1, 2, 9) is 10.1.2.9.
TIPv4Address Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return TIPv4Address::FromBytes({a, b, c, d});
}

// The names the resolver knows, and every call it gets, for checking what reaches it.
struct TFakeResolver {
    std::map<std::string, TIPv4Address> Hosts{{"tiskarna.hala2", Address(10, 1, 2, 9)},
                                              {"cafe", Address(10, 1, 2, 10)},
                                              {"broadcast.hala2", Address(10, 98, 0, 255)},
                                              {"skupina", Address(224, 0, 0, 9)},
                                              {"tiskarna \"a\"", Address(10, 1, 2, 11)},
                                              {"vzdaleny.broadcast", Address(10, 81, 2, 255)}};
    // Names the resolver had no answer for in time.
    std::set<std::string> Unanswered{"pomaly.hala2"};
    // One entry for each call with the whole batch of names in it, so its size counts requests to
    // the resolver and not names.
    std::vector<std::vector<std::string>> Calls;

    // The returned function keeps a pointer to this object, so the object must outlive it and must
    // not be moved in the meantime.
    TNameResolver Resolver() {
        return [this](const std::vector<std::string>& names) {
            Calls.push_back(names);
            TNamesFound found;
            for (const std::string& name : names) {
                // A name has three outcomes: an address, no answer in time, or neither. The last
                // is left out of both results, and the reader is expected to report it as a name
                // that cannot be resolved, in other words than one without an answer.
                if (const auto it = Hosts.find(name); it != Hosts.end()) {
                    found.Addresses.insert(*it);
                } else if (Unanswered.contains(name)) {
                    found.Unanswered.insert(name);
                }
            }
            return found;
        };
    }
};

// The table below builds its rows from these constants. Objects at namespace scope in one source
// are initialized in the order they are defined, so a constant used by a row has to stay above the
// table.
const std::string Nines(100 * 1024, '9');
const std::string LongName(100 * 1024, 'a');
// A field is shown up to 40 characters and then an ellipsis, so a field of 100 KiB cannot flood
// the message. The ellipsis comes on top of the 40.
const std::string Shown40Nines = std::string(40, '9') + "…";
const std::string NewForm = "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ";
// Told for a device that looks like a number or an address but is not in the dotted form. It
// differs from the message for a name that did not resolve, because such text is refused without
// asking the resolver.
const std::string NotAnAddress = "ZAŘÍZENÍ není IP adresa ve tvaru a.b.c.d ani jméno: ";
const std::string HeaderHint =
    "je-li to řádek s názvy sloupců, čte se jako zařízení, protože obsahuje číslici; odstraňte "
    "ji, nebo řádek začněte znakem #.";
// Carries no line number, as it is about the plan as a whole: the UTF-16 cases expect it as the
// one fault, with no lines accepted.
const std::string Utf16Fault =
    "Plán je v kódování UTF-16 (tabulkové programy tak ukládají „text v Unicode“). Uložte ho "
    "jako CSV v kódování UTF-8 a zkuste to znovu.";
const std::vector<TLocalNetwork> HallNetworks = {{Address(10, 98, 0, 17), 24},
                                                 {Address(10, 97, 0, 5), 30},
                                                 {Address(10, 99, 0, 1), 31},
                                                 {Address(10, 96, 0, 7), 32},
                                                 {Address(127, 0, 0, 1), 8}};

// A subnet larger than /24, where .0 and .255 inside it are devices.
const std::vector<TLocalNetwork> WideNetworks = {
    {Address(10, 98, 0, 17), 24}, {Address(10, 94, 0, 5), 23}, {Address(127, 0, 0, 1), 8}};
// Begins with a space because it is appended to a finished sentence.
const std::string EdgeHint =
    " Je-li to adresa jednoho zařízení (třeba v podsíti /23), povolte ji volbou "
    "--allow-edge-octet.";
// The four texts below follow directly after the address, or after the name in parentheses, hence
// the space at the start. For a device the danger told is that the command would reach a whole
// subnet.
const std::string RemoteDevice255 =
    " není v žádné podsíti tohoto počítače a končí na .255: za routerem může být broadcastem "
    "své podsítě a oslovit všechna zařízení v ní." +
    EdgeHint;
const std::string RemoteDevice0 =
    " není v žádné podsíti tohoto počítače a končí na .0: za routerem může být adresou své "
    "podsítě a oslovit všechna zařízení v ní." +
    EdgeHint;
// For a new address the wording changes: the harm is that the moved device could no longer be
// reached, not that others would be addressed.
const std::string RemoteNew255 =
    " není v žádné podsíti tohoto počítače a končí na .255: za routerem může být broadcastem "
    "své podsítě; zařízení by na ní nebylo k zastižení." +
    EdgeHint;
const std::string RemoteNew0 =
    " není v žádné podsíti tohoto počítače a končí na .0: za routerem může být adresou své "
    "podsítě; zařízení by na ní nebylo k zastižení." +
    EdgeHint;
// The lines of the two cases below: outside the machine's subnets and ending in .0 or .255 at
// either end (1 to 6), inside its /23 (7 to 9), just beside such an address (10), and the /23's
// own broadcast (11).
const std::string EdgeLines =
    "10.81.0.255 10.1.3.1\n10.81.1.0 10.1.3.2\nvzdaleny.broadcast 10.1.3.3\n"
    "10.1.2.4 10.81.5.255\n10.1.2.5 10.82.0.0\n10.81.3.255 10.81.4.0\n"
    "10.94.0.255 10.1.3.7\n10.94.1.0 10.1.3.8\n10.1.2.9 10.94.0.0\n10.81.0.254 10.82.0.1\n"
    "10.94.1.255 10.1.3.11\n";

// Turns each byte of the text into a unit of two bytes, so the result is true UTF-16 for ASCII
// only; the UTF-8 bytes of "zařízení" become separate units. That is enough here, because the plan
// is refused for its encoding before its fields matter. The character 1 becomes 00 31 in
// big-endian order and 31 00 in little-endian order.
std::string Utf16(std::string_view text, bool bigEndian) {
    // The mark takes exactly two bytes, which Utf16WithoutMark relies on when it cuts them off
    // with substr(2).
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) {
        // The braces build the string from a list of two characters, which keeps the zero byte. A
        // string built from a literal pointer would end at that zero.
        bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

// count lines with a NEW address that is not one.
std::string BadLines(std::size_t count) {
    // The devices are valid and all different, so a line brings one fault only, the one for its
    // new address. The count has to stay below 255: past that the device itself would become a
    // fault. The digits also keep the first line from being taken for a header.
    std::string text;
    for (std::size_t i = 1; i <= count; ++i) {
        text += "10.1.2." + std::to_string(i) + " x\n";
    }
    return text;
}

// Matches BadLines line by line for a plan that starts with them, up to the number listed. The
// closing entry that counts the rest is not included; With adds it.
std::vector<std::string> BadLineFaults(std::size_t listed) {
    std::vector<std::string> faults;
    for (std::size_t i = 1; i <= listed; ++i) {
        faults.push_back("Řádek " + std::to_string(i) + ": " + NewForm + "x");
    }
    return faults;
}

// Takes the list by value and returns the changed copy, so it can be used inside a table row. The
// rows that use it check the Czech plural of the count: 21 faults leave 1 (chyba), 23 leave 3
// (chyby), 32 leave 12 (chyb).
std::vector<std::string> With(std::vector<std::string> faults, const std::string& last) {
    faults.push_back(last);
    return faults;
}

// The Name of a row becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores. Rows without Networks run with no known subnet, and rows without Edge
// refuse addresses ending in .0 or .255 outside the known subnets, so a new row should avoid such
// endings unless they are its subject.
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
     {"Řádek 1: " + NewForm + "host.name", "Řádek 2: " + NewForm + "0.0.0.0",
      "Řádek 3: " + NewForm + "1.2.3"}},
    // Everything a loose reading would have taken for an address, or cut short to one.
    {"NewAddressNothingBeforeOrAfter",
     "10.1.2.1 10.0.0.4abc\n10.1.2.2 10.0.0.2/24\n10.1.2.3 10.0.0.3:80\n"
     "10.1.2.4 10.2.0.1O\n10.1.2.5 10.0.0.3\v\n10.1.2.6 10.0.0.3\0\n"s +
         "10.1.2.7 1..2.3\n10.1.2.8 1.2.3.4.\n10.1.2.9 .1.2.3.4\n10.1.2.10 256.1.1.1\n"
         "10.1.2.11 +1.2.3.4\n10.1.2.12 1.2.3.-4\n10.1.2.13 1.2.3.4\xC2\xA0\n",
     {},
     {"Řádek 1: " + NewForm + "10.0.0.4abc", "Řádek 2: " + NewForm + "10.0.0.2/24",
      "Řádek 3: " + NewForm + "10.0.0.3:80", "Řádek 4: " + NewForm + "10.2.0.1O",
      "Řádek 5: " + NewForm + "10.0.0.3?", "Řádek 6: " + NewForm + "10.0.0.3?",
      "Řádek 7: " + NewForm + "1..2.3", "Řádek 8: " + NewForm + "1.2.3.4.",
      "Řádek 9: " + NewForm + ".1.2.3.4", "Řádek 10: " + NewForm + "256.1.1.1",
      "Řádek 11: " + NewForm + "+1.2.3.4", "Řádek 12: " + NewForm + "1.2.3.-4",
      "Řádek 13: " + NewForm + "1.2.3.4\xC2\xA0"}},
    // Forms the system resolver reads as numbers of its own kind (short, octal, hexadecimal,
    // one number, IPv6) never reach it; names made of hexadecimal letters alone still do.
    {"DeviceMadeAsANumberIsNotAName",
     "127.0.3 10.1.3.1\n2130706436 10.1.3.2\n0x7f.0.0.5 10.1.3.3\n0177.0.6 10.1.3.4\n"
     "::ffff:127.0.0.2 10.1.3.5\n10.0.0.4abc 10.1.3.6\n10.0.0.3:80 10.1.3.7\ncafe 10.1.3.8\n"
     "10.0.0.3\v 10.1.3.9\n\"10.0.0.3\x7F\" 10.1.3.10\n",
     {{8, "cafe", "10.1.3.8"}},
     {"Řádek 1: " + NotAnAddress + "127.0.3", "Řádek 2: " + NotAnAddress + "2130706436",
      "Řádek 3: " + NotAnAddress + "0x7f.0.0.5", "Řádek 4: " + NotAnAddress + "0177.0.6",
      "Řádek 5: " + NotAnAddress + "::ffff:127.0.0.2", "Řádek 6: " + NotAnAddress + "10.0.0.4abc",
      "Řádek 7: " + NotAnAddress + "10.0.0.3:80", "Řádek 9: " + NotAnAddress + "10.0.0.3?",
      "Řádek 10: " + NotAnAddress + "10.0.0.3?"}},
    {"QuotedFieldsTrimmedWithSeparatorsAndQuotesInside",
     "\" 10.1.2.3 \";\"\t10.1.3.3 \"\n\"tiskarna \"\"a\"\"\" , 10.1.3.4\n",
     {{1, "10.1.2.3", "10.1.3.3"}, {2, "tiskarna \"a\"", "10.1.3.4"}},
     {},
     ';'},
    {"QuotesThatDoNotClose",
     "10.1.2.1 10.1.3.1\n\"10.1.2.3;10.1.3.3\n\"10.1.2.4\"x;10.1.3.4\n",
     {{1, "10.1.2.1", "10.1.3.1"}},
     {"Řádek 2: uvozovky se neuzavírají nebo za nimi pokračuje text: \"10.1.2.3;10.1.3.3",
      "Řádek 3: uvozovky se neuzavírají nebo za nimi pokračuje text: \"10.1.2.4\"x;10.1.3.4"}},
    {"DeviceThatDoesNotResolve",
     "no.such.host 10.1.3.3\n",
     {},
     {"Řádek 1: jméno ZAŘÍZENÍ nelze převést na IP adresu: no.such.host"}},
    // A name the resolver did not answer in time is told apart from one it said does not exist.
    {"DeviceNameWithoutAnAnswerInTime",
     "pomaly.hala2 10.1.3.3\nno.such.host 10.1.3.4\ncafe 10.1.3.5\n",
     {{3, "cafe", "10.1.3.5"}},
     {"Řádek 1: jméno ZAŘÍZENÍ nelze převést na IP adresu v časovém limitu 15 s, překlad jmen "
      "neodpověděl: pomaly.hala2",
      "Řádek 2: jméno ZAŘÍZENÍ nelze převést na IP adresu: no.such.host"}},
    {"DeviceThatReachesEveryDeviceOrNone",
     "255.255.255.255 10.1.3.1\n224.0.0.1 10.1.3.2\n239.255.255.255 10.1.3.3\n"
     "240.0.0.1 10.1.3.4\n0.0.0.0 10.1.3.5\n0.1.2.3 10.1.3.6\n223.255.255.254 10.1.3.7\n"
     "skupina 10.1.3.8\n",
     {{7, "223.255.255.254", "10.1.3.7"}},
     {"Řádek 1: ZAŘÍZENÍ 255.255.255.255 by v plánu oslovilo všechna zařízení v síti.",
      "Řádek 2: ZAŘÍZENÍ 224.0.0.1 je adresa skupiny (multicast) a oslovilo by všechna "
      "zařízení v ní.",
      "Řádek 3: ZAŘÍZENÍ 239.255.255.255 je adresa skupiny (multicast) a oslovilo by všechna "
      "zařízení v ní.",
      "Řádek 4: ZAŘÍZENÍ 240.0.0.1 je z vyhrazeného rozsahu 240.0.0.0/4, kde žádné zařízení "
      "není.",
      "Řádek 5: ZAŘÍZENÍ 0.0.0.0 je z rozsahu 0.0.0.0/8, kde žádné zařízení není.",
      "Řádek 6: ZAŘÍZENÍ 0.1.2.3 je z rozsahu 0.0.0.0/8, kde žádné zařízení není.",
      "Řádek 8: ZAŘÍZENÍ 224.0.0.9 (skupina) je adresa skupiny (multicast) a oslovilo by "
      "všechna zařízení v ní."}},
    // A /31 and a /32 have no network or broadcast address: both ends of a /31 are devices.
    {"DeviceThatIsASubnetsBroadcastOrNetwork",
     "10.98.0.255 10.1.3.1\n10.98.0.0 10.1.3.2\nbroadcast.hala2 10.1.3.3\n10.97.0.4 10.1.3.4\n"
     "10.97.0.7 10.1.3.5\n10.97.0.5 10.1.3.6\n10.99.0.0 10.1.3.7\n10.99.0.1 10.1.3.8\n"
     "10.96.0.7 10.1.3.9\n127.255.255.255 10.1.3.10\n10.98.0.254 10.1.3.11\n",
     {{6, "10.97.0.5", "10.1.3.6"},
      {7, "10.99.0.0", "10.1.3.7"},
      {8, "10.99.0.1", "10.1.3.8"},
      {9, "10.96.0.7", "10.1.3.9"},
      {11, "10.98.0.254", "10.1.3.11"}},
     {"Řádek 1: ZAŘÍZENÍ 10.98.0.255 je broadcast podsítě 10.98.0.0/24 tohoto počítače a "
      "oslovilo by všechna zařízení v ní.",
      "Řádek 2: ZAŘÍZENÍ 10.98.0.0 je adresa podsítě 10.98.0.0/24 tohoto počítače, ne "
      "zařízení; mohla by oslovit všechna zařízení v ní.",
      "Řádek 3: ZAŘÍZENÍ 10.98.0.255 (broadcast.hala2) je broadcast podsítě 10.98.0.0/24 "
      "tohoto počítače a oslovilo by všechna zařízení v ní.",
      "Řádek 4: ZAŘÍZENÍ 10.97.0.4 je adresa podsítě 10.97.0.4/30 tohoto počítače, ne "
      "zařízení; mohla by oslovit všechna zařízení v ní.",
      "Řádek 5: ZAŘÍZENÍ 10.97.0.7 je broadcast podsítě 10.97.0.4/30 tohoto počítače a "
      "oslovilo by všechna zařízení v ní.",
      "Řádek 10: ZAŘÍZENÍ 127.255.255.255 je broadcast podsítě 127.0.0.0/8 tohoto počítače a "
      "oslovilo by všechna zařízení v ní."},
     ',',
     HallNetworks},
    // A device moved to any of these would answer nowhere: the plan stops before it is sent.
    {"NewAddressWhereNoDeviceCanBeReached",
     "10.1.2.1 255.255.255.255\n10.1.2.2 224.0.0.1\n10.1.2.3 239.255.255.255\n"
     "10.1.2.4 240.0.0.1\n10.1.2.5 0.0.0.0\n10.1.2.6 0.1.2.3\n10.1.2.7 223.255.255.254\n"
     "10.1.2.8 010.98.000.255\n10.1.2.9 10.98.0.0\n10.1.2.10 10.97.0.7\n10.1.2.11 10.99.0.0\n"
     "10.1.2.12 10.96.0.7\n10.1.2.13 127.255.255.255\n10.1.2.14 10.98.0.254\n",
     {{7, "10.1.2.7", "223.255.255.254"},
      {11, "10.1.2.11", "10.99.0.0"},
      {14, "10.1.2.14", "10.98.0.254"}},
     {"Řádek 1: NOVÁ 255.255.255.255 je broadcast všech zařízení v síti; zařízení by na ní "
      "nebylo k zastižení.",
      "Řádek 2: NOVÁ 224.0.0.1 je adresa skupiny (multicast); zařízení by na ní nebylo k "
      "zastižení.",
      "Řádek 3: NOVÁ 239.255.255.255 je adresa skupiny (multicast); zařízení by na ní nebylo k "
      "zastižení.",
      "Řádek 4: NOVÁ 240.0.0.1 je z vyhrazeného rozsahu 240.0.0.0/4, kde žádné zařízení není; "
      "zařízení by na ní nebylo k zastižení.",
      "Řádek 5: Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: 0.0.0.0",
      "Řádek 6: NOVÁ 0.1.2.3 je z rozsahu 0.0.0.0/8, kde žádné zařízení není; zařízení by na ní "
      "nebylo k zastižení.",
      "Řádek 8: NOVÁ 10.98.0.255 je broadcast podsítě 10.98.0.0/24 tohoto počítače; zařízení "
      "by na ní nebylo k zastižení.",
      "Řádek 9: NOVÁ 10.98.0.0 je adresa podsítě 10.98.0.0/24 tohoto počítače, ne zařízení; "
      "zařízení by na ní nebylo k zastižení.",
      "Řádek 10: NOVÁ 10.97.0.7 je broadcast podsítě 10.97.0.4/30 tohoto počítače; zařízení "
      "by na ní nebylo k zastižení.",
      "Řádek 12: NOVÁ 10.96.0.7 je IP adresa tohoto počítače; zařízení by na ní nebylo k "
      "zastižení, odpovídal by tento počítač.",
      "Řádek 13: NOVÁ 127.255.255.255 je broadcast podsítě 127.0.0.0/8 tohoto počítače; "
      "zařízení by na ní nebylo k zastižení."},
     ',',
     HallNetworks},
    // One fault a line each, both ends told; the line goes no further.
    {"DeviceAndNewAddressBothWrong",
     "224.0.0.1 255.255.255.255\n",
     {},
     {"Řádek 1: ZAŘÍZENÍ 224.0.0.1 je adresa skupiny (multicast) a oslovilo by všechna "
      "zařízení v ní.",
      "Řádek 1: NOVÁ 255.255.255.255 je broadcast všech zařízení v síti; zařízení by na ní "
      "nebylo k zastižení."}},
    {"PaddedDeviceShownWithWhereItGoes",
     "010.98.000.255 10.1.3.1\n",
     {},
     {"Řádek 1: ZAŘÍZENÍ 10.98.0.255 (010.98.000.255) je broadcast podsítě 10.98.0.0/24 "
      "tohoto počítače a oslovilo by všechna zařízení v ní."},
     ',',
     HallNetworks},
    // Behind a router, .255 may be a subnet's broadcast and .0 its network: refused, with the
    // option that takes them where they are devices; inside the machine's own /23 they are.
    {"EdgeOctetOutsideTheMachinesSubnets",
     EdgeLines,
     {{7, "10.94.0.255", "10.1.3.7"},
      {8, "10.94.1.0", "10.1.3.8"},
      {10, "10.81.0.254", "10.82.0.1"}},
     {"Řádek 1: ZAŘÍZENÍ 10.81.0.255" + RemoteDevice255,
      "Řádek 2: ZAŘÍZENÍ 10.81.1.0" + RemoteDevice0,
      "Řádek 3: ZAŘÍZENÍ 10.81.2.255 (vzdaleny.broadcast)" + RemoteDevice255,
      "Řádek 4: NOVÁ 10.81.5.255" + RemoteNew255, "Řádek 5: NOVÁ 10.82.0.0" + RemoteNew0,
      "Řádek 6: ZAŘÍZENÍ 10.81.3.255" + RemoteDevice255, "Řádek 6: NOVÁ 10.81.4.0" + RemoteNew0,
      "Řádek 9: NOVÁ 10.94.0.0 je adresa podsítě 10.94.0.0/23 tohoto počítače, ne zařízení; "
      "zařízení by na ní nebylo k zastižení.",
      "Řádek 11: ZAŘÍZENÍ 10.94.1.255 je broadcast podsítě 10.94.0.0/23 tohoto počítače a "
      "oslovilo by všechna zařízení v ní."},
     ',',
     WideNetworks},
    // The option takes them as devices; what is a broadcast or network of the machine's own
    // subnets stays refused.
    {"EdgeOctetAllowed",
     EdgeLines,
     {{1, "10.81.0.255", "10.1.3.1"},
      {2, "10.81.1.0", "10.1.3.2"},
      {3, "vzdaleny.broadcast", "10.1.3.3"},
      {4, "10.1.2.4", "10.81.5.255"},
      {5, "10.1.2.5", "10.82.0.0"},
      {6, "10.81.3.255", "10.81.4.0"},
      {7, "10.94.0.255", "10.1.3.7"},
      {8, "10.94.1.0", "10.1.3.8"},
      {10, "10.81.0.254", "10.82.0.1"}},
     {"Řádek 9: NOVÁ 10.94.0.0 je adresa podsítě 10.94.0.0/23 tohoto počítače, ne zařízení; "
      "zařízení by na ní nebylo k zastižení.",
      "Řádek 11: ZAŘÍZENÍ 10.94.1.255 je broadcast podsítě 10.94.0.0/23 tohoto počítače a "
      "oslovilo by všechna zařízení v ní."},
     ',',
     WideNetworks,
     TEdgeOctet::Allowed},
    // A device moved onto the machine itself, or where it would answer on one link only.
    {"NewAddressOfThisMachineLoopbackOrLinkLocal",
     "10.1.2.1 10.98.0.17\n10.1.2.2 10.94.0.5\n10.1.2.3 127.0.0.1\n10.1.2.4 127.1.2.3\n"
     "10.1.2.5 169.254.1.1\n10.1.2.6 169.254.0.255\n10.1.2.7 169.255.0.1\n"
     "10.1.2.8 126.255.255.254\n10.1.2.9 128.0.0.1\n10.1.2.10 10.98.0.18\n"
     "10.1.2.11 169.253.255.254\n10.81.0.255 127.0.0.2\n",
     {{7, "10.1.2.7", "169.255.0.1"},
      {8, "10.1.2.8", "126.255.255.254"},
      {9, "10.1.2.9", "128.0.0.1"},
      {10, "10.1.2.10", "10.98.0.18"},
      {11, "10.1.2.11", "169.253.255.254"}},
     {"Řádek 1: NOVÁ 10.98.0.17 je IP adresa tohoto počítače; zařízení by na ní nebylo k "
      "zastižení, odpovídal by tento počítač.",
      "Řádek 2: NOVÁ 10.94.0.5 je IP adresa tohoto počítače; zařízení by na ní nebylo k "
      "zastižení, odpovídal by tento počítač.",
      "Řádek 3: NOVÁ 127.0.0.1 je z rozsahu 127.0.0.0/8, kde je jen tento počítač sám; "
      "zařízení by na ní nebylo k zastižení.",
      "Řádek 4: NOVÁ 127.1.2.3 je z rozsahu 127.0.0.0/8, kde je jen tento počítač sám; "
      "zařízení by na ní nebylo k zastižení.",
      "Řádek 5: NOVÁ 169.254.1.1 je z rozsahu 169.254.0.0/16, jehož adresy si počítače "
      "přidělují samy a žádný router je nepředá dál; zařízení by na ní bylo k zastižení "
      "nanejvýš ze své sítě.",
      "Řádek 6: NOVÁ 169.254.0.255 je z rozsahu 169.254.0.0/16, jehož adresy si počítače "
      "přidělují samy a žádný router je nepředá dál; zařízení by na ní bylo k zastižení "
      "nanejvýš ze své sítě.",
      "Řádek 12: ZAŘÍZENÍ 10.81.0.255" + RemoteDevice255,
      "Řádek 12: NOVÁ 127.0.0.2 je z rozsahu 127.0.0.0/8, kde je jen tento počítač sám; "
      "zařízení by na ní nebylo k zastižení."},
     ',',
     WideNetworks},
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
     "10.1.2.3\n10.1.2.4 10.1.3.4 10.1.3.5\n10.1.2.5 \"\"\n",
     {},
     {"Řádek 1: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: 10.1.2.3",
      "Řádek 2: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: 10.1.2.4 10.1.3.4 10.1.3.5",
      "Řádek 3: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: 10.1.2.5 \"\""}},
    {"HeaderWithDigitsGetsAHint",
     "zařízení 1;nová adresa 2\n10.1.2.3;10.1.3.3\n",
     {{2, "10.1.2.3", "10.1.3.3"}},
     {"Řádek 1: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: zařízení 1;nová adresa 2",
      "Řádek 1: " + HeaderHint},
     ';'},
    {"HeaderWithDigitsInTwoFields",
     "ip1,ip2\n10.1.2.3,10.1.3.3\n",
     {{2, "10.1.2.3", "10.1.3.3"}},
     {"Řádek 1: " + NewForm + "ip2", "Řádek 1: " + HeaderHint}},
    {"FirstLineWithAnAddressGetsNoHint",
     "10.1.2.3;10.1.3.x\n10.1.2.4;10.1.3.4\n",
     {{2, "10.1.2.4", "10.1.3.4"}},
     {"Řádek 1: " + NewForm + "10.1.3.x"},
     ';'},
    {"InvalidUtf8IsNeverShown",
     "10.1.2.3 10.1.3.3\n10.1.2.4 \xFF\xFE\n10.1.2.5 \xC0\xAF\n10.1.2.6 \xED\xA0\x80\n"
     "10.1.2.7 \xE2\x82\n",
     {{1, "10.1.2.3", "10.1.3.3"}},
     {"Řádek 2: text není v kódování UTF-8.", "Řádek 3: text není v kódování UTF-8.",
      "Řádek 4: text není v kódování UTF-8.", "Řádek 5: text není v kódování UTF-8."}},
    {"Utf16LittleEndianWithMark",
     Utf16("zařízení\tnová\r\n10.1.2.3\t10.1.3.3\r\n", false),
     {},
     {Utf16Fault}},
    {"Utf16BigEndianWithMark", Utf16("10.1.2.3\t10.1.3.3\r\n", true), {}, {Utf16Fault}},
    {"Utf16WithoutMark", Utf16("10.1.2.3,10.1.3.3\n", false).substr(2), {}, {Utf16Fault}},
    {"HugeFieldsAndControlCharactersShownSafely",
     "10.1.2.3 " + Nines + "\n" + LongName + " 10.1.3.4\n10.1.2.5 \x1B[2J\n",
     {},
     {"Řádek 1: " + NewForm + Shown40Nines,
      "Řádek 2: jméno ZAŘÍZENÍ nelze převést na IP adresu: " + std::string(40, 'a') + "…",
      "Řádek 3: " + NewForm + "?[2J"}},
    // Right-to-left overrides and isolates would turn the message around after them.
    {"BidirectionalControlsShownSafely",
     "10.1.2.6 10.1.3.6\xE2\x80\xAE\na\xE2\x81\xA6"
     "b 10.1.3.7\n10.1.2.8\xE2\x80\xAA 10.1.3.8 x\n",
     {},
     {"Řádek 1: " + NewForm + "10.1.3.6?",
      "Řádek 2: jméno ZAŘÍZENÍ nelze převést na IP adresu: a?b",
      "Řádek 3: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: 10.1.2.8? 10.1.3.8 x"}},
    {"EveryFaultInLineOrder",
     "device new\n10.1.2.3 10.1.3.3\n10.1.2.3 10.1.3.4\nx\n10.1.2.5 10.1.3.3\n",
     {{2, "10.1.2.3", "10.1.3.3"}, {3, "10.1.2.3", "10.1.3.4"}, {5, "10.1.2.5", "10.1.3.3"}},
     {"Řádek 3: zařízení 10.1.2.3 je už na řádku 2.",
      "Řádek 4: očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: x",
      "Řádek 5: nová IP adresa 10.1.3.3 je už na řádku 2."}},
    {"TwentyFaultsListed", BadLines(20), {}, BadLineFaults(20)},
    {"OneFaultMoreCounted", BadLines(21), {}, With(BadLineFaults(20), "… a ještě 1 další chyba.")},
    {"FewFaultsMoreCounted", BadLines(23), {}, With(BadLineFaults(20), "… a ještě 3 další chyby.")},
    {"ManyFaultsMoreCounted",
     BadLines(32),
     {},
     With(BadLineFaults(20), "… a ještě 12 dalších chyb.")},
    // A fault found between lines, after all lines were read, still comes first by its line.
    {"EarlierFaultFoundLaterIsListed",
     "10.1.2.101 10.1.3.1\n10.1.2.101 10.1.3.2\n" + BadLines(30),
     {{1, "10.1.2.101", "10.1.3.1"}, {2, "10.1.2.101", "10.1.3.2"}},
     [] {
         // The duplicate can be told only after the devices are compared with one another, yet its
         // line number is the lowest, so it is expected first. It also takes one of the 20 places
         // in the list.
         std::vector<std::string> faults{"Řádek 2: zařízení 10.1.2.101 je už na řádku 1."};
         for (std::size_t i = 3; i <= 21; ++i) {
             faults.push_back("Řádek " + std::to_string(i) + ": " + NewForm + "x");
         }
         // There are 1 + 30 = 31 faults, and 20 of them are listed, which leaves 11.
         faults.emplace_back("… a ještě 11 dalších chyb.");
         return faults;
     }()},
    {"Empty", "", {}, {"Plán neobsahuje žádné zařízení."}},
    {"OnlyHeaderAndComments",
     "\xEF\xBB\xBF# nic\r\ndevice;new\r\n\r\n",
     {},
     {"Plán neobsahuje žádné zařízení."},
     ';'},
};

class ReadPlanTest : public ::testing::TestWithParam<TPlanCase> {};

// Reads the plan of each row once with a fresh fake resolver, then checks three things: what the
// plan reports, which address each accepted device was given, and what the reader asked the
// resolver for.
TEST_P(ReadPlanTest, LinesAndFaults) {
    const TPlanCase& testCase = GetParam();
    TFakeResolver resolver;
    const TPlan plan =
        ReadPlan(testCase.Text, resolver.Resolver(), testCase.Networks, testCase.Edge);
    // Equality of the whole vectors checks the wording, the order by line and the cut after 20
    // faults in one step.
    EXPECT_EQ(plan.Faults, testCase.Faults);
    EXPECT_EQ(plan.Separator, testCase.Separator);
    std::vector<std::string> lines;
    for (const TPlanLine& line : plan.Lines) {
        lines.push_back(std::to_string(line.LineNumber) + " " + line.DeviceText + " " +
                        FormatIPAddress(line.NewAddress));
        // The expected address is worked out apart from the reader: a device known to the fake
        // must have the fake's address, and one that is not must have the address its own text
        // spells. This ties DeviceText and Device together.
        const auto named = resolver.Hosts.find(line.DeviceText);
        EXPECT_EQ(named != resolver.Hosts.end() ? named->second : ParseDottedForm(line.DeviceText),
                  line.Device)
            << line.DeviceText;
    }
    std::vector<std::string> expected;
    for (const TExpectedLine& line : testCase.Lines) {
        expected.push_back(std::to_string(line.LineNumber) + " " + line.Device + " " +
                           line.NewAddress);
    }
    EXPECT_EQ(lines, expected);
    // The resolver is asked once at most, about names only, each once.
    ASSERT_LE(resolver.Calls.size(), 1U);
    for (const auto& call : resolver.Calls) {
        // A set drops repeats, so equal sizes mean that no name was in the batch twice.
        EXPECT_EQ(std::set<std::string>(call.begin(), call.end()).size(), call.size());
        for (const std::string& name : call) {
            EXPECT_FALSE(name.find_first_not_of("0123456789abcdefABCDEFxX.: \t\v\x7F") ==
                             name.npos &&
                         name.find_first_of("0123456789:") != name.npos)
                << "made as a number, yet sent to the resolver: " << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, ReadPlanTest, ::testing::ValuesIn(PlanCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Numbered device lines 10.a.b.c to 11.a.b.c, every one different.
std::string DeviceLines(std::size_t count) {
    // The devices lie in 10.x and the new addresses in 11.x, so no new address is also a device,
    // and neither repeats. The plan therefore has no clash faults, however many lines it has.
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string host = std::to_string(i / 256 % 256) + '.' + std::to_string(i % 256);
        text += "10." + std::to_string(i / 65536) + '.' + host + " 11." +
                std::to_string(i / 65536) + '.' + host + '\n';
    }
    return text;
}

TEST(ReadPlanLimits, DeviceLinesUpToTheLimitAndNotOneMore) {
    // The comment and the header show that the limit counts devices and not lines: this text has
    // two lines more than MaxPlanDevices and is still accepted.
    const std::string atLimit = "# hala\nzařízení nová\n" + DeviceLines(MaxPlanDevices);
    TFakeResolver resolver;
    // Every number runs from 0 to 255 here; the limit is not about addresses that may be
    // broadcasts.
    const TPlan accepted = ReadPlan(atLimit, resolver.Resolver(), {}, TEdgeOctet::Allowed);
    EXPECT_EQ(accepted.Faults, std::vector<std::string>{});
    EXPECT_EQ(accepted.Lines.size(), MaxPlanDevices);
    EXPECT_EQ(accepted.Lines.back().LineNumber, MaxPlanDevices + 2);

    // Past it, one fault alone, and nothing resolved: the rest of the plan is not read.
    const TPlan refused = ReadPlan(atLimit + "jmeno 12.0.0.1\n" + BadLines(10), resolver.Resolver(),
                                   {}, TEdgeOctet::Allowed);
    // The ten bad lines at the end must not appear, and the fault has no line number. If reading
    // went on past the limit, their faults would be listed here too.
    EXPECT_EQ(refused.Faults,
              std::vector<std::string>{"Plán má víc než 65536 zařízení; rozdělte ho na menší "
                                       "plány."});
    // A plan over the limit gives back no lines at all, not the ones read up to the limit.
    EXPECT_TRUE(refused.Lines.empty());
    // The one name in either plan is "jmeno", on the line that passes the limit. The first plan
    // has dotted addresses only, so any call recorded here would come from the refused one.
    EXPECT_TRUE(resolver.Calls.empty());
}

// An endless source that counts what it gave.
class TEndlessBuffer final : public std::streambuf {
public:
    // Grows by a whole chunk at each refill, so it counts what was handed to the stream, which can
    // be more than the reader has used.
    std::size_t Served = 0;

protected:
    // The stream calls this when its buffer is used up. It never reports the end of the data, so
    // only the reader's own limit can finish the read. As a stream buffer must, it returns the
    // first character without consuming it.
    int_type underflow() override {
        Served += Chunk.size();
        setg(Chunk.data(), Chunk.data(), Chunk.data() + Chunk.size());
        return traits_type::to_int_type(Chunk[0]);
    }

private:
    std::array<char, 4096> Chunk{};
};

// The limit is inclusive: exactly MaxPlanBytes is accepted, and one byte more is too large. Sizes
// on both sides of it are tried, and then a source that would never end.
TEST(ReadPlanLimits, StreamStopsJustPastTheLimit) {
    const struct {
        const char* Name;
        std::size_t Size;
        bool TooLarge;
    } cases[] = {{"Empty", 0, false},
                 {"AtLimit", MaxPlanBytes, false},
                 {"OneByteMore", MaxPlanBytes + 1, true}};
    for (const auto& testCase : cases) {
        std::istringstream in(std::string(testCase.Size, '#'));
        const TPlanText text = ReadPlanStream(in);
        EXPECT_EQ(text.TooLarge, testCase.TooLarge) << testCase.Name;
        // Text over the limit is not handed over cut short: Bytes is empty, so half a plan cannot
        // be mistaken for a whole one.
        EXPECT_EQ(text.Bytes.size(), testCase.TooLarge ? 0 : testCase.Size) << testCase.Name;
        // Being too large is told apart from a read that failed, so Failed stays false in these
        // cases, also for an empty stream.
        EXPECT_FALSE(text.Failed) << testCase.Name;
    }
    TEndlessBuffer endless;
    std::istream in(&endless);
    // The second argument takes the place of the usual limit, which keeps the endless read short.
    const TPlanText text = ReadPlanStream(in, 1000000);
    EXPECT_TRUE(text.TooLarge);
    EXPECT_TRUE(text.Bytes.empty());
    // The reader may take its input in blocks and so run a little past the limit; 128 KiB is the
    // room given for that. The source serves 4096 bytes at a time, so at most 276 chunks, 1130496
    // bytes, stay under 1131072.
    EXPECT_LT(endless.Served, 1000000U + 128 * 1024) << "read on past the limit";
}

// Each progress as done/total, the seconds waited, and "+" where a second passing told it.
std::string ProgressShown(const TLookupProgress& progress) {
    return std::to_string(progress.Done) + '/' + std::to_string(progress.Total) + ' ' +
           std::to_string(progress.Seconds) + 's' + (progress.SecondPassed ? "+" : "");
}

// Names looked up by the given number of jobs side by side.
class ResolveNamesJobsTest : public ::testing::TestWithParam<int> {};

// The result must not depend on the number of jobs, so the same expectations hold for each value,
// although the order of the lookups may differ.
TEST_P(ResolveNamesJobsTest, SideBySideWithProgressForEachName) {
    const int jobs = GetParam();
    std::vector<std::string> log;
    TFakeSockets sockets(log);
    sockets.Hosts = {{"a", Address(10, 0, 0, 1)}, {"c", Address(10, 0, 0, 3)}};
    ASSERT_EQ(sockets.Startup(), 0);
    const std::vector<std::string> names{"a", "b", "c", "d", "e"};
    test::TFakeLookupClock clock;
    std::vector<std::string> progress;
    const TNamesFound found = ResolveNames(
        names, jobs, [&sockets](const std::string& name) { return sockets.LookupHost(name); },
        clock, [&](const TLookupProgress& told) { progress.push_back(ProgressShown(told)); });
    EXPECT_EQ(found.Addresses, (std::map<std::string, TIPv4Address>{{"a", Address(10, 0, 0, 1)},
                                                                    {"c", Address(10, 0, 0, 3)}}));
    // A lookup that ended without an address is an answer. The names b, d and e are therefore in
    // neither result, and they must not be reported as unanswered.
    EXPECT_TRUE(found.Unanswered.empty());
    // Progress is told once before any name is done and then once for each name that ends, with or
    // without an address. The exact sequence also requires that the counts are told in rising
    // order when several threads finish together.
    EXPECT_EQ(progress, (std::vector<std::string>{"0/5 0s", "1/5 0s", "2/5 0s", "3/5 0s", "4/5 0s",
                                                  "5/5 0s"}));
    // Threads reach the fake in any order, so the record is sorted before it is compared. A name
    // looked up twice would still show, as the lists would differ in length.
    std::sort(sockets.LookedUp.begin(), sockets.LookedUp.end());
    EXPECT_EQ(sockets.LookedUp, names) << "each name looked up once, with " << jobs;
    sockets.Cleanup();
}

// One job looks names up in turn, three are fewer than the five names, and sixteen are more, which
// leaves some jobs without a name.
INSTANTIATE_TEST_SUITE_P(Jobs, ResolveNamesJobsTest, ::testing::Values(1, 3, 16),
                         [](const auto& info) { return "Jobs" + std::to_string(info.param); });

// Lookups a test holds, as a resolver that never answers would, until it lets them end; any
// lookup still holding it keeps it.
struct TGatedLookups {
    std::map<std::string, TIPv4Address> Hosts;
    std::set<std::string> Held;
    // Guards the counters, Open and Asked, which the lookup threads and the test both use. Hosts
    // and Held are filled in before the lookups start.
    std::mutex Lock;
    // One condition variable serves three waits: for Open, for enough lookups started, and for the
    // held ones to end. That is why the notifications go to all waiters; waking a single one could
    // pick a thread whose condition has not changed.
    std::condition_variable Changed;
    bool Open = false;
    // Counts lookups that reached the hold. Together with HeldEnded it tells how many are still
    // held: 2 started and 0 ended means two threads are waiting.
    std::size_t HeldStarted = 0;
    std::size_t HeldEnded = 0;
    std::set<std::string> Asked;

    // The function holds a shared pointer, not a reference, because ResolveNames may return while
    // a lookup is still held. The gate then lives until the last such lookup lets go of it.
    static TNameLookup Lookup(const std::shared_ptr<TGatedLookups>& gate) {
        return [gate](const std::string& name) -> std::optional<TIPv4Address> {
            std::unique_lock hold(gate->Lock);
            // Recorded before the hold, so a name whose lookup never got an answer still counts as
            // asked.
            gate->Asked.insert(name);
            if (gate->Held.contains(name)) {
                // Raised under the lock before the wait gives it up, so a test that sees the new
                // count knows this lookup has really begun.
                ++gate->HeldStarted;
                gate->Changed.notify_all();
                // The condition is checked before sleeping and after each wake-up, so a gate
                // opened early or a spurious wake-up does no harm.
                gate->Changed.wait(hold, [&] { return gate->Open; });
                ++gate->HeldEnded;
                gate->Changed.notify_all();
                // A held lookup ends without an address even if its name is in Hosts.
                return std::nullopt;
            }
            const auto found = gate->Hosts.find(name);
            return found == gate->Hosts.end() ? std::nullopt : std::optional(found->second);
        };
    }

    void WaitUntilHeldStarted(std::size_t count) {
        std::unique_lock hold(Lock);
        Changed.wait(hold, [&] { return HeldStarted >= count; });
    }

    // Lets the held lookups end, and waits until they have.
    void OpenAndWait() {
        std::unique_lock hold(Lock);
        // Open is not set back, so a held name looked up afterwards would pass straight through.
        Open = true;
        Changed.notify_all();
        // True at once when no lookup was held. Otherwise the wait gives up the lock, which the
        // held threads need to wake and raise HeldEnded.
        Changed.wait(hold, [&] { return HeldEnded == HeldStarted; });
    }
};

// The limit ends the wait, whatever the resolver does: names it has not answered by then are
// told apart, the lookups still held are left to end later, and a name no thread came to is
// never asked.
TEST(ResolveNames, LimitEndsTheWaitForNamesWithoutAnswer) {
    // The cases vary the threads, the held names and the limit. In OneHeldAmongAnswers a, c and d
    // end and b is held: a and c have addresses, d has none and appears in neither result, and b
    // alone is unanswered.
    const struct {
        const char* Name;
        int Jobs;
        std::vector<std::string> Names;
        // Names whose lookup does not answer. With as many of them as jobs, no thread is left for
        // the names after them: with two jobs and a and b held, c is never asked.
        std::set<std::string> Held;
        // How many lookups end before time moves, and how many held ones have started.
        std::size_t Ended;
        std::size_t HeldStarted;
        int LimitSeconds;
        std::set<std::string> Found;
        // Takes in both the held names and those no thread came to, so it can hold names that are
        // not in Asked.
        std::set<std::string> Unanswered;
        std::set<std::string> Asked;
        // The second at which the limit falls is not told as progress: a limit of 3 shows 1s and
        // 2s, and a limit of 1 shows none.
        std::vector<std::string> Progress;
    } cases[] = {
        {"OneHeldAmongAnswers",
         3,
         {"a", "b", "c", "d"},
         {"b"},
         3,
         1,
         3,
         {"a", "c"},
         {"b"},
         {"a", "b", "c", "d"},
         {"0/4 0s", "1/4 0s", "2/4 0s", "3/4 0s", "3/4 1s+", "3/4 2s+"}},
        {"EveryThreadHeld",
         2,
         {"a", "b", "c"},
         {"a", "b"},
         0,
         2,
         2,
         {},
         {"a", "b", "c"},
         {"a", "b"},
         {"0/3 0s", "0/3 1s+"}},
        {"OneAtATimeBehindAHeldName",
         1,
         {"a", "b"},
         {"a"},
         0,
         1,
         1,
         {},
         {"a", "b"},
         {"a"},
         {"0/2 0s"}},
        {"LimitOfFifteenSeconds",
         4,
         {"a", "b"},
         {"b"},
         1,
         1,
         15,
         {"a"},
         {"b"},
         {"a", "b"},
         [] {
             std::vector<std::string> progress{"0/2 0s", "1/2 0s"};
             // Seconds 1 to 14 are told, 14 entries after the first two; the fifteenth ends the
             // wait instead.
             for (int second = 1; second < 15; ++second) {
                 progress.push_back("1/2 " + std::to_string(second) + "s+");
             }
             return progress;
         }()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const auto gate = std::make_shared<TGatedLookups>();
        gate->Hosts = {{"a", Address(10, 0, 0, 1)}, {"c", Address(10, 0, 0, 3)}};
        gate->Held = testCase.Held;
        test::TFakeLookupClock clock;
        // Time stands still until this many lookups have ended. The seconds are then told with a
        // settled count, such as 3/4, and the sequence does not depend on how fast the threads
        // run.
        clock.TimeMovesAfter = testCase.Ended;
        // Makes sure the held lookups have begun before the first second passes. Otherwise the
        // limit could be reached with a held name not yet asked, and Asked would differ from run
        // to run.
        clock.BeforeTimeMoves = [&] { gate->WaitUntilHeldStarted(testCase.HeldStarted); };
        std::vector<std::string> progress;
        const TNamesFound found = ResolveNames(
            testCase.Names, testCase.Jobs, TGatedLookups::Lookup(gate), clock,
            [&](const TLookupProgress& told) { progress.push_back(ProgressShown(told)); },
            std::chrono::seconds(testCase.LimitSeconds));
        std::set<std::string> foundNames;
        // Only the names are compared here; the addresses themselves are checked in the test above
        // with different numbers of jobs.
        for (const auto& [name, address] : found.Addresses) {
            foundNames.insert(name);
        }
        EXPECT_EQ(foundNames, testCase.Found);
        EXPECT_EQ(found.Unanswered, testCase.Unanswered);
        EXPECT_EQ(progress, testCase.Progress);
        // ResolveNames has returned with its lookups still held, so they are let go here.
        // Otherwise their threads would stay blocked after the case.
        gate->OpenAndWait();
        // A lookup thread may still be on its way out, so Asked is read under the lock that guards
        // it.
        const std::lock_guard hold(gate->Lock);
        EXPECT_EQ(gate->Asked, testCase.Asked);
    }
}

// The reading half of the plan command: what is refused before anything is sent, and how.
class PlanReadingCliTest : public test::TSetIpCliFixture {};

struct TRefusedPlanCase {
    const char* Name;
    std::string Plan;
    // Without a value, the subnets could not be found out; an empty list means they are known and
    // there are none. The first refuses even a faultless plan, because its addresses cannot be
    // checked.
    std::optional<std::vector<TLocalNetwork>> Networks;
    // Two codes are told apart: 2 when the plan itself is refused, 4 when the machine's subnets
    // are unknown.
    int Exit;
    std::string Err;
};

// The plans use dotted addresses only, so no row needs a name lookup, and the test can require
// that the sockets layer was not even started. Each message ends by saying that nothing was sent.
const TRefusedPlanCase RefusedPlanCases[] = {
    {"TooLarge", std::string(MaxPlanBytes + 1, '#'), std::vector<TLocalNetwork>{}, 2,
     "Plán je větší než 4 MiB; dál se nečte. Plán nebyl proveden, nic nebylo odesláno.\n"},
    {"SubnetBroadcastOfThisMachine", "10.1.2.3 10.1.3.3\n10.98.0.255 10.1.3.4\n",
     std::vector<TLocalNetwork>{{Address(10, 98, 0, 17), 24}}, 2,
     "Řádek 2: ZAŘÍZENÍ 10.98.0.255 je broadcast podsítě 10.98.0.0/24 tohoto počítače a "
     "oslovilo by všechna zařízení v ní.\nPlán nebyl proveden, nic nebylo odesláno.\n"},
    {"NewAddressIsAGroup", "127.0.0.2,224.0.0.1\n",
     std::vector<TLocalNetwork>{{Address(127, 0, 0, 1), 8}}, 2,
     "Řádek 1: NOVÁ 224.0.0.1 je adresa skupiny (multicast); zařízení by na ní nebylo k "
     "zastižení.\nPlán nebyl proveden, nic nebylo odesláno.\n"},
    {"NewAddressIsTheLimitedBroadcast", "127.0.0.2,255.255.255.255\n",
     std::vector<TLocalNetwork>{{Address(127, 0, 0, 1), 8}}, 2,
     "Řádek 1: NOVÁ 255.255.255.255 je broadcast všech zařízení v síti; zařízení by na ní "
     "nebylo k zastižení.\nPlán nebyl proveden, nic nebylo odesláno.\n"},
    {"NewAddressIsTheSubnetsBroadcast", "127.0.0.2,127.255.255.255\n",
     std::vector<TLocalNetwork>{{Address(127, 0, 0, 1), 8}}, 2,
     "Řádek 1: NOVÁ 127.255.255.255 je broadcast podsítě 127.0.0.0/8 tohoto počítače; "
     "zařízení by na ní nebylo k zastižení.\nPlán nebyl proveden, nic nebylo odesláno.\n"},
    {"DeviceThatMayBeARemoteBroadcast", "10.81.0.255;10.81.0.200\n",
     std::vector<TLocalNetwork>{{Address(10, 98, 0, 17), 24}}, 2,
     "Řádek 1: ZAŘÍZENÍ 10.81.0.255" + RemoteDevice255 +
         "\nPlán nebyl proveden, nic nebylo odesláno.\n"},
    {"NewAddressOfThisMachine", "10.1.2.3 10.98.0.17\n",
     std::vector<TLocalNetwork>{{Address(10, 98, 0, 17), 24}}, 2,
     "Řádek 1: NOVÁ 10.98.0.17 je IP adresa tohoto počítače; zařízení by na ní nebylo k "
     "zastižení, odpovídal by tento počítač.\nPlán nebyl proveden, nic nebylo odesláno.\n"},
    {"SubnetsUnknown", "10.1.2.3 10.1.3.3\n", std::nullopt, 4,
     "Podsítě tohoto počítače nelze zjistit, plán nelze zkontrolovat. Nic nebylo "
     "odesláno.\n"},
    {"Utf16", Utf16("10.1.2.3;10.1.3.3\r\n", false), std::vector<TLocalNetwork>{}, 2,
     Utf16Fault + "\nPlán nebyl proveden, nic nebylo odesláno.\n"},
};

// The command line fixture is already a GoogleTest test class, so parameters are added with
// WithParamInterface. TestWithParam would bring in a second copy of the Test base.
class PlanReadingRefusedTest : public PlanReadingCliTest,
                               public ::testing::WithParamInterface<TRefusedPlanCase> {};

TEST_P(PlanReadingRefusedTest, RefusedBeforeAnythingIsSent) {
    const TRefusedPlanCase& testCase = GetParam();
    Sockets.Networks = testCase.Networks;
    // The check comes after the reading: a refused plan is not probed either.
    for (const char* check : {"--yes", "--check"}) {
        // The first pass gives --yes twice and the second adds --check to it. Both must end with
        // the same code and the same text, so neither option gets round the refusal.
        EXPECT_EQ(Run({"--yes", check, "--plan", "-"}, testCase.Plan), testCase.Exit) << check;
        EXPECT_EQ(Err.str(), testCase.Err) << check;
        EXPECT_EQ(Out.str(), "") << check;
    }
    // The log covers both passes. An entry beginning with "echo" would mean that a device had been
    // probed.
    EXPECT_EQ(std::count_if(Log.begin(), Log.end(),
                            [](const std::string& call) { return call.starts_with("echo"); }),
              0)
        << "nothing probed";
    EXPECT_EQ(Sockets.Sends, 0);
    // Stricter than sending nothing: the plan is refused before the sockets layer is started at
    // all.
    EXPECT_EQ(Sockets.Startups, 0);
    EXPECT_EQ(Sockets.OpenSockets, 0);
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanReadingRefusedTest, ::testing::ValuesIn(RefusedPlanCases),
                         test::TRowName{});

TEST_F(PlanReadingCliTest, NamesResolveWithProgressOnATerminal) {
    Sockets.Hosts = {{"tiskarna", Address(10, 1, 2, 9)}, {"vaha", Address(10, 1, 2, 10)}};
    const std::string plan =
        "tiskarna 10.1.3.1\nvaha 10.1.3.2\ntiskarna 10.1.3.3\nnikdo 10.1.3.4\n";
    for (const bool terminal : {false, true}) {
        Console.ErrIsTerminal = terminal;
        EXPECT_EQ(Run({"--yes", "--jobs", "2", "--plan", "-"}, plan), 2);
        const std::string faults =
            "Řádek 3: zařízení 10.1.2.9 (tiskarna) je už na řádku 1.\n"
            "Řádek 4: jméno ZAŘÍZENÍ nelze převést na IP adresu: nikdo\n"
            "Plán nebyl proveden, nic nebylo odesláno.\n";
        // Each step begins with a carriage return and so overwrites the one before it on the same
        // terminal line. The line feed after 3/3 closes that line, so the faults start on a fresh
        // one.
        const std::string progress =
            "\rpřevádím jména zařízení: 0/3"
            "\rpřevádím jména zařízení: 1/3"
            "\rpřevádím jména zařízení: 2/3"
            "\rpřevádím jména zařízení: 3/3\n";
        // Off a terminal these steps are not written, so a redirected error stream holds the
        // faults alone.
        EXPECT_EQ(Err.str(), (terminal ? progress : "") + faults);
    }
    // LookedUp gathers both runs, so each name is expected twice. It is sorted because two jobs
    // may reach the names in either order.
    std::sort(Sockets.LookedUp.begin(), Sockets.LookedUp.end());
    EXPECT_EQ(Sockets.LookedUp,
              (std::vector<std::string>{"nikdo", "nikdo", "tiskarna", "tiskarna", "vaha", "vaha"}))
        << "each name once a run";
    EXPECT_EQ(Sockets.Sends, 0);
}

// A resolver that does not answer holds the plan no longer than the limit: every second it is
// told, on a terminal and off one, the name is a fault of its own, and nothing waits for the
// lookup left behind, which keeps its own start-up of the sockets layer until it ends.
TEST_F(PlanReadingCliTest, NamesWithoutAnswerEndAtTheLimitWithProgressEachSecond) {
    Sockets.Hosts = {{"tiskarna", Address(10, 1, 2, 9)}};
    Sockets.HeldNames = {"pomaly"};
    // The names tiskarna and nikdo end before time moves, so the seconds are told at 2/3 with only
    // the held name left.
    Clock.TimeMovesAfter = 2;
    const std::string plan = "tiskarna 10.1.3.1\npomaly 10.1.3.2\nnikdo 10.1.3.3\n";
    const std::string faults =
        "Řádek 2: jméno ZAŘÍZENÍ nelze převést na IP adresu v časovém limitu 15 s, překlad jmen "
        "neodpověděl: pomaly\n"
        "Řádek 3: jméno ZAŘÍZENÍ nelze převést na IP adresu: nikdo\n"
        "Plán nebyl proveden, nic nebylo odesláno.\n";
    std::size_t runs = 0;
    for (const bool terminal : {false, true}) {
        Console.ErrIsTerminal = terminal;
        ++runs;
        // The lookup from the first run is still held during the second, so the second run has to
        // wait for two. The count is copied into the function, which is why it is set again in
        // each pass.
        Clock.BeforeTimeMoves = [this, runs] { Sockets.WaitUntilLookupsHeld(runs); };
        EXPECT_EQ(Run({"--yes", "--jobs", "3", "--plan", "-"}, plan), 2);
        std::string progress = terminal ? "\rpřevádím jména zařízení: 0/3"
                                          "\rpřevádím jména zařízení: 1/3"
                                          "\rpřevádím jména zařízení: 2/3"
                                        : "";
        // With a limit of 15 seconds the waiting is told for seconds 1 to 14, and then come the
        // faults.
        for (int second = 1; second < 15; ++second) {
            // On a terminal the text is redrawn in place after a carriage return. Off one, each
            // second is a line of its own ended by a line feed, so a log stays readable.
            progress += std::string(terminal ? "\r" : "") + "převádím jména zařízení: 2/3, čekám " +
                        std::to_string(second) + " s (nejvýše 15 s)" + (terminal ? "" : "\n");
        }
        EXPECT_EQ(Err.str(), progress + (terminal ? "\n" : "") + faults) << terminal;
        // After the first run one start-up is held and after the second two: the command returned
        // both times without waiting for the lookup it left behind.
        EXPECT_EQ(Sockets.StartupsHeld(), static_cast<int>(runs))
            << "each lookup left behind holds its start-up";
    }
    // The lookups left behind still count on Sockets, which belongs to the fixture, so they are
    // answered and their start-ups waited for before the test ends.
    Sockets.AnswerHeldLookups();
    Sockets.WaitUntilNoStartupHeld();
    EXPECT_EQ(Sockets.Sends, 0);
    EXPECT_EQ(Sockets.OpenSockets, 0);
}

}  // namespace
}  // namespace krt40
