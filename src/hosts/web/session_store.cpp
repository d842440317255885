// What the page keeps for as long as its tab lives, a reload included: the browser's sessionStorage.
#include "hosts/web/session_store.h"

#include <emscripten/emscripten.h>

namespace hosts::web {

namespace {

// Every call is guarded: a browser that keeps nothing for the page (storage turned off) throws.
// The item's length in bytes, -1 for none; then the item itself, copied in.
EM_JS(int, page_session_item_length, (const char* key), {
    try {
        const value = sessionStorage.getItem(UTF8ToString(key));
        return value == null ? -1 : lengthBytesUTF8(value);
    } catch (error) {
        return -1;
    }
});
EM_JS(void, page_session_item, (const char* key, char* out, int size), {
    try {
        stringToUTF8(sessionStorage.getItem(UTF8ToString(key)) || "", out, size);
    } catch (error) {
        stringToUTF8("", out, size);
    }
});
EM_JS(void, page_keep_session_item, (const char* key, const char* value), {
    try {
        sessionStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    } catch (error) {
    }
});
EM_JS(void, page_drop_session_item, (const char* key), {
    try {
        sessionStorage.removeItem(UTF8ToString(key));
    } catch (error) {
    }
});
EM_JS(void, page_address_room, (const char* code), {
    const query = new URLSearchParams(location.search);
    query.set("room", UTF8ToString(code));
    query.delete("time");
    history.replaceState(history.state, "", "?" + query.toString() + location.hash);
});

}  // namespace

std::optional<std::string> sessionItem(std::string_view key) {
    const std::string name(key);
    const int length = page_session_item_length(name.c_str());
    if (length < 0) {
        return std::nullopt;
    }
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    page_session_item(name.c_str(), value.data(), length + 1);
    value.resize(static_cast<std::size_t>(length));
    return value;
}

void keepSessionItem(std::string_view key, std::string_view value) {
    page_keep_session_item(std::string(key).c_str(), std::string(value).c_str());
}

void dropSessionItem(std::string_view key) {
    page_drop_session_item(std::string(key).c_str());
}

void addressRoom(std::string_view code) {
    page_address_room(std::string(code).c_str());
}

}  // namespace hosts::web
