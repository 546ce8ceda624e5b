// The import of "quor /T": an infile of 5,000 messages of about 2 KB (personal and public, a tenth
// replies by number, a tenth by temporary id) into a base of 50,000 messages, then the same infile
// again (every message a duplicate), each as a ratio to copying the infile with its sync; the same
// on a base of 10,000, whose figures must not be lower by much.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "benchtime.h"
#include "platform/cp437.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

// Spawn passes this on, so the started programs run with the benchmark's own environment.
extern char** environ;

namespace quor {
namespace {

namespace fs = std::filesystem;

// Measure derives its pass mark from this count: 5000 * 9 / 10, so at least 4500 messages must be
// stored.
constexpr int kMessages = 5000;

// Absolute and ending in '/': Spawn changes the folder before it starts a program, and program
// names are simply appended here.
std::string gBin;  // the folder of the built programs
bool gKeep = false;  // --keep: the box folders stay for a profiler

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string Get(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// Copies the object as it lies in memory, so T must be trivially copyable and its layout is the
// record layout of the file. Because every header record has the same size, Measure can turn the
// growth of the .PAR files into a count of messages.
template <typename T>
std::string Bytes(const T& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Runs args[0] in the folder cwd with its output dropped and waits for its end. The result is the
// exit status, 128 plus the signal number if a signal ended it (139 for signal 11), or -1 if it
// could not be started.
int Spawn(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<char*> argv;
  // The pointers borrow the strings of args, which outlive the call; the cast only meets the argv
  // type of posix_spawn.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    // posix_spawn returns the error number itself, so rc is used here and not errno.
    std::printf("  cannot start %s: %s\n", argv[0], std::strerror(rc));
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

tBen User(std::int16_t nr, const char* vor, const char* nach) {
  tBen b{};
  b.Status = 'N';
  b.Nummer = nr;
  b.Vorname = vor;
  b.Nachname = nach;
  b.UmlautSatz = 2;
  b.Anrufe = 3;
  PasswordSetzen(b, "GEHEIM");
  return b;
}

// Joins random words until the text has at least n characters. A word ending where the length
// modulo 70 is 0 to 7 is followed by a carriage return, any other by a space. Word and separator
// together add at most 7 characters, so that window of 8 cannot be jumped over and lines stay
// short. For n = 2000 the result has 2000 to 2006 characters.
std::string Body(std::mt19937& rng, std::size_t n) {
  static const char kWords[][8] = {"Quor", "Netz", "Box", "Gruppe", "Tausch", "heute", "und", "nicht"};
  std::string s;
  while (s.size() < n) {
    s += kWords[rng() % 8];
    s += s.size() % 70 < 8 ? '\r' : ' ';
  }
  return s;
}

// A base of `count` messages, half personal (every fourth to the caller), half public in group 0,
// spread over the last 100 days, none of them by the caller.
void Base(const std::string& dir, int count, std::uint16_t today) {
  // A fixed seed gives the same texts in each run, so figures of different runs compare.
  std::mt19937 rng(7);
  for (char kind : {'P', 'A'}) {
    std::string par, dat;
    const int n = count / 2;
    for (int i = 1; i <= n; ++i) {
      tPar p{};
      p.Art = kind;
      p.Nummer = static_cast<std::uint16_t>(i);
      p.MsgId.Serial = static_cast<std::uint16_t>(i);
      p.MsgId.Box = 1;
      p.Autor = 2;
      // Personal messages whose number divides by 4 go to user 1, the caller. Infile's replies by
      // number count on this.
      p.Empfaenger = kind == 'A' ? 0 : (i % 4 == 0 ? 1 : 2);
      p.Zustand = kind == 'A' ? 1 : 'G';
      // Spreads the days evenly in ascending order: with n = 25000, message 1 falls on today -
      // 100, message 12500 on today - 50 and the last one on today.
      p.Tag = static_cast<std::uint16_t>(today - 100 + i * 100 / n);
      p.Minuten = 600;
      p.Betreff = "Alt " + std::to_string(i);
      const std::string text = "Von : Anna Berg @ TEST (Mo, 01.01.26 10:00)\r\r" + Body(rng, 600);
      // Must be taken before the text is appended, so that it is the offset of the text's first
      // byte.
      p.TextPos = static_cast<std::uint32_t>(dat.size());
      p.TextLaenge = static_cast<std::uint16_t>(text.size());
      dat += text;
      par += Bytes(p);
    }
    const std::string name = kind == 'P' ? "MSG-PERS" : "MSG-ALLG";
    Put(dir + name + ".PAR", par);
    Put(dir + name + ".DAT", dat);
  }
}

std::string Infile(int base) {
  std::mt19937 rng(11);
  std::string s;
  auto line = [&](const std::string& l) { s += l + "\r\n"; };
  for (int i = 1; i <= kMessages; ++i) {
    // Gives the message the temporary id that a later one can answer. Message 27 answers (27 - 13)
    // / 2 * 2 = 14, an even and therefore public message further up. The test i > 20 keeps out
    // message 7, which would give -6.
    line("#m" + std::to_string(i));
    const bool oeffentlich = i % 2 == 0;
    // With a base of 50,000, message 3 answers number 25000 - 3 * 4 = 24988, which divides by 4
    // and so went to the caller. This needs base / 2 to be a multiple of 4. The largest remainder
    // reached here, 393, still leaves 3428 in the base of 10,000.
    if (i % 10 == 3) {
      // a reply by number: a personal message to the caller, or a public one
      const int n = (base / 2) - (i % 400) * 4;
      line(oeffentlich ? "-A" + std::to_string(n) + "@TEST" : "-P" + std::to_string(n) + "@TEST");
    } else if (i % 10 == 7 && i > 20) {
      // a reply by temporary id to a public message of this infile
      line("-m" + std::to_string((i - 13) / 2 * 2));
    } else if (oeffentlich) {
      line("GTECHNIK");
      line("WThema " + std::to_string(i));
    } else {
      line("AAnna Berg");
      line("WBetreff " + std::to_string(i));
    }
    const std::string b = Body(rng, 2000);
    std::size_t from = 0;
    // Each line of the text gets a ':' in front. If the text ends in a carriage return, from
    // reaches b.size() and no empty line follows.
    while (from < b.size()) {
      std::size_t e = b.find('\r', from);
      if (e == std::string::npos) e = b.size();
      line(":" + b.substr(from, e - from));
      from = e + 1;
    }
  }
  line("#");
  return s;
}

// Builds a new box folder without messages and returns its path with a trailing '/'. Base and
// Infile fill it afterwards.
std::string Box(int base) {
  const std::string dir = (fs::temp_directory_path() / ("quor-bench-import-" + std::to_string(base) + "-" +
                                                         std::to_string(std::random_device{}())))
                              .string() + "/";
  fs::create_directories(dir + "NET");
  fs::create_directories(dir + "in");
  fs::create_directories(dir + "out");
  Put(dir + "net.txt", "eigen 1\nbox 1 TEST\n");
  Spawn({gBin + "qnetdef", "net.txt", "NET"}, dir);
  Put(dir + "QSPRUCH.TXT", "Heute ist ein guter Tag.\r\n");
  // The path comes from __FILE__, so the source tree must still be in place when the benchmark
  // runs; otherwise copy_file throws.
  fs::copy_file(fs::path(__FILE__).parent_path().parent_path() / "box" / "qprog.dat", dir + "qprog.dat");
  Put(dir + "quor.cfg", "QuorPath := '\\'\r\nPersDupMax := 5040\r\nAllgDupMax := 5040\r\n");
  // The order gives the numbers: record 1 is the caller named on the command line in Measure,
  // record 2 is the addressee in Infile and the author of the old messages.
  Put(dir + "QUSER.DAT", Bytes(User(1, "JUERGEN", "MEIER")) + Bytes(User(2, "ANNA", "BERG")));
  tGrup g{};
  g.Name = "TECHNIK";
  g.Chef = 2;
  g.Flags[gfOefftl] = true;
  g.Flags[gfWriteAcc] = true;
  Put(dir + "QGRUPPEN.DAT", Bytes(g));
  return dir;
}

// The sync makes the reference include writing the data to the disk, not just to the page cache.
double CopySeconds(const std::string& from, const std::string& to) {
  return bench::Best(3, [&] {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    int fd = ::open(to.c_str(), O_WRONLY);
    ::fdatasync(fd);
    ::close(fd);
  });
}

struct Figures {
  double first = 0, again = 0;
  bool ok = true;
};

Figures Measure(int base) {
  Figures f;
  const std::string dir = Box(base);
  std::uint16_t today = 0;
  {
    // the day number of the box's clock: today by the host's calendar
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    today = static_cast<std::uint16_t>((t / 86400) - (8 * 365 + 2) + 1);  // 01.01.1978 is day 1
  }
  Base(dir, base, today);
  Put(dir + "in/InFile.txt", Infile(base));
  const double cp = CopySeconds(dir + "in/InFile.txt", dir + "out/kopie.txt");
  const std::vector<std::string> args = {gBin + "quor", "/T", "Juergen", "Meier", "in\\InFile.txt", "out\\o.txt"};
  const auto pars = [&] { return fs::file_size(dir + "MSG-PERS.PAR") + fs::file_size(dir + "MSG-ALLG.PAR"); };
  const auto before = pars();
  int code = 0;
  // Timed once and not as a best of several, because the run itself changes the base.
  f.first = bench::Seconds([&] { code = Spawn(args, dir); }) / cp;
  const auto stored = (pars() - before) / sizeof(tPar);
  if (code != 0 || stored < kMessages * 9 / 10) {
    std::printf("  first run: exit %d, %zu of %d messages stored\n", code, static_cast<std::size_t>(stored), kMessages);
    f.ok = false;
  }
  const auto after = pars();
  f.again = bench::Seconds([&] { code = Spawn(args, dir); }) / cp;
  // The same infile must add no header to either base, so the summed sizes have to stay exactly
  // equal.
  if (code != 0 || pars() != after) {
    std::printf("  second run: exit %d, %zu messages stored again\n", code,
                static_cast<std::size_t>((pars() - after) / sizeof(tPar)));
    f.ok = false;
  }
  std::printf("  base of %d: %zu stored; import %.1fx cp, the same again (duplicates) %.1fx cp\n", base,
              static_cast<std::size_t>(stored), f.first, f.again);
  std::error_code ec;
  if (gKeep)
    std::printf("  kept: %s\n", dir.c_str());
  else
    fs::remove_all(dir, ec);
  return f;
}

int Run(const char* self, bool keep) {
  gKeep = keep;
  gBin = fs::absolute(fs::path(self)).parent_path().string() + "/";
  std::printf("quor /T, %d messages of about 2 KB (goal: at most 30x and 11x)\n", kMessages);
  const Figures gross = Measure(50000);
  const Figures klein = Measure(10000);
  // A quotient near 1 means that the cost hardly depends on the size of the base. It is printed
  // only; the exit status follows the ok flags, not the times.
  std::printf("  base 50,000 to base 10,000: import %.2f, duplicates %.2f\n", gross.first / klein.first,
              gross.again / klein.again);
  return gross.ok && klein.ok ? 0 : 1;
}

}  // namespace
}  // namespace quor

// The option counts only as the first argument. argv[0] leads to the folder in which quor and
// qnetdef must lie as well.
int main(int argc, char** argv) {
  return quor::Run(argv[0], argc > 1 && std::strcmp(argv[1], "--keep") == 0);
}
