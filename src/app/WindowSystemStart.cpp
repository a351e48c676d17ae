// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowSystemStart.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace velmora {
namespace {

// Holds back Qt's log messages while the window system starts, and turns a fatal one into one line
// on stderr and the end of the process. The guard's constructor prepares the reason and the exit
// status and installs HoldOrEnd; its destructor restores the earlier handler and replays what was
// held, in order of arrival. A message handler is a plain function, so it shares the single
// GuardState with the guard, and two guards must not overlap.
struct HeldMessage {
    QtMsgType Type;
    const char* Category; // Qt's categories are static names
    QString Text;
};

struct GuardState {
    std::mutex Lock;
    QtMessageHandler Previous = nullptr;
    std::vector<HeldMessage> Held;
    int FailureStatus = 1;
    std::string Reason;
};

GuardState& State()
{
    static GuardState state;
    return state;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    GuardState& state = State();
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "velmora: cannot open the window: %s\n", state.Reason.c_str());
        std::fflush(stderr);
        // Nothing of the half-made application may run its destructors.
        std::_Exit(state.FailureStatus);
    }
    const std::lock_guard<std::mutex> hold(state.Lock);
    state.Held.push_back({type, context.category, text});
}

} // namespace

// QT_QPA_PLATFORM outranks both displays, and DISPLAY outranks WAYLAND_DISPLAY: with ":0" and
// "wayland-0" set, the text names ":0". A variable set to nothing counts as not set.
std::string NoDisplayReason()
{
    const std::string platform = Environment("QT_QPA_PLATFORM");
    const std::string x11 = Environment("DISPLAY");
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    if (!platform.empty()) {
        return "the window system \"" + platform + "\" (QT_QPA_PLATFORM) cannot be started";
    }
    if (x11.empty() && wayland.empty()) {
        return "there is no display (DISPLAY and WAYLAND_DISPLAY are not set); velmora-cli works without one";
    }
    return "the display \"" + (x11.empty() ? wayland : x11) + "\" cannot be reached";
}

WindowSystemStartGuard::WindowSystemStartGuard(int failureStatus)
{
    GuardState& state = State();
    // Status and reason are stored before the handler goes in, because a fatal message may arrive
    // from then on and HoldOrEnd reads both.
    state.FailureStatus = failureStatus;
    state.Reason = NoDisplayReason();
    state.Previous = qInstallMessageHandler(HoldOrEnd);
}

WindowSystemStartGuard::~WindowSystemStartGuard()
{
    GuardState& state = State();
    qInstallMessageHandler(state.Previous);
    std::vector<HeldMessage> held;
    {
        // The messages are swapped out under the lock and replayed after its release, so the
        // earlier handler never runs while it is held.
        const std::lock_guard<std::mutex> hold(state.Lock);
        held.swap(state.Held);
    }
    for (const HeldMessage& message : held) {
        // File, line and function were not kept, so the replayed context carries only the
        // category.
        const QMessageLogContext context(nullptr, 0, nullptr, message.Category);
        if (state.Previous != nullptr) {
            state.Previous(message.Type, context, message.Text);
        }
    }
}

} // namespace velmora
