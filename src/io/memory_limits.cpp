#include "io/memory_limits.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace quorvel::io {

namespace {

std::string& system_root() {
  static std::string root;
  return root;
}

// A mount point of /proc/self/mountinfo with its octal escapes (\040 for a blank) decoded.
std::string unescaped(const std::string& s) {
  std::string out;
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k] == '\\' && k + 3 < s.size() && s[k + 1] >= '0' && s[k + 1] <= '3' &&
        s[k + 2] >= '0' && s[k + 2] <= '7' && s[k + 3] >= '0' && s[k + 3] <= '7') {
      out += static_cast<char>((s[k + 1] - '0') * 64 + (s[k + 2] - '0') * 8 + (s[k + 3] - '0'));
      k += 3;
    } else {
      out += s[k];
    }
  }
  return out;
}

// One hierarchy: the group path of the process in it, and where it is mounted (the mount
// point and the hierarchy's directory that the mount shows there).
struct Hierarchy {
  bool found = false;
  std::string group;        // from /proc/self/cgroup
  std::string mount_point;  // from /proc/self/mountinfo
  std::string mount_root;
};

// The first whole number of a file, or nothing ("max", a missing file).
std::optional<std::uint64_t> number_in(const std::string& path) {
  std::ifstream f(path);
  std::string word;
  if (!(f >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  try {
    return static_cast<std::uint64_t>(std::stoull(word));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The smallest room over the levels of `h`, from the process's group up to the mount point.
// A v1 limit of 2^62 or more is the controller's "no limit".
std::optional<std::uint64_t> room_in(const Hierarchy& h, const char* limit_file,
                                     const char* usage_file) {
  if (!h.found || h.mount_point.empty()) return std::nullopt;
  std::string rel = h.group;
  // The mount shows the hierarchy from mount_root on; the group must lie below it.
  if (h.mount_root != "/") {
    if (rel.compare(0, h.mount_root.size(), h.mount_root) != 0) return std::nullopt;
    rel = rel.substr(h.mount_root.size());
  }
  std::optional<std::uint64_t> room;
  for (;;) {
    while (rel.size() > 1 && rel.back() == '/') rel.pop_back();
    const std::string dir = system_root() + h.mount_point + (rel == "/" ? "" : rel);
    const std::optional<std::uint64_t> limit = number_in(dir + "/" + limit_file);
    if (limit && *limit < (std::uint64_t{1} << 62)) {
      const std::uint64_t usage = number_in(dir + "/" + usage_file).value_or(0);
      const std::uint64_t r = usage < *limit ? *limit - usage : 0;
      room = room ? std::min(*room, r) : r;
    }
    if (rel.empty() || rel == "/") break;
    const std::size_t slash = rel.rfind('/');
    rel = slash == 0 || slash == std::string::npos ? "/" : rel.substr(0, slash);
  }
  return room;
}

}  // namespace

std::optional<std::uint64_t> control_group_room() {
  Hierarchy v1, v2;
  {
    std::ifstream f(system_root() + "/proc/self/cgroup");
    std::string line;
    while (std::getline(f, line)) {
      // "hierarchy-ID:controller-list:path"; v2 has ID 0 and an empty list.
      const std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
      if (b == std::string::npos) continue;
      const std::string id = line.substr(0, a), controllers = line.substr(a + 1, b - a - 1);
      const std::string path = line.substr(b + 1);
      if (id == "0" && controllers.empty()) {
        v2.found = true;
        v2.group = path;
      }
      std::stringstream list(controllers);
      std::string c;
      while (std::getline(list, c, ','))
        if (c == "memory") {
          v1.found = true;
          v1.group = path;
        }
    }
  }
  if (!v1.found && !v2.found) return std::nullopt;
  {
    std::ifstream f(system_root() + "/proc/self/mountinfo");
    std::string line;
    while (std::getline(f, line)) {
      // "id parent major:minor root mount-point options [optional fields] - type source super-options"
      std::istringstream in(line);
      std::vector<std::string> fields;
      std::string w;
      while (in >> w) fields.push_back(w);
      const auto dash = std::find(fields.begin(), fields.end(), "-");
      if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end()) continue;
      const std::string& type = *(dash + 1);
      const std::string super = dash + 3 < fields.end() ? *(dash + 3) : std::string();
      Hierarchy* h = nullptr;
      if (type == "cgroup2" && v2.found && v2.mount_point.empty()) h = &v2;
      if (type == "cgroup" && v1.found && v1.mount_point.empty()) {
        std::stringstream opts(super);
        std::string o;
        while (std::getline(opts, o, ','))
          if (o == "memory") h = &v1;
      }
      if (h == nullptr) continue;
      h->mount_root = unescaped(fields[3]);
      h->mount_point = unescaped(fields[4]);
    }
  }
  const std::optional<std::uint64_t> r2 = room_in(v2, "memory.max", "memory.current");
  const std::optional<std::uint64_t> r1 = room_in(v1, "memory.limit_in_bytes", "memory.usage_in_bytes");
  if (r1 && r2) return std::min(*r1, *r2);
  return r1 ? r1 : r2;
}

void inject_system_root(std::string root) { system_root() = std::move(root); }

}  // namespace quorvel::io
