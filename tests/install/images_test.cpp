// Diskette images in the source drive: made here with mkfs.fat and mcopy, read as DOS reads
// the diskette, changed one after another from the drive's list, and refused when unsound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/dos_entries.h"
#include "tests/install/files_fixture.h"
#include "tests/install/install_fixture.h"
#include "tests/support/run.h"

namespace {

using install_test::final_log;
using install_test::InstallTest;
using install_test::log_row;
using install_test::Outcome;
using install_test::put;
using install_test::RunOptions;
using Files = std::map<std::string, std::string>;

// Settings for each tool run: MTOOLSRC points at an empty file so that no user's mtools
// configuration changes drives or options, MTOOLS_SKIP_CHECK turns off the geometry checks mtools
// would make, and LC_ALL=C keeps the messages untranslated for the failure text.
const orba_test::Env kToolEnv = {
    {"MTOOLSRC", "/dev/null"}, {"MTOOLS_SKIP_CHECK", "1"}, {"LC_ALL", "C"}};

// The sbin directories are tried by full path because an ordinary user's PATH often leaves them
// out, and mkfs.fat usually lives there.
std::string tool(const std::string& name) {
  for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
    if (access((dir + name).c_str(), X_OK) == 0) return dir + name;
  // ADD_FAILURE marks the test failed but does not stop it, so a path that cannot be started is
  // returned and run_tool fails on it too.
  ADD_FAILURE() << name << " is not installed: scripts/deps test installs dosfstools and mtools";
  return "/nonexistent/" + name;
}

// The tools start in "/", so every image and file name passed here has to be absolute. ASSERT_EQ
// leaves only this helper: a test goes on after a failed tool, already marked as failed.
void run_tool(const std::string& name, const std::vector<std::string>& args) {
  orba_test::RunResult r = orba_test::run_program(tool(name), args, "/", kToolEnv);
  ASSERT_EQ(r.exit_code, 0) << name << " failed: " << r.out << r.err;
}

// A FAT image (1.44 MB FAT12 unless told otherwise) of a directory's tree, its files' times
// kept.
void make_image(const std::string& dir, const std::string& image, const std::string& fat = "12",
                const std::string& kb = "1440") {
  // mkfs.fat -C creates the image itself and refuses one that exists, so an image made earlier
  // under the same name has to go first.
  std::remove(image.c_str());
  run_tool("mkfs.fat", {"-C", "-F", fat, "-n", "TEST", image, kb});
  // -s copies directories with their contents, -m keeps the modification times and -Q stops at the
  // first file that fails instead of carrying on with a partial image.
  std::vector<std::string> args = {"-i", image, "-s", "-m", "-Q"};
  for (const auto& e : std::filesystem::directory_iterator(dir)) args.push_back(e.path().string());
  // Five arguments are the options alone, so the directory was empty. mcopy needs at least one
  // source; the freshly formatted image is left as it is, which is how the empty diskette is made.
  if (args.size() == 5) return;
  args.push_back("::/");
  run_tool("mcopy", args);
}

// Sets attributes in an image: mattrib "+r", "+h", "+s" on a path such as ::/SUB/X.TXT.
void set_attribute(const std::string& image, const std::string& change, const std::string& path) {
  run_tool("mattrib", {"-i", image, change, path});
}

// A diskette of the list: its VOLID, its INSTALL.CTL when given, as an image of its own.
std::string diskette_image(const orba_test::TempDir& at, const std::string& name,
                           const std::string& volid, const std::string& control = "") {
  // The tree and the image both take their names from this one, so two diskettes in the same
  // directory need different names or the second mixes its files into the first.
  const std::string dir = at.file(name + ".DIR");
  std::filesystem::create_directories(dir);
  std::FILE* f = std::fopen((dir + "/VOLID").c_str(), "wb");
  std::fputs(("\"" + volid + "\"\r\n").c_str(), f);
  std::fclose(f);
  // An empty control text writes no INSTALL.CTL at all, rather than an empty one; tests use this
  // for diskettes that carry only a volume name.
  if (!control.empty()) {
    f = std::fopen((dir + "/INSTALL.CTL").c_str(), "wb");
    std::fputs(control.c_str(), f);
    std::fclose(f);
  }
  const std::string image = at.file(name + ".IMG");
  make_image(dir, image);
  return image;
}

// The DOS date and time of every file under a directory, by its path from there.
std::map<std::string, std::pair<std::uint16_t, std::uint16_t>> dos_times(const std::string& dir) {
  // FAT keeps seconds in steps of two, so raw host times could differ where the diskette cannot
  // show it. Converting both trees to DOS date and time before comparing removes that difference.
  // Directories are passed over.
  std::map<std::string, std::pair<std::uint16_t, std::uint16_t>> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    struct stat st;
    stat(e.path().c_str(), &st);
    std::uint16_t date = 0, time = 0;
    orba::dos_date_time(st.st_mtime, date, time);
    out[std::filesystem::relative(e.path(), dir).string()] = {date, time};
  }
  return out;
}

// Looks through each screen logged during the run, not just the last, so a prompt that was later
// overdrawn still counts, and a false result means that the text was on none of them. A text
// broken over two rows is not found.
bool shows(const Outcome& r, const std::string& text) {
  for (const orba_test::Screen& s : r.screens)
    for (const std::string& row : s.text)
      if (row.find(text) != std::string::npos) return true;
  return false;
}

// Unpacked images are removed when their diskette leaves the drive and at the end.
std::vector<std::string> unpacked_left() {
  std::vector<std::string> left;
  // run_as_it_is runs the installer inside the test program, so its directories carry this
  // process's number. The dot at the end keeps process 12 from matching a directory of process
  // 123.
  const std::string mine = "orba-install." + std::to_string(getpid()) + ".";
  for (const char* dir : {"/dev/shm", "/tmp"}) {
    // With an error code the iterator of a directory that does not exist is simply at its end, so
    // a system without /dev/shm does not throw here.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.path().filename().string().starts_with(mine)) left.push_back(e.path().string());
  }
  return left;
}

TEST_F(InstallTest, TheSampleProductFromItsTwoImagesIsTheSameAsFromItsTwoDirectories) {
  const std::string examples = orba_test::source_dir() + "/examples/install/";
  // The sample's files with times of odd and even seconds, on diskettes of both kinds.
  orba_test::TempDir disks;
  for (const char* d : {"disk1", "disk2"})
    std::filesystem::copy(examples + d, disks.file(d), std::filesystem::copy_options::recursive);
  // 1000000001 is an odd second, which a FAT entry cannot hold exactly; 1200000000 is even. Both
  // cases of the two-second step are therefore in the comparison below.
  install_test::set_mtime(disks.file("disk1/ORBA.PRG/README.TXT"), 1000000001);
  install_test::set_mtime(disks.file("disk2/ORBA.PRG/FORMS/LETTER.TXT"), 1200000000, 500000000);
  // The script runs in the directory of the disks, so the bare name DISK1.IMG puts the image
  // there, where the later run finds it by the same relative name.
  orba_test::RunResult made =
      orba_test::run_program(orba_test::source_dir() + "/scripts/example-images",
                             {"--disk", disks.file("disk1"), "DISK1.IMG"}, disks.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  made = orba_test::run_program(orba_test::source_dir() + "/scripts/example-images",
                                {"--disk", disks.file("disk2"), "DISK2.IMG"}, disks.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;

  RunOptions o;
  // In this run the operator's console changes the directories. The run from images has no
  // operator, and the list in ORBA_DRIVE_A has to do the changing.
  o.diskettes = {disks.file("disk1"), disks.file("disk2")};
  o.keys = "Enter y C";
  const Outcome from_dirs = run_as_it_is(o);
  // Checks that the reference run came as far as this product before its result is used to judge
  // the other one.
  ASSERT_EQ(final_log(from_dirs)[6], log_row("Example invoice", "COMPLETED"));

  // The program, headless, with the list named from where it starts.
  orba_test::TempDir c;
  const orba_test::RunResult from_images =
      orba_test::run_program(orba_test::bin("orba-install"), {}, disks.path(),
                             {{"ORBA_DRIVE_A", "DISK1.IMG:DISK2.IMG"},
                              {"ORBA_DRIVE_C", c.path()},
                              {"ORBA_KEYS", "Enter y C"}});
  EXPECT_EQ(from_images.exit_code, 0) << from_images.err;
  EXPECT_EQ(from_images.err, "");
  EXPECT_EQ(install_test::files_under(c.path()), install_test::files_under(dest_.path()));
  // The update marker has the time of its run.
  auto times = dos_times(c.path()), want = dos_times(dest_.path());
  times.erase("ORBA.PRG/UPDATE");
  want.erase("ORBA.PRG/UPDATE");
  EXPECT_EQ(times, want);
  // Two empty maps would also be equal; the count shows that 12 files besides the marker were
  // really compared.
  EXPECT_EQ(times.size(), 12u);
  EXPECT_EQ(unpacked_left(), std::vector<std::string>{});
}

TEST_F(InstallTest, AnImageGivesItsFilesTheirAttributesAsTheTreeCopyAndCopySeeThem) {
  orba_test::TempDir disk, at;
  put(disk, "VOLID", "\"ATTR\"\r\n");
  put(disk, "INSTALL.CTL",
      "COPYSUBS \"ATTR\" \"Tree\"\r\n"
      "COPY \"\\RO.TXT\" \"\\RO.CPY\"\r\n"
      "COPY \"\\SUB\\HID.TXT\" \"\\HID.CPY\"\r\n");
  put(disk, "RO.TXT", "read-only root file");
  // Long names besides the DOS names, as mcopy gives names that do not fit 8.3.
  for (const char* f : {"SUB/RO.TXT", "SUB/HID.TXT", "SUB/SYS.TXT", "SUB/PLAIN.TXT", "HID/IN.TXT",
                        "SYS/IN.TXT", "SUB/Long file name.txt", "Long dir/Hidden long name.txt",
                        "Long dir/another long name.dat"})
    put(disk, f, std::string("bytes of ") + f);
  // A diskette of FAT12 and a larger image of FAT16.
  for (const auto& [fat, kb] : {std::pair{"12", "1440"}, std::pair{"16", "16384"}}) {
    SCOPED_TRACE(std::string("FAT") + fat);
    orba_test::TempDir c;
    // Each pass gets its own empty drive C, so files left by the FAT12 pass cannot make the FAT16
    // pass succeed.
    setenv("ORBA_DRIVE_C", c.path().c_str(), 1);
    const std::string image = at.file("ATTR.IMG");
    make_image(disk.path(), image, fat, kb);
    // The list covers a read-only file in the root and one in a directory, a hidden and a system
    // file, a hidden and a system directory whose files carry no attribute themselves, and a
    // hidden file known by a long name.
    const std::pair<const char*, const char*> attributes[] = {
        {"+r", "::/RO.TXT"},
        {"+r", "::/SUB/RO.TXT"},
        {"+h", "::/SUB/HID.TXT"},
        {"+s", "::/SUB/SYS.TXT"},
        {"+h", "::/HID"},
        {"+s", "::/SYS"},
        {"+h", "::/Long dir/Hidden long name.txt"}};
    // Attributes go on after the tree is copied in, because they exist only in the image and the
    // host files have none to pass on.
    for (const auto& [change, path] : attributes) set_attribute(image, change, path);
    setenv("ORBA_DRIVE_A", image.c_str(), 1);

    const Outcome r = run_as_it_is({});
    // Hidden and system files and directories are not found by the walk; read-only ones are
    // copied, and the copies are ordinary files. COPY opens any file by its name. Files go by
    // their DOS names.
    EXPECT_EQ(install_test::files_under(c.path()),
              (Files{{"SUB/", ""},
                     {"SUB/LONGFI~1.TXT", "bytes of SUB/Long file name.txt"},
                     {"LONGDI~1/", ""},
                     {"LONGDI~1/ANOTHE~1.DAT", "bytes of Long dir/another long name.dat"},
                     {"SUB/PLAIN.TXT", "bytes of SUB/PLAIN.TXT"},
                     {"SUB/RO.TXT", "bytes of SUB/RO.TXT"},
                     {"RO.CPY", "read-only root file"},
                     {"HID.CPY", "bytes of SUB/HID.TXT"}}));
    // Nine files lie in subdirectories. HID.TXT, SYS.TXT, the hidden long name and the two IN.TXT
    // under HID and SYS drop out, which leaves 4. The two files written by COPY are not part of
    // this row.
    EXPECT_EQ(final_log(r)[0], log_row("Tree", "INSTALLED", "4 files copied"));
    for (const char* f : {"SUB/RO.TXT", "RO.CPY"}) {
      struct stat st;
      ASSERT_EQ(stat(c.file(f).c_str(), &st), 0) << f;
      EXPECT_NE(st.st_mode & S_IWUSR, 0u) << f << " was installed read-only";
    }
  }
}

TEST_F(InstallTest, EachPromptForADisketteBringsTheNextOfTheListAndTheFirstAfterTheLast) {
  orba_test::TempDir at;
  const std::string one = diskette_image(at, "ONE", "ONE",
                                         "LOAD_VOL \"THREE\" \"Disk 3\"\r\nLOG \"three\"\r\n"
                                         "LOAD_VOL \"ONE\" \"Disk 1\"\r\nLOG \"one\"\r\n");
  // A directory among the images.
  const std::string two = at.file("TWO");
  put(at, "TWO/VOLID", "\"TWO\"\r\n");
  const std::string three = diskette_image(at, "THREE", "THREE");
  setenv("ORBA_DRIVE_A", (one + ":" + two + ":" + three).c_str(), 1);
  RunOptions o;
  // ONE is in the drive first. The first C brings TWO, which is not THREE, so the prompt returns;
  // the second C brings THREE. LOAD_VOL "ONE" asks again, and the third C passes the end of the
  // list and brings ONE.
  o.keys = "C C C";
  const Outcome r = run_as_it_is(o);
  EXPECT_TRUE(shows(r, "LOOKING FOR-->THREE<     FOUND-->TWO<"));
  EXPECT_FALSE(shows(r, "FOUND-->ONE<"));  // the first prompt of a wait has no detail
  EXPECT_EQ(final_log(r)[0], log_row("three"));
  EXPECT_EQ(final_log(r)[1], log_row("one"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(unpacked_left(), std::vector<std::string>{});
}

TEST_F(InstallTest, AChainedDisketteWithoutAControlFileIsChangedForTheNext) {
  orba_test::TempDir at;
  const std::string system = diskette_image(at, "SYSTEM", "SYS", "LOAD_APPLICATION\r\n");
  // This diskette has the same volume name as the one after it, so only the missing INSTALL.CTL
  // tells the two apart.
  const std::string empty = diskette_image(at, "EMPTY", "APP");
  const std::string app = diskette_image(at, "APP", "APP", "LOG \"application\"\r\n");
  setenv("ORBA_DRIVE_A", (system + ":" + empty + ":" + app).c_str(), 1);
  RunOptions o;
  // The first C replaces SYSTEM with EMPTY, whose control file cannot be read, and the second
  // replaces EMPTY with APP.
  o.keys = "C C";
  const Outcome r = run_as_it_is(o);
  EXPECT_TRUE(shows(r, "CANNOT read A:\\INSTALL.CTL"));
  EXPECT_EQ(final_log(r)[0], log_row("application"));
}

TEST_F(InstallTest, AnEmptyImageIsReadableAndHasNoControlFile) {
  orba_test::TempDir at, nothing;
  const std::string empty = at.file("EMPTY.IMG");
  make_image(nothing.path(), empty);
  const std::string good = diskette_image(at, "GOOD", "GOOD", "LOG \"good\"\r\n");
  setenv("ORBA_DRIVE_A", (empty + ":" + good).c_str(), 1);
  RunOptions o;
  o.keys = "C";
  const Outcome r = run_as_it_is(o);
  // The two prompts have different causes: here the file system could be read and only the file
  // was absent. The next check makes sure that the empty image was not taken for an unreadable
  // one.
  EXPECT_TRUE(shows(r, "CANNOT read A:\\INSTALL.CTL"));
  EXPECT_FALSE(shows(r, "CANNOT read the diskette"));
  EXPECT_EQ(final_log(r)[0], log_row("good"));
  EXPECT_EQ(r.err, "");
}

TEST_F(InstallTest, ImagesLeftByARunThatNoLongerExistsAreRemovedAndNoOthers) {
  // The child supplies a process number that certainly was in use and is so no longer. waitpid is
  // needed for that: until it is reaped, an ended child still holds its number.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  const std::string dead = base + "/orba-install." + std::to_string(child) + ".left";
  // Process 1 exists as long as the system runs, so a directory with its number belongs to a
  // living owner and has to survive.
  const std::string alive = base + "/orba-install.1.kept";
  for (const std::string& d : {dead, alive}) {
    // A file one level down shows that the removal goes through the whole tree and not just an
    // empty directory.
    std::filesystem::create_directories(d + "/SUB");
    std::FILE* f = std::fopen((d + "/SUB/FILE").c_str(), "wb");
    std::fclose(f);
  }
  // The source drive is a plain directory here, so the old directories are cleared even by a run
  // that unpacks no image.
  run("LOG \"x\"\r\n");
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(alive + "/SUB/FILE"));
  // No run removes this one, so the test has to, or it would stay on the machine.
  std::filesystem::remove_all(alive);
}

TEST_F(InstallTest, AWrongImageInTheListGivesTheWrongDisketteAndQEnds) {
  orba_test::TempDir at;
  const std::string one =
      diskette_image(at, "ONE", "ONE", "LOAD_VOL \"TWO\" \"Disk 2\"\r\nLOG \"never\"\r\n");
  const std::string other = diskette_image(at, "OTHER", "OTHER");
  setenv("ORBA_DRIVE_A", (one + ":" + other).c_str(), 1);
  RunOptions o;
  // C brings OTHER, the only other diskette in the list, and the prompt comes back with what was
  // found; Q answers that second prompt.
  o.keys = "C Q";
  const Outcome r = run_as_it_is(o);
  EXPECT_TRUE(shows(r, "LOOKING FOR-->TWO<     FOUND-->OTHER<"));
  EXPECT_FALSE(shows(r, "never"));
  // The box on standard output is the same after Q as after a finished installation, so it cannot
  // tell the two apart.
  EXPECT_EQ(r.out, install_test::closing_box());
}

// The parts of a FAT12 image made by mkfs.fat that the faults below change.
struct Layout {
  // Byte offsets into the image: the first FAT, the root directory and the data area, whose first
  // cluster has number 2; the last field is the length of a cluster in bytes.
  std::size_t fat, root, data, cluster;
};

// Works the layout out from the boot sector, whose numbers are little-endian. With 512-byte
// sectors, 1 reserved sector, 2 FATs of 9 sectors and 224 root entries, the FAT starts at 512, the
// root at 512 + 2 * 9 * 512 = 9728 and the data at 9728 + 224 * 32 = 16896. The casts to unsigned
// char keep bytes from 0x80 up from turning negative.
Layout layout_of(const std::string& b) {
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
  };
  const std::size_t sector = u16(11), reserved = u16(14), fats = static_cast<unsigned char>(b[16]);
  const std::size_t root_entries = u16(17), fat_sectors = u16(22);
  Layout l;
  l.fat = reserved * sector;
  l.root = l.fat + fats * fat_sectors * sector;
  l.data = l.root + root_entries * 32;
  l.cluster = sector * static_cast<unsigned char>(b[13]);
  return l;
}

// The directory entry of a name (11 bytes, blank-padded) in the directory at an offset.
std::size_t entry_at(const std::string& b, std::size_t dir, const char* name) {
  // Entries are 32 bytes each. The search does not stop at the end of the directory but runs on to
  // the end of the image, so the name should be one that is known to be there.
  for (std::size_t e = dir; e + 32 <= b.size(); e += 32)
    if (b.compare(e, 11, name) == 0) return e;
  ADD_FAILURE() << "no entry " << name;
  return 0;
}

// Bytes 26 and 27 hold the whole number on FAT12 and FAT16; there is no upper half to add.
std::size_t first_cluster(const std::string& b, std::size_t entry) {
  return static_cast<unsigned char>(b[entry + 26]) | static_cast<unsigned char>(b[entry + 27]) << 8;
}

// Sets a FAT12 entry in both FATs.
void set_fat(std::string& b, const Layout& l, std::size_t n, unsigned v) {
  // The span from the first FAT to the root holds both copies, so half of it is the length of one.
  // Both are changed alike, so that the fault under test is the only one and the copies still
  // agree.
  const std::size_t fat_bytes = l.root - l.fat;
  for (std::size_t copy = 0; copy < 2; ++copy) {
    // Two entries share three bytes, so entry n starts at byte n * 3 / 2. Setting entry 5 to 0x123
    // touches bytes 7 and 8: the upper half of byte 7 becomes 3 and byte 8 becomes 0x12. For entry
    // 4, byte 6 becomes 0x23 and the lower half of byte 7 becomes 1. The masks keep the
    // neighbour's half of the shared byte.
    const std::size_t o = l.fat + copy * fat_bytes / 2 + n * 3 / 2;
    if (n & 1) {
      b[o] = static_cast<char>((static_cast<unsigned char>(b[o]) & 0x0F) | ((v << 4) & 0xF0));
      b[o + 1] = static_cast<char>((v >> 4) & 0xFF);
    } else {
      b[o] = static_cast<char>(v & 0xFF);
      b[o + 1] =
          static_cast<char>((static_cast<unsigned char>(b[o + 1]) & 0xF0) | ((v >> 8) & 0x0F));
    }
  }
}

TEST_F(InstallTest, UnsoundImagesAreDiskettesThatCannotBeReadAndTheNextIsTried) {
  orba_test::TempDir at;
  // BIG.DAT takes three clusters; SUB holds one entry.
  put(at, "BAD/VOLID", "\"BAD\"\r\n");
  put(at, "BAD/BIG.DAT", std::string(3 * 512, 'x'));
  put(at, "BAD/SUB/IN.TXT", "in");
  const std::string pristine = at.file("PRISTINE.IMG");
  make_image(at.file("BAD"), pristine);
  const std::string good = diskette_image(at, "GOOD", "GOOD", "LOG \"good\"\r\n");
  const std::string sound = orba_test::read_file(pristine);
  const Layout l = layout_of(sound);
  // Names in a directory are 8 and 3 characters filled up with blanks, without the dot.
  const std::size_t big = entry_at(sound, l.root, "BIG     DAT");
  // In a fresh image the file's clusters follow one another, so this number plus 1 and plus 2 are
  // its second and third clusters. The chain faults below rely on that.
  const std::size_t big_cluster = first_cluster(sound, big);
  const std::size_t sub = entry_at(sound, l.root, "SUB        ");
  // Cluster numbers start at 2, so cluster 2 lies right at the start of the data area and 2 has to
  // be taken off before multiplying.
  const std::size_t sub_dir = l.data + (first_cluster(sound, sub) - 2) * l.cluster;

  struct Case {
    const char* what;
    // Changes a copy of the sound image in place. The offsets taken from the sound image stay
    // valid because each case starts from a new copy.
    std::function<void(std::string&)> spoil;
    // The numbers follow from the damage: 65 << 20 is 68157440 bytes, the bytes 80 96 98 00 read
    // little-endian are 10000000, and three clusters of 512 are 1536.
    const char* fault;  // what the line on standard error says of it
  } cases[] = {
      {"not a FAT image", [](std::string& b) { b = "just some text\n"; },
       "Got 15 bytes instead of 512 at 0"},
      {"truncated", [](std::string& b) { b.resize(100000); }, "Failed to read sector"},
      {"larger than any diskette", [](std::string& b) { b.resize(65u << 20); },
       "68157440 bytes, more than a diskette image holds"},
      {"a chain that loops",
       [&](std::string& b) { set_fat(b, l, big_cluster + 2, static_cast<unsigned>(big_cluster)); },
       "/BIG.DAT: Circular cluster chain"},
      {"a chain that leaves the image",
       [&](std::string& b) { set_fat(b, l, big_cluster + 1, 0xE00); }, "out of range"},
      {"a directory that points at itself",
       [&](std::string& b) {
         // After ".", ".." and IN.TXT: a directory LOOP that starts where SUB starts.
         const std::size_t loop = sub_dir + 3 * 32;
         // Eleven bytes of name and then the attribute byte, 0x10 for a directory. Without that
         // byte the entry would be an ordinary file and no loop would arise.
         std::memcpy(&b[loop], "LOOP       \x10", 12);
         b[loop + 26] = b[sub + 26];
         b[loop + 27] = b[sub + 27];
       },
       "/SUB/LOOP: Start does point to containing directory"},
      {"a name with a byte DOS does not allow", [&](std::string& b) { b[big + 2] = '|'; },
       "Bad short file name"},
      {"a size past the end",
       [&](std::string& b) { std::memcpy(&b[big + 28], "\x80\x96\x98\x00", 4); },
       "/BIG.DAT: File size is 10000000 bytes, cluster chain length is 1536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    c.spoil(bytes);
    const std::string bad = at.file("BAD.IMG");
    {
      std::FILE* f = std::fopen(bad.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    // The spoiled image is in the drive first and the good one comes next, so the single C shows
    // that a bad image does not end the list.
    setenv("ORBA_DRIVE_A", (bad + ":" + good).c_str(), 1);
    RunOptions o;
    o.keys = "C";
    const Outcome r = run_as_it_is(o);
    EXPECT_TRUE(shows(r, "CANNOT read the diskette in drive A:"));
    const std::string line = "orba-install: diskette image " + bad + " cannot be read: ";
    // rfind from position 0 matches only at the very beginning, so nothing may be printed before
    // this line. The search for the fault then starts behind it and cannot be met by the image's
    // path.
    ASSERT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.fault, line.size()), std::string::npos) << r.err;
    // One newline means that the fault was reported once and that the good diskette added nothing.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(final_log(r)[0], log_row("good"));
    EXPECT_EQ(orba_test::read_file(bad), bytes) << "the image was written to";
    // The good diskette only writes to the log, so any file on drive C would have come from the
    // unsound one.
    EXPECT_EQ(install_test::files_under(dest_.path()), Files{});
  }
  EXPECT_EQ(unpacked_left(), std::vector<std::string>{});
}

TEST_F(InstallTest, AnImageWhoseSecondFatDiffersIsReadAsDosReadsIt) {
  orba_test::TempDir at;
  const std::string image = diskette_image(at, "TWOFATS", "TWOFATS", "LOG \"read\"\r\n");
  std::string bytes = orba_test::read_file(image);
  const Layout l = layout_of(bytes);
  // Half the span is where the second FAT starts. Byte 2000 of it belongs to entry 1333, far
  // beyond the few clusters these small files use, and the first FAT stays as it was.
  bytes[l.fat + (l.root - l.fat) / 2 + 2000] = 0x12;  // a free cluster's entry, second FAT only
  std::FILE* f = std::fopen(image.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  setenv("ORBA_DRIVE_A", image.c_str(), 1);
  const Outcome r = run_as_it_is({});
  EXPECT_EQ(final_log(r)[0], log_row("read"));
  EXPECT_EQ(r.err, "");
}

TEST_F(InstallTest, AnUnsoundImageAloneIsAskedForUntilQ) {
  orba_test::TempDir at;
  put(at, "NOT.IMG", "not a diskette");
  setenv("ORBA_DRIVE_A", at.file("NOT.IMG").c_str(), 1);
  RunOptions o;
  // The list has one image, so C brings the same one again; it fails a second time and Q answers
  // the second prompt.
  o.keys = "C Q";
  const Outcome r = run_as_it_is(o);
  // The text is looked for in row 6 alone, and each screen that has it there adds one.
  int prompts = 0;
  for (const orba_test::Screen& s : r.screens)
    prompts += s.text[5].find("CANNOT read the diskette in drive A:") != std::string::npos;
  EXPECT_EQ(prompts, 2);
  // Once for each check, then the line that says how the installation ended.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
  EXPECT_TRUE(r.err.ends_with("orba-install: stopped by Q at the prompt \"CANNOT read the diskette "
                              "in drive A:\": the installation is not complete.\n"))
      << r.err;
  // The status tells a stopped installation from a finished one, which the box on standard output
  // does not.
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, install_test::closing_box());
}

}  // namespace
