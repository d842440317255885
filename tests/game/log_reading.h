// Reading the game log back in tests: a log file and the fields of its lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace game_test {

// A log file that can be read back while the log still holds it open.
class LogFile {
public:
    LogFile()
        : path_(testing::TempDir() + "game_log_" + std::to_string(::getpid()) + "_" +
                std::to_string(counter_++) + ".jsonl") {
        file_ = std::fopen(path_.c_str(), "w");
    }
    ~LogFile() {
        std::fclose(file_);
        std::remove(path_.c_str());
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    std::FILE* file() const { return file_; }
    std::vector<std::string> lines() const {
        std::ifstream in(path_);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

private:
    static inline int counter_ = 0;
    std::string path_;
    std::FILE* file_ = nullptr;
};

// The text of a field: from after `"name":` up to the next top-level comma or the closing brace.
inline std::string field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t start = line.find(key);
    if (start == std::string::npos) {
        return "<missing>";
    }
    std::size_t end = start + key.size();
    int depth = 0;
    bool inText = false;
    for (; end < line.size(); ++end) {
        const char c = line[end];
        if (inText) {
            if (c == '\\') {
                ++end;
            } else if (c == '"') {
                inText = false;
            }
            continue;
        }
        if (c == '"') {
            inText = true;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if ((c == ',' || c == '}') && depth == 0) {
            break;
        }
    }
    return line.substr(start + key.size(), end - start - key.size());
}

inline std::vector<std::string> items(const std::string& array) {
    std::vector<std::string> result;
    std::stringstream in(array.substr(1, array.size() - 2));
    for (std::string item; std::getline(in, item, ',');) {
        result.push_back(item);
    }
    return result;
}

// The lines of one event, in the order written.
inline std::vector<std::string> events(const std::vector<std::string>& lines, const std::string& event) {
    std::vector<std::string> result;
    for (const std::string& line : lines) {
        if (field(line, "event") == "\"" + event + "\"") {
            result.push_back(line);
        }
    }
    return result;
}

}  // namespace game_test
