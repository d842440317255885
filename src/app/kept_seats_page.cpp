// The seat the page holds in a room of the relay that serves it, kept in the tab's sessionStorage:
// a reload of the page returns to it, and no other tab sees it.
#include "app/kept_seats.h"
#include "app/seat_text.h"
#include "hosts/web/session_store.h"

namespace app {

namespace {

std::string keyOf(const std::string& code) {
    return "shellduel-seat-" + code;
}

}  // namespace

std::optional<KeptSeat> keptSeat(const std::string& code) {
    const std::optional<std::string> text = hosts::web::sessionItem(keyOf(code));
    return text ? readSeatText(*text) : std::nullopt;
}

void keepSeat(const std::string& code, const KeptSeat& seat) {
    hosts::web::keepSessionItem(keyOf(code), seatText(seat));
    // The opener asked for a NEW room: from now on its address is the room's own.
    hosts::web::addressRoom(code);
}

void forgetSeat(const std::string& code, const std::string& secret) {
    const std::optional<KeptSeat> kept = keptSeat(code);
    if (kept && kept->secret == secret) {
        hosts::web::dropSessionItem(keyOf(code));
    }
}

}  // namespace app
