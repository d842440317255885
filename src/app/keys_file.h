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
    // Whether the keys can be read on at once: a whole line is here (or as much as the buffer
    // holds), or the end, a fault or a stop signal has come. Waits at most `milliseconds` for it,
    // reading what comes meanwhile, so a line that stalls halfway is not waited for in one read.
    bool readable(int milliseconds);

protected:
    int_type underflow() override;

private:
    // A line end in what is read already, or no room to read more.
    bool holdsLine() const;
    // Reads what has come after what is held; notes the end or a fault.
    void readMore();

    int descriptor_ = -1;
    bool own_ = false;
    std::string error_;
    bool ended_ = false;
    std::array<char, 65536> buffer_{};
};

}  // namespace app
