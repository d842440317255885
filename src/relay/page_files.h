// The web page's static files, read once at start-up and kept in memory, each also compressed
// with gzip for the browsers that take it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace relay {

struct PageFile {
    std::string type;  // its Content-Type
    std::string plain;
    std::string gzipped;  // empty when compressing gains nothing
};

class PageFiles {
public:
    // No files: the relay pairs players and serves no page.
    PageFiles() = default;
    // The regular files at the top of `folder`; a file NAME.gz beside NAME is taken as its
    // compressed form. None, with the reason in `error`, when the folder cannot be read or holds
    // no index.html.
    static std::optional<PageFiles> read(const std::filesystem::path& folder, std::string& error);

    // The file at a request's path ("/" is the index); none for any other path.
    const PageFile* find(std::string_view target) const;
    std::size_t count() const { return files_.size(); }

private:
    std::map<std::string, PageFile, std::less<>> files_;
};

// The gzip form of `data`; empty when zlib fails.
std::string gzip(std::string_view data);

}  // namespace relay
