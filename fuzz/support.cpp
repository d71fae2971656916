/*
 * Gives the fuzz targets a work directory, a started engine and the checks on a run's outcome. The
 * directory's path is kept only in the environment variable ORBA_DRIVE_Z: make_work_drive sets it,
 * and work_path, write_work_file and the exit clean-up read it back, so make_work_drive has to
 * come first. A failed check ends in fail, which aborts the process.
 */
#include "fuzz/support.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/print/printer.h"
#include "engine/run/startup.h"

namespace orba_fuzz {

namespace {

constexpr const char* kDrive = "ORBA_DRIVE_Z";

// Removes plain entries only: a subdirectory would survive unlink and make rmdir fail.
void remove_work_drive() {
  const char* dir = std::getenv(kDrive);
  if (!dir) return;
  if (DIR* d = opendir(dir)) {
    while (dirent* ent = readdir(d)) {
      std::string name = ent->d_name;
      if (name != "." && name != "..") unlink((std::string(dir) + "/" + name).c_str());
    }
    closedir(d);
  }
  rmdir(dir);
}

}  // namespace

RecordingConsole::RecordingConsole() {
  orba::HeadlessSettings s;
  s.mirror_to_stderr = false;
  inner_ = orba::open_headless_console(s);
  if (!inner_) std::abort();
}

void fail(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", target, what.c_str());
  std::abort();
}

void make_work_drive(const char* target) {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the X's in place, so afterwards this string holds the real path.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + target + ".XXXXXX";
  if (!mkdtemp(pattern.data()) || setenv(kDrive, pattern.c_str(), 1) != 0)
    fail(target, "no work directory");
  std::atexit(remove_work_drive);
}

std::string work_path(const std::string& name) {
  return std::string(std::getenv(kDrive)) + "/" + name;
}

void write_work_file(const char* target, const std::string& name, std::string_view bytes) {
  FILE* f = std::fopen(work_path(name).c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) fail(target, "cannot write " + name);
}

const kerv::BuildProfile& build_profile(std::uint8_t setting) {
  // The mask leaves the higher bits to the caller: 0x86 gives 2, HP2.
  switch (setting & 3) {
    case 1:
      return kerv::profile_cn2();
    case 2:
      return kerv::profile_hp2();
    default:
      return kerv::profile_8ii();
  }
}

std::string kvf_file(char marker, std::string_view body) {
  std::string file = "KVF";
  file += marker;
  file += '1';
  // Appended by count, since a literal would end at its first NUL; the header is 7 bytes.
  file.append(2, '\0');
  file.append(body);
  return file;
}

void start_engine(kerv::Engine& e, std::uint16_t paragraphs) {
  kerv::arm_static_guards(e);
  kerv::allocate_buffers(e);
  e.run.BufferFileName.set("Z:\\KERV.TMP");
  if (!kerv::ebuffer_open_spill(e)) fail("fuzz", "no spill file");
  kerv::ebuffer_init(e, paragraphs);
  kerv::printer_defaults(e);
}

void check_pages(const char* target, const kerv::Engine& e) {
  const kerv::PageTable& t = e.pages;
  if (t.page_count < 0 || t.page_count >= kerv::kPages) fail(target, "page count out of range");
  // Entry 0 serves only as the lower bound for entry 1. If entry 1 ends at 40, entry 2 may begin
  // at 40 but not at 39.
  for (int i = 1; i < t.page_count; ++i) {
    const kerv::PageEntry& p = t.PagePointers[i];
    if (p.top > p.bottom || p.bottom > e.store.ebuffer_end || p.top < t.PagePointers[i - 1].bottom)
      fail(target, "page out of order: " + std::to_string(i));
    if (p.header_top > p.header_bottom) fail(target, "header reversed: " + std::to_string(i));
  }
}

void check_guards(const char* target, const RecordingConsole& console) {
  // The overrun text is matched as a prefix, the null pointer text as a whole.
  for (const std::string& m : console.messages)
    if (m.rfind("Buffer Overrun", 0) == 0 || m == "Null Pointer Assignment")
      fail(target, "guard broken: " + m);
}

}  // namespace orba_fuzz
