// SPDX-License-Identifier: MIT
// The IP helper's header needs Winsock 2's before it.
// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
// clang-format on

#include <cstddef>

#include "platform/sockets/local_networks_windows.h"
#include "platform/sockets/socket_address_conversion.h"

namespace krt40 {

// Lists the IPv4 addresses, with their on-link prefix lengths, of the adapters that are up. It
// first fetches the adapter list into a buffer that grows on demand, then walks the adapters and
// the unicast addresses under them. A failed query gives nothing, while a machine without
// addresses gives an empty list.
std::optional<std::vector<TLocalNetwork>> AdapterNetworks() {
    constexpr ULONG Flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                            GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
    // The list's size is known only by asking; it may grow between the two calls, so a few tries.
    std::vector<unsigned char> buffer(std::size_t{16} * 1024);
    // Starts as an overflow so that the loop makes its first attempt.
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        ULONG size = static_cast<ULONG>(buffer.size());
        result = ::GetAdaptersAddresses(
            AF_INET, Flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (result == ERROR_BUFFER_OVERFLOW) {
            // The failed call left the needed size in size. A list that still overflows on the
            // fourth attempt ends as a failure below.
            buffer.resize(size);
        }
    }
    std::vector<TLocalNetwork> networks;
    if (result == ERROR_NO_DATA) {
        return networks;
    }
    if (result != NO_ERROR) {
        return std::nullopt;
    }
    // The entries and the addresses they point to lie inside buffer, which must not be resized
    // during the walk.
    for (const auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
         adapter != nullptr; adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp) {
            continue;
        }
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
             unicast != nullptr; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) {
                continue;
            }
            networks.push_back(
                {FromSockaddr(*reinterpret_cast<const sockaddr_in*>(address)).Address,
                 unicast->OnLinkPrefixLength});
        }
    }
    return networks;
}

}  // namespace krt40
