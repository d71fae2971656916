#include "platform/dos_fs.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "tests/support/run.h"

namespace {

// A drive C with a few names that differ only in case, and the current directory in C:\FORMS.
class DosPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    char* real = realpath(dir_.path().c_str(), nullptr);
    root_ = real;
    std::free(real);
    drive_ = root_ + "/drive";
    for (const char* d : {"/outside", "/drive", "/drive/Forms", "/drive/ORBA.PRG", "/drive/b"})
      mkdir((root_ + d).c_str(), 0755);
    for (const char* f : {"Forms/invoice.txt", "Forms/INVOICE.TXT", "Forms/Letter.Txt",
                          "ORBA.PRG/update", "b/b.DAT", "b/B.dat", "Forms/a|b.txt"})
      orba_test::write_file(drive_ + "/" + f, "x");
    // Links inside the drive to a directory and a file outside it, and one that stays inside.
    symlink((root_ + "/outside").c_str(), (drive_ + "/link").c_str());
    orba_test::write_file(root_ + "/outside/away.txt", "x");
    symlink((root_ + "/outside/away.txt").c_str(), (drive_ + "/Forms/away.txt").c_str());
    symlink((drive_ + "/Forms").c_str(), (drive_ + "/inside").c_str());
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    setenv("ORBA_DRIVE_C", drive_.c_str(), 1);
    unsetenv("ORBA_DRIVE_D");
    ASSERT_EQ(chdir((drive_ + "/Forms").c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
    unsetenv("ORBA_DRIVE_C");
  }

  orba_test::TempDir dir_;
  std::string root_, drive_, old_cwd_;
};

struct Case {
  const char* dos;
  const char* host;  // below the drive's directory, or null when an error is expected
  int error;
};

void check(const std::string& drive, const Case& c, orba::HostPath got) {
  SCOPED_TRACE(c.dos);
  EXPECT_EQ(got.error, c.error);
  if (c.host) {
    EXPECT_EQ(got.path, *c.host ? drive + "/" + c.host : drive);
  }
}

TEST_F(DosPaths, ExistingNames) {
  const Case cases[] = {
      {"C:\\FORMS\\INVOICE.TXT", "Forms/INVOICE.TXT", 0},  // exact matches win
      {"C:\\Forms\\invoice.txt", "Forms/invoice.txt", 0},
      {"c:/forms/Invoice.txt", "Forms/INVOICE.TXT", 0},  // else the first in byte order
      {"C:\\B\\B.Dat", "b/B.dat", 0},
      {"C:\\FORMS\\LETTER.TXT", "Forms/Letter.Txt", 0},
      {"C:\\FORMS\\A|B.TXT", "Forms/a|b.txt", 0},  // refused only for files to create
      {"C:\\ORBA.PRG\\UPDATE.", "ORBA.PRG/update", 0},  // trailing period: no extension
      {"C:\\ORBA.PRG\\UPDATE.TXT", nullptr, 2},
      {"C:\\ORBA.PRG\\", "ORBA.PRG", 0},
      {"C:\\", "", 0},
      {"C:\\NOSUCH\\X", nullptr, 3},
      {"C:\\FORMS\\LETTER.TXT\\X", nullptr, 3},  // a file is no directory
      {"C:\\FORMS\\..\\ORBA.PRG\\UPDATE", "ORBA.PRG/update", 0},
      {"C:\\..", nullptr, 3},  // never above the drive's root
      {"C:\\FORMS\\..\\..\\drive", nullptr, 3},
      {"C:\\LINK\\..\\..", nullptr, 3},  // '..' goes back along the names, not the link
      {"C:\\LINK\\..\\FORMS", "Forms", 0},
      {"C:\\LINK\\AWAY.TXT", nullptr, 3},  // nor does a link lead out of the drive
      {"C:\\LINK", nullptr, 3},
      {"C:\\FORMS\\AWAY.TXT", nullptr, 3},
      {"C:\\INSIDE\\LETTER.TXT", "inside/Letter.Txt", 0},  // a link that stays inside
      {"D:\\X", nullptr, 3},                  // a drive without a mapping does not exist
      {"letter.txt", "Forms/Letter.Txt", 0},  // relative to the current directory
      {"..\\orba.prg\\update", "ORBA.PRG/update", 0},
      {"..\\..", nullptr, 3},
      {"\\forms\\letter.txt", "Forms/Letter.Txt", 0},  // the current drive's root
      {"C:letter.txt", "Forms/Letter.Txt", 0},
      {"...", nullptr, 2},
      {"C:\\FORMS\\LPT1", nullptr, 2},  // devices are no files
      {"nul", nullptr, 2},
      {"", "Forms", 0},
  };
  for (const Case& c : cases) check(drive_, c, orba::resolve_existing(c.dos));
}

TEST_F(DosPaths, NamesToCreate) {
  const Case cases[] = {
      {"C:\\FORMS\\new.txt", "Forms/NEW.TXT", 0},        // new names are upper case
      {"C:\\forms\\letter.txt", "Forms/Letter.Txt", 0},  // existing ones keep theirs
      {"C:\\orba.prg\\touch.", "ORBA.PRG/TOUCH", 0},
      {"C:\\ORBA.PRG\\UPDATE.", "ORBA.PRG/update", 0},
      {"out.prn", "Forms/OUT.PRN", 0},
      {"C:\\NOSUCH\\A", nullptr, 3},
      {"C:\\FORMS", nullptr, 5},    // an existing directory
      {"C:\\FORMS\\", nullptr, 3},  // no name
      {"C:\\..\\A", nullptr, 3},
      {"D:\\A", nullptr, 3},
      {"PRN", nullptr, 5},
      {"C:\\LINK\\NEW.TXT", nullptr, 3},  // into a directory outside the drive
      {"C:\\FORMS\\AWAY.TXT", nullptr, 3},  // over a link that leads out
      {"C:\\INSIDE\\NEW.TXT", "inside/NEW.TXT", 0},
      // Characters DOS refuses in a name.
      {"C:\\FORMS\\A|B", nullptr, 3},
      {"C:\\FORMS\\A<B", nullptr, 3},
      {"C:\\FORMS\\A>B", nullptr, 3},
      {"C:\\FORMS\\A\"B", nullptr, 3},
      {"C:\\FORMS\\A\x01" "B", nullptr, 3},
      {"C:\\FORMS\\A\x7F" "B", nullptr, 3},
      {"C:\\FOR\nMS\\AB", nullptr, 3},
  };
  for (const Case& c : cases) check(drive_, c, orba::resolve_for_create(c.dos));
}

// Names to write, resolved one at a time from the drive's root and held: the directory that
// holds the name, and the name in it. No link on the way is entered, wherever it leads; one
// at the name is described, never followed. A directory held once places each of its names as
// the whole path does.
TEST_F(DosPaths, PlacesOfNamesToWriteAndTheSameNamesInADirectoryHeldOnce) {
  struct PlaceCase {
    const char* dos;
    const char* host;  // below the drive's directory, or null when an error is expected
    int error;
    int reason;
    bool exists;
  };
  const PlaceCase cases[] = {
      {"C:\\FORMS\\AWAY.TXT", "Forms/away.txt", 0, 0, true},  // the link itself
      {"C:\\FORMS\\new.txt", "Forms/NEW.TXT", 0, 0, false},
      {"C:\\forms\\letter.txt", "Forms/Letter.Txt", 0, 0, true},
      {"C:\\FORMS\\Invoice.TXT", "Forms/INVOICE.TXT", 0, 0, true},
      {"C:\\ORBA.PRG\\UPDATE.", "ORBA.PRG/update", 0, 0, true},
      {"C:\\FORMS", "Forms", 0, 0, true},  // a directory at the name: the caller refuses it
      {"C:\\INSIDE\\NEW.TXT", nullptr, 3, ELOOP, false},
      {"C:\\LINK\\NEW.TXT", nullptr, 3, ELOOP, false},
      {"C:\\NOSUCH\\A", nullptr, 3, ENOENT, false},
      {"C:\\FORMS\\LETTER.TXT\\X", nullptr, 3, ENOTDIR, false},
      {"C:\\..\\A", nullptr, 3, 0, false},
      {"C:\\FORMS\\A|B", nullptr, 3, EINVAL, false},
      {"C:\\FO|RMS\\AB", nullptr, 3, EINVAL, false},
      {"C:\\FORMS\\LPT1", nullptr, 5, 0, false},
      {"C:\\FORMS\\", nullptr, 3, 0, false},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.dos);
    const std::string path = c.dos;
    const std::size_t cut = path.rfind('\\');
    const orba::HeldDirectory dir(path.substr(0, cut + 1));
    for (const orba::Place& p : {orba::find_place(c.dos, true), dir.place(path.substr(cut + 1))}) {
      EXPECT_EQ(p.error, c.error);
      EXPECT_EQ(p.reason, c.reason);
      if (!c.host) continue;
      EXPECT_EQ(p.host_path(), drive_ + "/" + c.host);
      EXPECT_EQ(p.exists, c.exists);
      struct stat st;
      EXPECT_EQ(fstatat(p.fd(), p.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0, c.exists);
    }
  }
  // Relative names and devices.
  EXPECT_EQ(orba::find_place("out.prn", true).host_path(), drive_ + "/Forms/OUT.PRN");
  EXPECT_EQ(orba::find_place("PRN", true).error, 5);
  // Names made in the directory are found in any case afterwards.
  orba::HeldDirectory forms("C:\\FORMS\\");
  orba_test::write_file(drive_ + "/Forms/fresh.txt", "x");
  forms.added("fresh.txt");
  EXPECT_EQ(forms.place("FRESH.TXT").host_path(), drive_ + "/Forms/fresh.txt");
}

// A directory swapped for a link after it was found leads nowhere: what is made through the
// place goes into the directory that was checked, wherever it now stands.
TEST_F(DosPaths, ADirectorySwappedForALinkAfterItWasFoundLeadsNowhere) {
  const orba::Place p = orba::find_place("C:\\B\\NEW.TXT", true);
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(rename((drive_ + "/b").c_str(), (root_ + "/moved").c_str()), 0);
  ASSERT_EQ(symlink((root_ + "/outside").c_str(), (drive_ + "/b").c_str()), 0);
  const int fd = orba::create_new_file_at(p.fd(), p.name);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(orba_test::list_dir(root_ + "/outside"), std::vector<std::string>{"away.txt"});
  EXPECT_EQ(orba_test::list_dir(root_ + "/moved"),
            (std::vector<std::string>{"B.dat", "NEW.TXT", "b.DAT"}));
  EXPECT_EQ(orba::find_place("C:\\B\\NEW.TXT", true).reason, ELOOP);
}

TEST_F(DosPaths, WithoutCurrentDriveRelativeNamesUseTheHostTree) {
  unsetenv("ORBA_DRIVE_C");
  EXPECT_EQ(orba::current_drive(), 0);
  check(drive_, {"..\\orba.prg\\UPDATE", "ORBA.PRG/update", 0},
        orba::resolve_existing("..\\orba.prg\\UPDATE"));
  check(drive_, {"C:\\FORMS", nullptr, 3}, orba::resolve_existing("C:\\FORMS"));
  EXPECT_EQ(orba::drive_root('C').error, orba::doserr::kInvalidDrive);
}

TEST_F(DosPaths, CurrentDriveIsTheDeepestMappingHoldingTheCurrentDirectory) {
  EXPECT_EQ(orba::current_drive(), 'C');
  setenv("ORBA_DRIVE_D", (drive_ + "/Forms").c_str(), 1);
  EXPECT_EQ(orba::current_drive(), 'D');
  // Now the root of the current drive is C:\FORMS.
  check(drive_, {"\\letter.txt", "Forms/Letter.Txt", 0}, orba::resolve_existing("\\letter.txt"));
  check(drive_, {"..", nullptr, 3}, orba::resolve_existing(".."));
  unsetenv("ORBA_DRIVE_D");
}

TEST(DosError, FromErrno) {
  EXPECT_EQ(orba::dos_error(ENOENT), 2);
  EXPECT_EQ(orba::dos_error(ENOTDIR), 3);
  EXPECT_EQ(orba::dos_error(EMFILE), 4);
  EXPECT_EQ(orba::dos_error(EACCES), 5);
  EXPECT_EQ(orba::dos_error(EPERM), 5);
  EXPECT_EQ(orba::dos_error(EROFS), 5);
}

}  // namespace
