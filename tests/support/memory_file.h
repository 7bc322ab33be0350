#pragma once
// A File over bytes in memory, for the readers that take an open File.
#include <string>
#include <vector>

#include "common/file.h"

class MemoryFile : public File {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

  uint32_t Read(void* buffer, uint32_t count) override {
    reads.push_back(count);
    if (failAfter >= 0 && int(reads.size()) > failAfter) return 0;
    size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    size_t n = count < left ? count : left;
    if (n) bytes_.copy(static_cast<char*>(buffer), n, position_);
    position_ += n;
    return uint32_t(n);
  }
  void Seek(int64_t offset, SeekOrigin origin) override {
    seeks.push_back(offset);
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::End ? int64_t(bytes_.size()) : int64_t(position_);
    position_ = size_t(base + offset);
  }
  int64_t Tell() override { return int64_t(position_); }
  bool IsOpened() const override { return true; }

  std::vector<uint32_t> reads;  // the count asked for by each Read
  std::vector<int64_t> seeks;
  int failAfter = -1;           // reads after this many give 0, as after a read error

 private:
  std::string bytes_;
  size_t position_ = 0;
};
