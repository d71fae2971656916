// Output devices: CON, NUL, PRN, LPT1-3, AUX, COM1-4 (through ORBA_<NAME>: a path or |command),
// or a file, which is opened for appending and never truncated.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace orba {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // Buffered writes; false when the bytes could not be written (errno kept in error()).
  virtual bool write(const void* data, std::size_t n) = 0;
  virtual bool flush() = 0;
  // Flushes and closes; for a pipe, waits for the command and fails when it failed.
  virtual bool close() = 0;
  virtual int error() const = 0;
  // The regular file behind the stream, to lock while writing (an Outdev file, or standard
  // output redirected to one); -1 for none.
  virtual int fd() const = 0;
  // Whether the name the stream was opened under still stands for that file (a stream
  // without a name: true).
  virtual bool still_named() const { return true; }
};

// Device name without colon or extension, upper case ("LPT1"), or empty when the name is no device.
std::string device_name(std::string_view dos_name);

// Opens a device or file for output. On failure returns null and sets why: the reason, in
// the system's words (the name itself is not repeated). A file named by a DOS path is not
// opened through a symbolic link.
std::unique_ptr<OutputStream> open_output(std::string_view dos_name, std::string& why);

}  // namespace orba
