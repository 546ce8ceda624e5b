// The sysop's shell on the console terminal, and the disk flush before a call.
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"

extern char** environ;

namespace quor::platform {

std::string CommandInterpreter(const std::string& configured) {
  if (!configured.empty()) return configured;
  const char* sh = std::getenv("SHELL");
  if (sh != nullptr && sh[0] == '/') return sh;
  return "/bin/sh";
}

int RunConsoleShell(std::string& error, const std::string& configured) {
  // Headless (a service, CI): a shell would read from nowhere and the sysop could not see it.
  if (ConsoleHeadless() || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "no terminal for a shell";
    return -1;
  }
  std::string shell = CommandInterpreter(configured);
  ConsoleSuspend();
  // The shell must own ^C and ^Z; the box waits and must not die of the sysop's ^C meanwhile.
  struct sigaction ign {}, oldInt {}, oldQuit {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGINT, &ign, &oldInt);
  sigaction(SIGQUIT, &ign, &oldQuit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def;
  sigemptyset(&def);
  sigaddset(&def, SIGINT);
  sigaddset(&def, SIGQUIT);
  sigaddset(&def, SIGTERM);
  posix_spawnattr_setsigdefault(&attr, &def);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(shell.c_str()), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, shell.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);

  int result = -1;
  if (rc != 0) {
    error = shell + ": " + std::strerror(rc);
  } else {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  ConsoleResume();
  ConsoleInvalidate();
  return result;
}

bool SyncFileSystemOf(const std::string& dir) {
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = syncfs(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace quor::platform
