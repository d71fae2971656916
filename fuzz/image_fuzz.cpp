// Diskette images of random bytes through the image reader (fsck.fat, mattrib, mdir and mcopy
// behind it) and its readers of the tools' listings: no fault; a refused image has a fault of
// one line; a read one leaves only directories and regular files in the directory it was read
// into, no more bytes than the image holds, and nothing beside that directory; the image is
// never changed.
//
// Input: the image's bytes (the listing readers take them as a listing too).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/disk_image.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "image_fuzz";

std::string* work = nullptr;  // holds the image and the directory it is read into

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", kTarget, what.c_str());
  std::abort();
}

void remove_work() {
  std::error_code ec;
  if (work) fs::remove_all(*work, ec);
}

std::string read_all(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

void check_listings(std::string_view text) {
  for (const auto& [path, bits] : orba::parse_attribute_listing(text)) {
    if (path.empty() || path.find('\n') != std::string::npos)
      fail("an attribute path holds a line end");
    if (bits & ~0x27) fail("an attribute bit that was never listed");
  }
  for (const orba::LongName& l : orba::parse_long_names(text)) {
    if (l.short_name.empty() || l.short_name.size() > 12) fail("a DOS name of a wrong length");
    if (l.long_name.find('/') != std::string::npos) fail("a long name with a '/'");
    for (char c : l.short_name)
      if (c >= 'a' && c <= 'z') fail("a DOS name in lower case");
  }
  const std::string fault = orba::check_fault(text);
  if (fault.find('\n') != std::string::npos) fail("a fault of more than one line");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/image_fuzz.XXXXXX";
  if (!mkdtemp(templ.data())) fail("no work directory");
  work = new std::string(templ);
  std::atexit(remove_work);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_listings(bytes);

  const std::string image = *work + "/DISK.IMG", into = *work + "/into";
  std::error_code ec;
  fs::remove_all(into, ec);
  if (std::FILE* f = std::fopen(image.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  } else {
    fail("cannot write the image");
  }
  fs::create_directory(into);
  const orba::ImageContents c = orba::unpack_image(image, into);
  if (read_all(image) != bytes) fail("the image was changed");
  for (const auto& e : fs::directory_iterator(*work))
    if (e.path() != image && e.path() != into)
      fail("written beside the directory: " + e.path().string());
  if (!c.ok()) {
    if (c.fault.find('\n') != std::string::npos) fail("an image's fault of more than one line");
    return 0;
  }
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(into)) {
    const fs::file_status st = fs::symlink_status(e.path());
    if (fs::is_regular_file(st))
      total += fs::file_size(e.path());
    else if (!fs::is_directory(st))
      fail("neither a file nor a directory: " + e.path().string());
  }
  if (total > bytes.size()) fail("more bytes read out than the image holds");
  // Read-only files are left without write permission: the next input's removal needs none.
  return 0;
}
