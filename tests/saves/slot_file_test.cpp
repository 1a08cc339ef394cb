// Slot files byte for byte, loading of odd files, summaries, and interrupted writes.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "platform/os/byte_fields.h"
#include "saves_fixture.h"

namespace {

using SlotFileTest = SavesTest;

// Eight bytes of header and 1000 card records of 144 bytes reach 144008. Single values follow,
// then 1024 place flags from 144040 and 256 four-byte system flags from 145064, ending at 146088.
constexpr size_t kSize = 146088;

// Offsets written out here by hand from the file layout, not taken from the code under test.
HandBytes NewGameFile() {
  HandBytes f(kSize);
  f.I32(0, 1105);
  f.I32(4, 0);
  // The counter holds the last key given out, so the first card added to a new game gets 101.
  f.I32(144012, 100);
  // The playthrough at 144028 is the number the fixture passes to NewGameData, and the story stage
  // at 144036 starts at 1.
  f.I32(144028, 1);
  f.I32(144036, 1);
  return f;
}

// The image has room for all 1000 card records, so it lives on the heap and not on the stack of
// each test.
std::unique_ptr<CSaveSlotImage> ZeroImage() {
  auto image = std::make_unique<CSaveSlotImage>();
  std::memset(image.get(), 0, sizeof *image);
  return image;
}

TEST_F(SlotFileTest, NewGameSlotIsWrittenAtItsOffsets) {
  g_SaveData.stars = 300;
  g_SaveData.placeFlags[0] = 1;
  // The first and the last entry of both flag tables are used or bounded here, so a table that is
  // shifted or too short would show.
  g_SaveData.placeFlags[1023] = 0xAB;
  g_SaveData.systemFlags[SYSFLAG_TUTORIAL0_DONE] = 1;
  g_SaveData.systemFlags[255] = -2;
  ASSERT_TRUE(SaveSlot(1));

  HandBytes expected = NewGameFile();
  expected.I32(144008, 300);
  expected.U8(144040, 1);
  // This is byte 145063, directly before the system flags.
  expected.U8(144040 + 1023, 0xAB);
  // The named flag has index 3, written as a number here so that the expected offset does not
  // depend on the constant.
  expected.I32(145064 + 4 * 3, 1);
  // The final four bytes of the file, 146084 to 146087, holding a negative value.
  expected.I32(145064 + 4 * 255, -2);
  std::vector<uint8_t> written = ReadWholeFile(Slot(1));
  ASSERT_EQ(written.size(), kSize);
  // Compared as a plain condition, so a failure does not print both 146088-byte vectors.
  EXPECT_TRUE(written == expected.b);
}

TEST_F(SlotFileTest, CardsAndPartyAreWrittenAtTheirRecordOffsets) {
  ASSERT_TRUE(AddCard(L"CHR_ALPHA", true, 7, 333));
  ASSERT_TRUE(AddCard(L"ITM_POTION", false, 1, 0));
  g_SaveData.stars = 120000;  // capped in the file and in memory
  g_SaveData.reserved = 77;
  g_SaveData.storyStage = 12;
  ASSERT_TRUE(SaveSlot(0));
  // Saving changes the live data too: the cap of 99999 is applied to memory, not just to the bytes
  // written.
  EXPECT_EQ(g_SaveData.stars, 99999);

  HandBytes expected = NewGameFile();
  expected.I32(4, 2);
  // Within a record the identifier takes 128 bytes, followed by the level at 128, the locked byte
  // at 132, the experience at 136 and the key at 140.
  expected.Text(8, u"CHR_ALPHA");
  expected.I32(8 + 128, 7);
  expected.U8(8 + 132, 1);
  expected.I32(8 + 136, 333);
  expected.I32(8 + 140, 101);
  // The second record starts one record length later, at 8 + 144 = 152.
  expected.Text(152, u"ITM_POTION");
  expected.I32(152 + 128, 1);
  expected.I32(152 + 140, 102);
  expected.I32(144008, 99999);
  // Two cards were added after 100, so the last key given out is 102. The first party place, at
  // 144016, holds 101, the key of the first card.
  expected.I32(144012, 102);
  expected.I32(144016, 101);
  expected.I32(144032, 77);
  expected.I32(144036, 12);
  std::vector<uint8_t> written = ReadWholeFile(Slot(0));
  ASSERT_EQ(written.size(), kSize);
  for (size_t i = 0; i < kSize; ++i) ASSERT_EQ(written[i], expected.b[i]) << "offset " << i;
}

TEST_F(SlotFileTest, HandWrittenSlotLoadsIntoTheSaveData) {
  HandBytes f(kSize);
  f.I32(0, 1105);
  f.I32(4, 2);
  f.Text(8, u"CHR_BRAVO");
  f.I32(8 + 128, 12);
  f.U8(8 + 132, 1);
  f.I32(8 + 136, 2500);
  f.I32(8 + 140, 140);
  f.Text(152, u"CHR_\u540D\U0001F600");  // a pair in the file is one character in memory
  f.I32(152 + 128, 30);
  f.I32(152 + 136, 99999);
  f.I32(152 + 140, 141);
  f.I32(144008, 4321);
  f.I32(144012, 141);
  // The three party places hold card keys, not positions in the list. The middle one is 0, an
  // empty place that has to stay between the other two.
  f.I32(144016, 141);
  f.I32(144020, 0);
  f.I32(144024, 140);
  f.I32(144028, 2);
  f.I32(144032, 5);
  f.I32(144036, 21);
  f.U8(144040 + 5, 3);
  f.I32(145064 + 4 * 5, 1);
  WriteWholeFile(Slot(2), f.b);

  auto image = ZeroImage();
  // Loading takes two steps: LoadSlotImage reads and checks the file into an image, and only
  // ApplySlotImage changes the live save data.
  ASSERT_TRUE(LoadSlotImage(2, image.get()));
  ApplySlotImage(image.get());
  ASSERT_EQ(g_SaveData.cards.size(), 2u);
  EXPECT_EQ(std::wstring(g_SaveData.cards[0].id), L"CHR_BRAVO");
  EXPECT_EQ(g_SaveData.cards[0].level, 12);
  EXPECT_EQ(g_SaveData.cards[0].locked, 1);
  EXPECT_EQ(g_SaveData.cards[0].exp, 2500);
  EXPECT_EQ(g_SaveData.cards[0].key, 140);
  EXPECT_EQ(std::wstring(g_SaveData.cards[1].id), L"CHR_\u540D\U0001F600");
  EXPECT_EQ(g_SaveData.cards[1].key, 141);
  EXPECT_EQ(g_SaveData.stars, 4321);
  EXPECT_EQ(g_SaveData.nextCardKey, 141);
  EXPECT_EQ(g_SaveData.partyKeys[0], 141);
  EXPECT_EQ(g_SaveData.partyKeys[2], 140);
  EXPECT_EQ(g_SaveData.playthrough, 2);
  EXPECT_EQ(g_SaveData.reserved, 5);
  EXPECT_EQ(g_SaveData.storyStage, 21);
  EXPECT_EQ(g_SaveData.placeFlags[5], 3);
  EXPECT_EQ(g_SaveData.systemFlags[SYSFLAG_PARTY_TIP_SHOWN], 1);

  // Saving what was loaded gives the same bytes back.
  ASSERT_TRUE(SaveSlot(0));
  // Equality is possible because the file already has the current version, levels within 1 to 30
  // and stars below the cap, so nothing is adjusted on the way. The character held as one in
  // memory is split into its pair again.
  EXPECT_TRUE(ReadWholeFile(Slot(0)) == f.b);
}

TEST_F(SlotFileTest, OddSlotFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loads;
    // The defaults serve the refused cases, where loading stops before these values are looked at.
    size_t cards = 0;
    int32_t firstLevel = 0;
    // Counted in characters after loading, so CHR_ALPHA gives 9.
    size_t firstIdLength = 0;
    int32_t systemFlag0 = 0;
    int32_t stars = 0;
  };
  // One sound slot with a single card; each case changes one thing in it, so a different result
  // has one cause.
  auto base = [] {
    HandBytes f(kSize);
    f.I32(0, 1105);
    f.I32(4, 1);
    f.Text(8, u"CHR_ALPHA");
    f.I32(8 + 128, 4);
    f.I32(8 + 140, 101);
    f.I32(144008, 250);
    f.I32(145064, 1);
    return f;
  };
  std::vector<Case> cases;
  cases.push_back({"plain", base().b, true, 1, 4, 9, 1, 250});
  {
    HandBytes f = base();
    // 1099 and 1100 lie on either side of the limit: below 1100 the system flags are cleared,
    // while cards and stars are still taken.
    f.I32(0, 1099);
    cases.push_back({"version 1099 clears the system flags only", f.b, true, 1, 4, 9, 0, 250});
  }
  {
    HandBytes f = base();
    f.I32(0, 1100);
    cases.push_back({"version 1100 keeps them", f.b, true, 1, 4, 9, 1, 250});
  }
  {
    HandBytes f = base();
    f.I32(0, 2000);
    cases.push_back({"a newer version is taken as read", f.b, true, 1, 4, 9, 1, 250});
  }
  {
    HandBytes f = base();
    // The count is limited to the 1000 records the file has room for. The 999 behind the first are
    // zeros, and their level 0 is raised to 1 like any other, as the loop at the end checks.
    f.I32(4, 5000);
    cases.push_back({"a card count of 5000 gives the 1000 records", f.b, true, 1000, 4, 9, 1, 250});
  }
  {
    HandBytes f = base();
    f.I32(4, -3);
    cases.push_back({"a negative card count gives none", f.b, true, 0, 0, 0, 1, 250});
  }
  {
    HandBytes f = base();
    f.I32(8 + 128, 0);
    cases.push_back({"level 0 becomes 1", f.b, true, 1, 1, 9, 1, 250});
  }
  {
    HandBytes f = base();
    // Levels are brought into 1 to 30 from both sides, so a damaged number changes the card but
    // does not lose it.
    f.I32(8 + 128, 1000000);
    cases.push_back({"level 1000000 becomes 30", f.b, true, 1, 30, 9, 1, 250});
  }
  {
    HandBytes f = base();
    // 64 units fill the identifier field to its end, and the last one gives way to the terminator.
    f.Text(8, std::u16string(64, u'Q'));
    cases.push_back({"an unterminated identifier is cut to 63", f.b, true, 1, 4, 63, 1, 250});
  }
  {
    HandBytes f = base();
    // The length 9 is given explicitly because the text contains zeros. They overwrite the rest of
    // CHR_ALPHA, leaving just the lone surrogate and the X.
    f.Text(8, std::u16string(u"\xD800X\0\0\0\0\0\0\0", 9));
    cases.push_back({"an unpaired surrogate stays one character", f.b, true, 1, 4, 2, 1, 250});
  }
  const std::vector<uint8_t> whole = base().b;
  // A slot must have exactly its full size. A short profile is filled up with zeros, but a short
  // slot is refused, and so is one that is a single byte too long.
  cases.push_back(
      {"a 100-byte slot is refused", std::vector<uint8_t>(whole.begin(), whole.begin() + 100), false});
  cases.push_back({"an empty file is refused", {}, false});
  {
    std::vector<uint8_t> longer = base().b;
    longer.push_back(0);
    cases.push_back({"one byte too many is refused", longer, false});
  }

  for (const Case& c : cases) {
    WriteWholeFile(Slot(0), c.bytes);
    // Starts each case from a new game, so cards or stars loaded by the previous case cannot make
    // this one pass.
    NewGameData(1);
    auto image = ZeroImage();
    ASSERT_EQ(LoadSlotImage(0, image.get()), c.loads) << c.what;
    // A refused image is not applied, so there is nothing more to compare.
    if (!c.loads) continue;
    ApplySlotImage(image.get());
    ASSERT_EQ(g_SaveData.cards.size(), c.cards) << c.what;
    if (c.cards) {
      EXPECT_EQ(g_SaveData.cards[0].level, c.firstLevel) << c.what;
      EXPECT_EQ(std::wcslen(g_SaveData.cards[0].id), c.firstIdLength) << c.what;
    }
    for (const CCard& card : g_SaveData.cards) {
      ASSERT_GE(card.level, 1) << c.what;
      ASSERT_LE(card.level, 30) << c.what;
    }
    EXPECT_EQ(g_SaveData.systemFlags[0], c.systemFlag0) << c.what;
    EXPECT_EQ(g_SaveData.stars, c.stars) << c.what;
  }
}

TEST_F(SlotFileTest, MissingSlotCannotBeLoaded) {
  auto image = ZeroImage();
  EXPECT_FALSE(LoadSlotImage(0, image.get()));
  // The slots are numbered 0 to 2, and both sides of that range are refused for loading as well as
  // for saving.
  EXPECT_FALSE(LoadSlotImage(3, image.get()));
  EXPECT_FALSE(LoadSlotImage(-1, image.get()));
  EXPECT_FALSE(SaveSlot(3));
  EXPECT_FALSE(SaveSlot(-1));
  // Without a save folder nothing is read or written (never a file at the root).
  ASSERT_TRUE(SaveSlot(0));
  const wchar_t first = g_AppState.saveFolder[0];
  // The slot was saved just before, so the failures below come from the empty folder and not from
  // a missing file.
  g_AppState.saveFolder[0] = 0;
  EXPECT_FALSE(SaveSlot(0));
  EXPECT_FALSE(LoadSlotImage(0, image.get()));
  g_AppState.saveFolder[0] = first;
  // With the folder restored the slot loads again, so the refused save did no harm to it.
  EXPECT_TRUE(LoadSlotImage(0, image.get()));
}

TEST_F(SlotFileTest, SummariesOfTheThreeSlots) {
  // Slot 0: four common character cards of three identifiers, a rare one and an item.
  AddCard(L"CHR_ALPHA", false, 1, 0);
  AddCard(L"CHR_ALPHA", false, 1, 0);
  AddCard(L"CHR_BRAVO", false, 1, 0);
  AddCard(L"CHR_CHARLIE", false, 1, 0);
  AddCard(L"ITM_POTION", false, 1, 0);
  AddCard(L"CHR_DELTA", false, 1, 0);
  g_SaveData.stars = 640;
  g_SaveData.storyStage = 8;
  g_SaveData.playthrough = 2;
  ASSERT_TRUE(SaveSlot(0));
  // Slot 1: a torn file. Slot 2: one common card and a card count far too large.
  WriteWholeFile(Slot(1), std::vector<uint8_t>(100, 0xFF));
  HandBytes f = NewGameFile();
  // Only the first of the claimed 5000 records has any content, which separates the limit on the
  // count from the count of different cards.
  f.I32(4, 5000);
  f.Text(8, u"CHR_BRAVO");
  f.I32(8 + 128, 1);
  WriteWholeFile(Slot(2), f.b);

  CSlotSummary summaries[3];
  // Filling the summaries with 0x5A means that a flag read as 0 below was written by the call.
  std::memset(summaries, 0x5A, sizeof summaries);
  EXPECT_TRUE(ReadSlotSummaries(summaries, 3));
  EXPECT_EQ(summaries[0].exists, 1);
  EXPECT_EQ(summaries[0].cardCount, 6);
  EXPECT_EQ(summaries[0].stars, 640);
  EXPECT_EQ(summaries[0].storyStage, 8);
  EXPECT_EQ(summaries[0].playthrough, 2);
  // CHR_ALPHA counts once although it is there twice, CHR_CHARLIE is uncommon and ITM_POTION is an
  // item. That leaves ALPHA, BRAVO and DELTA.
  EXPECT_EQ(summaries[0].distinctCommon, 3);
  EXPECT_EQ(summaries[1].exists, 0);
  EXPECT_EQ(summaries[1].damaged, 1) << "a file is there: not an empty slot";
  EXPECT_EQ(summaries[0].damaged, 0);
  EXPECT_EQ(summaries[2].damaged, 0);
  EXPECT_EQ(summaries[2].exists, 1);
  EXPECT_EQ(summaries[2].cardCount, 1000);
  // The 999 zeroed records add to the card count but have no identifier known as a common
  // character.
  EXPECT_EQ(summaries[2].distinctCommon, 1);
  EXPECT_EQ(summaries[2].storyStage, 1);
  // A refused slot stays as it was on disk.
  EXPECT_EQ(ReadWholeFile(Slot(1)), std::vector<uint8_t>(100, 0xFF));
}

TEST_F(SlotFileTest, OnlyAFileThatIsThereButCannotBeReadIsDamaged) {
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path& slot);
    // Set only for a regular file of the wrong size. A folder or a link leading nowhere counts as
    // no save.
    uint8_t damaged;
  };
  const Case cases[] = {
      {"no file", [](const std::filesystem::path&) {}, 0},
      {"cut short", [](const std::filesystem::path& p) { WriteWholeFile(p, std::vector<uint8_t>(70000, 0)); },
       1},
      {"empty", [](const std::filesystem::path& p) { WriteWholeFile(p, {}); }, 1},
      {"a folder in its place", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
       0},
      {"a dangling link",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/nonexistent", p); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all is needed because a case may leave a folder. On a link it removes the link
    // itself.
    std::filesystem::remove_all(Slot(0));
    c.make(Slot(0));
    CSlotSummary summary{};
    ReadSlotSummaries(&summary, 1);
    EXPECT_EQ(summary.exists, 0);
    EXPECT_EQ(summary.damaged, c.damaged);
  }
}

// What a save does to the file in the slot's place: a damaged one is kept beside it, once.
TEST_F(SlotFileTest, ASaveOverADamagedSlotKeepsItsBytesBesideIt) {
  const std::filesystem::path copy = folder_ / "slot01.sav.damaged";
  // Checks the name with the real path before relying on it, since the rest of the test looks for
  // the copy there.
  EXPECT_EQ(DamagedSlotFilePath(1), std::wstring(copy.native().begin(), copy.native().end()));
  std::vector<uint8_t> noise(5000);
  // A fixed pattern that looks random but is the same in every run: 7, 138, then 269 - 256 = 13.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
  // A real slot cut at 90000 of its 146088 bytes. Its version and card are in order, so only the
  // length shows that it is damaged.
  const std::vector<uint8_t> cut = [&] {
    NewGameData(9);
    AddCard(L"CHR_ALPHA", false, 3, 0);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to return
    // a vector.
    EXPECT_TRUE(SaveSlot(1));
    std::vector<uint8_t> whole = ReadWholeFile(Slot(1));
    // Removes the sound slot again, so the first case starts from its own damaged file.
    std::filesystem::remove(Slot(1));
    return std::vector<uint8_t>(whole.begin(), whole.begin() + 90000);
  }();
  struct Case {
    const char* what;
    std::vector<uint8_t> damaged;
  };
  const Case cases[] = {{"random bytes", noise}, {"a slot cut short", cut}, {"an empty file", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An existing copy is never replaced, so the one from the previous case must go or this case
    // would compare against old bytes.
    std::filesystem::remove(copy);
    WriteWholeFile(Slot(1), c.damaged);
    NewGameData(1);
    // A value that is not in the damaged bytes, to recognise the new save when it is loaded.
    g_SaveData.stars = 77;

    ASSERT_TRUE(SaveSlot(1));
    EXPECT_EQ(ReadWholeFile(copy), c.damaged) << "the old bytes are kept";
    auto image = ZeroImage();
    ASSERT_TRUE(LoadSlotImage(1, image.get())) << "the new save is in the slot";
    EXPECT_EQ(image->stars, 77);

    // Later saves replace a sound file: the copy stays as it was.
    g_SaveData.stars = 78;
    ASSERT_TRUE(SaveSlot(1));
    EXPECT_EQ(ReadWholeFile(copy), c.damaged);

    // Once: a slot damaged again never replaces the copy kept first.
    WriteWholeFile(Slot(1), std::vector<uint8_t>(12, 0xEE));
    ASSERT_TRUE(SaveSlot(1));
    EXPECT_EQ(ReadWholeFile(copy), c.damaged);
    ASSERT_TRUE(LoadSlotImage(1, image.get()));
  }

  // A sound slot, or none, is replaced without a copy.
  std::filesystem::remove(copy);
  // The first save finds no file and the second finds a sound one; neither may leave a copy.
  ASSERT_TRUE(SaveSlot(2));
  ASSERT_TRUE(SaveSlot(2));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "slot02.sav.damaged"));
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(SlotFileTest, OnlyTheFirstThousandCardsAreSaved) {
  CCard card{};
  std::wcscpy(card.id, L"ITM_POTION");
  card.level = 1;
  for (int i = 0; i < 1200; ++i) {
    card.key = 101 + i;
    // The cards are appended directly, so the list can grow past what a file holds with keys
    // chosen here.
    g_SaveData.cards.push_back(card);
  }
  ASSERT_TRUE(SaveSlot(0));
  std::vector<uint8_t> written = ReadWholeFile(Slot(0));
  ASSERT_EQ(written.size(), kSize);
  auto image = ZeroImage();
  ASSERT_TRUE(LoadSlotImage(0, image.get()));
  ApplySlotImage(image.get());
  ASSERT_EQ(g_SaveData.cards.size(), 1000u);
  // Keys start at 101, so the thousandth card has 101 + 999 = 1100. Cards are dropped from the end
  // and the order is kept.
  EXPECT_EQ(g_SaveData.cards.back().key, 1100);
}

TEST_F(SlotFileTest, RecordsPastTheCountAreZero) {
  auto image = ZeroImage();
  image->cardCount = 1;
  std::memset(image->cards, 0x77, sizeof image->cards);  // rubbish in unused records
  // The first record is in use, so its identifier needs an end. The rubbish in the remaining
  // fields does not matter.
  image->cards[0].id[63] = 0;
  std::vector<uint8_t> bytes(kSize);
  SerializeSlotImage(*image, bytes.data());
  // From the second record to the end of the card table: the count decides what is written, not
  // what lies in the array.
  for (size_t i = 8 + 144; i < 144008; ++i) ASSERT_EQ(bytes[i], 0) << "offset " << i;
  // Padding after the locked byte is 0 even in a used record.
  EXPECT_EQ(bytes[8 + 133], 0);
  EXPECT_EQ(bytes[8 + 134], 0);
  EXPECT_EQ(bytes[8 + 135], 0);
}

// The slot's bytes before the interrupted write.
std::vector<uint8_t> SaveKnownSlot(const std::filesystem::path& path) {
  AddCard(L"CHR_ALPHA", true, 3, 40);
  g_SaveData.stars = 1111;
  // EXPECT is used because this function returns a value; the callers check the size of the result
  // or compare with it.
  EXPECT_TRUE(SaveSlot(0));
  return ReadWholeFile(path);
}

void ChangeSaveData() {
  // Another 200 cards change the count, the keys and many records, so a mixture of the old and the
  // new file would match neither.
  for (int i = 0; i < 200; ++i) AddCard(L"ITM_POTION", false, 1, 0);
  g_SaveData.stars = 2222;
}

TEST_F(SlotFileTest, AWriteThatFailsPartWayLeavesThePreviousSlot) {
  const std::vector<uint8_t> before = SaveKnownSlot(Slot(0));
  ASSERT_EQ(before.size(), kSize);
  // The limit and the changed save data stay in the child, so the parent can still write files and
  // keeps its own globals.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file-size limit makes the write stop part way, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    // 50000 bytes is well below the 146088 of a slot. With the signal ignored, reaching the limit
    // makes the write fail instead of ending the process.
    struct rlimit limit = {50000, 50000};
    setrlimit(RLIMIT_FSIZE, &limit);
    ChangeSaveData();
    // _exit leaves without running the fixture's clean-up, which would delete the folder the
    // parent still needs. The code is 0 when the save failed, as it should here.
    _exit(SaveSlot(0) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Tells a normal exit from a crash, so the exit code below can be relied on.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
  // The bytes already written before the failure must not have touched the old slot.
  EXPECT_TRUE(ReadWholeFile(Slot(0)) == before);
  auto image = ZeroImage();
  ASSERT_TRUE(LoadSlotImage(0, image.get()));
  ApplySlotImage(image.get());
  EXPECT_EQ(g_SaveData.stars, 1111);
  EXPECT_EQ(g_SaveData.cards.size(), 1u);
}

TEST_F(SlotFileTest, AProcessKilledWhileSavingLeavesAWholeSlot) {
  const std::vector<uint8_t> before = SaveKnownSlot(Slot(0));
  ChangeSaveData();
  // Slot 1 is used only to obtain the bytes a completed save of the changed data gives. They do
  // not depend on the slot number, so they can be compared with slot 0.
  ASSERT_TRUE(SaveSlot(1));
  const std::vector<uint8_t> after = ReadWholeFile(Slot(1));
  std::filesystem::remove(Slot(1));

  for (int round = 0; round < 5; ++round) {
    // The child sends one byte when it is about to start saving, so the delay below is counted
    // from there and not from the fork.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      (void)!write(ready[1], "x", 1);
      for (;;) SaveSlot(0);  // saves until it is killed, somewhere inside a write
    }
    // With the parent's writing end closed, the read below returns 0 if the child dies early,
    // instead of waiting for ever.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // The delay grows by round, 2, 5, 8, 11 and 14 milliseconds, to hit different points of the
    // save.
    usleep(static_cast<useconds_t>(2000 + 3000 * round));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing can still write to the slot while it is
    // read.
    ASSERT_EQ(waitpid(child, &status, 0), child);

    std::vector<uint8_t> now = ReadWholeFile(Slot(0));
    // Either whole file is right. Later rounds may start from the new bytes already, if an earlier
    // child finished a save.
    EXPECT_TRUE(now == before || now == after) << "round " << round << ": " << now.size() << " bytes";
    auto image = ZeroImage();
    EXPECT_TRUE(LoadSlotImage(0, image.get()));
  }
}

TEST(SlotTextFields, Utf16FieldsRoundTripAndStayInside) {
  struct Case {
    std::wstring text;
    std::wstring back;  // what reading the field gives
  } cases[] = {
      {L"CHR_A", L"CHR_A"},
      {L"", L""},
      {L"\u540D\u524D", L"\u540D\u524D"},
      {L"A\U0001F600B", L"A\U0001F600B"},
      {std::wstring(80, L'x'), std::wstring(7, L'x')},                 // cut to 7 of 8 units
      {std::wstring(6, L'x') + L"\U0001F600", std::wstring(6, L'x')},  // a pair is not split
  };
  for (const Case& c : cases) {
    // Eight units take 16 bytes. The last two are a guard that must still be 0xEE afterwards.
    uint8_t field[18];
    std::memset(field, 0xEE, sizeof field);
    PutUtf16Text(field, 8, c.text.c_str(), c.text.size());
    EXPECT_EQ(field[16], 0xEE) << "wrote past the field";
    // The last unit is kept for the terminator, so at most seven carry text. Six letters and a
    // pair would need eight, and the pair is left out whole.
    EXPECT_EQ(field[14] | field[15], 0) << "no terminator";
    wchar_t back[8];
    GetUtf16Text(field, 8, back, 8);
    EXPECT_EQ(std::wstring(back), c.back);
  }
  // A field with no terminator reads as its first units, terminated.
  uint8_t full[8] = {'a', 0, 'b', 0, 'c', 0, 'd', 0};
  // Room for four characters including the terminator, so 'd' is given up.
  wchar_t out[4];
  GetUtf16Text(full, 4, out, 4);
  EXPECT_EQ(std::wstring(out), L"abc");
}

}  // namespace
