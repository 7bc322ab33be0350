#pragma once
// A simulated file's contents, kept in blocks. A file that grows keeps what it holds where it is,
// as a disk does: writing a large file in pieces costs what its bytes cost, not a copy of all that
// is already written each time a single buffer would have to double.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim::fs {
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes& other) { *this = other; }
  FileBytes& operator=(const FileBytes& other);
  FileBytes(FileBytes&&) = default;
  FileBytes& operator=(FileBytes&&) = default;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Bytes added are zero; bytes cut off are gone.
  void Resize(size_t length);
  void Read(size_t at, void* out, size_t count) const;
  // Grows the contents to reach at + count; a gap before `at` is zero.
  void Write(size_t at, const void* in, size_t count);
  void Assign(const void* in, size_t count);
  std::vector<uint8_t> Bytes() const;
  std::string Text() const;

 private:
  static constexpr size_t kBlock = 64 * 1024;
  // The blocks for `length` bytes, those between the old end and `zeroTo` zeroed.
  void SetSize(size_t length, size_t zeroTo);
  void Zero(size_t from, size_t to);
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  size_t size_ = 0;
};
}  // namespace sim::fs
