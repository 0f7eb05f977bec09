// The room that the memory limits of the process's control groups leave, read from faked
// /proc and cgroup files below a temporary root, and its part in keeping a scratch file in
// memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "io/channels.hpp"
#include "io/memory_limits.hpp"

namespace quorvel::io {
namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t MB = std::uint64_t{1} << 20;

// The mount lines of this machine's kind: v1 memory controller at /sys/fs/cgroup/memory,
// v2 at /sys/fs/cgroup/unified; `v1_root` and `v2_root` are the hierarchy's directories that
// the mounts show (a container's mount shows its own group as the root).
std::string mountinfo(const std::string& v1_root = "/", const std::string& v2_root = "/") {
  return "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
         "30 25 0:26 " + v2_root + " /sys/fs/cgroup/unified rw,nosuid,nodev,noexec shared:9 - cgroup2 cgroup2 rw,nsdelegate\n"
         "31 25 0:27 / /sys/fs/cgroup/cpu rw,nosuid shared:10 - cgroup cgroup rw,cpu,cpuacct\n"
         "35 25 0:30 " + v1_root + " /sys/fs/cgroup/memory rw,nosuid shared:14 master:3 - cgroup cgroup rw,memory\n";
}

class ControlGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quorvel-cgroup-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    inject_system_root(root_.string());
  }
  void TearDown() override {
    inject_system_root("");
    inject_available_memory(-1);
    close_all_channels();
    fs::remove_all(root_);
  }
  void put(const std::string& path, const std::string& text) {
    const fs::path p = root_ / path.substr(1);
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path root_;
};

// Each case: /proc/self/cgroup, /proc/self/mountinfo, and the limit and usage files (path
// below the root: contents); the room expected.
TEST_F(ControlGroups, RoomIsTheSmallestOverTheLevelsWithALimit) {
  struct Case {
    const char* what;
    std::string cgroup, mounts;
    std::map<std::string, std::string> files;
    std::optional<std::uint64_t> room;
  };
  const std::string v2 = "/sys/fs/cgroup/unified", v1 = "/sys/fs/cgroup/memory";
  const Case cases[] = {
      {"v2 limit of the job's own group", "0::/batch/job7\n", mountinfo(),
       {{v2 + "/batch/job7/memory.max", "2147483648\n"}, {v2 + "/batch/job7/memory.current", "536870912\n"}},
       1536 * MB},
      {"v2 limit only on the parent, the group's own is max", "0::/batch/job7\n", mountinfo(),
       {{v2 + "/batch/job7/memory.max", "max\n"}, {v2 + "/batch/job7/memory.current", "100\n"},
        {v2 + "/batch/memory.max", "1073741824\n"}, {v2 + "/batch/memory.current", "268435456\n"}},
       768 * MB},
      {"v2 usage at the limit", "0::/job\n", mountinfo(),
       {{v2 + "/job/memory.max", "1000\n"}, {v2 + "/job/memory.current", "4000\n"}}, 0},
      {"v2 without limits", "0::/user.slice/session-1.scope\n", mountinfo(),
       {{v2 + "/user.slice/session-1.scope/memory.max", "max\n"}, {v2 + "/user.slice/memory.max", "max\n"}},
       std::nullopt},
      {"v1 memory controller", "12:memory:/slurm/uid_0/job_42\n3:cpu,cpuacct:/slurm\n0::/\n", mountinfo(),
       {{v1 + "/slurm/uid_0/job_42/memory.limit_in_bytes", "3221225472\n"},
        {v1 + "/slurm/uid_0/job_42/memory.usage_in_bytes", "1073741824\n"},
        {v1 + "/slurm/memory.limit_in_bytes", "9223372036854771712\n"}},
       2048 * MB},
      {"v1 and v2 limits: the smaller room", "4:memory:/a\n0::/b\n", mountinfo(),
       {{v1 + "/a/memory.limit_in_bytes", "4294967296\n"}, {v1 + "/a/memory.usage_in_bytes", "0\n"},
        {v2 + "/b/memory.max", "1073741824\n"}, {v2 + "/b/memory.current", "0\n"}},
       1024 * MB},
      {"a container's mount shows its group as the root", "0::/docker/c1/app\n", mountinfo("/", "/docker/c1"),
       {{v2 + "/app/memory.max", "536870912\n"}, {v2 + "/app/memory.current", "0\n"},
        {v2 + "/memory.max", "268435456\n"}, {v2 + "/memory.current", "0\n"}},
       256 * MB},
      {"a group outside the mounted part of the hierarchy", "0::/elsewhere\n", mountinfo("/", "/docker/c1"),
       {{v2 + "/memory.max", "1000\n"}}, std::nullopt},
      {"no control-group files", "", "", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    fs::create_directories(root_);
    if (!c.cgroup.empty()) put("/proc/self/cgroup", c.cgroup);
    if (!c.mounts.empty()) put("/proc/self/mountinfo", c.mounts);
    for (const auto& [path, text] : c.files) put(path, text);
    EXPECT_EQ(control_group_room(), c.room);
  }
}

// Under a job's memory limit the hand-over file stays in memory only where the limit leaves
// room for twice its size beside the resident storage, whatever the machine has available.
TEST_F(ControlGroups, JobLimitDecidesWhereTheScratchFileLives) {
  const std::string cwd = fs::current_path().string();
  const fs::path work = root_ / "work";
  fs::create_directories(work);
  fs::current_path(work);
  put("/proc/self/cgroup", "0::/job\n");
  put("/proc/self/mountinfo", mountinfo());
  inject_available_memory(static_cast<long long>(24 * 1024 * MB));  // the host's 24 GB
  struct {
    std::uint64_t limit;
    bool stays_in_memory;
  } const cases[] = {{8192 * MB, true}, {2048 * MB, false}, {301 * MB, true}, {300 * MB, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit / MB) + " MB job limit");
    put("/sys/fs/cgroup/unified/job/memory.max", std::to_string(c.limit) + "\n");
    put("/sys/fs/cgroup/unified/job/memory.current", "0\n");
    open_binary_scratch(kHandOver);
    write_binary_record(kHandOver, {binary_item(std::int64_t{7})});
    // A case-a run: 1.4 GB of records beside 1.1 GB resident, scaled to the case's limit
    // where the limit is small.
    const std::uint64_t bytes = c.limit > 1024 * MB ? 1400 * MB : 100 * MB;
    const std::uint64_t resident = c.limit > 1024 * MB ? 1100 * MB : 100 * MB;
    expect_scratch_size(kHandOver, bytes, resident);
    EXPECT_EQ(scratch_in_memory(kHandOver), c.stays_in_memory);
    rewind_channel(kHandOver);
    EXPECT_EQ(BinaryRecordReader(kHandOver).get_int(), 7);
    close_all_channels();
  }
  fs::current_path(cwd);
}

}  // namespace
}  // namespace quorvel::io
