// The connection a game over the network plays through: Boost.Beast on the desktop, the
// browser's WebSocket in the page. Both offer the same calls.
#pragma once

#if defined(__EMSCRIPTEN__)
#include "hosts/web/websocket_link.h"
#else
#include "hosts/network/websocket_link.h"
#endif

namespace app {

#if defined(__EMSCRIPTEN__)
namespace wire = hosts::web;
#else
namespace wire = hosts::network;
#endif

}  // namespace app
