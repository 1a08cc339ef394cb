// The random table file ("csv/random.txt") of any content, read as the game reads it at start-up:
// the table is always 1000 rolls of 0..99 and the cursor starts at 0.
#include "data/random_table.h"
#include "fuzz_data_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(FuzzDataTree("random-table-fuzz"), "csv/random.txt", data, size);
  g_RandomCursor = 7;
  LoadRandomTable();
  if (g_RandomCursor != 0) std::abort();
  for (int value : g_RandomTable) {
    if (value < 0 || value > 99) std::abort();
  }
  for (int i = 0; i < RANDOM_TABLE_SIZE + 3; ++i) {
    const int value = NextRandom();
    if (value < 0 || value > 99) std::abort();
    if (NextRandomIndex(7) < 0 || NextRandomIndex(7) > 6) std::abort();
  }
  return 0;
}
