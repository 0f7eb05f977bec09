// The memory a job may still take under the memory limits of its control groups. A batch
// job or a container usually runs in a control group with a memory limit; the machine's
// MemAvailable does not show it, and the pages of a memory file count against that limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::io {

// The smallest room (limit less usage, 0 when the usage has reached the limit) over every
// level of the process's memory control groups that has a limit: cgroup v2 (memory.max,
// memory.current) and the v1 memory controller (memory.limit_in_bytes,
// memory.usage_in_bytes), each at the group path of /proc/self/cgroup below the hierarchy's
// mount point of /proc/self/mountinfo, up to the mount point. Nothing when no level has a
// limit or the files cannot be read.
std::optional<std::uint64_t> control_group_room();

// Reads the files above below `root` instead of / (tests); an empty root reads them again
// from the system.
void inject_system_root(std::string root);

}  // namespace quorvel::io
