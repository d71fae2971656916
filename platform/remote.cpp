/*
 * Tells whether the directory behind a drive is served by another machine. drive_is_remote turns
 * the drive into a host path and asks statfs for the magic number of its file system. For anything
 * but FUSE that number alone decides. FUSE file systems share one number, so for them the device
 * number from stat picks a line of mountinfo, and the subtype found there is looked up by name.
 */
#include "platform/remote.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <string>

#include "platform/dos_fs.h"

namespace orba {

namespace {

constexpr long kFuseMagic = 0x65735546;

constexpr long kNetworkMagics[] = {
    0x6969,                   // NFS
    0x517B,                   // SMB
    static_cast<long>(0xFF534D42),  // CIFS
    static_cast<long>(0xFE534D42),  // SMB2
    0x01021997,               // 9P
    0x5346414F,               // AFS
    0x6B414653,               // kAFS
    0x00C36400,               // Ceph
    0x0BD00BD0,               // Lustre
    0x564C,                   // NCP
    0x73757245,               // Coda
};

// FUSE file systems that reach other machines, by the subtype after "fuse.".
constexpr std::string_view kNetworkFuse[] = {
    "sshfs", "rclone", "s3fs", "gcsfuse", "glusterfs", "ceph-fuse", "curlftpfs",
    "davfs", "smbnetfs", "goofys", "blobfuse", "blobfuse2", "juicefs", "cephfs",
};

// Reads in chunks until fread returns 0, since files under /proc don't tell their length
// beforehand. If the file can't be opened the text is empty, which gives an empty mount type and
// so Remote::No for a FUSE drive.
std::string read_mountinfo() {
  std::string text;
  if (std::FILE* f = std::fopen("/proc/self/mountinfo", "re")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

bool is_network_filesystem(long fs_type, std::string_view mount_type) {
  for (long m : kNetworkMagics)
    if (fs_type == m) return true;
  if (fs_type != kFuseMagic) return false;
  constexpr std::string_view prefix = "fuse.";
  // A type without the dot, such as "fuseblk", stops here and counts as local; "fuse.sshfs" goes
  // on with "sshfs".
  if (mount_type.substr(0, prefix.size()) != prefix) return false;
  std::string_view sub = mount_type.substr(prefix.size());
  for (std::string_view n : kNetworkFuse)
    if (sub == n) return true;
  return false;
}

std::string_view mount_type_of(std::string_view info, unsigned major, unsigned minor) {
  const std::string dev = std::to_string(major) + ":" + std::to_string(minor);
  // A view into the caller's text, valid only as long as that text; drive_is_remote copies it into
  // a string.
  std::string_view found;
  while (!info.empty()) {
    std::size_t nl = info.find('\n');
    std::string_view line = info.substr(0, nl);
    info = nl == std::string_view::npos ? std::string_view{} : info.substr(nl + 1);
    // mount id, parent id, major:minor, root, mount point, options, optional fields, " - ",
    // file system type, source, super options.
    std::size_t a = line.find(' ');
    // A missing space is carried on as npos, because npos + 1 is 0 and would start the search
    // again at the head of the line.
    std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    std::size_t c = b == std::string_view::npos ? b : line.find(' ', b + 1);
    // In "36 25 0:31 / /mnt" the spaces are at 2, 5 and 10, so the four characters from 6 on,
    // "0:31", are compared.
    if (c == std::string_view::npos || line.substr(b + 1, c - b - 1) != dev) continue;
    // The number of optional fields varies, so the type can't be found by counting spaces.
    std::size_t sep = line.find(" - ");
    if (sep == std::string_view::npos) continue;
    std::string_view rest = line.substr(sep + 3);
    found = rest.substr(0, rest.find(' '));  // the last mount of the device is the one seen
  }
  return found;
}

Remote drive_is_remote(char drive) {
  HostPath root = drive_root(drive);
  if (!root.ok()) return Remote::Unknown;
  struct statfs fs;
  if (statfs(root.path.c_str(), &fs) != 0) return Remote::Unknown;
  long type = static_cast<long>(fs.f_type);
  std::string mount;
  if (type == kFuseMagic) {
    struct stat st;
    if (stat(root.path.c_str(), &st) != 0) return Remote::Unknown;
    std::string info = read_mountinfo();
    mount = std::string(mount_type_of(info, major(st.st_dev), minor(st.st_dev)));
  }
  return is_network_filesystem(type, mount) ? Remote::Yes : Remote::No;
}

}  // namespace orba
