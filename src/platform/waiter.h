// The one wait of the program: ports, console and control channel register their file descriptors
// here, and every wait is one poll over all of them with a timeout of at most one tick. A ready
// descriptor's handler runs from inside the wait and must drain what it can. With the fake clock a
// wait advances the fake time instead of sleeping.
#pragma once

#include <cstdint>

namespace quor::platform {

inline constexpr int kOneTickMs = 55;

// What a registration waits for, and what its handler is told.
inline constexpr int kWaitRead = 1, kWaitWrite = 2, kWaitHangup = 4, kWaitError = 8;

using WaitHandler = void (*)(int fd, int events, void* context);
// Registers or replaces the entry of fd. events: kWaitRead and/or kWaitWrite.
void RegisterWait(int fd, int events, WaitHandler handler, void* context);
void UnregisterWait(int fd);
void ClearWaits();  // tests: drops every descriptor and every pending probe

// A source without a descriptor (buffered bytes, a fake port) that ends a wait at once while it
// reports something pending.
using PendingProbe = bool (*)(void* context);
void RegisterPending(PendingProbe probe, void* context);
void UnregisterPending(PendingProbe probe, void* context);

// Polls all registered inputs for at most min(maxMilliseconds, one tick); runs the handlers of the
// ready ones. Returns how many were ready (probes included); 0 after a timeout.
int WaitInputs(int maxMilliseconds);

// A wait beside a child program, which runs in wall time: one poll of the descriptors alone for
// at most min(realMilliseconds, one tick) of wall time, whatever the fake clock or the pending
// probes say. Returns how many were ready.
int WaitDescriptors(int realMilliseconds);

// Waits the given time, serving inputs meanwhile; with the fake clock it advances the fake time.
void SleepMs(int64_t milliseconds);

}  // namespace quor::platform
