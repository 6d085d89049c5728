/*
 * Translates a process id from another PID namespace into this one by comparing what /proc shows
 * for each process. A namespace is identified by the device and inode behind its ns/pid entry, and
 * an entry matches when both that identity and its innermost id agree.
 */
#include "engine/webkit/WebProcessId.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

std::string NamespaceOf(const std::string& proc_entry) {
  struct stat info;
  if (::stat((proc_entry + "/ns/pid").c_str(), &info) != 0) return std::string();
  return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(info.st_ino));
}

// The process's id in the innermost namespace it belongs to: the last
// number of its "NSpid" line.
int InnermostId(const std::string& proc_entry) {
  std::ifstream status(proc_entry + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("NSpid:", 0) != 0) continue;
    // Skips the six characters of "NSpid:"; a line listing 4711 and then 2 yields 2.
    std::istringstream ids(line.substr(6));
    int id = 0, last = 0;
    while (ids >> id) last = id;
    return last;
  }
  // Matches no request, since ProcessIdHere accepts only positive ids.
  return 0;
}

}  // namespace

std::string OwnPidNamespace() {
  return NamespaceOf("/proc/self");
}

int ProcessIdHere(int pid, const std::string& pid_namespace) {
  if (pid <= 0) return 0;
  if (pid_namespace.empty() || pid_namespace == OwnPidNamespace()) return pid;
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  int found = 0;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long id = std::strtol(entry->d_name, &end, 10);
    // Drops entries such as "self", which are not wholly a number.
    if (id <= 0 || *end != '\0') continue;
    const std::string path = std::string("/proc/") + entry->d_name;
    // Both tests are needed, because separate namespaces can each hold a process 2.
    if (NamespaceOf(path) == pid_namespace && InnermostId(path) == pid) {
      found = static_cast<int>(id);
      break;
    }
  }
  ::closedir(proc);
  return found;
}

}  // namespace engine
