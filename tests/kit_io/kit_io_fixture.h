// Shared by the kit_io tests: a temporary data tree the kit reads from, and a headless kit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, made the program folder (the data root)
// for the life of the object and removed afterwards.
class TempDataTree {
 public:
  TempDataTree();
  ~TempDataTree();
  const std::string& Root() const { return root_; }
  // Writes a file below the root, making its folders; `rel` uses '/'.
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) const;
  void Write(const std::string& rel, const std::string& bytes) const;
  bool CopyFrom(const std::string& source, const std::string& rel) const;

 private:
  std::string root_;
};

// UTF-16LE bytes of a UTF-8 text, with a byte-order mark when asked.
std::vector<uint8_t> Utf16Le(const std::string& utf8, bool bom);

// The kit started on the headless backend for one test, shut down after it.
class HeadlessKit : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TempDataTree tree_;
};
