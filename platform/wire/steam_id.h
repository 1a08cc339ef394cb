// CSteamID: a 64-bit user or lobby identifier (account id in the low 32 bits, instance,
// account type and universe above), compared and stored as its 64-bit value.
#pragma once

#include <cstdint>

enum EAccountType {
  k_EAccountTypeInvalid = 0,
  k_EAccountTypeIndividual = 1,
  k_EAccountTypeChat = 7,
};

enum EUniverse {
  k_EUniverseInvalid = 0,
  k_EUniversePublic = 1,
};

class CSteamID {
 public:
  constexpr CSteamID() : m_value(0) {}
  constexpr explicit CSteamID(uint64_t value) : m_value(value) {}
  constexpr CSteamID(uint32_t accountId, EUniverse universe, EAccountType type)
      : m_value(Pack(accountId, 1, universe, type)) {}

  constexpr uint64_t ConvertToUint64() const { return m_value; }
  constexpr void Clear() { m_value = 0; }
  constexpr uint32_t GetAccountID() const { return static_cast<uint32_t>(m_value & 0xFFFFFFFFu); }
  constexpr EAccountType GetEAccountType() const { return static_cast<EAccountType>((m_value >> 52) & 0xFu); }
  constexpr EUniverse GetEUniverse() const { return static_cast<EUniverse>((m_value >> 56) & 0xFFu); }
  constexpr bool BIndividualAccount() const { return GetEAccountType() == k_EAccountTypeIndividual; }
  // Valid: a known universe and account type with a non-zero account id.
  constexpr bool IsValid() const {
    return GetEUniverse() != k_EUniverseInvalid && GetEAccountType() != k_EAccountTypeInvalid &&
           GetAccountID() != 0;
  }

  constexpr bool operator==(const CSteamID& other) const { return m_value == other.m_value; }
  constexpr bool operator!=(const CSteamID& other) const { return m_value != other.m_value; }
  constexpr bool operator<(const CSteamID& other) const { return m_value < other.m_value; }

  static constexpr uint64_t Pack(uint32_t accountId, uint32_t instance, EUniverse universe,
                                 EAccountType type) {
    return static_cast<uint64_t>(accountId) | (static_cast<uint64_t>(instance & 0xFFFFFu) << 32) |
           (static_cast<uint64_t>(type & 0xF) << 52) | (static_cast<uint64_t>(universe & 0xFF) << 56);
  }

 private:
  uint64_t m_value;
};

// The ids the service hands out: users are individual accounts, lobbies are chat accounts.
inline constexpr CSteamID MakeUserSteamID(uint32_t accountId) {
  return CSteamID(accountId, k_EUniversePublic, k_EAccountTypeIndividual);
}
inline constexpr CSteamID MakeLobbySteamID(uint32_t accountId) {
  return CSteamID(CSteamID::Pack(accountId, 0, k_EUniversePublic, k_EAccountTypeChat));
}
