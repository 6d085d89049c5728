#pragma once

#include <string>

namespace engine {

// A web process knows its own process id only as its PID namespace numbers
// it: in WebKit's sandbox every web process is process 2 or so of a
// namespace of its own. The browser process, which logs, watches and ends
// processes by their id, needs the id as its own namespace numbers it. The
// render half therefore announces its id together with its namespace.

// This process's PID namespace, as the announcement carries it; empty when
// it cannot be read.
std::string OwnPidNamespace();

// The id, in this process's namespace, of the process that is |pid| in
// |pid_namespace| (OwnPidNamespace() of that process); 0 when there is no
// such process (it has ended) or it cannot be told. Looks through /proc for
// a process of another namespace.
int ProcessIdHere(int pid, const std::string& pid_namespace);

}  // namespace engine
