/*
 * Checks the path helpers that classify, split, join and extend paths held in wide-character
 * buffers; the ones that write mostly take a capacity they must not write past. Writing helpers
 * run on a Buffer pre-filled with '#', so a test can read the slot at the capacity and see it
 * untouched. LongPaths adds a simulated drive D: with D:\work as current folder, which the
 * relative long-path cases resolve against.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/strings.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"
#include "support/fresh_process.h"
#include "support/text.h"

using Paths = FreshProcess;

namespace {
// A buffer whose every unused slot is a marker, to see writes past a capacity.
struct Buffer {
  // Twice kPathCapacity, so reading index capacity stays inside the array for any capacity up to
  // kPathCapacity, and a call may still be handed the whole array.
  WChar text[kPathCapacity * 2];
  explicit Buffer(std::u16string_view start = {}) {
    std::fill(std::begin(text), std::end(text), u'#');
    // copy writes no terminator, so one is set right after the start text; the start text must be
    // shorter than the array.
    start.copy(text, start.size());
    text[start.size()] = 0;
  }
};
}  // namespace

TEST_F(Paths, WhatCountsAsFullOrDriveOrWildcard) {
  struct Case {
    const char16_t* path;
    bool drive, full, wildcards;
  } cases[] = {
      {u"C:\\a", true, true, false},
      {u"c:/a", true, true, false},
      {u"C:a", true, false, false},
      {u"C:", true, false, false},
      {u"1:\\a", false, false, false},
      {u"\\\\srv\\s", false, true, false},
      {u"//srv/s", false, false, false},
      {u"\\a", false, false, false},
      {u"", false, false, false},
      {u"a*b", false, false, true},
      {u"\\\\?\\C:\\a?b", false, true, true},
      {u"\\\\?\\C:\\ab", false, true, false},
      {u"\\\\?\\", false, true, false},
      {u"?\\x", false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDriveLetter(c.path), c.drive) << Utf8(c.path);
    EXPECT_EQ(IsFullPath(c.path), c.full) << Utf8(c.path);
    EXPECT_EQ(HasWildcards(c.path), c.wildcards) << Utf8(c.path);
  }
  EXPECT_TRUE(IsPathSeparator(u'\\'));
  EXPECT_TRUE(IsPathSeparator(u'/'));
  EXPECT_FALSE(IsPathSeparator(u':'));
}

TEST_F(Paths, PointToNameAndLastChar) {
  struct Case {
    const char16_t* path;
    size_t name, last;
  } cases[] = {
      {u"C:x", 2, 2},
      {u"a/b\\c", 4, 4},
      {u"abc", 0, 2},
      {u"C:\\dir\\", 7, 6},
      {u"", 0, 0},
      {u"1:x", 2, 2},  // any first character
      {u"\\\\srv\\share", 6, 10},
      {u"x:", 2, 1},
  };
  // The name starts after the last separator of either kind, or after the ':' of a two-character
  // prefix such as C: or 1:. A path ending in a separator has an empty name at its end, and an
  // empty path reports its last character at index 0.
  for (const auto& c : cases) {
    WChar path[32];
    CopyText(path, c.path, 32);
    EXPECT_EQ(size_t(PointToName(path) - path), c.name) << Utf8(c.path);
    EXPECT_EQ(size_t(PointToLastChar(path) - path), c.last) << Utf8(c.path);
  }
}

TEST_F(Paths, AddTrailingSlashNeedsRoomForTheSlashAndTheTerminator) {
  struct Case {
    const char16_t* path;
    size_t capacity;
    const char16_t* result;
  } cases[] = {
      {u"abcd", 5, u"abcd"},  // n - 1 characters: unchanged
      {u"abc", 5, u"abc\\"},  // n - 2 characters: gets its '\'
      {u"C:\\", 10, u"C:\\"}, {u"C:/", 10, u"C:/\\"}, {u"", 10, u""}, {u"C:", 10, u"C:\\"},
  };
  // Only a backslash counts as already trailing: 'C:/' still gets '\', and a bare drive 'C:' gets
  // one too, while an empty path stays empty. The '#' at index capacity shows that nothing was
  // written past it.
  for (const auto& c : cases) {
    Buffer b(c.path);
    AddTrailingSlash(b.text, c.capacity);
    EXPECT_EQ(Text(b.text), c.result) << Utf8(c.path) << " in " << c.capacity;
    EXPECT_EQ(b.text[c.capacity], u'#');
  }
}

TEST_F(Paths, RemoveNameKeepsTheSeparatorOfARoot) {
  struct Case {
    const char16_t* path;
    const char16_t* result;
  } cases[] = {
      {u"C:\\dir\\file.txt", u"C:\\dir"},
      {u"C:\\file.txt", u"C:\\"},
      {u"\\file", u"\\"},
      {u"C:file", u"C:"},
      {u"file", u""},
      {u"C:\\dir\\", u"C:\\dir"},
      {u"a\\b", u"a"},
      {u"C:/x/y", u"C:/x"},
      {u"\\\\srv", u"\\"},
      {u"", u""},
  };
  // The last separator and everything after it are cut, except that a root separator stays
  // ('C:\file.txt' gives 'C:\', '\file' gives '\') and a drive colon stays. The returned pointer
  // is the new terminator.
  for (const auto& c : cases) {
    WChar path[32];
    CopyText(path, c.path, 32);
    WChar* end = RemoveName(path);
    EXPECT_EQ(Text(path), c.result) << Utf8(c.path);
    EXPECT_EQ(end, path + TextLength(path)) << Utf8(c.path);
  }
}

TEST_F(Paths, ReplaceNameStaysWithinTheCapacity) {
  Buffer b(u"C:\\dir\\old.txt");
  ReplaceName(b.text, u"new-name.dat", 32);
  EXPECT_EQ(Text(b.text), u"C:\\dir\\new-name.dat");
  Buffer cut(u"C:\\dir\\old.txt");
  // Capacity 12 holds 11 characters and the terminator, so the name is cut after 'new-'. Index 12
  // still holds the 'x' of the old 'old.txt'.
  ReplaceName(cut.text, u"new-name.dat", 12);
  EXPECT_EQ(Text(cut.text), u"C:\\dir\\new-");
  EXPECT_EQ(cut.text[12], u'x');  // beyond the capacity: as it was
  Buffer tight(u"C:\\dir\\old");
  ReplaceName(tight.text, u"x", 7);  // the name would start at the capacity: nothing to write
  EXPECT_EQ(Text(tight.text), u"C:\\dir\\old");
  Buffer drive(u"C:old");
  ReplaceName(drive.text, u"new", 10);
  EXPECT_EQ(Text(drive.text), u"C:new");
}

TEST_F(Paths, JoinPath) {
  struct Case {
    const char16_t* folder;
    const char16_t* name;
    size_t capacity;
    const char16_t* result;
  } cases[] = {
      {u"C:", u"x.txt", 32, u"C:x.txt"},
      {u"C:\\", u"x.txt", 32, u"C:\\x.txt"},
      {u"C:\\dir", u"x.txt", 32, u"C:\\dir\\x.txt"},
      {u"C:\\dir/", u"x.txt", 32, u"C:\\dir/\\x.txt"},
      {u"", u"x.txt", 32, u"x.txt"},
      {u"dir", u"", 32, u"dir\\"},
      {u"C:\\dir", u"x.txt", 9, u"C:\\dir\\x"},
  };
  // A '\' is inserted unless the folder is empty, ends in '\' or is a bare drive, so a folder
  // ending in '/' still gets one. At capacity 9 the result is cut to 8 characters plus its
  // terminator. JoinPath returns dest, and dest may be the folder's own buffer.
  for (const auto& c : cases) {
    Buffer dest;
    EXPECT_EQ(JoinPath(c.folder, c.name, dest.text, c.capacity), dest.text);
    EXPECT_EQ(Text(dest.text), c.result) << Utf8(c.folder) << " + " << Utf8(c.name);
    EXPECT_EQ(dest.text[c.capacity], u'#');
  }
  WChar same[32] = u"C:\\dir";
  JoinPath(same, u"x.txt", same, 32);  // into the folder's own buffer
  EXPECT_EQ(Text(same), u"C:\\dir\\x.txt");
}

TEST_F(Paths, GetDirPartKeepsTheSeparator) {
  struct Case {
    const char16_t* path;
    size_t capacity;
    const char16_t* result;
  } cases[] = {
      {u"C:\\dir\\f.txt", 32, u"C:\\dir\\"}, {u"C:f.txt", 32, u"C:"},     {u"f.txt", 32, u""},
      {u"C:\\dir\\f.txt", 4, u"C:\\"},       {u"C:\\dir\\f.txt", 1, u""},
  };
  // The folder part keeps its last separator or drive colon. Capacity 4 keeps 'C:\' with its
  // terminator and capacity 1 leaves only the terminator, while capacity 0 writes nothing.
  for (const auto& c : cases) {
    Buffer dest;
    GetDirPart(c.path, dest.text, c.capacity);
    EXPECT_EQ(Text(dest.text), c.result) << Utf8(c.path) << " in " << c.capacity;
    EXPECT_EQ(dest.text[c.capacity], u'#');
  }
  Buffer untouched(u"keep");
  GetDirPart(u"C:\\dir\\f.txt", untouched.text, 0);
  EXPECT_EQ(Text(untouched.text), u"keep");
}

class LongPaths : public FreshProcess {
 protected:
  // Each LongPaths test starts on a machine with drive D: and D:\work as the current folder.
  void SetUp() override {
    FreshProcess::SetUp();
    sim::AddDrive(u'D');
    sim::MakeFolder(u"D:\\work");
    sim::SetCurrentFolder(u"D:\\work");
  }
};

TEST_F(LongPaths, EveryFormGetsItsPrefix) {
  struct Case {
    const char16_t* path;
    const char16_t* result;
  } cases[] = {
      {u"C:\\a\\b", u"\\\\?\\C:\\a\\b"},
      {u"C:/a/b", u"\\\\?\\C:/a/b"},  // appended unchanged
      {u"\\\\srv\\share\\x", u"\\\\?\\UNC\\srv\\share\\x"},
      {u"\\x", u"\\\\?\\D:\\x"},
      {u".\\f", u"\\\\?\\D:\\work\\f"},
      {u"./f", u"\\\\?\\D:\\work\\f"},
      {u"sub\\f", u"\\\\?\\D:\\work\\sub\\f"},
      {u"..\\f", u"\\\\?\\D:\\work\\..\\f"},
      {u".f", u"\\\\?\\D:\\work\\.f"},
  };
  for (const auto& c : cases) {
    Buffer dest;
    EXPECT_TRUE(MakeLongPath(c.path, dest.text, kPathCapacity)) << Utf8(c.path);
    EXPECT_EQ(Text(dest.text), c.result) << Utf8(c.path);
  }
  sim::SetCurrentFolder(u"D:\\");
  Buffer root;
  ASSERT_TRUE(MakeLongPath(u"f", root.text, kPathCapacity));
  EXPECT_EQ(Text(root.text), u"\\\\?\\D:\\f");  // no doubled separator after a root
}

TEST_F(LongPaths, TheResultMustFitWithItsTerminator) {
  struct Case {
    const char16_t* path;
    size_t fails, fits;  // the largest capacity that fails and the smallest that fits
  } cases[] = {
      {u"C:\\a\\b", 10, 11},              // L = 6: needs L + 5
      {u"\\\\srv\\s", 13, 14},            // L = 7: needs L + 7
      {u"\\x", 8, 9},                     // L = 2: needs L + 7
      {u"sub\\f", 4 + 5 + 8, 4 + 5 + 9},  // L = 5, current folder "D:\work\" (8): L + C + 5
  };
  // One unit less than the fit fails and leaves dest as it was, and at the fitting capacity the
  // text fills all but the last unit, so the terminator is counted.
  for (const auto& c : cases) {
    Buffer dest(u"untouched");
    EXPECT_FALSE(MakeLongPath(c.path, dest.text, c.fails)) << Utf8(c.path);
    EXPECT_EQ(Text(dest.text), u"untouched");
    EXPECT_TRUE(MakeLongPath(c.path, dest.text, c.fits)) << Utf8(c.path);
    EXPECT_EQ(TextLength(dest.text), c.fits - 1) << Utf8(c.path);
  }
}

TEST_F(LongPaths, NoLongFormWithoutAPathOrACurrentDirectory) {
  Buffer dest(u"untouched");
  EXPECT_FALSE(MakeLongPath(u"", dest.text, kPathCapacity));
  sim::FailCall("GetCurrentDirectoryW", 5);
  EXPECT_FALSE(MakeLongPath(u"f", dest.text, kPathCapacity));
  // A current directory that does not fit in 2047 characters cannot be used.
  sim::SetCurrentFolder(u"D:\\" + std::u16string(2044, u'w'));
  EXPECT_FALSE(MakeLongPath(u"f", dest.text, kPathCapacity));
  EXPECT_EQ(Text(dest.text), u"untouched");
  // 'D:\' plus 2043 units is 2046 characters; the doubled capacity keeps the length of the whole
  // result from deciding.
  sim::SetCurrentFolder(u"D:\\" + std::u16string(2043, u'w'));  // 2046 characters fit
  EXPECT_TRUE(MakeLongPath(u"f", dest.text, kPathCapacity * 2));
  EXPECT_FALSE(MakeLongPath(u"C:\\x", dest.text, 0));
}
