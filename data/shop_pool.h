// The cards the story's card shop sells, each with the first shop tier (1..7) that offers it.
#pragma once

#include <string>

struct CShopPoolRow {
  std::wstring id;
  int tier = 0;
};

constexpr int SHOP_POOL_COUNT = 70;
extern const CShopPoolRow g_BuiltInShopPool[SHOP_POOL_COUNT];

CShopPoolRow GetShopPoolRow(int index);  // throws std::invalid_argument outside 0..69
