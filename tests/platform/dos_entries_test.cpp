// Directory entries as DOS shows them, the search with wildcards, and the network-drive test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <ctime>

#include "platform/dos_entries.h"
#include "platform/remote.h"
#include "tests/support/run.h"

namespace {

using orba::DosEntry;

// Name and extension are matched apart, so a pattern without a period has an empty extension: "*"
// takes README but not README.TXT, while "*.*" takes both. A ? may run past the end of the name
// part, as in FILE?.DAT with FILE.DAT, but cannot stand for a letter missing in the middle, as in
// A?C with AC.
TEST(DosNames, PatternsMatchNameAndExtensionApart) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},   {"*.*", "README", true},      {"*", "README", true},
      {"*", "README.TXT", false},    {"*.TXT", "notes.txt", true}, {"*.TXT", "NOTES.DOC", false},
      {"FILE?.DAT", "FILE1.DAT", true}, {"FILE?.DAT", "FILE.DAT", true},  // '?' takes nothing at the end
      {"FILE?.DAT", "FILE12.DAT", false}, {"F*X.DAT", "FOO.DAT", true},   // '*' takes the rest
      {"README.TXT", "readme.txt", true}, {"README", "README.TXT", false},
      {"A?C", "ABC", true},          {"A?C", "AC", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(orba::dos_name_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosEntries, DateTimeAndAttributesFromTheHost) {
  // The values expected below are in UTC, so the zone is fixed first; tzset() makes the changed TZ
  // take effect before any conversion.
  setenv("TZ", "UTC", 1);
  tzset();
  std::uint16_t date = 0, time = 0;
  orba::dos_date_time(1000000001, date, time);  // 2001-09-09 01:46:41 UTC
  // Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0: 21, 9 and 9 make
  // 11049. In the time, hours start at bit 11 and minutes at bit 5, and 41 seconds become 20.
  EXPECT_EQ(date, ((2001 - 1980) << 9) | (9 << 5) | 9);
  EXPECT_EQ(time, (1 << 11) | (46 << 5) | 20);  // seconds halved
  orba::dos_date_time(0, date, time);           // before 1980: the first day DOS knows
  EXPECT_EQ(date, (1 << 5) | 1);
  EXPECT_EQ(time, 0);

  EXPECT_EQ(orba::dos_attributes("F.TXT", S_IFREG | 0644), orba::dosattr::kArchive);
  EXPECT_EQ(orba::dos_attributes("F.TXT", S_IFREG | 0444),
            orba::dosattr::kArchive | orba::dosattr::kReadOnly);
  // The hidden bit comes from the leading period in the name, the read-only bit above from a mode
  // without write permission.
  EXPECT_EQ(orba::dos_attributes(".HIDDEN", S_IFREG | 0644),
            orba::dosattr::kArchive | orba::dosattr::kHidden);
  EXPECT_EQ(orba::dos_attributes("SUB", S_IFDIR | 0755), orba::dosattr::kDirectory);
}

TEST(DosEntries, SearchFindsInByteOrderWithTheSearchAttribute) {
  orba_test::TempDir dir;
  setenv("ORBA_DRIVE_C", dir.path().c_str(), 1);
  dir.write("b.exe", "12345");
  dir.write("A.EXE", "1");
  dir.write(".H.EXE", "1");
  mkdir(dir.file("D.EXE").c_str(), 0755);
  mkdir(dir.file("SUB").c_str(), 0755);
  dir.write("SUB/X.TXT", "1");
  auto names = [](const std::vector<DosEntry>& v) {
    std::vector<std::string> n;
    for (const auto& e : v) n.push_back(e.name);
    return n;
  };
  int error = -1;
  // With a search attribute of 0, the hidden .H.EXE and the directory D.EXE are left out although
  // both match. Names come back in upper case, while host_path keeps the host's own spelling,
  // b.exe.
  auto found = orba::find_entries("C:\\*.EXE", 0, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(names(found), (std::vector<std::string>{"A.EXE", "B.EXE"}));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].size, 5u);
  EXPECT_EQ(found[1].host_path, dir.file("b.exe"));
  // The order follows the bytes of the host names: '.' is 0x2E, 'A' 0x41, 'D' 0x44 and 'b' 0x62,
  // so b.exe comes last although it is shown as B.EXE. The attribute bits add entries to the plain
  // files and do not replace them.
  found = orba::find_entries("C:\\*.EXE", orba::dosattr::kHidden | orba::dosattr::kDirectory, error);
  EXPECT_EQ(names(found), (std::vector<std::string>{".H.EXE", "A.EXE", "D.EXE", "B.EXE"}));
  EXPECT_EQ(names(orba::find_entries("c:/sub/x.txt", 0, error)), std::vector<std::string>{"X.TXT"});
  EXPECT_TRUE(orba::find_entries("C:\\SUB\\*.EXE", 0, error).empty());
  EXPECT_EQ(error, 18);  // no more files
  EXPECT_TRUE(orba::find_entries("C:\\NONE\\*.*", 0, error).empty());
  EXPECT_EQ(error, 3);  // path not found
  EXPECT_TRUE(orba::find_entries("C:\\SUB", 0, error).empty());  // a directory, not searched for
  unsetenv("ORBA_DRIVE_C");
}

TEST(DosEntries, OnlyAFileCanBeOpenedForReading) {
  orba_test::TempDir dir;
  setenv("ORBA_DRIVE_C", dir.path().c_str(), 1);
  dir.write("F.TXT", "x");
  mkdir(dir.file("DIR").c_str(), 0755);
  // This FIFO has no writer, so a blocking open for reading would hang the test.
  mkfifo(dir.file("FIFO").c_str(), 0644);
  EXPECT_TRUE(orba::can_open_for_reading("C:\\f.txt"));
  EXPECT_FALSE(orba::can_open_for_reading("C:\\DIR"));
  EXPECT_FALSE(orba::can_open_for_reading("C:\\FIFO"));
  EXPECT_FALSE(orba::can_open_for_reading("C:\\NONE"));
  EXPECT_FALSE(orba::can_open_for_reading("C:\\NUL"));
  EXPECT_FALSE(orba::can_open_for_reading("Q:\\F.TXT"));
  unsetenv("ORBA_DRIVE_C");
}

TEST(RemoteDrives, NetworkFileSystemsByTypeAndFuseSubtype) {
  struct Case {
    long type;
    const char* mount;
    bool remote;
  } cases[] = {
      {0x6969, "nfs4", true},      {0xFF534D42, "cifs", true},       {0x01021997, "9p", true},
      {0xEF53, "ext4", false},     {0x01021994, "tmpfs", false},     {0x65735546, "fuse.sshfs", true},
      {0x65735546, "fuse.rclone", true}, {0x65735546, "fuse.ntfs-3g", false},
      {0x65735546, "fuse", false},
  };
  // The FUSE rows share one type number, so the part after "fuse." has to tell sshfs from ntfs-3g;
  // without such a part the answer is not remote.
  for (const auto& c : cases)
    EXPECT_EQ(orba::is_network_filesystem(c.type, c.mount), c.remote) << c.mount;

  const char* info =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:45 / /mnt/remote rw,nosuid master:3 - fuse.sshfs host:/srv rw,user_id=0\n"
      "41 22 0:46 / /mnt/share rw - cifs //srv/share rw\n";
  // Lines are found by their major:minor field, and the type follows the lone hyphen, whose place
  // shifts with optional fields such as shared:1. The whole number must match, or 0:4 would find
  // 0:45.
  EXPECT_EQ(orba::mount_type_of(info, 0, 45), "fuse.sshfs");
  EXPECT_EQ(orba::mount_type_of(info, 8, 1), "ext4");
  EXPECT_EQ(orba::mount_type_of(info, 0, 4), "");  // no line names 0:4

  orba_test::TempDir dir;
  setenv("ORBA_DRIVE_C", dir.path().c_str(), 1);
  EXPECT_EQ(orba::drive_is_remote('C'), orba::Remote::No);
  unsetenv("ORBA_DRIVE_C");
  // Without a mapping there is no directory to ask about, so the answer is Unknown and not No.
  EXPECT_EQ(orba::drive_is_remote('C'), orba::Remote::Unknown);
}

}  // namespace
