// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Interrupt.h"

#include <atomic>
#include <csignal>

namespace velmora::cli {
namespace {

// The first signal that asked to stop; 0 while none has.
std::atomic<int> interruptSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal is stored from a signal handler");

extern "C" void OnInterrupt(int signal)
{
    int none = 0;
    interruptSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

} // namespace

void InstallInterruptHandler()
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the program was started with ignored stays ignored: "nohup" keeps a run going
        // when its terminal closes, and a script's background job does not answer Ctrl-C.
        struct sigaction inherited = {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}

bool InterruptRequested() { return interruptSignal.load(std::memory_order_relaxed) != 0; }

int InterruptedExitStatus()
{
    const int signal = interruptSignal.load(std::memory_order_relaxed);
    return 128 + (signal != 0 ? signal : SIGINT);
}

} // namespace velmora::cli
