/*
 * Stores a file's bytes in fixed 64 KiB blocks, each an owned array in blocks_, with size_ as the
 * logical length, which may end partway into the last block. Read, Write and Zero split a byte
 * range into per-block pieces through EachPiece. Write grows the block list through SetSize before
 * copying. Resize, Assign and copy assignment are built from SetSize and Write. New blocks are
 * allocated without initialising them, and shrinking leaves old bytes in place, so growth has to
 * zero the newly exposed range itself.
 */
#include "platform/sim/sim_file_bytes.h"

#include <algorithm>
#include <cstring>

namespace sim::fs {
namespace {
// Calls `piece(block, offset in it, offset in the caller's bytes, length)` for each block that
// [at, at + count) touches.
template <typename Piece>
void EachPiece(size_t at, size_t count, size_t block, Piece piece) {
  for (size_t done = 0; done < count;) {
    // Example with block 65536, at 65530, count 10: the first piece is block 0, offset 65530, 6
    // bytes; the second is block 1, offset 0, 4 bytes at caller offset 6.
    size_t index = (at + done) / block, offset = (at + done) % block;
    size_t n = std::min(count - done, block - offset);
    piece(index, offset, done, n);
    done += n;
  }
}
}  // namespace

void FileBytes::Zero(size_t from, size_t to) {
  // Expects every block up to `to` to exist already; SetSize allocates them before calling this.
  EachPiece(from, to - from, kBlock, [&](size_t b, size_t offset, size_t, size_t n) { std::memset(blocks_[b].get() + offset, 0, n); });
}

void FileBytes::SetSize(size_t length, size_t zeroTo) {
  // Rounds up: length 1 or 65536 needs one block, 65537 needs two, and 0 needs none, so Resize(0)
  // frees every block.
  const size_t blocks = (length + kBlock - 1) / kBlock;
  if (blocks < blocks_.size()) blocks_.resize(blocks);
  while (blocks_.size() < blocks) blocks_.emplace_back(new uint8_t[kBlock]);
  // Runs before size_ changes, so it zeroes only from the old end; shrinking, or a zeroTo not past
  // the old end, zeroes nothing.
  if (zeroTo > size_) Zero(size_, zeroTo);
  size_ = length;
}

void FileBytes::Resize(size_t length) { SetSize(length, length); }

// Expects [at, at + count) to lie within blocks already present; it never grows the contents.
void FileBytes::Read(size_t at, void* out, size_t count) const {
  EachPiece(at, count, kBlock, [&](size_t b, size_t offset, size_t done, size_t n) {
    std::memcpy(static_cast<uint8_t*>(out) + done, blocks_[b].get() + offset, n);
  });
}

void FileBytes::Write(size_t at, const void* in, size_t count) {
  // Passing `at` as zeroTo zeroes only the gap: with size 10, a write of 5 bytes at 20 zeroes
  // bytes 10 to 19 and then copies 20 to 24; a write inside the old end zeroes nothing.
  if (at + count > size_) SetSize(at + count, at);  // what is written need not be zeroed first
  EachPiece(at, count, kBlock, [&](size_t b, size_t offset, size_t done, size_t n) {
    std::memcpy(blocks_[b].get() + offset, static_cast<const uint8_t*>(in) + done, n);
  });
}

FileBytes& FileBytes::operator=(const FileBytes& other) {
  if (this == &other) return *this;
  // Dropping every block first means each Write below allocates fresh blocks, one source block at
  // a time, the last one partial.
  Resize(0);
  for (size_t at = 0; at < other.size_; at += kBlock)
    Write(at, other.blocks_[at / kBlock].get(), std::min(kBlock, other.size_ - at));
  return *this;
}

void FileBytes::Assign(const void* in, size_t count) {
  Resize(0);
  Write(0, in, count);
}

std::vector<uint8_t> FileBytes::Bytes() const {
  std::vector<uint8_t> bytes(size_);
  Read(0, bytes.data(), size_);
  return bytes;
}

std::string FileBytes::Text() const {
  // Sized first so Read can copy straight into the string's buffer.
  std::string text(size_, '\0');
  Read(0, text.data(), size_);
  return text;
}
}  // namespace sim::fs
