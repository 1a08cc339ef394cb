// SHA-256, for keeping users' secrets as digests rather than as they were sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lobby {

std::array<uint8_t, 32> Sha256(const void* data, size_t size);
std::string Sha256Hex(const std::string& text);
// Compares two strings in time that depends on their length only.
bool ConstantTimeEquals(const std::string& a, const std::string& b);

}  // namespace lobby
