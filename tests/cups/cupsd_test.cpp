// The filter inside a real CUPS: a cupsd of the test's own (configuration, socket, spool,
// state and logs in a temporary directory; the machine's CUPS is not touched) with queues
// whose devices are files. Every build's invoice arrives as a readable PDF, HP2 output goes
// unchanged to a queue that speaks PCL, and a broken file stops its job with our message.
#include <cups/cups.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/sequence.h"

namespace {

namespace fs = std::filesystem;
using orba_test::bin;
using orba_test::run_program;
using orba_test::RunResult;
using orba_test::TempDir;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemFilters = "/usr/lib/cups/filter";

// A PPD for a queue that takes the given type as it is: PDF (a driverless ink-jet, say) or
// the HP2 build's PCL; its paper by default is Letter or A4.
std::string ppd(const std::string& takes, const std::string& paper) {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEST.PPD\"\n"
         "*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n*ModelName: \"Test\"\n"
         "*ShortNickName: \"Test\"\n*NickName: \"Test\"\n*PSVersion: \"(3010.000) 0\"\n"
         "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
         "*cupsFilter2: \"" + takes + " " + takes + " 0 -\"\n"
         "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: " + paper + "\n"
         "*PageSize Letter/US Letter: \"\"\n*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n"
         "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
         "*ImageableArea A4: \"0 0 595 842\"\n*DefaultPaperDimension: Letter\n"
         "*PaperDimension Letter: \"612 792\"\n*PaperDimension A4: \"595 842\"\n";
}

struct Job {
  int state = 0;        // IPP job-state: 9 completed, 6 stopped, 8 aborted
  std::string message;  // job-printer-state-message: the filter's ERROR: line (emptied when
                        // the job completes)
};

class Cupsd {
 public:
  Cupsd() {
    ::chmod(dir_.path().c_str(), 0755);  // the filters run as lp and read the spool
    for (const char* d : {"etc", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/filter",
                          "bin/backend", "out"})
      fs::create_directory(dir_.file(d));
    for (const char* d : {"daemon", "notifier"})
      fs::create_directory_symlink(std::string("/usr/lib/cups/") + d, dir_.file("bin/") + d);
    // The device: a backend that writes the job to the file its URI names (a file: device
    // writes nothing when a job needs no filter). Owner-only, so that cupsd runs it as root.
    dir_.write("bin/backend/tofile",
               "#!/bin/sh\n[ $# -eq 0 ] && { echo 'file tofile \"Test\" \"Into a file\"'; exit 0; }\n"
               "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"${DEVICE_URI#tofile:}\"\n");
    ::chmod(dir_.file("bin/backend/tofile").c_str(), 0700);
    // The system's filters beside ours (this build's, also where the package is installed),
    // for whatever the queues need after the PDF.
    fs::copy_file(bin("orbatopdf"), dir_.file("bin/filter/orbatopdf"));
    if (fs::is_directory(kSystemFilters))
      for (const auto& f : fs::directory_iterator(kSystemFilters))
        if (f.path().filename() != "orbatopdf")
          fs::create_symlink(f.path(), dir_.file("bin/filter/") + f.path().filename().string());
    fs::copy_file(ORBA_CUPS_DIR "/orba.types", dir_.file("etc/orba.types"));
    fs::copy_file(ORBA_CUPS_DIR "/orba.convs", dir_.file("etc/orba.convs"));
    dir_.write("etc/cupsd.conf",
               "Listen " + socket() + "\nLogLevel debug\nBrowsing No\nBrowseLocalProtocols none\n"
               "WebInterface No\nDefaultPolicy open\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy open>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    const std::string t = dir_.path();
    dir_.write("etc/cups-files.conf",
               "ServerRoot " + t + "/etc\nServerBin " + t + "/bin\nRequestRoot " + t + "/spool\n"
               "TempDir " + t + "/spool/tmp\nCacheDir " + t + "/cache\nStateDir " + t + "/state\n"
               "ErrorLog " + t + "/log/error_log\nAccessLog " + t + "/log/access_log\n"
               "PageLog " + t + "/log/page_log\nPrintcap " + t + "/printcap\n"
               "FileDevice Yes\nSystemGroup root\n");
    pid_ = orba_test::start_program(kCupsd, {"-f", "-c", dir_.file("etc/cupsd.conf"), "-s",
                                             dir_.file("etc/cups-files.conf")}, t);
    for (int i = 0; i < 100 && !running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~Cupsd() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      orba_test::wait_program(pid_);
    }
  }

  std::string socket() const { return dir_.file("cups.sock"); }
  const TempDir& dir() const { return dir_; }
  orba_test::Env env() const { return {{"CUPS_SERVER", socket()}}; }
  bool running() const {
    return fs::exists(socket()) && run_program("/usr/bin/lpstat", {"-r"}, dir_.path(), env()).exit_code == 0;
  }
  std::string log() const { return dir_.exists("log/error_log") ? dir_.read("log/error_log") : ""; }
  // The lines of the log about one job.
  std::string job_log(int id) const {
    const std::string tag = "[Job " + std::to_string(id) + "] ";
    std::string out;
    const std::string all = log();
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t end = std::min(all.find('\n', at), all.size());
      const std::string line = all.substr(at, end - at);
      if (line.find(tag) != std::string::npos) out += line + "\n";
      at = end + 1;
    }
    return out;
  }

  // A queue whose device is the file out/NAME, taking what the PPD says it takes.
  void add_queue(const std::string& name, const std::string& takes, const std::string& paper = "Letter") {
    dir_.write(name + ".ppd", ppd(takes, paper));
    const RunResult r = run_program("/usr/sbin/lpadmin",
                                    {"-p", name, "-v", "tofile:" + dir_.file("out/" + name),
                                     "-P", dir_.file(name + ".ppd"), "-E"},
                                    dir_.path(), env());
    ASSERT_EQ(0, r.exit_code) << r.err;
  }

  // lp -d QUEUE [OPTIONS] FILE: the job's number.
  int print(const std::string& queue, const std::string& file, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"-d", queue};
    for (const std::string& o : options) args.insert(args.end(), {"-o", o});
    args.push_back(file);
    const RunResult r = run_program("/usr/bin/lp", args, dir_.path(), env());
    EXPECT_EQ(0, r.exit_code) << r.err;
    const std::size_t dash = r.out.find(queue + "-");
    return dash == std::string::npos ? 0 : std::stoi(r.out.substr(dash + queue.size() + 1));
  }

  // The job once it has ended (completed, stopped, aborted or canceled), or as it is after a
  // minute.
  Job wait_for(int id) {
    Job j;
    http_t* http = httpConnect2(socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                5000, nullptr);
    if (!http) {
      ADD_FAILURE() << "cannot reach cupsd at " << socket();
      return j;
    }
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    for (int i = 0; i < 600; ++i) {
      ipp_t* req = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
      ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
      ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "root");
      ipp_t* resp = cupsDoRequest(http, req, "/");
      if (ipp_attribute_t* a = ippFindAttribute(resp, "job-state", IPP_TAG_ENUM)) j.state = ippGetInteger(a, 0);
      if (ipp_attribute_t* a = ippFindAttribute(resp, "job-printer-state-message", IPP_TAG_TEXT))
        j.message = ippGetString(a, 0, nullptr);
      ippDelete(resp);
      if (j.state >= IPP_JSTATE_STOPPED && j.state != IPP_JSTATE_PROCESSING) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    httpClose(http);
    return j;
  }

 private:
  TempDir dir_;
  int pid_ = -1;
};

// The example invoice as each build prints it, in the directory.
void print_invoices(const TempDir& d) {
  orba_test::copy_examples(d);
  for (const char* build : {"8ii", "cn2", "hp2"}) {
    const RunResult r = run_program(bin(std::string("kerv-") + build),
                                    {"INVOICE.STR", "invoice", "frame", std::string("INVOICE.") + build},
                                    d.path());
    ASSERT_EQ(0, r.exit_code) << r.err;
  }
}

std::string pdf_info(const std::string& file) {
  const RunResult r = run_program("/usr/bin/pdfinfo", {file}, "/");
  EXPECT_EQ(0, r.exit_code) << file << ": " << r.err;
  return r.out;
}

std::string pdf_text(const std::string& file) {
  return run_program("/usr/bin/pdftotext", {"-layout", file, "-"}, "/").out;
}

// A cupsd of the test's own, with every build's invoice in its directory.
class CupsdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, ::access(kCupsd, X_OK)) << kCupsd << " is not installed: scripts/deps test installs cups";
    server_ = std::make_unique<Cupsd>();
    ASSERT_TRUE(server_->running()) << "cupsd did not start:\n" << server_->log();
    print_invoices(server_->dir());
  }
  std::unique_ptr<Cupsd> server_;
};

TEST_F(CupsdTest, EveryBuildsInvoicePrintsAsPdfAndABrokenFileStopsItsJobWithTheReason) {
  Cupsd& cups = *server_;
  const TempDir& d = cups.dir();
  // Canon bytes of the 8II build's fonts, then only controls: nothing to print.
  d.write("BROKEN.8II", orba_test::seq("CSI ?8l ESC ()0 CSI ?0 SP K CSI 100;100 SP B 0x01 0x02 CSI 5;;z"));

  struct Case {
    const char* queue;
    const char* file;
    std::vector<std::string> options;
    const char* paper;  // the queue's by default
    const char* build;  // the filter's report in the job's log
    const char* size;
  };
  const std::vector<Case> cases = {
      {"q8ii", "INVOICE.8II", {}, "Letter", "printer 8ii, recognised from the bytes", "612 x 792 pts (letter)"},
      {"qcn2", "INVOICE.CN2", {}, "Letter", "printer cn2, recognised from the bytes", "612 x 792 pts (letter)"},
      {"qhp2", "INVOICE.HP2", {}, "Letter", "printer hp2, recognised from the bytes", "612 x 792 pts (letter)"},
      {"qa4", "INVOICE.HP2", {"media=A4"}, "Letter", "printer hp2", "595.2 x 841.68 pts (A4)"},
      {"qa4queue", "INVOICE.8II", {}, "A4", "printer 8ii", "595.2 x 841.68 pts (A4)"},
      {"qletter", "INVOICE.8II", {"media=Letter"}, "A4", "printer 8ii", "612 x 792 pts (letter)"},
      // The CN2 build's bytes read as the 8II build wrote them, because the option says so.
      {"qbuild", "INVOICE.CN2", {"orba-build=8ii"}, "Letter", "printer 8ii, as orba-build says",
       "612 x 792 pts (letter)"},
  };
  std::vector<int> jobs;
  for (const Case& c : cases) {
    cups.add_queue(c.queue, "application/pdf", c.paper);
    jobs.push_back(cups.print(c.queue, d.file(c.file), c.options));
  }
  cups.add_queue("qbroken", "application/pdf");
  const int broken = cups.print("qbroken", d.file("BROKEN.8II"));

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.queue);
    const Job j = cups.wait_for(jobs[i]);
    EXPECT_EQ(IPP_JSTATE_COMPLETED, j.state) << j.message;
    const std::string log = cups.job_log(jobs[i]);
    EXPECT_NE(std::string::npos, log.find(c.build)) << log;
    EXPECT_NE(std::string::npos, log.find(": 1 page,")) << log;
    const std::string out = d.file(std::string("out/") + c.queue);
    const std::string info = pdf_info(out);
    EXPECT_NE(std::string::npos, info.find("Pages:           1")) << info;
    EXPECT_NE(std::string::npos, info.find(c.size)) << info;
    const std::string text = pdf_text(out);
    for (const char* words : {"Acme Office Supplies Ltd.", "INVOICE"})
      EXPECT_NE(std::string::npos, text.find(words)) << words << " not in:\n" << text;
  }
  const Job j = cups.wait_for(broken);
  EXPECT_EQ(IPP_JSTATE_STOPPED, j.state) << j.message;
  EXPECT_EQ(0u, j.message.find("the document prints no page (0 pages,")) << j.message;
  EXPECT_EQ("", d.read("out/qbroken"));
}

TEST_F(CupsdTest, Hp2OutputGoesUnchangedToAPclQueueAndKervPrintsThroughLp) {
  Cupsd& cups = *server_;
  const TempDir& d = cups.dir();
  cups.add_queue("pcl", "application/vnd.orba-pcl");
  cups.add_queue("inkjet", "application/pdf");

  const Job raw = cups.wait_for(cups.print("pcl", d.file("INVOICE.HP2")));
  EXPECT_EQ(IPP_JSTATE_COMPLETED, raw.state) << raw.message;
  ASSERT_TRUE(d.exists("out/pcl")) << cups.log();
  EXPECT_BYTES(d.read("INVOICE.HP2"), d.read("out/pcl"));

  // KERV's Outdev a pipe into lp: the pages reach the queue as they leave KERV.
  const RunResult r = run_program(bin("kerv-cn2"), {"INVOICE.STR", "invoice", "frame", "PRN"}, d.path(),
                                  {{"ORBA_PRN", "|lp -d inkjet"}, {"CUPS_SERVER", cups.socket()}});
  ASSERT_EQ(0, r.exit_code) << r.err;
  const std::size_t at = r.out.find("inkjet-");
  ASSERT_NE(std::string::npos, at) << r.out << r.err;
  const int id = std::stoi(r.out.substr(at + 7));
  const Job j = cups.wait_for(id);
  EXPECT_EQ(IPP_JSTATE_COMPLETED, j.state) << j.message;
  EXPECT_NE(std::string::npos, cups.job_log(id).find("printer cn2, recognised")) << cups.job_log(id);
  EXPECT_NE(std::string::npos, pdf_text(d.file("out/inkjet")).find("Acme Office Supplies Ltd."));

  // Text, and PCL that another program wrote, are none of ours: CUPS's own types take them.
  d.write("NOTE.TXT", "Call the office before noon.\n");
  d.write("OTHER.PCL", orba_test::seq("ESC E ESC &l0O ESC (s0p12h10v0s0b3T Other FF ESC E"));
  for (const char* file : {"NOTE.TXT", "OTHER.PCL"}) {
    const int other = cups.print("inkjet", d.file(file));
    cups.wait_for(other);
    const std::string log = cups.job_log(other);
    EXPECT_NE(std::string::npos, log.find("Request file type is ")) << log;
    EXPECT_EQ(std::string::npos, log.find("vnd.orba")) << file << ":\n" << log;
    EXPECT_EQ(std::string::npos, log.find("orbatopdf")) << file << ":\n" << log;
  }
}

}  // namespace
