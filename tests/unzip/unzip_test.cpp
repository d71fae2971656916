// orba-unzip on archives made by Info-ZIP zip at test time, and on damaged copies of them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;
using orba_test::bin;
using orba_test::read_file;
using orba_test::RunResult;
using orba_test::TempDir;
using orba_test::write_file;

constexpr std::time_t kTime = 981173107;  // 2001-02-03 04:05:07 UTC: an odd second

// Everything below root, sorted: directories end in '/', symbolic links in '@'.
std::vector<std::string> listing(const std::string& root) {
  std::vector<std::string> names;
  for (auto& p : fs::recursive_directory_iterator(root)) {
    std::string n = fs::relative(p.path(), root).string();
    if (p.is_symlink()) n += '@';
    else if (p.is_directory()) n += '/';
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Replaces every copy of from (the local and the central header's) by to, of the same length.
std::string patched(std::string bytes, const std::string& from, const std::string& to) {
  EXPECT_EQ(from.size(), to.size());
  std::size_t n = 0;
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
    bytes.replace(at, to.size(), to);
    ++n;
  }
  EXPECT_GT(n, 0u) << from;
  return bytes;
}

std::string le(std::uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// The offsets of the local header and of the central header of the entry named name.
struct Headers {
  std::size_t local = std::string::npos, central = std::string::npos;
};
Headers headers(const std::string& zip, const std::string& name) {
  Headers h;
  for (std::size_t at = 0; at + 46 < zip.size(); ++at) {
    if (zip.compare(at, 4, "PK\3\4", 4) == 0 && zip.compare(at + 30, name.size(), name) == 0 &&
        static_cast<unsigned char>(zip[at + 26]) == name.size())
      h.local = at;
    if (zip.compare(at, 4, "PK\1\2", 4) == 0 && zip.compare(at + 46, name.size(), name) == 0 &&
        static_cast<unsigned char>(zip[at + 28]) == name.size())
      h.central = at;
  }
  EXPECT_NE(h.local, std::string::npos) << name;
  EXPECT_NE(h.central, std::string::npos) << name;
  return h;
}

// Where the entry's data begins: behind its local header, name and extra fields.
std::size_t data_start(const std::string& zip, const std::string& name) {
  const std::size_t local = headers(zip, name).local;
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8;
  };
  return local + 30 + u16(local + 26) + u16(local + 28);
}

class Unzip : public ::testing::Test {
 protected:
  void SetUp() override {
    mode_t m = umask(0);
    umask(m);
    umask_ = m;
    dest_ = work_.file("dest");
    fs::create_directory(dest_);
  }

  // A file in the source tree, with its directories, mode and the fixed time.
  void source(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    fs::create_directories(fs::path(src_.file(name)).parent_path());
    write_file(src_.file(name), bytes);
    chmod(src_.file(name).c_str(), mode);
    const timespec t[2] = {{kTime, 0}, {kTime, 0}};
    utimensat(AT_FDCWD, src_.file(name).c_str(), t, 0);
  }
  // Runs zip in the source tree; returns the archive's bytes.
  std::string zip(const std::vector<std::string>& args, const std::string& archive = "a.zip") {
    std::vector<std::string> words = {"-q", archive};
    words.insert(words.end(), args.begin(), args.end());
    RunResult r = orba_test::run_program("/usr/bin/zip", words, src_.path());
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return src_.read(archive);
  }
  // orba-unzip -o ARCHIVE in the destination directory.
  RunResult unzip(const std::string& archive, const orba_test::Env& env = {}) {
    return orba_test::run_program(bin("orba-unzip"), {"-o", archive}, dest_, env);
  }
  RunResult unzip_bytes(const std::string& bytes) {
    work_.write("b.zip", bytes);
    return unzip(work_.file("b.zip"));
  }
  std::string dest(const std::string& name) const { return dest_ + "/" + name; }
  void expect_no_temporary_files() const {
    for (const std::string& n : listing(dest_))
      EXPECT_EQ(n.find(".orba-unzip"), std::string::npos) << n;
  }

  TempDir src_, work_;
  std::string dest_;
  mode_t umask_ = 022;
};

TEST_F(Unzip, ExtractsATreeWithItsTimesAndModes) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + " of the readme\n";
  std::string binary;
  std::uint32_t x = 1;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  source("docs/readme.txt", text);
  source("docs/sub/deep/data.bin", binary);  // stored: it does not compress
  source("bin/tool", "#!/bin/sh\n", 0750);
  source("ro.txt", "read only\n", 0444);
  fs::create_directories(src_.file("empty"));
  zip({"-r", "docs", "bin", "ro.txt", "empty"});

  RunResult r = unzip(src_.file("a.zip"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(listing(dest_), (std::vector<std::string>{
                                "bin/", "bin/tool", "docs/", "docs/readme.txt", "docs/sub/",
                                "docs/sub/deep/", "docs/sub/deep/data.bin", "empty/", "ro.txt"}));
  EXPECT_EQ(read_file(dest("docs/readme.txt")), text);
  EXPECT_EQ(read_file(dest("docs/sub/deep/data.bin")), binary);
  struct Mode {
    const char* name;
    mode_t mode;
  };
  for (Mode m : {Mode{"bin/tool", 0750}, Mode{"ro.txt", 0444}, Mode{"docs/readme.txt", 0644}}) {
    struct stat st;
    ASSERT_EQ(stat(dest(m.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, m.mode & ~umask_) << m.name;
    EXPECT_EQ(st.st_mtime, kTime) << m.name;
  }
  EXPECT_NE(r.out.find("  docs/sub/deep/data.bin\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  empty/\n"), std::string::npos) << r.out;
}

// Existing files are replaced whole: a hard link to the old file keeps the old bytes, and a
// symbolic link planted where a file goes is replaced, never written through.
TEST_F(Unzip, ReplacesExistingFilesWholeAndNeverThroughALink) {
  source("docs/readme.txt", "new readme\n");
  source("ro.txt", "new read-only\n", 0444);
  source("tool", "new tool\n");
  zip({"docs/readme.txt", "ro.txt", "tool"});

  fs::create_directories(dest("docs"));
  write_file(dest("docs/readme.txt"), "old readme\n");
  ASSERT_EQ(link(dest("docs/readme.txt").c_str(), dest("hardlink").c_str()), 0);
  write_file(dest("ro.txt"), "old read-only\n");
  chmod(dest("ro.txt").c_str(), 0444);
  work_.write("outside", "not to be touched\n");
  ASSERT_EQ(symlink(work_.file("outside").c_str(), dest("tool").c_str()), 0);

  RunResult r = unzip(src_.file("a.zip"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(read_file(dest("docs/readme.txt")), "new readme\n");
  EXPECT_EQ(read_file(dest("hardlink")), "old readme\n");
  EXPECT_EQ(read_file(dest("ro.txt")), "new read-only\n");
  EXPECT_EQ(read_file(dest("tool")), "new tool\n");
  EXPECT_FALSE(fs::is_symlink(dest("tool")));
  EXPECT_EQ(work_.read("outside"), "not to be touched\n");
  expect_no_temporary_files();
}

// A directory of the archive's whose place holds a symbolic link is not gone through.
TEST_F(Unzip, DoesNotWriteThroughALinkInThePlaceOfADirectory) {
  source("docs/readme.txt", "readme\n");
  source("top.txt", "top\n");
  zip({"docs/readme.txt", "top.txt"});
  fs::create_directories(work_.file("elsewhere"));
  ASSERT_EQ(symlink(work_.file("elsewhere").c_str(), dest("docs").c_str()), 0);

  RunResult r = unzip(src_.file("a.zip"));
  EXPECT_EQ(r.exit_code, 52) << r.out;
  EXPECT_NE(r.out.find("docs/readme.txt: cannot make or open its directory"), std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_empty(work_.file("elsewhere")));
  EXPECT_EQ(read_file(dest("top.txt")), "top\n");  // the other entries are extracted
}

struct Refused {
  const char* what;
  int code;
  const char* shown;  // on standard output
};

// Archives refused as a whole: nothing is written, the reason is on standard output.
TEST_F(Unzip, RefusesBadArchivesBeforeWritingAnything) {
  source("good.txt", "good\n");
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "some text " + std::to_string(i) + "\n";
  source("text.txt", text);
  const std::string good = zip({"good.txt", "text.txt"});
  const std::size_t end = good.rfind(std::string("PK\5\6", 4));
  const std::size_t central = good.find(std::string("PK\1\2", 4));

  source("zz/x", "x\n");
  source("Zetc/x", "x\n");
  source("CQQx", "x\n");
  source("a/qq/qq/x", "x\n");
  source("a/qq/qqQx", "x\n");
  auto unsafe = [&](const std::string& placeholder, const std::string& name) {
    fs::remove(src_.file("u.zip"));
    return patched(zip({"good.txt", placeholder}, "u.zip"), placeholder, name);
  };
  ASSERT_EQ(symlink("/etc/passwd", src_.file("link").c_str()), 0);
  source("secret.txt", "secret\n");
  source("huge.txt", "small\n");

  const struct {
    Refused r;
    std::string bytes;
  } cases[] = {
      {{"a text file", 3, "Not a zip archive"}, "just some text, no archive\n"},
      {{"an empty file", 3, "Not a zip archive"}, ""},
      {{"cut in the data", 51, "ends early"}, good.substr(0, central / 2)},
      {{"cut in the central directory", 51, "ends early"}, good.substr(0, central + 30)},
      {{"cut in the end record", 51, "ends early"}, good.substr(0, end + 10)},
      {{"central directory with a hole", 51, "ends early"},
       good.substr(0, central + 10) + good.substr(end)},
      {{"central directory damaged", 3, "Not a zip archive"},
       patched(good, std::string("PK\1\2", 4), std::string("PK\1\7", 4))},
      {{"../x", 3, "../x: unsafe name: leaves the current directory"}, unsafe("zz/x", "../x")},
      {{"/etc/x", 3, "/etc/x: unsafe name: an absolute path"}, unsafe("Zetc/x", "/etc/x")},
      {{"C:\\x", 3, "C:\\x: unsafe name: a drive letter"}, unsafe("CQQx", "C:\\x")},
      {{"a/../../x", 3, "a/../../x: unsafe name: leaves"}, unsafe("a/qq/qq/x", "a/../../x")},
      {{"a/..\\..\\x", 3, "a/..\\..\\x: unsafe name: leaves"}, unsafe("a/qq/qqQx", "a/..\\..\\x")},
      {{"a symbolic link", 3, "link: a symbolic link"}, zip({"-y", "good.txt", "link"}, "l.zip")},
      {{"an encrypted entry", 3, "secret.txt: encrypted"},
       zip({"good.txt", "-e", "-P", "pass", "secret.txt"}, "e.zip")},
      // libzip answers "no such file" for this one: the archive is there, but broken.
      {{"a ZIP64 entry without its ZIP64 field", 3, "No such file"},
       patched(zip({"-fz", "good.txt", "huge.txt"}, "h.zip"), std::string("\1\0\10\0", 4) + le(6, 8),
               std::string("\1\x29\10\0", 4) + le(6, 8))},
      // A ZIP64 entry whose stated size no disk holds: 2^50 bytes.
      {{"bigger than the free space", 50, "the entries need 1125899906842629 bytes"},
       patched(zip({"-fz", "good.txt", "huge.txt"}, "h.zip"), std::string("\1\0\10\0", 4) + le(6, 8),
               std::string("\1\0\10\0", 4) + le(std::uint64_t{1} << 50, 8))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r.what);
    RunResult r = unzip_bytes(c.bytes);
    EXPECT_EQ(r.exit_code, c.r.code) << r.out;
    EXPECT_NE(r.out.find(c.r.shown), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(listing(dest_), std::vector<std::string>{});
  }
}

TEST_F(Unzip, EmptyAndMissingArchives) {
  source("x", "x\n");
  zip({"x"});
  RunResult d = orba_test::run_program("/usr/bin/zip", {"-q", "-d", "a.zip", "x"}, src_.path());
  ASSERT_EQ(src_.read("a.zip").size(), 22u) << d.out << d.err;  // the end record alone
  RunResult r = unzip(src_.file("a.zip"));
  EXPECT_EQ(r.exit_code, 11) << r.out;
  r = unzip(src_.file("none.zip"));
  EXPECT_EQ(r.exit_code, 9) << r.out;
  EXPECT_NE(r.out.find("none.zip: No such file or directory"), std::string::npos) << r.out;
  r = unzip(src_.path());
  EXPECT_EQ(r.exit_code, 9) << r.out;
  // A FIFO that no one writes is no archive either: refused at once, not waited on.
  ASSERT_EQ(mkfifo(src_.file("fifo.zip").c_str(), 0600), 0);
  r = orba_test::run_program(bin("orba-unzip"), {"-o", src_.file("fifo.zip")}, dest_, {}, "", 10000);
  EXPECT_EQ(r.exit_code, 9) << r.out;
  EXPECT_NE(r.out.find("fifo.zip: not a regular file"), std::string::npos) << r.out;
  EXPECT_EQ(listing(dest_), std::vector<std::string>{});
}

// A damaged entry is left out (an old file of its name kept as it was); the others are written.
TEST_F(Unzip, LeavesOutAnEntryWithOneByteChanged) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "text " + std::to_string(i) + "\n";
  std::string binary;
  for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 7919) % 251);
  source("deflated.txt", text);
  source("stored.bin", binary);
  source("after.txt", "after\n");
  const std::string good = zip({"-0", "stored.bin", "-9", "deflated.txt", "after.txt"});
  for (const char* name : {"deflated.txt", "stored.bin"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dest_);
    fs::create_directory(dest_);
    write_file(dest(name), "old\n");
    std::string bad = good;
    bad[data_start(good, name) + 40] ^= 0x10;
    RunResult r = unzip_bytes(bad);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find(std::string(name) + ": its data is damaged"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dest(name)), "old\n");
    EXPECT_EQ(read_file(dest("after.txt")), "after\n");
    expect_no_temporary_files();
  }
}

// Data that goes on beyond the size its headers state is stopped there and not kept.
TEST_F(Unzip, StopsDataBiggerThanItsHeaderSays) {
  std::string text(200000, 'a');
  source("bomb.txt", text);
  source("after.txt", "after\n");
  std::string bytes = zip({"bomb.txt", "after.txt"});
  Headers h = headers(bytes, "bomb.txt");
  bytes.replace(h.local + 22, 4, le(1000, 4));
  bytes.replace(h.central + 24, 4, le(1000, 4));
  RunResult r = unzip_bytes(bytes);
  EXPECT_EQ(r.exit_code, 3) << r.out;
  EXPECT_NE(r.out.find("bomb.txt: its data is bigger than its header says (1000 bytes)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(listing(dest_), std::vector<std::string>{"after.txt"});
}

// A file-size limit (setrlimit) stops the extraction as a full disk does: nothing cut is left,
// and the old file of the entry's name is kept.
TEST_F(Unzip, FileSizeLimitIsAFullDisk) {
  std::string big;
  std::uint32_t x = 7;
  for (int i = 0; i < 1 << 20; ++i) big += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  source("small.txt", "small\n");
  source("big.bin", big);
  source("later.txt", "later\n");
  zip({"small.txt", "big.bin", "later.txt"});
  write_file(dest("big.bin"), "old\n");

  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  limited.rlim_cur = 256 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  RunResult r = unzip(src_.file("a.zip"));  // the child inherits the limit
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);

  EXPECT_EQ(r.exit_code, 50) << r.out;
  EXPECT_NE(r.out.find("big.bin: File too large"), std::string::npos) << r.out;
  EXPECT_EQ(listing(dest_), (std::vector<std::string>{"big.bin", "small.txt"}));
  EXPECT_EQ(read_file(dest("big.bin")), "old\n");
}

// Names without the UTF-8 flag are code page 437; with it, and otherwise, they stay as stored.
TEST_F(Unzip, NamesInCodePage437AndUtf8) {
  source("\x81" "ber.txt", "1");          // 0x81: u with diaeresis in code page 437
  source("caf\xC3\xA9.txt", "2");         // UTF-8 bytes, the flag set below
  source("n\xC3\xA9.txt", "3");           // the same bytes without the flag: valid UTF-8
  source("MiXeD.TxT", "4");
  source("dirQf.txt", "5");               // becomes dir\f.txt
  source("a/qq/b.txt", "6");              // becomes a/../b.txt
  std::string bytes = zip({"-D", "\x81" "ber.txt", "caf\xC3\xA9.txt", "n\xC3\xA9.txt",
                           "MiXeD.TxT", "dirQf.txt", "a/qq/b.txt"});
  bytes = patched(patched(bytes, "dirQf.txt", "dir\\f.txt"), "a/qq/b.txt", "a/../b.txt");
  Headers h = headers(bytes, "caf\xC3\xA9.txt");
  bytes[h.local + 7] |= 0x08;  // general purpose bit 11: the name is UTF-8
  bytes[h.central + 9] |= 0x08;

  RunResult r = unzip_bytes(bytes);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(listing(dest_), (std::vector<std::string>{"MiXeD.TxT", "b.txt",
                                                      "caf\xC3\xA9.txt", "dir/", "dir/f.txt",
                                                      "n\xC3\xA9.txt", "\xC3\xBC" "ber.txt"}));
  EXPECT_EQ(read_file(dest("dir/f.txt")), "5");
  EXPECT_EQ(read_file(dest("b.txt")), "6");
}

// The CRC-32 of ZIP archives.
std::uint32_t crc32_of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// An archive written by hand: stored entries with their names as bytes, the general purpose
// flags and the extra fields of both headers.
struct HandEntry {
  std::string name, data;
  std::uint16_t flags = 0;
  std::string extra;
};
std::string hand_zip(const std::vector<HandEntry>& entries) {
  std::string out, central;
  for (const HandEntry& e : entries) {
    const std::string common = le(0, 2) + le(0x5021, 2) + le(0x2A21, 2) + le(crc32_of(e.data), 4) +
                               le(e.data.size(), 4) + le(e.data.size(), 4) +
                               le(e.name.size(), 2) + le(e.extra.size(), 2);
    central += std::string("PK\1\2", 4) + le(20, 2) + le(20, 2) + le(e.flags, 2) + common +
               le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(out.size(), 4) + e.name + e.extra;
    out += std::string("PK\3\4", 4) + le(20, 2) + le(e.flags, 2) + common + e.name + e.extra + e.data;
  }
  return out + central + std::string("PK\5\6", 4) + le(0, 4) + le(entries.size(), 2) +
         le(entries.size(), 2) + le(central.size(), 4) + le(out.size(), 4) + le(0, 2);
}
// The Unicode Path extra field: version 1, the CRC-32 of the stored name, the name in UTF-8.
std::string unicode_path(std::uint32_t crc, const std::string& utf8) {
  return le(0x7075, 2) + le(5 + utf8.size(), 2) + "\x01" + le(crc, 4) + utf8;
}

// A name is read from the Unicode Path field when its CRC is that of the stored name, as
// UTF-8 with the UTF-8 flag or when it is valid UTF-8 with a byte of 0x80 or more (as zip
// writes the names of a UTF-8 system, without the flag), else as code page 437.
TEST_F(Unzip, NamesAsTodaysArchiversWriteThem) {
  source("caf\xC3\xA9.txt", "1");  // UTF-8 bytes; zip sets no flag
  source("\x82t\x82.txt", "2");    // code page 437: e-acute twice, no UTF-8
  RunResult r = unzip_bytes(zip({"caf\xC3\xA9.txt", "\x82t\x82.txt"}));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(listing(dest_), (std::vector<std::string>{"caf\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9.txt"}));
  fs::remove_all(dest_);
  fs::create_directory(dest_);

  const std::string cp437 = "\x81" "ber.txt";  // u-diaeresis in code page 437
  const HandEntry entries[] = {
      {cp437, "field", 0, unicode_path(crc32_of(cp437), "\xC3\xBC" "ber-field.txt")},
      {"\x81" "bel.txt", "wrong crc", 0, unicode_path(crc32_of(cp437), "wrong.txt")},
      {"flag\xC3\xA9.txt", "flag", 0x0800, ""},
      {"\x94" "l.txt", "437", 0, ""},                  // o-diaeresis, not UTF-8
      {"half\xC3.txt", "cut", 0, ""},                   // a UTF-8 sequence cut short
  };
  r = unzip_bytes(hand_zip({std::begin(entries), std::end(entries)}));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(listing(dest_), (std::vector<std::string>{
                                "flag\xC3\xA9.txt", "half\xE2\x94\x9C.txt",
                                "\xC3\xB6l.txt", "\xC3\xBC" "bel.txt", "\xC3\xBC" "ber-field.txt"}));
  EXPECT_EQ(read_file(dest("\xC3\xBC" "ber-field.txt")), "field");
  EXPECT_EQ(read_file(dest("\xC3\xBC" "bel.txt")), "wrong crc");
}

// A NUL byte in a name is refused as an unsafe name: the archive is refused, nothing written.
TEST_F(Unzip, RefusesANameWithANulByte) {
  source("good.txt", "good\n");
  source("teQt.txt", "x\n");
  const std::string made_by_zip =
      patched(zip({"good.txt", "teQt.txt"}), "teQt.txt", std::string("te\0t.txt", 8));
  const std::string by_hand = hand_zip({{"ok.txt", "ok", 0, ""}, {std::string("a\0", 2), "x", 0, ""}});
  for (const std::string& bytes : {made_by_zip, by_hand}) {
    RunResult r = unzip_bytes(bytes);
    EXPECT_EQ(r.exit_code, 3) << r.out;
    EXPECT_NE(r.out.find("unsafe name: a NUL byte in it"), std::string::npos) << r.out;
    EXPECT_EQ(listing(dest_), std::vector<std::string>{});
  }
}

// The archive is named by a DOS path, as the installer passes it: drive, backslashes, any case.
TEST_F(Unzip, ArchiveNamedByADosPath) {
  source("x.txt", "x\n");
  zip({"x.txt"}, "data.zip");
  const orba_test::Env drive = {{"ORBA_DRIVE_A", src_.path()}};
  RunResult r = unzip("A:\\DATA.ZIP", drive);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(read_file(dest("x.txt")), "x\n");
  EXPECT_EQ(unzip("A:\\OTHER.ZIP", drive).exit_code, 9);
  EXPECT_EQ(unzip("B:\\DATA.ZIP", drive).exit_code, 9);
  // A link on the drive is never opened as the archive, wherever it leads.
  ASSERT_EQ(symlink(src_.file("data.zip").c_str(), src_.file("LINK.ZIP").c_str()), 0);
  r = unzip("A:\\LINK.ZIP", drive);
  EXPECT_EQ(r.exit_code, 9);
  EXPECT_NE(r.out.find("A:\\LINK.ZIP: Too many levels of symbolic links"), std::string::npos) << r.out;
}

// A signal at any moment of an extraction leaves no temporary file: each is made and
// registered for removal as one step.
TEST_F(Unzip, ASignalAtAnyMomentLeavesNoTemporaryFile) {
  for (int i = 0; i < 1500; ++i) source("d/f" + std::to_string(i) + ".txt", "entry " + std::to_string(i));
  zip({"-r", "d"});
  int left = 0, stopped = 0;
  for (int round = 0; round < 50; ++round) {
    fs::remove_all(dest_);
    fs::create_directory(dest_);
    const int pid = orba_test::start_program(bin("orba-unzip"), {"-o", src_.file("a.zip")}, dest_);
    usleep(static_cast<useconds_t>(5000 + (round * 7919) % 60000));
    kill(pid, SIGTERM);
    const int status = orba_test::wait_program(pid);
    if (status == 128 + SIGTERM) ++stopped;
    for (const std::string& n : listing(dest_))
      if (n.find(".orba-unzip") != std::string::npos) ++left;
  }
  EXPECT_GT(stopped, 0) << "no extraction was stopped by the signal";
  EXPECT_EQ(left, 0) << "temporary files left by " << stopped << " stopped extractions";
}

// Started with standard input, output and error closed, it holds them on /dev/null: the
// archive, the directories and the files it writes never take their numbers.
TEST_F(Unzip, StartedWithItsStandardDescriptorsClosedItHoldsThemOnNull) {
  source("big.bin", std::string(48 << 20, '\0'));
  zip({"big.bin"});
  bool seen = false;
  for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
    fs::remove_all(dest_);
    fs::create_directory(dest_);
    const int pid = orba_test::start_closed_program(bin("orba-unzip"), {"-o", src_.file("a.zip")}, dest_);
    // Stopped while it writes the entry under its temporary name.
    auto writing = [&] {
      for (const std::string& n : listing(dest_))
        if (n.find(".orba-unzip") != std::string::npos) return true;
      return false;
    };
    for (int i = 0; i < 20000 && !writing(); ++i) usleep(100);
    kill(pid, SIGSTOP);
    seen = writing();
    for (int fd = 0; fd < 3 && seen; ++fd)
      EXPECT_EQ(orba_test::descriptor_target(pid, fd), "/dev/null") << fd;
    kill(pid, SIGCONT);
    EXPECT_EQ(orba_test::wait_program(pid), 0);
  }
  EXPECT_TRUE(seen) << "the extraction was never caught writing";
  EXPECT_EQ(listing(dest_), std::vector<std::string>{"big.bin"});
}

TEST_F(Unzip, WrongArguments) {
  source("x.txt", "x\n");
  zip({"x.txt"});
  const std::string a = src_.file("a.zip");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"-o"}, {a}, {"-x", a}, {"-o", a, "more"}}) {
    RunResult r = orba_test::run_program(bin("orba-unzip"), args, dest_);
    EXPECT_EQ(r.exit_code, 10) << r.out;
    EXPECT_NE(r.out.find("usage: orba-unzip -o ARCHIVE"), std::string::npos) << r.out;
  }
  EXPECT_EQ(listing(dest_), std::vector<std::string>{});
}

// What an extraction killed before this one left in a directory it writes into goes, and only
// that: the installer's temporary files and a live run's stay.
TEST_F(Unzip, TemporaryFilesOfKilledRunsGoFromTheDirectoriesItWritesInto) {
  source("sub/x.txt", "x\n");
  zip({"-r", "sub"});
  const std::string dead = std::to_string(orba_test::dead_pid());
  fs::create_directories(dest("sub"));
  const std::vector<std::string> kept = {".orba-unzip-1-2", ".orba-" + dead + "-1.tmp",
                                         ".orba-unzip-" + dead + "-1.part"};
  for (const std::string& n : kept) write_file(dest("sub/" + n), "keep");
  write_file(dest("sub/.orba-unzip-" + dead + "-4"), "left by kill -9");
  write_file(dest(".orba-unzip-" + dead + "-4"), "left by kill -9");
  RunResult r = unzip(src_.file("a.zip"));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::vector<std::string> want = kept;
  want.push_back("x.txt");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(orba_test::list_dir(dest("sub")), want);
  // Nothing was written into the directory itself: it is not swept.
  EXPECT_TRUE(fs::exists(dest(".orba-unzip-" + dead + "-4")));
}

}  // namespace

// The closing lines count in agreement with their numbers.
TEST_F(Unzip, CountsAgreeWithTheirNouns) {
  struct Case {
    std::vector<std::string> zip_args;
    const char* extracting;
    const char* extracted;
  } cases[] = {
      {{"x.txt"}, "extracting 1 entry", "1 file (1 byte) and 0 directories extracted"},
      {{"-r", "one"}, "extracting 2 entries", "1 file (2 bytes) and 1 directory extracted"},
      {{"-r", "one", "two", "x.txt"}, "extracting 5 entries",
       "3 files (6 bytes) and 2 directories extracted"},
  };
  source("x.txt", "x");
  source("one/a.txt", "aa");
  source("two/b.txt", "bbb");
  for (const Case& c : cases) {
    fs::remove(src_.file("a.zip"));
    zip(c.zip_args);
    fs::remove_all(dest_);
    fs::create_directory(dest_);
    RunResult r = unzip(src_.file("a.zip"));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(std::string("orba-unzip: ") + c.extracting + " from "), std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with(std::string("orba-unzip: ") + c.extracted + "\n")) << r.out;
  }
}
