/*
 * Turns a peer's numeric address into the text it is counted under, falling back to the host text
 * unchanged when parsing or formatting fails.
 */
#include "server/address_key.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace lobby {

std::string AddressKey(const std::string& host, int prefixBits) {
  in6_addr a;
  if (inet_pton(AF_INET6, host.c_str(), &a) != 1) return host;
  char text[INET6_ADDRSTRLEN];
  if (IN6_IS_ADDR_V4MAPPED(&a)) {
    in_addr v4;
    std::memcpy(&v4, a.s6_addr + 12, sizeof v4);
    if (!inet_ntop(AF_INET, &v4, text, sizeof text)) return host;
    return text;
  }
  if (prefixBits < 0) prefixBits = 0;
  if (prefixBits > 128) prefixBits = 128;
  for (int i = 0; i < 16; ++i) {
    // With prefixBits 60, byte 7 has keep 4 and is masked with 0xF0, and bytes 8 to 15 become
    // zero.
    const int keep = prefixBits - i * 8;
    if (keep >= 8) continue;
    a.s6_addr[i] &= keep <= 0 ? 0 : static_cast<uint8_t>(0xFF << (8 - keep));
  }
  if (!inet_ntop(AF_INET6, &a, text, sizeof text)) return host;
  return std::string(text) + "/" + std::to_string(prefixBits);
}

}  // namespace lobby
