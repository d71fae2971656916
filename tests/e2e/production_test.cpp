// Unattended use: runs side by side, faults of disks, devices and files, and signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/forms/form_files.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/run.h"
#include "tests/support/tmux.h"

namespace {

using orba_test::bin;
using orba_test::run_program;
using orba_test::spill_files;
using orba_test::TempDir;

// The length is given because the bytes hold NULs, at which a plain C string would end. The
// literal is split after \x1A so that the digit 1 is not taken into the hex escape.
const std::string kKvf("\x1A" "1\0\0", 4);

// A form whose pages show the strings file's values.
std::string invoice_form() {
  return kKvf + ".FIELD(0)\r\n.FIELD(1)\r\n.PAGE\r\n.COMMA(2,2)\r\n.TXTNUM(2)\r\n";
}

TEST(Parallel, SixteenRunsAtOnceGiveTheBytesOfSixteenRunsInTurn) {
  TempDir dir;
  dir.write("FG1.KVF", invoice_form());
  // Each job has values of its own, so pages built from another run's strings would show. Job 3
  // gets "Customer 3", "Street 21" and "1111.5".
  for (int i = 0; i < 16; ++i)
    dir.write("JOB" + std::to_string(i) + ".STR",
              "Customer " + std::to_string(i) + "\r\nStreet " + std::to_string(i * 7) + "\r\n" +
                  std::to_string(1000 + i * 37) + ".5\r\n");
  auto args = [](int i, const std::string& out) {
    return std::vector<std::string>{"JOB" + std::to_string(i) + ".STR", "1", "0", out};
  };
  // The reference runs end before any thread starts; a failed ASSERT returns from the test, and
  // destroying a joinable thread would terminate the program.
  for (int i = 0; i < 16; ++i)
    ASSERT_EQ(run_program(bin("kerv-8ii"), args(i, "SEQ" + std::to_string(i)), dir.path()).exit_code, 0);
  std::vector<std::thread> runs;
  // Each thread stores into its own element, so no lock is needed; -1 stays where nothing was
  // stored.
  std::vector<int> codes(16, -1);
  for (int i = 0; i < 16; ++i)
    runs.emplace_back([&, i] {
      // i is captured by value because the loop goes on changing it. The rest is captured by
      // reference and outlives the threads, which are joined below.
      codes[i] = run_program(bin("kerv-8ii"), args(i, "PAR" + std::to_string(i)), dir.path()).exit_code;
    });
  for (auto& t : runs) t.join();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(codes[i], 0);
    EXPECT_EQ(dir.read("PAR" + std::to_string(i)), dir.read("SEQ" + std::to_string(i))) << i;
  }
  EXPECT_TRUE(spill_files(dir).empty());
}

// Standard output appended to one file by all sixteen: half of them share one description of
// it (as runs started from one redirected shell do), the others have their own (as runs
// started each with >>). Each run's pages are several writes long.
TEST(Parallel, SixteenRunsAppendingThroughStandardOutputToOneFileTakeTurns) {
  TempDir dir;
  std::string body;
  for (int i = 0; i < 4000; ++i) body += ".FIELD(0)\r\n";
  dir.write("FG1.KVF", kKvf + body + ".PAGE\r\n" + body);
  std::vector<std::string> alone(16);
  for (int i = 0; i < 16; ++i) {
    dir.write("JOB" + std::to_string(i) + ".STR", "Customer " + std::to_string(i) + "\r\n");
    auto r =
        run_program(bin("kerv-8ii"), {"JOB" + std::to_string(i) + ".STR", "1", "0"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    alone[i] = r.out;
    // Guards the premise of the test: an output over 131072 bytes cannot slip through as one small
    // write.
    ASSERT_GT(alone[i].size(), 2u * 64 * 1024);
  }
  const std::string all = dir.file("ALL");
  // O_APPEND puts each single write at the current end of the file, but does not keep the several
  // writes of one run together. That is left to the runs themselves.
  const int shared = open(all.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(shared, 0);
  std::vector<int> pids;
  for (int i = 0; i < 16; ++i) {
    // Odd runs open the file anew, even ones are handed the shared descriptor. The difference
    // matters for locking: a flock belongs to the open file description, so holders of the same
    // one do not shut each other out.
    const int own = i % 2 ? open(all.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
    pids.push_back(orba_test::start_program(bin("kerv-8ii"),
                                            {"JOB" + std::to_string(i) + ".STR", "1", "0"},
                                            dir.path(), {}, own >= 0 ? own : shared));
    if (own >= 0) close(own);
  }
  close(shared);
  for (int pid : pids) EXPECT_EQ(orba_test::wait_program(pid), 0);
  // The file is the sixteen outputs one after the other, in some order.
  const std::string got = dir.read("ALL");
  std::vector<bool> seen(16, false);
  std::size_t at = 0;
  // Walks the file one whole output at a time. At each position some output not yet seen must
  // match in full; if run 5 came first, the next match is looked for at alone[5].size().
  while (at < got.size()) {
    int which = -1;
    for (int i = 0; i < 16 && which < 0; ++i)
      if (!seen[i] && got.compare(at, alone[i].size(), alone[i]) == 0) which = i;
    ASSERT_GE(which, 0) << "the runs' pages are interleaved at byte " << at;
    seen[which] = true;
    at += alone[which].size();
  }
  // The walk also ends without complaint when an output is missing altogether, so the count is
  // checked separately.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 16);
  EXPECT_TRUE(spill_files(dir).empty());
}

// With nul there is no strings file to name the spill file after, so eight runs in one directory
// have to find different names by themselves.
TEST(Parallel, RunsWithTheStringsFileNulDoNotShareTheirSpillFile) {
  TempDir dir;
  // Large enough that the runs overlap, with every byte in the spill file.
  std::string body;
  for (int i = 0; i < 4000; ++i) body += "line " + std::to_string(i) + "\r\n";
  dir.write("FG1.KVF", kKvf + body);
  // The reference runs with the default EBUFRAM, so the comparison also shows that spilling
  // everything to disk does not change the pages.
  ASSERT_EQ(run_program(bin("kerv-8ii"), {"nul", "1", "0", "REF"}, dir.path()).exit_code, 0);
  std::vector<std::thread> runs;
  std::vector<int> codes(8, -1);
  for (int i = 0; i < 8; ++i)
    runs.emplace_back([&, i] {
      codes[i] = run_program(bin("kerv-8ii"), {"nul", "1", "0", "OUT" + std::to_string(i)},
                             dir.path(), {{"EBUFRAM", "0"}})
                     .exit_code;
    });
  for (auto& t : runs) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(codes[i], 0);
    EXPECT_EQ(dir.read("OUT" + std::to_string(i)), dir.read("REF")) << i;
  }
  EXPECT_TRUE(spill_files(dir).empty());
}

TEST(Parallel, RunsAppendingToOneFileNeverInterleave) {
  TempDir dir;
  std::string body;
  for (int i = 0; i < 3000; ++i) body += "row " + std::to_string(i) + "\r\n";
  dir.write("FG1.KVF", kKvf + body + ".PAGE\r\n" + body);
  ASSERT_EQ(run_program(bin("kerv-8ii"), {"nul", "1", "0", "ONE"}, dir.path()).exit_code, 0);
  const std::string one = dir.read("ONE");
  std::vector<std::thread> runs;
  for (int i = 0; i < 6; ++i)
    runs.emplace_back([&] { run_program(bin("kerv-8ii"), {"nul", "1", "0", "ALL"}, dir.path()); });
  for (auto& t : runs) t.join();
  const std::string all = dir.read("ALL");
  // All runs print the same bytes, so their order does not matter and equal slices can be
  // compared. The size is asserted first because substr throws when it starts past the end; it
  // also catches a run that failed, as the exit codes are not kept.
  ASSERT_EQ(all.size(), one.size() * 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(all.substr(i * one.size(), one.size()), one) << i;
}

struct Fault {
  const char* what;
  std::vector<std::string> command;  // prefix, e.g. prlimit
  std::vector<std::string> args;
  orba_test::Env env;
  // The whole of standard error, without its final newline.
  const char* message;
};

TEST(Faults, EachIsReportedWithExit255AndLeavesNoSpillFile) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "a line that fills the disk " + std::to_string(i) + "\r\n";
  // FG2 is about 669,000 bytes, well over the 100000 byte limit. Passing that limit also raises
  // SIGXFSZ, which kills a process by default, so exit code 255 shows that the run outlives it.
  // With NUL as Outdev only the spill file can hit the limit. The failing command reads all its
  // input first, so only its exit status gives the fault away.
  const Fault faults[] = {
      {"spill file cannot be created", {}, {"JOB.STR", "1", "0", "OUT"}, {},
       "Can't open ebuffer disk file >JOB.ST$<: Is a directory."},
      {"spill file cannot be written", {"prlimit", "--fsize=100000"}, {"nul", "2", "0", "NUL"},
       {{"EBUFRAM", "0"}}, "Can't write ebuffer disk file."},
      {"Outdev fills up", {"prlimit", "--fsize=100000"}, {"nul", "2", "0", "OUT"}, {},
       "Can't write to >OUT< as Outdev: File too large."},
      {"Outdev device full", {}, {"nul", "2", "0", "LPT1"}, {{"ORBA_LPT1", "/dev/full"}},
       "Can't write to >LPT1< as Outdev: No space left on device."},
      {"Outdev command fails", {}, {"nul", "1", "0", "PRN"}, {{"ORBA_PRN", "|cat >/dev/null; exit 3"}},
       "Can't write to >PRN< as Outdev: Input/output error."},
  };
  for (const Fault& f : faults) {
    TempDir dir;
    dir.write("JOB.STR", "v\r\n");
    // Only the first case is hindered by this directory; the others pass nul and do not use the
    // name.
    ASSERT_EQ(mkdir(dir.file("JOB.ST$").c_str(), 0755), 0);  // in the way of the spill file
    dir.write("FG1.KVF", kKvf + "x\r\n");
    dir.write("FG2.KVF", kKvf + big);
    std::string program = bin("kerv-8ii");
    std::vector<std::string> args = f.args;
    if (!f.command.empty()) {
      // The program goes in first and the prefix's options in front of it, giving for prlimit:
      // --fsize=100000, the program's path, nul, 2, 0, NUL.
      args.insert(args.begin(), program);
      args.insert(args.begin(), f.command.begin() + 1, f.command.end());
      program = "/usr/bin/" + f.command[0];
    }
    auto r = run_program(program, args, dir.path(), f.env);
    EXPECT_EQ(r.exit_code, 255) << f.what << ": " << r.err;
    EXPECT_EQ(r.err, std::string(f.message) + "\n") << f.what;
    auto left = spill_files(dir);
    // The directory made above is the test's own and does not count as left behind.
    left.erase(std::remove(left.begin(), left.end(), "JOB.ST$"), left.end());
    EXPECT_TRUE(left.empty()) << f.what;
  }
}

TEST(Faults, AFormCutShortWhileItIsReadIsFatal) {
  orba_test::EngineFixture f(kerv::profile_8ii());
  f.start();
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "form line " + std::to_string(i) + "\r\n";
  f.dir().write("BIG.KVF", kKvf + body);
  int polls = 0;
  f.console().on_poll = [&] {
    // The equality makes the cut happen once, in the middle of the read: the form of about 329,000
    // bytes shrinks to 1000 after reading has begun.
    if (++polls == 100) {
      ASSERT_EQ(truncate(f.dir().file("BIG.KVF").c_str(), 1000), 0);
    }
  };
  EXPECT_EQ(f.run([&] { kerv::open_form(f.e(), "BIG.KVF"); }), 255);
  EXPECT_EQ(f.console().messages, std::vector<std::string>{"Can't read \"BIG.KVF\"."});
  EXPECT_TRUE(spill_files(f.dir()).empty());
}

TEST(Signals, TerminationEndsTheRunCleanlyWith128PlusTheSignal) {
  // The default action of each of these signals ends the process, so one left unhandled would skip
  // the cleanup.
  const std::pair<const char*, int> signals[] = {
      {"TERM", SIGTERM}, {"INT", SIGINT},   {"HUP", SIGHUP},   {"QUIT", SIGQUIT},
      {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM},
  };
  for (auto [sig, signo] : signals) {
    TempDir dir;
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "line " + std::to_string(i) + "\r\n";
    dir.write("JOB.STR", "v\r\n");
    dir.write("FG1.KVF", kKvf + body);
    // The pipe's reader waits, so the run is still writing when the signal comes.
    int pid = orba_test::start_program(bin("kerv-8ii"), {"JOB.STR", "1", "0", "LPT1"}, dir.path(),
                                       {{"ORBA_LPT1", "|sleep 3; cat > printed.out"}});
    // Gives the run time to start up and create its files, yet stays well within the three seconds
    // the reader sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, signo);
    EXPECT_EQ(orba_test::wait_program(pid), 128 + signo) << sig;
    // SIGTERM, number 15, gives 143 above. The missing spill file is the proof of an orderly end,
    // since a process killed outright could not have removed it.
    EXPECT_FALSE(dir.exists("JOB.ST$")) << sig;
  }
}

}  // namespace
