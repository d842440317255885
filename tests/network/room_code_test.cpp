// The relay's messages about rooms and seats: the secret's signs, the opening and the return, each
// written one way and read back the same, and every other text refused.
#include "network/room_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace network {
namespace {

// Turns a secret's bytes into text and back into a check, then carries that text in the relay's
// two messages. roomOpening pairs it with a room code and readRoomOpening takes both out again;
// returnMessage and secretOfReturn do the same for the secret alone. The bytes 0, 1, 2 and so on
// given here make a misplaced byte visible. The refusal tests alter the accepted texts slightly
// and expect no result.
SecretBits counting() {
    SecretBits bits{};
    for (std::size_t at = 0; at < bits.size(); ++at) {
        bits[at] = static_cast<std::uint8_t>(at);
    }
    return bits;
}

TEST(RoomSecrets, AreBase64UrlWithoutPadding) {
    SecretBits high{};
    high.fill(0xFF);
    SecretBits signs{};
    signs[0] = 0xFB;
    signs[1] = 0xFF;
    // The 128 bits take 22 signs of 6 bits, leaving 4 spare bits that must be zero. With 0x0F as
    // the last byte, its low bits 11 become 110000, which is 48, or "w". Bytes 0xFB 0xFF 0x00 give
    // 62, 63, 60 and 0, written "-_8A", which covers both signs peculiar to the URL alphabet.
    const std::vector<std::pair<SecretBits, std::string>> cases = {
        {SecretBits{}, "AAAAAAAAAAAAAAAAAAAAAA"},
        {counting(), "AAECAwQFBgcICQoLDA0ODw"},
        {high, "_____________________w"},
        {signs, "-_8AAAAAAAAAAAAAAAAAAA"},
    };
    for (const auto& [bits, text] : cases) {
        EXPECT_EQ(secretText(bits), text);
        EXPECT_TRUE(isSecret(text)) << text;
    }
}

TEST(RoomSecrets, OnlyWhatIsWrittenIsASecret) {
    // The text ending in "x" differs from the accepted one only in a spare bit. Taking it would
    // give one secret two spellings.
    for (const std::string text : {
             "",
             "AAECAwQFBgcICQoLDA0OD",    // 21 signs
             "AAECAwQFBgcICQoLDA0ODwA",  // 23
             "AAECAwQFBgcICQoLDA0ODx",   // the last sign's spare bits set
             "AAECAwQFBgcICQoLDA0O+w",   // base64's own alphabet, not the URL's
             "AAECAwQFBgcICQoLDA0O/w",
             "AAECAwQFBgcICQoLDA0ODw==",
             "AAECAwQFBgcICQoLDA0 Dw",
         }) {
        EXPECT_FALSE(isSecret(text)) << text;
    }
}

TEST(RoomOpenings, AreWrittenAndReadBack) {
    const std::string secret = secretText(counting());
    const std::string text = roomOpening({"K7ZQ2M", secret});
    EXPECT_EQ(text, "room K7ZQ2M AAECAwQFBgcICQoLDA0ODw");
    const std::optional<RoomOpening> read = readRoomOpening(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->code, "K7ZQ2M");
    EXPECT_EQ(read->secret, secret);
    EXPECT_EQ(returnMessage(secret), "back AAECAwQFBgcICQoLDA0ODw");
    EXPECT_EQ(secretOfReturn(returnMessage(secret)), secret);
}

TEST(RoomOpenings, AnyOtherTextIsRefused) {
    // "K7ZQ2" with 23 signs after it is as long as a correct opening, so the fields must be
    // measured singly and not by total length.
    for (const std::string text : {
             "room K7ZQ2M",
             "room K7ZQ2M ",
             "room K7ZQ2M  AAECAwQFBgcICQoLDA0ODw",
             "room K7ZQ2M AAECAwQFBgcICQoLDA0ODw ",
             "room k7zq2m AAECAwQFBgcICQoLDA0ODw",
             "room K7ZQ20 AAECAwQFBgcICQoLDA0ODw",
             "room K7ZQ2 AAECAwQFBgcICQoLDA0ODwA",
             "room K7ZQ2M AAECAwQFBgcICQoLDA0ODx",
             "ROOM K7ZQ2M AAECAwQFBgcICQoLDA0ODw",
             "back AAECAwQFBgcICQoLDA0ODw",
         }) {
        EXPECT_FALSE(readRoomOpening(text).has_value()) << text;
    }
    // An opening is no return: the word in front decides, in lower case only, with a single space
    // after it.
    for (const std::string text : {
             "back",
             "back ",
             "back  AAECAwQFBgcICQoLDA0ODw",
             "back AAECAwQFBgcICQoLDA0ODw ",
             "back AAECAwQFBgcICQoLDA0ODx",
             "BACK AAECAwQFBgcICQoLDA0ODw",
             "room K7ZQ2M AAECAwQFBgcICQoLDA0ODw",
         }) {
        EXPECT_FALSE(secretOfReturn(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace network
