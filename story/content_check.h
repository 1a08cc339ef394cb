// The story's content check: every conversation and battle script the stages name, and every
// portrait, background, sound, tune and card a conversation names, exists in the data tree and
// reads; a line longer than a script line may be is refused.
#pragma once

#include <string>
#include <vector>

struct CStoryContentReport {
  std::vector<std::wstring> missing;  // data paths not in the tree
  std::vector<std::wstring> refused;  // what is there but cannot be used, with the reason
  size_t conversations = 0;           // scripts checked
  size_t battles = 0;
};

// Checks the given scripts (names as the stages give them).
CStoryContentReport CheckStoryScripts(const std::vector<std::wstring>& conversations,
                                      const std::vector<std::wstring>& battles);
// Checks everything the stages name, the map pictures and tunes included.
CStoryContentReport CheckStoryContent();
