// The keys file of a headless run, read a piece at a time as the game asks for keys.
#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace app {

class KeysFile final : public std::streambuf {
public:
    // "-" is standard input. Opens the file, so that a file that cannot be read (missing, a
    // folder, a closed standard input) shows in error() before the run starts; nothing is read
    // until the game asks for a key, so a game over the network connects before the first key.
    explicit KeysFile(const std::string& path);
    ~KeysFile() override;
    KeysFile(const KeysFile&) = delete;
    KeysFile& operator=(const KeysFile&) = delete;

    // Why the file could not be read, as the C library says it; empty while it can.
    const std::string& error() const { return error_; }
    // Whether a read would answer at once (bytes, the end, a fault or a stop signal), waiting at
    // most `milliseconds` for it.
    bool readable(int milliseconds);

protected:
    int_type underflow() override;

private:
    int descriptor_ = -1;
    bool own_ = false;
    std::string error_;
    std::array<char, 65536> buffer_{};
};

}  // namespace app
