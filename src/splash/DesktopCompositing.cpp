// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash/DesktopCompositing.h"

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace velmora::splash {

namespace {

// xcb hands its replies over to be freed with free().
template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// Ties a reply to free(); a null reply is allowed, as unique_ptr then skips the deleter.
template <class Reply>
XcbReply<Reply> Owned(Reply* reply)
{
    return XcbReply<Reply>(reply, &std::free);
}

// A compositing manager announces itself by owning the selection _NET_WM_CM_S<screen>.
bool X11CompositorRunning(xcb_connection_t* connection)
{
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    // The selection is per screen: with two screens, _NET_WM_CM_S0 and _NET_WM_CM_S1 are tried,
    // and one owner is enough.
    for (int screen = 0; screen < screens; ++screen) {
        const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screen);
        // The 1 asks only for an existing atom, so a name nobody has interned comes back as
        // XCB_ATOM_NONE instead of being created. Waiting for the reply costs a round trip to the
        // server.
        const auto atom = Owned(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.constData()),
            nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE) {
            continue;
        }
        const auto owner = Owned(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
        if (owner && owner->owner != XCB_WINDOW_NONE) {
            return true;
        }
    }
    return false;
}

} // namespace

bool DesktopBlendsWindows()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    // The connection belongs to Qt and must not be closed here; without one the answer is false,
    // as if no compositor ran.
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection()) {
            return X11CompositorRunning(connection);
        }
    }
    return false;
}

} // namespace velmora::splash
