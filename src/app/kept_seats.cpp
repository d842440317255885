// The seats this machine holds in rooms of a relay: each room's file, named by its code, under
// $XDG_STATE_HOME/shellduel/rooms (~/.local/state when that is not set), readable by this user
// only, holds a line for every seat a game of this machine took there (the opener and the friend
// may both play here), read and written under a lock.
#include "app/kept_seats.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/seat_text.h"
#include "network/room_code.h"

namespace app {

namespace {

constexpr std::size_t kLongestSeatsFile = 4096;

std::optional<std::filesystem::path> roomsFolder() {
    const char* const state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::filesystem::path(state) / "shellduel" / "rooms";
    }
    const char* const home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "state" / "shellduel" / "rooms";
    }
    return std::nullopt;
}

// The file of the room's seats; none for a text that is no room's code, which names no file.
std::optional<std::filesystem::path> seatsFile(const std::string& code) {
    if (!network::isRoomCode(code)) {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> folder = roomsFolder();
    if (!folder) {
        return std::nullopt;
    }
    return *folder / code;
}

// One seat's line: the process id of the game that holds it, a space and the seat's text.
struct SeatLine {
    int pid = 0;
    KeptSeat seat;
};

std::optional<SeatLine> readLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    SeatLine read;
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(line.data(), line.data() + first, read.pid);
    if (error != std::errc() || end != line.data() + first || read.pid <= 0) {
        return std::nullopt;
    }
    std::optional<KeptSeat> seat = readSeatText(line.substr(first + 1));
    if (!seat) {
        return std::nullopt;
    }
    read.seat = std::move(*seat);
    return read;
}

std::string lineOf(const SeatLine& line) {
    return std::to_string(line.pid) + ' ' + seatText(line.seat) + '\n';
}

// Whether the game of that process still runs: its seat is its own, not one to return to.
bool stillPlaying(int pid) {
    return pid == getpid() || kill(pid, 0) == 0 || errno == EPERM;
}

// The room's file, open and locked for as long as it lives.
class SeatsFile {
public:
    SeatsFile(const std::filesystem::path& path, bool writing) {
        descriptor_ = writing
                          ? open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR)
                          : open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor_ >= 0 && flock(descriptor_, writing ? LOCK_EX : LOCK_SH) != 0) {
            close(descriptor_);
            descriptor_ = -1;
        }
    }
    ~SeatsFile() {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }
    SeatsFile(const SeatsFile&) = delete;
    SeatsFile& operator=(const SeatsFile&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }

    std::vector<SeatLine> lines() const {
        std::string text(kLongestSeatsFile, '\0');
        const ssize_t got = pread(descriptor_, text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        std::vector<SeatLine> read;
        std::string_view rest = text;
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            if (std::optional<SeatLine> line = readLine(rest.substr(0, end))) {
                read.push_back(std::move(*line));
            }
            rest.remove_prefix(end + 1);
        }
        return read;
    }

    bool write(const std::vector<SeatLine>& lines) const {
        std::string text;
        for (const SeatLine& line : lines) {
            text += lineOf(line);
        }
        return fchmod(descriptor_, S_IRUSR | S_IWUSR) == 0 && ftruncate(descriptor_, 0) == 0 &&
               pwrite(descriptor_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    }

private:
    int descriptor_ = -1;
};

}  // namespace

std::optional<KeptSeat> keptSeat(const std::string& code) {
    const std::optional<std::filesystem::path> path = seatsFile(code);
    if (!path) {
        return std::nullopt;
    }
    const SeatsFile file(*path, false);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    for (const SeatLine& line : file.lines()) {
        if (!stillPlaying(line.pid)) {
            return line.seat;
        }
    }
    return std::nullopt;
}

void keepSeat(const std::string& code, const KeptSeat& seat) {
    const std::optional<std::filesystem::path> path = seatsFile(code);
    if (!path) {
        std::fprintf(stderr,
                     "shellduel: cannot keep the seat in room %s: neither HOME nor XDG_STATE_HOME names a "
                     "folder for it\n",
                     code.c_str());
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(path->parent_path(), error);
    // The secret is this player's alone: the folder and the file are for this user only.
    chmod(path->parent_path().c_str(), S_IRWXU);
    const SeatsFile file(*path, true);
    bool written = file.isOpen();
    if (written) {
        // This game's line, in place of the one of a game it returns for.
        std::vector<SeatLine> lines = file.lines();
        std::erase_if(lines, [&seat](const SeatLine& line) {
            return line.pid == getpid() || line.seat.secret == seat.secret;
        });
        lines.push_back(SeatLine{getpid(), seat});
        written = file.write(lines);
    }
    if (!written) {
        std::fprintf(stderr, "shellduel: cannot keep the seat in room %s in %s: %s\n", code.c_str(),
                     path->c_str(), std::strerror(errno));
    }
}

void forgetSeat(const std::string& code, const std::string& secret) {
    const std::optional<std::filesystem::path> path = seatsFile(code);
    if (!path) {
        return;
    }
    const SeatsFile file(*path, true);
    if (!file.isOpen()) {
        return;
    }
    std::vector<SeatLine> lines = file.lines();
    std::erase_if(lines, [&secret](const SeatLine& line) { return line.seat.secret == secret; });
    if (lines.empty()) {
        std::error_code ignored;
        std::filesystem::remove(*path, ignored);
    } else {
        file.write(lines);
    }
}

}  // namespace app
