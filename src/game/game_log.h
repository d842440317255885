// The game log: one JSON object per line for every battle, turn and battle end.
#pragma once

#include <cstdio>

namespace game {

// Writes nothing when it has no file. Every line is flushed as it is written.
class GameLog {
public:
    explicit GameLog(std::FILE* file = nullptr) : file_(file) {}
    bool enabled() const { return file_ != nullptr; }
    std::FILE* file() const { return file_; }

private:
    std::FILE* file_;
};

}  // namespace game
