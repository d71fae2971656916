// Whole in-process runs on random names and settings: the Outdev name, the strings file
// name (and so the spill file's), EBUFRAM and SCANTO, with a KVF foreground given whole (its
// header ends at the SCANTO byte, or not). Every run ends with 0 or, after its message, 255;
// it leaves the guards intact, and no file in the work directory but the Outdev file it was
// asked to write.
//
// Input: fields split at the separator bytes FE FD: the Outdev name, the strings file name,
// EBUFRAM, SCANTO, the foreground file FG1.KVF, the strings file JOB.STR. A setting whose
// field is missing is unset. The work directory is the current directory and the root of
// drive Z, the only drive; no device has a setting, and CON goes to /dev/null.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/run/startup.h"
#include "fuzz/support.h"
#include "platform/devices.h"
#include "platform/dos_fs.h"

namespace {

constexpr const char* kTarget = "settings_fuzz";
constexpr std::string_view kSeparator("\xFE\xFD");
constexpr const char* kDevices[] = {"PRN", "LPT1", "LPT2", "LPT3", "AUX",
                                    "COM1", "COM2", "COM3", "COM4"};

std::set<std::string> work_files() {
  std::set<std::string> names;
  if (DIR* d = opendir(orba_fuzz::work_path("").c_str())) {
    while (dirent* ent = readdir(d)) {
      const std::string n = ent->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
  }
  return names;
}

void clear_work_files() {
  for (const std::string& n : work_files()) unlink(orba_fuzz::work_path(n).c_str());
}

// A setting from its field: unset when the input has no such field; a NUL ends the value.
void set_setting(const char* name, const std::vector<std::string_view>& fields, std::size_t i) {
  if (i >= fields.size()) {
    unsetenv(name);
    return;
  }
  const std::string value(fields[i].substr(0, fields[i].find('\0')));
  setenv(name, value.c_str(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orba_fuzz::make_work_drive(kTarget);
  for (char d = 'A'; d < 'Z'; ++d) {
    const std::string var = std::string("ORBA_DRIVE_") + d;
    unsetenv(var.c_str());
  }
  for (const char* dev : kDevices) unsetenv((std::string("ORBA_") + dev).c_str());
  if (chdir(orba_fuzz::work_path("").c_str()) != 0) orba_fuzz::fail(kTarget, "no work directory");
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, 1) != 1) orba_fuzz::fail(kTarget, "no /dev/null");
  close(null);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t at = rest.find(kSeparator);
    fields.push_back(rest.substr(0, at));
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + kSeparator.size());
  }
  auto field = [&](std::size_t i) {
    return i < fields.size() ? std::string(fields[i].substr(0, fields[i].find('\0')))
                             : std::string();
  };
  const std::string outdev = field(0).empty() ? "OUT" : field(0);
  const std::string strings = field(1).empty() ? "JOB.STR" : field(1);
  set_setting("EBUFRAM", fields, 2);
  set_setting("SCANTO", fields, 3);

  clear_work_files();
  orba_fuzz::write_work_file(kTarget, "FG1.KVF", fields.size() > 4 ? fields[4] : "");
  orba_fuzz::write_work_file(kTarget, "JOB.STR", fields.size() > 5 ? fields[5] : "v\r\n");
  std::set<std::string> allowed = work_files();
  // The one file the run may add: the Outdev file, when it names one in the work directory.
  const orba::Place out = orba::find_place(outdev, true);
  if (out.ok() && orba::device_name(outdev).empty()) allowed.insert(out.name);

  orba_fuzz::RecordingConsole console;
  const int code =
      kerv::run_kerv(kerv::profile_8ii(), {"KERV", strings, "1", "0", outdev}, console);
  orba_fuzz::check_guards(kTarget, console);
  if (code != 0 && !(code == 255 && !console.messages.empty()))
    orba_fuzz::fail(kTarget, "unexpected end " + std::to_string(code));
  for (const std::string& n : work_files())
    if (!allowed.count(n)) orba_fuzz::fail(kTarget, "file left behind: " + n);
  return 0;
}
