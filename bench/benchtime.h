// Timing for the benchmarks: every figure is printed as a ratio to a plain reference, never as a
// bound on seconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace quor::bench {

inline double Seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of several runs: the machine's noise only ever adds.
inline double Best(int runs, const std::function<void()>& f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(f));
  return best;
}

}  // namespace quor::bench
