// Placeholders until the platform layer is written; this file goes when it is.
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/dos_fs.h"

namespace orba {
std::unique_ptr<Console> open_console(ConsoleUse) { return nullptr; }
std::unique_ptr<Console> open_headless_console(const HeadlessSettings&) { return nullptr; }
HostPath resolve_existing(std::string_view p) { return HostPath{std::string(p), 0}; }
HostPath resolve_for_create(std::string_view p) { return HostPath{std::string(p), 0}; }
int dos_error(int) { return 5; }
std::string device_name(std::string_view) { return {}; }
std::unique_ptr<OutputStream> open_output(std::string_view, std::string& why) { why = "not built"; return nullptr; }
}  // namespace orba
