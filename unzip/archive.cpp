/*
 * Opens a ZIP archive from a file descriptor or from memory through libzip and turns its directory
 * into a checked list of entries. Beside libzip's own reading, the central directory is parsed
 * here a second time to get each name's exact bytes and its UTF-8 flag. The opening methods keep
 * these names in stored_, in directory order, and read_entries pairs such a list with libzip's
 * entries by index. When libzip rejects the bytes, the head and tail of the archive decide whether
 * it is reported as cut short or as bad.
 */
#include "unzip/archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "unzip/exit_codes.h"
#include "unzip/names.h"

namespace orba_unzip {

namespace {

constexpr std::size_t kEndRecordSize = 22;
// The comment's length is a 16-bit field, so an end record that closes the file starts within its
// last 22 + 65535 = 65557 bytes.
constexpr std::size_t kTailSize = kEndRecordSize + 0xFFFF;  // the end record and its comment
constexpr std::uint16_t kUnixTimeField = 0x5455;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters; the caller
// guarantees four readable bytes. The top byte is widened to unsigned first, as shifting a value
// of 0x80 or more by 24 would overflow an int.
std::uint32_t le32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// The text is copied before zip_error_fini, which may free the storage it lies in.
std::string zip_error_text(int zip_error) {
  zip_error_t e;
  zip_error_init_with_code(&e, zip_error);
  std::string s = zip_error_strerror(&e);
  zip_error_fini(&e);
  return s;
}

// Opens the source as an archive; on failure the source is the caller's again.
int open_source(zip_source_t* src, zip_t*& za, zip_error_t& error) {
  // Read-only, so libzip never writes to the source. On success the archive owns the source, and
  // callers must not free it themselves.
  za = zip_open_from_source(src, ZIP_RDONLY, &error);
  return za ? 0 : zip_error_code_zip(&error);
}

int open_failure(int zip_error, std::string_view head, std::string_view tail, std::uint64_t size,
                 std::string& message) {
  // Bytes already open that libzip does not take: no archive, unless memory ran out.
  int c = code_for_zip_error(zip_error);
  // Every code except the one for lack of memory is replaced by what the bytes themselves show,
  // since libzip's number does not tell a cut archive from a foreign file.
  if (c != code::kNoMemory) c = ends_early(head, tail, size) ? code::kEndsEarly : code::kBadArchive;
  message = c == code::kEndsEarly ? "the archive ends early: its central directory is missing or cut"
                                  : zip_error_text(zip_error);
  return c;
}

// The time from the extended timestamp field, which holds it to the second in UTC; else the
// DOS date and time.
std::time_t entry_time(zip_t* za, zip_uint64_t i, const zip_stat_t& st) {
  // The field is a flag byte, then the times; bit 0 says that the modification time is present, in
  // bytes 1 to 4. Hence at least 5 bytes are needed. The value is signed, so times before 1970
  // come out negative. Without any time the result is 0.
  zip_uint16_t len = 0;
  const zip_uint8_t* f = zip_file_extra_field_get_by_id(za, i, kUnixTimeField, 0, &len, ZIP_FL_CENTRAL);
  if (f && len >= 5 && (f[0] & 1))
    return static_cast<std::int32_t>(le32(reinterpret_cast<const char*>(f + 1)));
  return (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
}

std::uint16_t le16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                    static_cast<unsigned char>(p[1]) << 8);
}

std::uint64_t le64(const char* p) { return le32(p) | std::uint64_t{le32(p + 4)} << 32; }

constexpr zip_uint16_t kUnicodePathField = 0x7075;

}  // namespace

// Finds the end record, follows it to the central directory and collects one name per header.
// Anything that does not fit gives an empty list rather than a partial one, because read_entries
// matches names by position and uses the list only when its length equals libzip's count.
std::vector<StoredName> read_stored_names(
    const std::function<bool(std::uint64_t, std::size_t, std::string&)>& read, std::uint64_t size) {
  std::string tail;
  const std::uint64_t tail_size = size < kTailSize ? size : kTailSize;
  if (tail_size < kEndRecordSize || !read(size - tail_size, tail_size, tail)) return {};
  std::size_t at = std::string::npos;
  // Searches backwards for the last signature. The start value is one too high because p-- lowers
  // it before the body runs: a tail of exactly 22 bytes starts at 1 and tests position 0 alone.
  for (std::size_t p = tail.size() - kEndRecordSize + 1; p-- > 0;)
    if (tail.compare(p, 4, "PK\5\6") == 0) {
      at = p;
      break;
    }
  if (at == std::string::npos) return {};
  // Turns the position in the tail into one in the archive: with a size of 100000 the tail starts
  // at 34443, so at = 65535 means offset 99978.
  const std::uint64_t end_record = size - tail_size + at;
  std::uint64_t count = le16(tail.data() + at + 10);
  std::uint64_t cd_size = le32(tail.data() + at + 12);
  std::uint64_t cd_offset = le32(tail.data() + at + 16);
  // A field filled with ones says that the real value is too large for it and stands in the ZIP64
  // record. The locator is 20 bytes long and holds that record's offset at byte 8.
  if (count == 0xFFFF || cd_size == 0xFFFFFFFF || cd_offset == 0xFFFFFFFF) {
    // ZIP64: the locator in front of the end record names the ZIP64 end record.
    std::string locator, record;
    if (end_record < 20 || !read(end_record - 20, 20, locator) ||
        locator.compare(0, 4, "PK\6\7") != 0)
      return {};
    if (!read(le64(locator.data() + 8), 56, record) || record.compare(0, 4, "PK\6\6") != 0)
      return {};
    count = le64(record.data() + 32);
    cd_size = le64(record.data() + 40);
    cd_offset = le64(record.data() + 48);
  }
  std::string cd;
  // The offset is checked first, so the subtraction cannot wrap; adding offset and size instead
  // could overflow with ZIP64 values. The check also keeps the buffer for the directory no larger
  // than the archive.
  if (cd_offset > size || cd_size > size - cd_offset || !read(cd_offset, cd_size, cd)) return {};
  std::vector<StoredName> names;
  // A header is 46 fixed bytes, then name, extra field and comment, whose lengths stand at 28, 30
  // and 32. A 9-byte name with 28 extra bytes and no comment moves p by 83. Memory grows only with
  // headers really found, whatever count claims.
  for (std::size_t p = 0; names.size() < count;) {
    if (p + 46 > cd.size() || cd.compare(p, 4, "PK\1\2") != 0) return {};
    const std::size_t n = le16(cd.data() + p + 28);
    const std::size_t rest = std::size_t{le16(cd.data() + p + 30)} + le16(cd.data() + p + 32);
    if (p + 46 + n > cd.size()) return {};
    // Bit 11 of the flags marks the name as UTF-8. The name is cut out by its length, so a NUL
    // inside it survives.
    names.push_back({cd.substr(p + 46, n), (le16(cd.data() + p + 8) & 0x0800) != 0});
    p += 46 + n + rest;
  }
  return names;
}

Archive::~Archive() {
  // Discarding closes the archive without writing and releases its source, and with it the file
  // that open_file handed over.
  if (za_) zip_discard(za_);
}

// Takes over fd: each failing path closes it, directly or through the stream or source that has
// come to own it, and after success it belongs to za_. The caller must not close it in either
// case.
int Archive::open_file(int fd, std::string& message) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    message = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? "a directory, not an archive"
                                                          : "not a regular file";
    close(fd);
    return code::kNoArchive;
  }
  std::FILE* fp = fdopen(fd, "rb");
  if (!fp) {
    const int err = errno;
    message = std::strerror(err);
    close(fd);
    return err == ENOMEM ? code::kNoMemory : code::kNoArchive;
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_filep_create(fp, 0, -1, &error);
  if (!src) {
    // Without a source the stream is still ours, and closing it closes fd too.
    std::fclose(fp);
    int c = zip_error_code_zip(&error);
    zip_error_fini(&error);
    message = zip_error_text(c);
    return code_for_zip_error(c);
  }
  int ze = open_source(src, za_, error);
  zip_error_fini(&error);
  if (ze == 0) {
    stored_ = read_stored_names(
        [fd](std::uint64_t offset, std::size_t n, std::string& into) {
          into.assign(n, '\0');
          for (std::size_t done = 0; done < n;) {
            const ssize_t r = pread(fd, into.data() + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            done += static_cast<std::size_t>(r);
          }
          return true;
        },
        static_cast<std::uint64_t>(st.st_size));
    return code::kDone;
  }
  // Look at the bytes to tell an archive that ends early from one that never was one.
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // These reads must come before zip_source_free, which closes the descriptor. The tail is never
  // longer than the file, so its offset cannot go below 0.
  std::string head(4, '\0'), tail(size < kTailSize ? size : kTailSize, '\0');
  ssize_t h = pread(fd, head.data(), head.size(), 0);
  ssize_t t = pread(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size()));
  head.resize(h > 0 ? static_cast<std::size_t>(h) : 0);
  tail.resize(t > 0 ? static_cast<std::size_t>(t) : 0);
  zip_source_free(src);  // closes the file
  return open_failure(ze, head, tail, size, message);
}

// The 0 passed as the third argument leaves the buffer with the caller: libzip neither copies nor
// frees it, so data must stay valid and unchanged as long as the archive is open.
int Archive::open_bytes(const void* data, std::size_t size, std::string& message) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(data, size, 0, &error);
  int ze = src ? open_source(src, za_, error) : zip_error_code_zip(&error);
  zip_error_fini(&error);
  if (ze == 0) {
    const std::string_view all(static_cast<const char*>(data), size);
    stored_ = read_stored_names(
        [all](std::uint64_t offset, std::size_t n, std::string& into) {
          // Comparing n with what is left behind offset avoids a sum that could wrap.
          if (offset > all.size() || n > all.size() - offset) return false;
          into.assign(all.substr(offset, n));
          return true;
        },
        size);
    return code::kDone;
  }
  if (src) zip_source_free(src);
  std::string_view all(static_cast<const char*>(data), size);
  return open_failure(ze, all.substr(0, 4), all.substr(size < kTailSize ? 0 : size - kTailSize), size,
                      message);
}

// True only for bytes that begin with a local file header but lack a complete directory; a file
// with another beginning never counts as a cut archive.
bool ends_early(std::string_view head, std::string_view tail, std::uint64_t size) {
  if (head.substr(0, 4) != std::string_view("PK\3\4", 4)) return false;
  // The last end record in the tail: no comment can hold a whole one after it.
  std::size_t at = std::string_view::npos;
  if (tail.size() >= kEndRecordSize)
    for (std::size_t p = tail.size() - kEndRecordSize + 1; p-- > 0;)
      if (tail.compare(p, 4, "PK\5\6") == 0) {
        at = p;
        break;
      }
  if (at == std::string_view::npos) return true;  // no end record: the end is missing
  const std::uint64_t end_record = size - tail.size() + at;
  const std::uint64_t cd_size = le32(tail.data() + at + 12);
  const std::uint64_t cd_offset = le32(tail.data() + at + 16);
  if (cd_offset == 0xFFFFFFFF) return false;  // a ZIP64 directory: a damaged one, not a cut one
  // The directory has to end at or before the end record. An offset of 5000 and a size of 300 with
  // the end record at 5100 give 5300 > 5100, so bytes in between are missing. Both values come
  // from 32-bit fields, so the 64-bit sum cannot wrap.
  return cd_offset + cd_size > end_record;
}

int code_for_zip_error(int zip_error) {
  // Codes not listed here, such as the one for a file that is no archive, end as kBadArchive.
  switch (zip_error) {
    case ZIP_ER_OK: return code::kDone;
    case ZIP_ER_MEMORY: return code::kNoMemory;
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_EOF: return code::kDamagedData;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL: return code::kCannotWrite;
    default: return code::kBadArchive;
  }
}

namespace {

// The entry's name in the order of name_source: the Unicode Path field, the UTF-8 flag, a
// name that is valid UTF-8, code page 437 (strict: libzip's conversion).
std::string read_name(zip_t* za, zip_uint64_t i, const char* strict, const StoredName* stored) {
  const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
  // The stored bytes are preferred because libzip's raw name is a C string and ends at the first
  // NUL. Without them the UTF-8 flag counts as not set.
  const std::string_view bytes = stored ? std::string_view(stored->bytes)
                                        : std::string_view(raw ? raw : strict);
  zip_uint16_t len = 0;
  const zip_uint8_t* field =
      zip_file_extra_field_get_by_id(za, i, kUnicodePathField, 0, &len, ZIP_FL_CENTRAL);
  if (!field) field = zip_file_extra_field_get_by_id(za, i, kUnicodePathField, 0, &len, ZIP_FL_LOCAL);
  const std::string_view unicode_path =
      field ? std::string_view(reinterpret_cast<const char*>(field), len) : std::string_view();
  switch (name_source(bytes, stored && stored->utf8, unicode_path)) {
    case NameSource::kUnicodePath:
      return std::string(unicode_path_text(bytes, unicode_path));
    case NameSource::kUtf8Flag:
    case NameSource::kValidUtf8:
      return std::string(bytes);
    case NameSource::kCodePage437:
      break;
  }
  return strict;
}

}  // namespace

// A refused entry does not stop the loop, so the caller gets all refusals at once and entries
// holds just the accepted ones. Unlike entries, refusals is not cleared: items already in it also
// lead to kBadArchive.
int read_entries(zip_t* za, std::vector<Entry>& entries, std::uint64_t& total_size,
                 std::vector<Refusal>& refusals, const std::vector<StoredName>& stored) {
  entries.clear();
  total_size = 0;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  entries.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
  for (zip_int64_t k = 0; k < n; ++k) {
    const auto i = static_cast<zip_uint64_t>(k);
    zip_stat_t st;
    // Strict: a name without the UTF-8 flag is code page 437, converted to UTF-8 (taken
    // when read_name finds no better reading).
    if (zip_stat_index(za, i, ZIP_FL_ENC_STRICT, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      if (zip_error_code_zip(zip_get_error(za)) == ZIP_ER_MEMORY) return code::kNoMemory;
      // No name is available here, so the entry is named by its position counted from 1: k = 0
      // gives "#1".
      refusals.push_back({"#" + std::to_string(k + 1), "its directory entry cannot be read"});
      continue;
    }
    Entry e;
    e.index = i;
    const StoredName* stored_name =
        stored.size() == static_cast<std::size_t>(n) ? &stored[i] : nullptr;
    e.name = read_name(za, i, st.name, stored_name);
    e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    e.mtime = entry_time(za, i, st);
    const std::string_view name = e.name;
    e.directory = !name.empty() && (name.back() == '/' || name.back() == '\\');

    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(za, i, 0, &opsys, &attributes);
    // The upper 16 bits hold the Unix mode: 0x81A40000 gives 0x81A4, octal 100644, a regular file
    // with permissions 0644. It is used only when the entry was made on Unix, as other systems
    // give these bits no such meaning.
    const auto unix_mode = static_cast<mode_t>(attributes >> 16);
    if (opsys == ZIP_OPSYS_UNIX && S_ISLNK(unix_mode)) {
      refusals.push_back({e.name, "a symbolic link"});
      continue;
    }
    if (opsys == ZIP_OPSYS_UNIX && S_ISDIR(unix_mode)) e.directory = true;
    if (opsys == ZIP_OPSYS_UNIX && (unix_mode & 0777) != 0)
      e.mode = unix_mode & 0777;  // never set-user-ID, set-group-ID or sticky
    else if (attributes & 1)
      e.mode = 0444;  // the DOS read-only attribute

    NameFault fault = entry_path(name, e.path);
    // Checked on the stored bytes, since a name converted by libzip ends at the NUL and would look
    // harmless.
    if (stored_name && stored_name->bytes.find('\0') != std::string::npos) fault = NameFault::kNul;
    // A directory may have an empty path, but a file needs a name to be written under.
    if (fault == NameFault::kNone && e.path.empty() && !e.directory) fault = NameFault::kEmpty;
    if (fault != NameFault::kNone) {
      refusals.push_back({e.name, std::string("unsafe name: ") + name_fault_text(fault)});
      continue;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      refusals.push_back({e.name, "encrypted"});
      continue;
    }
    if (!e.directory && (st.valid & ZIP_STAT_COMP_METHOD) &&
        !zip_compression_method_supported(st.comp_method, 0)) {
      refusals.push_back({e.name, "compressed by a method that cannot be read"});
      continue;
    }
    if (e.directory) e.size = 0;
    // The sum stops at the largest value instead of wrapping: sizes come from the archive, and a
    // few huge ones could otherwise add up to a small total.
    total_size = e.size > std::numeric_limits<std::uint64_t>::max() - total_size
                     ? std::numeric_limits<std::uint64_t>::max()
                     : total_size + e.size;
    entries.push_back(std::move(e));
  }
  return refusals.empty() ? code::kDone : code::kBadArchive;
}

}  // namespace orba_unzip
