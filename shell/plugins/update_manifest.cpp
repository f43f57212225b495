#include "shell/plugins/update_manifest.h"

#include "shell/plugins/semver.h"

namespace shell {
namespace {

result<std::string> text_field(const json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) return make_error(where + ": `" + name + "` is missing");
    if (!it->is_string()) return make_error(where + ": `" + name + "` must be text");
    return it->get<std::string>();
}

result<std::optional<std::string>> optional_text(const json& object, const char* name,
                                                 const std::string& where) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return make_error(where + ": `" + name + "` must be text");
    return std::optional<std::string>{it->get<std::string>()};
}

}  // namespace

std::string_view host_platform() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-unknown";
#endif
}

result<update_manifest> parse_update_manifest(std::string_view body, std::string_view platform) {
    const std::string where = "update manifest";
    json doc = json::parse(body, nullptr, false);
    if (doc.is_discarded()) return make_error(where + ": not valid JSON");
    if (!doc.is_object()) return make_error(where + ": expected an object");

    update_manifest out;
    auto version = text_field(doc, "version", where);
    if (!version) return version.failure();
    if (auto parsed = parse_semver(*version); !parsed)
        return make_error(where + ": " + parsed.error_message());
    out.version = *version;

    auto notes = optional_text(doc, "notes", where);
    if (!notes) return notes.failure();
    out.notes = *notes;
    auto date = optional_text(doc, "date", where);
    if (!date) return date.failure();
    out.date = *date;

    auto packages = doc.find("packages");
    if (packages == doc.end()) return make_error(where + ": `packages` is missing");
    if (!packages->is_object()) return make_error(where + ": `packages` must be an object");
    auto entry = packages->find(std::string(platform));
    if (entry == packages->end()) return make_error(where + ": no package for " + std::string(platform));
    if (!entry->is_object())
        return make_error(where + ": the " + std::string(platform) + " package must be an object");
    const std::string package_where = where + " package " + std::string(platform);
    auto url = text_field(*entry, "url", package_where);
    if (!url) return url.failure();
    auto signature = text_field(*entry, "signature", package_where);
    if (!signature) return signature.failure();
    out.url = *url;
    out.signature = *signature;
    return out;
}

}  // namespace shell
