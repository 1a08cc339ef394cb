// What the service counts a peer's address as: an IPv4 address as itself, an IPv6 address by
// its network prefix (one home or host is given a whole /64, so counting whole addresses would
// let it take any number of connections and accounts).
#pragma once

#include <string>

namespace lobby {

// host: a numeric address as the socket layer writes it ("192.0.2.7", "2001:db8::1",
// "::ffff:192.0.2.7"). An IPv4-mapped IPv6 address counts as its IPv4 address; other IPv6
// addresses as their first prefixBits bits ("2001:db8:1:2::/64"); anything else as itself.
std::string AddressKey(const std::string& host, int prefixBits);

}  // namespace lobby
