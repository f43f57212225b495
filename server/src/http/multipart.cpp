/*
 * Finds one named part in a multipart/form-data body without copying its bytes. find_form_part()
 * takes the boundary from the content type, then goes from delimiter to delimiter and reads the
 * header lines of each part until the name matches. The helpers return views into their input,
 * with an empty view for a value that is missing or unusable. The body must outlive the returned
 * part.
 */
#include "http/multipart.h"

namespace quelt::http {
namespace {

std::string_view param(std::string_view header, std::string_view name) {
    std::string needle = std::string(name) + "=\"";
    for (size_t at = header.find(needle); at != std::string_view::npos; at = header.find(needle, at + 1)) {
        // Without this check, a search for name=" would also match the end of filename=".
        if (at != 0 && header[at - 1] != ' ' && header[at - 1] != ';') continue;
        auto start = at + needle.size();
        auto end = header.find('"', start);
        if (end == std::string_view::npos) return {};
        return header.substr(start, end - start);
    }
    return {};
}

std::string_view boundary_of(std::string_view content_type) {
    if (content_type.rfind("multipart/form-data", 0) != 0) return {};
    auto at = content_type.find("boundary=");
    if (at == std::string_view::npos) return {};
    auto b = content_type.substr(at + 9);
    if (auto semi = b.find(';'); semi != std::string_view::npos) b = b.substr(0, semi);
    if (b.size() >= 2 && b.front() == '"' && b.back() == '"') b = b.substr(1, b.size() - 2);
    // 70 characters is the longest boundary MIME allows; a longer one counts as none, and no part
    // is found.
    return b.size() > 70 ? std::string_view{} : b;
}

// name must be given in lower case, because only the header text is lowered before comparing.
std::string_view header_value(std::string_view head, std::string_view name) {
    size_t line = 0;
    while (line < head.size()) {
        auto end = head.find("\r\n", line);
        auto text = head.substr(line, end == std::string_view::npos ? std::string_view::npos : end - line);
        if (text.size() > name.size() && text[name.size()] == ':') {
            bool same = true;
            for (size_t i = 0; i < name.size(); ++i)
                same = same && std::tolower(static_cast<unsigned char>(text[i])) == name[i];
            if (same) {
                auto value = text.substr(name.size() + 1);
                while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
                return value;
            }
        }
        if (end == std::string_view::npos) break;
        line = end + 2;
    }
    return {};
}

}  // namespace

std::optional<form_part> find_form_part(std::string_view content_type, std::string_view body,
                                        std::string_view field) {
    auto boundary = boundary_of(content_type);
    if (boundary.empty()) return std::nullopt;
    std::string delimiter = "--" + std::string(boundary);
    auto at = body.find(delimiter);
    while (at != std::string_view::npos) {
        auto head_start = at + delimiter.size();
        if (body.substr(head_start, 2) == "--") return std::nullopt;  // the closing delimiter
        head_start += 2;                                              // CRLF after the delimiter
        // In a body cut off right after the delimiter, head_start lies past the end; find() then
        // returns npos and no part is returned.
        auto head_end = body.find("\r\n\r\n", head_start);
        if (head_end == std::string_view::npos) return std::nullopt;
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for along with
        // it and stays out of the part's bytes.
        auto next = body.find("\r\n" + delimiter, head_end + 4);
        if (next == std::string_view::npos) return std::nullopt;
        auto head = body.substr(head_start, head_end - head_start);
        auto disposition = header_value(head, "content-disposition");
        if (param(disposition, "name") == field) {
            // The content starts 4 bytes after head_end: with head_end 100 and next 150 it runs
            // from 104 and has 46 bytes.
            return form_part{std::string(param(disposition, "filename")),
                             std::string(header_value(head, "content-type")),
                             body.substr(head_end + 4, next - head_end - 4)};
        }
        // Skips the CRLF, so that at points to the delimiter's dashes again, as the top of the
        // loop expects.
        at = next + 2;
    }
    return std::nullopt;
}

}  // namespace quelt::http
