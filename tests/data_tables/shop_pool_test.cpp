/*
 * Checks the shop pool's first and last rows, how many rows pass a tier cap, and the exception for
 * an index outside 0 to 69.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/shop_pool.h"

namespace {

TEST(ShopPool, RowsAndTiers) {
  EXPECT_EQ(GetShopPoolRow(0).id, L"CHR_WIBBO");
  EXPECT_EQ(GetShopPoolRow(0).tier, 1);
  EXPECT_EQ(GetShopPoolRow(69).id, L"ITM_STARSTONE");
  EXPECT_EQ(GetShopPoolRow(69).tier, 7);
  // The counts are cumulative: a cap of 3 admits 28 rows and a cap of 2 admits 19, so 9 rows are
  // of tier 3, the second ITM_HEVELIN among them.
  const struct {
    int maxTier, rows, hevelins;
  } cases[] = {{1, 10, 1}, {2, 19, 1}, {3, 28, 2}, {4, 34, 2}, {5, 48, 2}, {6, 56, 2}, {7, 70, 2}};
  for (const auto& c : cases) {
    int rows = 0, hevelins = 0;
    for (int i = 0; i < SHOP_POOL_COUNT; ++i) {
      CShopPoolRow row{L"placeholder", 0};
      row = GetShopPoolRow(i);  // the shop assigns each copy into a row of its own
      if (row.tier > c.maxTier) continue;
      ++rows;
      hevelins += row.id == L"ITM_HEVELIN";
    }
    EXPECT_EQ(rows, c.rows) << "tier " << c.maxTier;
    EXPECT_EQ(hevelins, c.hevelins) << "tier " << c.maxTier;
  }
}

TEST(ShopPool, IndexErrors) {
  for (int bad : {-1, 70, 1 << 30}) {
    try {
      GetShopPoolRow(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Dorv retrieve error: Invalid index.");
    }
  }
}

}  // namespace
