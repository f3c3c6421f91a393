// SPDX-License-Identifier: MIT
#include "platform/echo/echo_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/row_name.h"

namespace krt40 {
namespace {

using TBytes = std::vector<std::uint8_t>;

const TEchoToken Token = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST(InternetChecksumTest, OnesComplementSumOfWords) {
    // The worked example of the checksum's usual description: words 0001 f203 f4f5 f6f7 sum
    // to ddf2 with the carries folded in.
    EXPECT_EQ(InternetChecksum(TBytes{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}), 0x220d);
    // An odd byte counts as the high half of a last word.
    EXPECT_EQ(InternetChecksum(TBytes{0x00, 0x01, 0xf2}), static_cast<std::uint16_t>(~0xf201));
    EXPECT_EQ(InternetChecksum(TBytes{}), 0xffff);
    // A carry that makes a further carry once folded in: ffff + ffff + 0001 = 1ffff, then
    // ffff + 1 = 10000, then 0001.
    EXPECT_EQ(InternetChecksum(TBytes{0xff, 0xff, 0xff, 0xff, 0x00, 0x01}), 0xfffe);
}

TEST(EchoRequestTest, BytesOnTheWire) {
    const TEchoMessage request = BuildEchoRequest(0x1234, 0xfe01, Token);
    const TBytes expected = {8, 0, 0x00, 0x00, 0x12, 0x34, 0xfe, 0x01, 1,  2,  3,  4,
                             5, 6, 7,    8,    9,    10,   11,   12,   13, 14, 15, 16};
    TBytes withoutChecksum(request.begin(), request.end());
    withoutChecksum[2] = withoutChecksum[3] = 0;
    EXPECT_EQ(withoutChecksum, expected);
    // A message with its checksum in place sums to zero.
    EXPECT_EQ(InternetChecksum(request), 0);
}

// The checksum made again over the message as it stands.
TBytes Resummed(TBytes message) {
    message[2] = message[3] = 0;
    const std::uint16_t checksum = InternetChecksum(message);
    message[2] = static_cast<std::uint8_t>(checksum >> 8);
    message[3] = static_cast<std::uint8_t>(checksum);
    return message;
}

// The reply a host gives: the request with its type changed.
TBytes ReplyTo(const TEchoMessage& request) {
    TBytes reply(request.begin(), request.end());
    reply[0] = EchoReplyType;
    return Resummed(reply);
}

// Replies changed one way each; all but the first keep a right checksum.
struct TReplyCase {
    const char* Name;
    TBytes (*Change)(TBytes);
};

constexpr TReplyCase RefusedReplies[] = {
    {"WrongChecksum",
     [](TBytes m) {
         m[3] ^= 1;
         return m;
     }},
    {"EchoRequestItself",
     [](TBytes m) {
         m[0] = EchoRequestType;
         return Resummed(m);
     }},
    {"DestinationUnreachable",
     [](TBytes m) {
         m[0] = 3;
         return Resummed(m);
     }},
    {"OtherToken",
     [](TBytes m) {
         m[EchoHeaderSize + EchoTokenSize - 1] ^= 0x80;
         return Resummed(m);
     }},
    {"NonZeroCode",
     [](TBytes m) {
         m[1] = 1;
         return Resummed(m);
     }},
    {"Shorter",
     [](TBytes m) {
         m.pop_back();
         return Resummed(m);
     }},
    {"Longer",
     [](TBytes m) {
         m.push_back(0);
         return Resummed(m);
     }},
};

class EchoReplyTest : public ::testing::TestWithParam<TReplyCase> {};

TEST(EchoReplyAcceptedTest, IdentifierAndSequence) {
    const auto fields = ReadEchoReply(ReplyTo(BuildEchoRequest(0xbeef, 0x0203, Token)), Token);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->Identifier, 0xbeef);
    EXPECT_EQ(fields->Sequence, 0x0203);
}

TEST_P(EchoReplyTest, Refused) {
    EXPECT_FALSE(
        ReadEchoReply(GetParam().Change(ReplyTo(BuildEchoRequest(0xbeef, 0x0203, Token))), Token));
}

INSTANTIATE_TEST_SUITE_P(Replies, EchoReplyTest, ::testing::ValuesIn(RefusedReplies),
                         test::TRowName{});

// An IPv4 packet of the given header length in words, protocol and total length around the
// bytes of an ICMP message.
TBytes Packet(std::uint8_t versionAndLength, std::uint8_t protocol, const TBytes& message,
              int totalLengthChange = 0) {
    const std::size_t header = std::size_t{versionAndLength & 0x0Fu} * 4;
    TBytes packet(std::max<std::size_t>(header, 20), 0);
    packet[0] = versionAndLength;
    const auto total = static_cast<std::uint16_t>(packet.size() + message.size() +
                                                  static_cast<std::size_t>(totalLengthChange));
    packet[2] = static_cast<std::uint8_t>(total >> 8);
    packet[3] = static_cast<std::uint8_t>(total);
    packet[9] = protocol;
    packet.insert(packet.end(), message.begin(), message.end());
    return packet;
}

// A header's first byte: version 4 and its length in words, with no options or with some.
class IcmpMessageHeaderTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(IcmpMessageHeaderTest, MessageAfterTheHeaderAndItsOptions) {
    const std::uint8_t versionAndLength = GetParam();
    const TBytes message = ReplyTo(BuildEchoRequest(1, 2, Token));
    const TBytes packet = Packet(versionAndLength, 1, message);
    const auto inner = IcmpMessageOf(packet);
    ASSERT_TRUE(inner);
    EXPECT_EQ(TBytes(inner->begin(), inner->end()), message);
}

INSTANTIATE_TEST_SUITE_P(Headers, IcmpMessageHeaderTest,
                         ::testing::Values(std::uint8_t{0x45}, std::uint8_t{0x46},
                                           std::uint8_t{0x4f}),
                         [](const auto& info) {
                             return "Of" + std::to_string((info.param & 0x0Fu) * 4) + "Bytes";
                         });

TEST(IcmpMessageOfTest, BytesPastTheTotalLengthAreNotTheMessages) {
    const TBytes message = ReplyTo(BuildEchoRequest(1, 2, Token));
    TBytes padded = Packet(0x45, 1, message);
    padded.push_back(0xaa);
    const auto inner = IcmpMessageOf(padded);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->size(), message.size());
}

TEST(IcmpMessageOfTest, RefusesWhatIsNotAWholeIcmpPacket) {
    const TBytes message = ReplyTo(BuildEchoRequest(1, 2, Token));
    const struct {
        const char* Name;
        TBytes Packet;
    } cases[] = {
        {"udp", Packet(0x45, 17, message)},
        {"version 6", Packet(0x65, 1, message)},
        {"header under 20 bytes", Packet(0x44, 1, message)},
        {"cut short", Packet(0x45, 1, message, 1)},
        {"total length inside the header", Packet(0x46, 1, {}, -8)},
        {"no header", TBytes(19, 0x45)},
    };
    for (const auto& testCase : cases) {
        EXPECT_FALSE(IcmpMessageOf(testCase.Packet)) << testCase.Name;
    }
}

// An ICMP error as a router sends it: its header, then the IPv4 header and the first eight bytes
// of the echo request to 10.7.5.1 it is about.
TBytes ErrorAbout(std::uint8_t type, std::uint8_t code, std::uint8_t quotedType = 8) {
    return {type, code, 0,  0, 0, 0, 0,  0, 0x45, 0, 0,          44, 0, 0, 0,    0,    64,   1,
            0,    0,    10, 6, 0, 1, 10, 7, 5,    1, quotedType, 0,  0, 0, 0x12, 0x34, 0xfe, 0x01};
}

struct TErrorTypeCase {
    const char* Name;
    std::uint8_t Type;
};

class EchoErrorTypeTest : public ::testing::TestWithParam<TErrorTypeCase> {};

TEST_P(EchoErrorTypeTest, TheRequestItQuotes) {
    const std::uint8_t type = GetParam().Type;
    const auto error = ReadEchoError(ErrorAbout(type, 13));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Type, type);
    EXPECT_EQ(error->Code, 13);
    EXPECT_EQ(error->Identifier, 0x1234);
    EXPECT_EQ(error->Sequence, 0xfe01);
    const TBytes destination = {10, 7, 5, 1};
    EXPECT_EQ(std::memcmp(&error->Destination, destination.data(), 4), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, EchoErrorTypeTest,
                         ::testing::Values(TErrorTypeCase{"DestinationUnreachable", 3},
                                           TErrorTypeCase{"TimeExceeded", 11},
                                           TErrorTypeCase{"ParameterProblem", 12}),
                         test::TRowName{});

TEST(EchoErrorTest, RefusesWhatIsNoErrorAboutAnEchoRequest) {
    TBytes cut = ErrorAbout(3, 1);
    cut.pop_back();
    TBytes notIcmp = ErrorAbout(3, 1);
    notIcmp[8 + 9] = 17;
    const struct {
        const char* Name;
        TBytes Message;
    } cases[] = {
        {"EchoReply", ErrorAbout(0, 0)},
        {"Redirect", ErrorAbout(5, 1)},
        {"AboutAnEchoReply", ErrorAbout(3, 3, 0)},
        {"QuotedHeaderCutShort", cut},
        {"QuotesUdp", notIcmp},
        {"NothingQuoted", TBytes{3, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& testCase : cases) {
        EXPECT_FALSE(ReadEchoError(testCase.Message)) << testCase.Name;
    }
}

}  // namespace
}  // namespace krt40
