#include <cctype>
#include <fstream>
#include <sstream>

#include "updates/routes.h"

namespace quelt::updates {
namespace {

// Only plain file names: no separators, no leading dot, so nothing outside the directory is reachable.
bool plain_file_name(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

std::string media_type(const std::filesystem::path& file) {
    auto ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".sig" || ext == ".minisig" || ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

http::response download(context& ctx) {
    const auto& dir = ctx.svc.config.updates_dir;
    const auto& name = ctx.param("name");
    if (dir.empty() || !plain_file_name(name)) return http::error_response(404, "Not found");
    auto file = dir / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return http::error_response(404, "Not found");
    std::ifstream in(file, std::ios::binary);
    if (!in) return http::error_response(404, "Not found");
    std::ostringstream content;
    content << in.rdbuf();
    http::response res;
    res.body = content.str();
    res.set_header("Content-Type", media_type(file));
    res.set_header("Cache-Control", "no-cache");
    return res;
}

}  // namespace

void register_routes(router& r) { r.get("/downloads/desk/updater/{name}", guard::none, download); }

}  // namespace quelt::updates
