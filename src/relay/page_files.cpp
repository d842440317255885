// The web page's static files, read once at start-up and kept in memory, each also compressed
// with gzip for the browsers that take it.
#include "relay/page_files.h"

#include <zlib.h>

#include <fstream>
#include <system_error>

namespace relay {

namespace {

// The match is exact, on the last extension alone, so "a.min.js" is a script. The server sends the
// result with nosniff, which keeps browsers from guessing: a script or style sheet whose extension
// is missing here goes out as octet-stream and is refused by them.
std::string typeOf(const std::filesystem::path& name) {
    const std::string extension = name.extension().string();
    if (extension == ".html") {
        return "text/html; charset=utf-8";
    }
    if (extension == ".js") {
        return "text/javascript; charset=utf-8";
    }
    if (extension == ".wasm") {
        return "application/wasm";
    }
    if (extension == ".css") {
        return "text/css; charset=utf-8";
    }
    if (extension == ".png") {
        return "image/png";
    }
    if (extension == ".svg") {
        return "image/svg+xml";
    }
    if (extension == ".json" || extension == ".webmanifest") {
        return "application/json";
    }
    if (extension == ".txt") {
        return "text/plain; charset=utf-8";
    }
    return "application/octet-stream";
}

std::optional<std::string> wholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::error_code fault;
    const std::uintmax_t size = std::filesystem::file_size(path, fault);
    if (fault) {
        return std::nullopt;
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // A file that shrank after its size was taken gives fewer bytes than asked for; it counts as
    // unreadable rather than being padded with zeros.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        return std::nullopt;
    }
    return data;
}

}  // namespace

std::string gzip(std::string_view data) {
    z_stream stream{};
    // 15 bits of window, and 16 more for gzip's header rather than zlib's.
    constexpr int kGzipWindow = 15 + 16;
    constexpr int kMemoryLevel = 8;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // The bound depends on the settings given to deflateInit2, so it is asked for after that call.
    // With this much room a single deflate with Z_FINISH can take the whole input, and no loop is
    // needed.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    // zlib takes the input through a non-const pointer but only reads it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Any status but Z_STREAM_END means the stream lacks its end, so the partial output is
    // dropped.
    return status == Z_STREAM_END ? out : std::string{};
}

std::optional<PageFiles> PageFiles::read(const std::filesystem::path& folder, std::string& error) {
    PageFiles page;
    std::error_code fault;
    std::filesystem::directory_iterator entries(folder, fault);
    if (fault) {
        error = "cannot read the page's folder " + folder.string() + ": " + fault.message();
        return std::nullopt;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::filesystem::path name = entry.path().filename();
        // A .gz file is never served under its own name; it is only looked up below, beside its
        // plain file. An entry whose kind cannot be told counts as not regular and is skipped too.
        if (!entry.is_regular_file(fault) || name.extension() == ".gz") {
            continue;
        }
        std::optional<std::string> data = wholeFile(entry.path());
        if (!data) {
            error = "cannot read the page's file " + entry.path().string();
            return std::nullopt;
        }
        PageFile file{typeOf(name), std::move(*data), {}};
        std::filesystem::path compressed = entry.path();
        // Appends to the whole name, so app.js leads to app.js.gz; replacing the extension would
        // give app.gz.
        compressed += ".gz";
        if (std::optional<std::string> ready = wholeFile(compressed)) {
            file.gzipped = std::move(*ready);
        } else {
            file.gzipped = gzip(file.plain);
        }
        // Gzip's header and trailer alone take 18 bytes, so a tiny file grows. An empty copy tells
        // the server to send the plain one, which also covers a gzip() that failed.
        if (file.gzipped.size() >= file.plain.size()) {
            file.gzipped.clear();
        }
        std::string served = "/";
        served += name.string();
        page.files_.emplace(std::move(served), std::move(file));
    }
    if (page.files_.find("/index.html") == page.files_.end()) {
        error = "no index.html in the page's folder " + folder.string();
        return std::nullopt;
    }
    return page;
}

const PageFile* PageFiles::find(std::string_view target) const {
    // Without a '?' find gives npos and the whole target stays. "/?room=CODE" is cut to "/", which
    // then leads to /index.html.
    const std::string_view path = target.substr(0, target.find('?'));
    const auto at = files_.find(path == "/" ? std::string_view("/index.html") : path);
    // The pointer reaches into the map, so it holds only while this object lives unchanged; the
    // server sends bodies straight from it without a copy.
    return at == files_.end() ? nullptr : &at->second;
}

}  // namespace relay
