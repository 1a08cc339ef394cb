/*
 * Holds the fixed list of shop cards with their tiers and hands out single rows by position. A
 * row's index is its place in the table, so inserting or moving a row changes what later indexes
 * return. SHOP_POOL_COUNT has to match the list: extra rows do not compile, while missing ones
 * would become rows with an empty identifier and tier 0.
 */
#include "data/shop_pool.h"

#include <stdexcept>

// Grouped by tier; ITM_HEVELIN is offered from tier 1 and once more from tier 3.
const CShopPoolRow g_BuiltInShopPool[SHOP_POOL_COUNT] = {
    {L"CHR_WIBBO", 1}, {L"CHR_ORVANE", 1}, {L"CHR_TABBEL", 1}, {L"ITM_HEVELIN", 1}, {L"CHR_LOVRA", 1},
    {L"CHR_OBBIN", 1}, {L"CHR_UDRIK", 1}, {L"CHR_GADDU", 1}, {L"CHR_UMBEK", 1}, {L"CHR_SCIENTIST", 1},
    {L"CHR_PELGO", 2}, {L"CHR_TARVIK", 2}, {L"CHR_DOLBERN_D", 2}, {L"CHR_PEMMERISA", 2}, {L"CHR_JESKIN", 2},
    {L"CHR_OXAMBER", 2}, {L"CHR_TEBBIN", 2}, {L"CHR_URVELLE", 2}, {L"CHR_IKKADU", 2},
    {L"CHR_NEVKAR", 3}, {L"ITM_HEVELIN", 3}, {L"CHR_GIMMORA", 3}, {L"CHR_BIOLOGIST", 3}, {L"ITM_MASTER", 3},
    {L"CHR_PINDRA", 3}, {L"CHR_ZENK", 3}, {L"CHR_ZANDOVAR", 3}, {L"CHR_NONAME", 3},
    {L"ITM_PLENNA", 4}, {L"CHR_MERCHANT", 4}, {L"CHR_GORVATH", 4}, {L"CHR_GRIBBET", 4}, {L"CHR_BREKKON", 4},
    {L"ITM_PIG", 4},
    {L"CHR_YEMM", 5}, {L"ITM_TULVIGONKO", 5}, {L"CHR_YVREK", 5}, {L"ITM_OSSICZUMMET", 5},
    {L"ITM_ZOBRAVELTIN", 5}, {L"ITM_DESSIK", 5}, {L"ITM_PUDDING", 5}, {L"ITM_HEATHEART", 5},
    {L"ITM_MUFFLER", 5}, {L"CHR_PINDRA_D", 5}, {L"ITM_ACCERERATOR", 5}, {L"CHR_ROBO", 5}, {L"CHR_YELBIN", 5},
    {L"CHR_VROXA", 5},
    {L"ITM_OSSENA", 6}, {L"CHR_MOTORIST", 6}, {L"CHR_IVRAVONDREL", 6}, {L"CHR_VODD_CL", 6},
    {L"CHR_FIZZANI", 6}, {L"ITM_FINALWEAPON", 6}, {L"CHR_HODDIVONDREL", 6}, {L"CHR_VODD_YI", 6},
    {L"CHR_ZUBBI", 7}, {L"CHR_FENNORY", 7}, {L"CHR_KIVVA", 7}, {L"CHR_JUVESSA", 7}, {L"CHR_PROSK", 7},
    {L"CHR_ODEK", 7}, {L"CHR_HAZZELIND", 7}, {L"CHR_ULMINA", 7}, {L"ITM_HAZZELINDFEATHER", 7},
    {L"CHR_VENDOL", 7}, {L"CHR_KASBO", 7}, {L"ITM_GUARDIANWING", 7}, {L"CHR_FIZZANI_MC", 7},
    {L"ITM_STARSTONE", 7},
};

// Returns a copy, so a caller can change its row without touching the table. Index 0 gives
// CHR_WIBBO of tier 1, index 10 the first tier 2 row, CHR_PELGO, and 69 ITM_STARSTONE; -1 and 70
// throw.
CShopPoolRow GetShopPoolRow(int index) {
  if (index < 0 || index >= SHOP_POOL_COUNT) {
    throw std::invalid_argument("Dorv retrieve error: Invalid index.");
  }
  return g_BuiltInShopPool[index];
}
