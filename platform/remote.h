// Whether a drive lies on a network file system (what DOS's IOCTL 4409h told by bit 12).
#pragma once
#include <string_view>

namespace orba {

// The file system type (statfs f_type) and, for FUSE, the mount's type from mountinfo
// ("fuse.sshfs"): true for NFS, SMB/CIFS, 9P, AFS, Ceph, Lustre, NCP, Coda and FUSE file
// systems that reach other machines.
bool is_network_filesystem(long fs_type, std::string_view mount_type);

// The type of the mount that holds device `dev` (major:minor), from mountinfo text: the
// field after " - " ("ext4", "fuse.sshfs"); empty when no line names the device.
std::string_view mount_type_of(std::string_view mountinfo, unsigned major, unsigned minor);

enum class Remote { No, Yes, Unknown };

// Asks the host about the directory drive X stands for; Unknown when the drive has no
// mapping or the host cannot say.
Remote drive_is_remote(char drive);

}  // namespace orba
