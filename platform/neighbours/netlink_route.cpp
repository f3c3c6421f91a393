// SPDX-License-Identifier: MIT
// The rtnetlink questions the echo probe and the neighbour table ask: a route, a link's flags,
// the neighbour table; each a request and its whole answer, read byte by byte.
#include "platform/neighbours/netlink_route.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace krt40 {
namespace {

// Builds rtnetlink requests as byte strings, sends them over one socket and picks the answers
// apart. RouteTo, LinkResolvesWithArp and Neighbours each make a body, wrap it with Request under
// a new Sequence number and pass it to Ask, which returns the messages bearing that number. ReadAt
// and ForEachAttribute then read headers and attributes with their bounds checked. The functions
// at the end sort the kernel's NUD state bits for callers.
constexpr std::uint32_t DefaultUnicastSolicitations = 3;
constexpr std::size_t ReceiveSize = 65536;

template <typename T>
void Append(std::string& message, const T& value) {
    message.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length in the attribute counts its header and data but not the padding: 4 bytes of data give
// 8, while 5 would give 9 with the message padded to 12. The message must be aligned when this is
// called.
void AppendAttribute(std::string& message, std::uint16_t type, const void* data,
                     std::uint16_t size) {
    rtattr attribute{};
    attribute.rta_len = static_cast<std::uint16_t>(RTA_LENGTH(size));
    attribute.rta_type = type;
    Append(message, attribute);
    message.append(static_cast<const char*>(data), size);
    message.resize(NLMSG_ALIGN(message.size()), '\0');
}

// A request: its header, then body, with the length filled in at the end.
std::string Request(std::uint16_t type, std::uint16_t flags, std::uint32_t sequence,
                    const std::string& body) {
    nlmsghdr header{};
    // The length covers header and body: a route request has 16 bytes of header, 12 of rtmsg and 8
    // of address attribute, 36 in all.
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + body.size());
    header.nlmsg_type = type;
    header.nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | flags);
    header.nlmsg_seq = sequence;
    std::string message;
    Append(message, header);
    message.resize(NLMSG_HDRLEN, '\0');
    return message + body;
}

// Copies instead of casting, since the offset need not suit the alignment of T. When too few bytes
// are left, value stays as it was.
template <typename T>
bool ReadAt(const std::string& bytes, std::size_t offset, T& value) {
    if (offset + sizeof value > bytes.size()) {
        return false;
    }
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return true;
}

// Calls found(type, payload) for each attribute after a fixed header of headerSize bytes.
template <typename Found>
void ForEachAttribute(const std::string& message, std::size_t headerSize, Found found) {
    std::size_t offset = NLMSG_HDRLEN + NLMSG_ALIGN(headerSize);
    rtattr attribute{};
    // A length below the attribute's own header ends the walk; a length of 0 would otherwise keep
    // offset in place for good.
    while (ReadAt(message, offset, attribute) && attribute.rta_len >= sizeof attribute &&
           offset + attribute.rta_len <= message.size()) {
        found(attribute.rta_type, std::string_view(message).substr(
                                      offset + RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0)));
        offset += RTA_ALIGN(attribute.rta_len);
    }
}

// Reads in the machine's own byte order; fewer than 4 bytes give 0.
std::uint32_t Word(std::string_view bytes) {
    std::uint32_t value = 0;
    if (bytes.size() >= sizeof value) {
        std::memcpy(&value, bytes.data(), sizeof value);
    }
    return value;
}

// An address attribute: its bytes as on the wire.
TIPv4Address AddressIn(std::string_view bytes) {
    return TIPv4Address::FromWireOrder(Word(bytes));
}

// The unit of the cache's times, clock_t.
std::uint64_t ClockTicksPerSecond() {
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100;
}

}  // namespace

TNetlinkRoutes::TNetlinkRoutes()
    : Socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {
    if (Socket) {
        sockaddr_nl local{};
        // The port id stays 0, which lets the kernel choose a unique one for this socket.
        local.nl_family = AF_NETLINK;
        if (::bind(Socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            // Move assignment swaps, so the temporary takes the unbound socket and closes it.
            // Socket is then empty, and RouteTo and Neighbours return nothing.
            Socket = TDescriptor();
        }
    }
}

// Returns nothing when sending, receiving or the kernel's answer fails; a dump that finds no
// entries returns an empty list instead. The request must begin with a whole nlmsghdr, from which
// the sequence number and the kind of answer are taken.
std::optional<std::vector<std::string>> TNetlinkRoutes::Ask(const std::string& request) {
    nlmsghdr sent{};
    ReadAt(request, 0, sent);
    // NLM_F_DUMP is two bits, so both must be set. A dump runs until NLMSG_DONE, any other
    // question ends with its first message.
    const bool dump = (sent.nlmsg_flags & NLM_F_DUMP) == NLM_F_DUMP;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(Socket.Get(), request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) < 0) {
        return std::nullopt;
    }
    std::vector<std::string> answer;
    std::string buffer(ReceiveSize, '\0');
    while (true) {
        const ssize_t received = ::recv(Socket.Get(), buffer.data(), buffer.size(), 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0) {
            return std::nullopt;
        }
        std::size_t offset = 0;
        nlmsghdr header{};
        // One datagram may hold several messages. The buffer keeps its full size, so the bound is
        // what was received; past it lie bytes of an earlier, longer datagram.
        while (ReadAt(buffer, offset, header) && header.nlmsg_len >= NLMSG_HDRLEN &&
               offset + header.nlmsg_len <= static_cast<std::size_t>(received)) {
            const std::string message = buffer.substr(offset, header.nlmsg_len);
            // Moved on before the checks below, so that a skipped message is not read again.
            offset += NLMSG_ALIGN(header.nlmsg_len);
            // An answer to an earlier question that was given up on.
            if (header.nlmsg_seq != sent.nlmsg_seq) {
                continue;
            }
            if (header.nlmsg_type == NLMSG_DONE) {
                return answer;
            }
            if (header.nlmsg_type == NLMSG_ERROR) {
                return std::nullopt;
            }
            answer.push_back(message);
            if (!dump) {
                return answer;
            }
        }
    }
}

std::optional<bool> TNetlinkRoutes::LinkResolvesWithArp(int interface) {
    ifinfomsg link{};
    link.ifi_family = AF_UNSPEC;
    link.ifi_index = interface;
    std::string body;
    Append(body, link);
    const auto answer = Ask(Request(RTM_GETLINK, 0, ++Sequence, body));
    ifinfomsg found{};
    if (!answer || answer->empty() || !ReadAt(answer->front(), NLMSG_HDRLEN, found)) {
        return std::nullopt;
    }
    // Loopback is ruled out along with links flagged as having no ARP, as neither asks for a
    // hardware address.
    return (found.ifi_flags & (IFF_NOARP | IFF_LOOPBACK)) == 0;
}

std::optional<TNetlinkRoute> TNetlinkRoutes::RouteTo(TIPv4Address address) {
    if (!Socket) {
        return std::nullopt;
    }
    rtmsg route{};
    route.rtm_family = AF_INET;
    // All 32 bits count: the question is for this one address, not for a network.
    route.rtm_dst_len = 32;
    std::string body;
    Append(body, route);
    body.resize(NLMSG_ALIGN(body.size()), '\0');
    const TIPv4Address::TBytes destination = address.Bytes();
    AppendAttribute(body, RTA_DST, destination.data(), sizeof destination);
    const auto answer = Ask(Request(RTM_GETROUTE, 0, ++Sequence, body));
    rtmsg found{};
    if (!answer || answer->empty() || !ReadAt(answer->front(), NLMSG_HDRLEN, found)) {
        return std::nullopt;
    }
    TNetlinkRoute result;
    ForEachAttribute(answer->front(), sizeof(rtmsg),
                     [&](std::uint16_t type, std::string_view data) {
                         if (type == RTA_OIF) {
                             result.Interface = static_cast<int>(Word(data));
                         } else if (type == RTA_GATEWAY) {
                             result.Gateway = AddressIn(data);
                         }
                     });
    // An address of this machine needs no next hop, so the link is not asked about and Arp keeps
    // its default.
    if (found.rtm_type == RTN_LOCAL) {
        result.Kind = TNetlinkRoute::TKind::Local;
        result.Gateway = {};
        return result;
    }
    // Other kinds, such as broadcast or unreachable, keep the default Kind and show no gateway.
    if (found.rtm_type != RTN_UNICAST) {
        result.Gateway = {};
        return result;
    }
    result.Kind = !result.Gateway.IsUnspecified() ? TNetlinkRoute::TKind::Gateway
                                                  : TNetlinkRoute::TKind::OnLink;
    // Asked for gateway routes too, so Arp alone does not mean that the address itself answers
    // ARP; Kind must be OnLink as well.
    const std::optional<bool> arp = LinkResolvesWithArp(result.Interface);
    if (!arp) {
        return std::nullopt;
    }
    result.Arp = *arp;
    return result;
}

std::optional<std::vector<TNetlinkNeighbour>> TNetlinkRoutes::Neighbours() {
    if (!Socket) {
        return std::nullopt;
    }
    ndmsg query{};
    query.ndm_family = AF_INET;
    std::string body;
    Append(body, query);
    const auto answer = Ask(Request(RTM_GETNEIGH, NLM_F_DUMP, ++Sequence, body));
    if (!answer) {
        return std::nullopt;
    }
    std::vector<TNetlinkNeighbour> neighbours;
    for (const std::string& message : *answer) {
        nlmsghdr header{};
        ndmsg entry{};
        // Only IPv4 entries are wanted; anything else in the dump is passed over without failing
        // the whole answer.
        if (!ReadAt(message, 0, header) || header.nlmsg_type != RTM_NEWNEIGH ||
            !ReadAt(message, NLMSG_HDRLEN, entry) || entry.ndm_family != AF_INET) {
            continue;
        }
        TNetlinkNeighbour neighbour{{}, entry.ndm_ifindex, entry.ndm_state, 0, {}};
        bool hasAddress = false;
        ForEachAttribute(message, sizeof(ndmsg), [&](std::uint16_t type, std::string_view data) {
            if (type == NDA_DST && data.size() == sizeof(TIPv4Address::TBytes)) {
                neighbour.Address = AddressIn(data);
                hasAddress = true;
            } else if (type == NDA_PROBES) {
                neighbour.Probes = Word(data);
            } else if (type == NDA_CACHEINFO && data.size() >= sizeof(nda_cacheinfo)) {
                nda_cacheinfo times{};
                std::memcpy(&times, data.data(), sizeof times);
                // The kernel gives the age of the last confirmation in clock ticks: 250 ticks at
                // 100 a second become 2500 ms. Widened to 64 bits first, as 32 would overflow in
                // the multiplication after some 12 hours at that rate.
                neighbour.Confirmed = std::chrono::milliseconds(std::uint64_t{times.ndm_confirmed} *
                                                                1000 / ClockTicksPerSecond());
            }
        });
        // Without an address the entry could not be matched to a host.
        if (hasAddress) {
            neighbours.push_back(neighbour);
        }
    }
    return neighbours;
}

// How many unicast ARP requests the kernel sends on this link before it stops; the default stands
// in when the interface has no name or the setting cannot be read.
std::uint32_t TNetlinkRoutes::UnicastSolicitations(int interface) {
    char name[IF_NAMESIZE] = {};
    if (::if_indextoname(static_cast<unsigned>(interface), name) == nullptr) {
        return DefaultUnicastSolicitations;
    }
    std::ifstream in(std::string("/proc/sys/net/ipv4/neigh/") + name + "/ucast_solicit");
    std::uint32_t value = 0;
    return in >> value ? value : DefaultUnicastSolicitations;
}

// Stale, delayed and probed entries count too: their hardware address is still known and in use,
// though not confirmed lately.
bool NeighbourAlive(std::uint16_t state) {
    return (state &
            (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP)) != 0;
}

// Stricter than NeighbourAlive, as the confirmation must be younger than within: for 1000 ms an
// age of 990 passes and 1000 does not. Permanent and no-ARP entries pass at any age, since they do
// not depend on an answer.
bool NeighbourAnswered(const TNetlinkNeighbour& neighbour, std::chrono::milliseconds within) {
    if ((neighbour.State & (NUD_PERMANENT | NUD_NOARP)) != 0) {
        return true;
    }
    return (neighbour.State & (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE)) != 0 &&
           neighbour.Confirmed < within;
}

// Such an entry is alive for NeighbourAlive as well: the kernel is checking an address it already
// has, unlike NeighbourResolving, where it has none yet.
bool NeighbourProbing(std::uint16_t state) {
    return (state & NUD_PROBE) != 0;
}

bool NeighbourResolving(std::uint16_t state) {
    return (state & NUD_INCOMPLETE) != 0;
}

bool NeighbourFailed(std::uint16_t state) {
    return (state & NUD_FAILED) != 0;
}

}  // namespace krt40
