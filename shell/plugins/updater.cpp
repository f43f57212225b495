#include "shell/plugins/updater.h"

#include <glib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "shell/plugins/guarded.h"
#include "shell/plugins/http_get.h"
#include "shell/plugins/installer.h"
#include "shell/plugins/minisign.h"
#include "shell/plugins/semver.h"
#include "shell/plugins/update_manifest.h"
#include "shell/url_rules.h"

namespace shell {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t max_manifest_bytes = 1 << 20;
constexpr std::uint64_t max_package_bytes = std::uint64_t{1} << 30;
constexpr std::size_t kept_offers = 16;

struct offer {
    update_manifest manifest;
    minisign::signature signature;
    fs::path downloaded;  // set once the package arrived and matched its signature
};

struct updater_state {
    updater_settings settings;
    semver current;
    std::optional<minisign::public_key> key;
    std::mutex mutex;
    int next_rid = 1;
    std::map<int, offer> offers;
};

using state_ptr = std::shared_ptr<updater_state>;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

result<std::vector<std::pair<std::string, std::string>>> read_headers(const json& args) {
    std::vector<std::pair<std::string, std::string>> headers;
    auto it = args.find("headers");
    if (it == args.end() || it->is_null()) return headers;
    if (!it->is_object()) return make_error("`headers` must be an object of texts");
    for (const auto& [name, value] : it->items()) {
        if (!value.is_string()) return make_error("header `" + name + "` must be text");
        headers.emplace_back(name, value.get<std::string>());
    }
    return headers;
}

result<void> check_check_args(const json& args) {
    if (!args.is_object()) return make_error("check expects an object of options");
    if (auto t = args.find("timeout");
        t != args.end() && !t->is_null() && (!t->is_number() || t->get<double>() < 0))
        return make_error("`timeout` must be a number of milliseconds");
    if (auto headers = read_headers(args); !headers) return headers.failure();
    return {};
}

result<void> check_rid_args(const json& args) {
    if (!args.is_object() || !args.contains("rid") || !args["rid"].is_number_integer())
        return make_error("`rid` must be the number a check answered");
    if (auto e = args.find("onEvent"); e != args.end() && !e->is_null() && !e->is_string())
        return make_error("`onEvent` must be an event name");
    return {};
}

result<int> lookup_offer(updater_state& state, const json& args, offer& copy) {
    int rid = args["rid"].get<int>();
    std::lock_guard lock(state.mutex);
    auto it = state.offers.find(rid);
    if (it == state.offers.end())
        return make_error("no update with rid " + std::to_string(rid) + "; check first");
    copy = it->second;
    return rid;
}

json describe(const updater_state& state, int rid, const update_manifest& manifest) {
    json out{{"rid", rid}, {"version", manifest.version}, {"currentVersion", state.settings.current_version}};
    if (manifest.notes) out["body"] = *manifest.notes;
    if (manifest.date) out["date"] = *manifest.date;
    return out;
}

result<update_manifest> fetch_manifest(const updater_state& state, const http_get_request& base) {
    error last = make_error("no update endpoint is configured");
    for (const auto& endpoint : state.settings.endpoints) {
        http_get_request request = base;
        request.url = endpoint;
        auto body = http_get_text(request);
        if (!body) {
            last = body.failure();
            continue;
        }
        auto manifest = parse_update_manifest(*body, host_platform());
        if (!manifest) {
            last = manifest.failure();
            continue;
        }
        return manifest;
    }
    return last;
}

result<json> run_check(updater_state& state, const command_call& call) {
    if (!state.key) return make_error("no update public key is configured");
    http_get_request request;
    request.allow_loopback_http = state.settings.allow_loopback_http;
    request.max_bytes = max_manifest_bytes;
    if (auto t = call.args.find("timeout"); t != call.args.end() && t->is_number())
        request.timeout_ms = static_cast<int>(t->get<double>());
    request.headers = read_headers(call.args).value();

    auto manifest = fetch_manifest(state, request);
    if (!manifest) return manifest.failure();
    if (compare_semver(parse_semver(manifest->version).value(), state.current) <= 0) return json(nullptr);
    if (auto allowed = check_update_url(manifest->url, state.settings.allow_loopback_http); !allowed)
        return allowed.failure();
    auto signature = minisign::parse_signature(manifest->signature);
    if (!signature) return make_error("update manifest: " + signature.error_message());

    std::lock_guard lock(state.mutex);
    int rid = state.next_rid++;
    state.offers[rid] = offer{*manifest, *signature, {}};
    while (state.offers.size() > kept_offers) state.offers.erase(state.offers.begin());
    return describe(state, rid, *manifest);
}

struct progress_channel {
    app_handle& app;
    std::string event;
    void send(const char* kind, json data = nullptr) const {
        if (event.empty()) return;
        json message{{"event", kind}};
        if (!data.is_null()) message["data"] = std::move(data);
        app.emit(event, message);
    }
};

result<fs::path> download_verified(updater_state& state, const offer& chosen,
                                   const progress_channel& channel) {
    fs::path folder = default_install_root() / "downloads";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return make_error("could not create " + folder.string() + ": " + ec.message());
    fs::path file = folder / ("quelt-desk-" + chosen.manifest.version + "-" +
                              std::to_string(g_get_monotonic_time()) + ".tar.gz");
    std::unique_ptr<std::FILE, file_closer> out(std::fopen(file.c_str(), "wb"));
    if (!out) return make_error("could not write " + file.string());

    minisign::stream_verifier verifier(*state.key, chosen.signature);
    http_get_request request;
    request.url = chosen.manifest.url;
    request.allow_loopback_http = state.settings.allow_loopback_http;
    request.max_bytes = max_package_bytes;
    auto fetched = http_get(
        request,
        [&](std::optional<std::uint64_t> length) {
            json data = json::object();
            if (length) data["contentLength"] = *length;
            channel.send("Started", std::move(data));
        },
        [&](minisign::bytes chunk) -> result<void> {
            if (std::fwrite(chunk.data(), 1, chunk.size(), out.get()) != chunk.size())
                return make_error("could not write " + file.string());
            verifier.update(chunk);
            channel.send("Progress", json{{"chunkLength", chunk.size()}});
            return {};
        });
    bool closed = std::fclose(out.release()) == 0;
    auto outcome = [&]() -> result<void> {
        if (!fetched) return fetched;
        if (!closed) return make_error("could not write " + file.string());
        if (auto ok = verifier.finish(); !ok)
            return make_error("update package refused: " + ok.error_message());
        return {};
    }();
    if (!outcome) {
        fs::remove(file, ec);
        return outcome.failure();
    }
    channel.send("Finished");
    return file;
}

result<json> run_download(updater_state& state, const command_call& call) {
    if (!state.key) return make_error("no update public key is configured");
    offer chosen;
    auto rid = lookup_offer(state, call.args, chosen);
    if (!rid) return rid.failure();
    std::string event =
        call.args.value("onEvent", json(nullptr)).is_string() ? call.args["onEvent"].get<std::string>() : "";
    auto file = download_verified(state, chosen, progress_channel{call.app, event});
    if (!file) return file.failure();
    std::lock_guard lock(state.mutex);
    if (auto it = state.offers.find(*rid); it != state.offers.end()) it->second.downloaded = *file;
    return json(nullptr);
}

result<json> run_install(updater_state& state, const command_call& call) {
    offer chosen;
    auto rid = lookup_offer(state, call.args, chosen);
    if (!rid) return rid.failure();
    if (chosen.downloaded.empty())
        return make_error("update " + std::to_string(*rid) + " has not been downloaded");
    auto program = install_package(default_install_root(), chosen.downloaded, chosen.manifest.version);
    std::error_code ec;
    fs::remove(chosen.downloaded, ec);
    {
        std::lock_guard lock(state.mutex);
        if (auto it = state.offers.find(*rid); it != state.offers.end()) it->second.downloaded.clear();
    }
    if (!program) return program.failure();
    set_restart_program(program->string());
    return json(nullptr);
}

result<json> run_download_and_install(updater_state& state, const command_call& call) {
    if (auto downloaded = run_download(state, call); !downloaded) return downloaded;
    return run_install(state, call);
}

// An empty endpoint or key is a build without updates configured: checks then answer why.
result<void> check_settings(updater_settings& settings, updater_state& state) {
    std::erase(settings.endpoints, std::string());
    for (const auto& endpoint : settings.endpoints)
        if (auto ok = check_update_url(endpoint, settings.allow_loopback_http); !ok) return ok;
    auto current = parse_semver(settings.current_version);
    if (!current) return make_error("updater: current version " + current.error_message());
    state.current = *current;
    if (!settings.public_key.empty()) {
        auto key = minisign::parse_public_key(settings.public_key);
        if (!key) return make_error("updater: " + key.error_message());
        state.key = *key;
    }
    return {};
}

template <class Run>
command make_command(const state_ptr& state, const char* name, Run run, argument_check check) {
    return command{plugins::guarded(std::string("plugin:updater|") + name,
                                    [state, run](const command_call& call) { return run(*state, call); }),
                   std::move(check), thread_affinity::pool};
}

}  // namespace

result<plugin> make_updater_plugin(updater_settings settings) {
    auto state = std::make_shared<updater_state>();
    if (auto ok = check_settings(settings, *state); !ok) return ok.failure();
    state->settings = std::move(settings);

    plugin p{"updater", {}};
    p.commands.emplace("check", make_command(state, "check", run_check, check_check_args));
    p.commands.emplace("download", make_command(state, "download", run_download, check_rid_args));
    p.commands.emplace("install", make_command(state, "install", run_install, check_rid_args));
    p.commands.emplace("download_and_install",
                       make_command(state, "download_and_install", run_download_and_install, check_rid_args));
    return p;
}

}  // namespace shell
