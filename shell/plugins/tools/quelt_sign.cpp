// Keys, signatures and update manifests for Quelt Desk packages.
//   quelt-sign keygen [--dir DIR] [--force]     new key pair in DIR (default ~/.config/quelt-desk-signing)
//   quelt-sign pubkey [--dir DIR]               the public-key build setting (base64)
//   quelt-sign sign [--dir DIR] [--comment TEXT] [--legacy] FILE     writes FILE.sig
//   quelt-sign verify --pubkey SETTING FILE     checks FILE.sig
//   quelt-sign manifest --version V --url URL --sig FILE [--notes T] [--date D] [--platform P]
// With QUELT_SIGNING_PASSWORD set, keygen encrypts the secret key under it and the others open it.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "shell/plugins/minisign.h"
#include "shell/plugins/update_manifest.h"

namespace fs = std::filesystem;
using namespace shell;

namespace {

struct options {
    std::string command;
    std::map<std::string, std::string> named;
    std::vector<std::string> positional;
    bool has(const std::string& name) const { return named.count(name) != 0; }
    std::string get(const std::string& name, std::string fallback = {}) const {
        auto it = named.find(name);
        return it == named.end() ? fallback : it->second;
    }
};

const std::map<std::string, bool> known_flags = {  // name → takes a value
    {"dir", true},    {"force", false},  {"comment", true}, {"legacy", false},
    {"pubkey", true}, {"version", true}, {"url", true},     {"sig", true},
    {"notes", true},  {"date", true},    {"platform", true}};

result<options> parse_args(int argc, char** argv) {
    if (argc < 2) return make_error("usage: quelt-sign keygen|pubkey|sign|verify|manifest [options]");
    options out{argv[1], {}, {}};
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (!arg.starts_with("--")) {
            out.positional.push_back(arg);
            continue;
        }
        auto flag = known_flags.find(arg.substr(2));
        if (flag == known_flags.end()) return make_error("unknown option " + arg);
        if (flag->second && i + 1 >= argc) return make_error(arg + " needs a value");
        out.named[flag->first] = flag->second ? argv[++i] : "";
    }
    return out;
}

fs::path key_dir(const options& opts) {
    if (opts.has("dir")) return opts.get("dir");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = config && *config ? fs::path(config) : fs::path(home ? home : ".") / ".config";
    return base / "quelt-desk-signing";
}

result<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return make_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

result<void> write_file(const fs::path& path, const std::string& text, mode_t mode) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out || !(out << text)) return make_error("cannot write " + path.string());
    }
    if (::chmod(path.c_str(), mode) != 0) return make_error("cannot set the mode of " + path.string());
    return {};
}

std::string signing_password() {
    const char* password = std::getenv("QUELT_SIGNING_PASSWORD");
    return password ? password : "";
}

result<minisign::secret_key> load_secret(const options& opts) {
    auto text = read_file(key_dir(opts) / "quelt-desk.key");
    if (!text) return text.failure();
    return minisign::parse_secret_key(*text, signing_password());
}

result<void> keygen(const options& opts) {
    fs::path dir = key_dir(opts);
    if (fs::exists(dir / "quelt-desk.key") && !opts.has("force"))
        return make_error((dir / "quelt-desk.key").string() + " exists; pass --force to replace it");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || ::chmod(dir.c_str(), 0700) != 0) return make_error("cannot create " + dir.string());
    auto key = minisign::generate_key();
    auto secret = minisign::secret_key_file(key, signing_password());
    if (!secret) return secret.failure();
    if (signing_password().empty())
        std::cerr << "quelt-sign: the key is not encrypted (set QUELT_SIGNING_PASSWORD to encrypt it)\n";
    if (auto ok = write_file(dir / "quelt-desk.key", *secret, 0600); !ok) return ok;
    if (auto ok =
            write_file(dir / "quelt-desk.pub", minisign::public_key_file(minisign::public_half(key)), 0644);
        !ok)
        return ok;
    std::cout << minisign::public_key_setting(minisign::public_half(key)) << "\n";
    return {};
}

result<void> pubkey(const options& opts) {
    auto key = load_secret(opts);
    if (!key) return key.failure();
    std::cout << minisign::public_key_setting(minisign::public_half(*key)) << "\n";
    return {};
}

result<void> sign(const options& opts) {
    if (opts.positional.size() != 1) return make_error("sign takes one file");
    auto key = load_secret(opts);
    if (!key) return key.failure();
    fs::path file = opts.positional[0];
    auto data = read_file(file);
    if (!data) return data.failure();
    std::string comment = opts.get("comment", "file:" + file.filename().string());
    if (comment.find('\n') != std::string::npos) return make_error("the comment must be one line");
    std::string sig = minisign::sign(*key, minisign::as_bytes(*data), comment, !opts.has("legacy"));
    return write_file(file.string() + ".sig", sig, 0644);
}

result<void> verify(const options& opts) {
    if (opts.positional.size() != 1 || !opts.has("pubkey"))
        return make_error("verify takes --pubkey and one file");
    auto key = minisign::parse_public_key(opts.get("pubkey"));
    if (!key) return key.failure();
    fs::path file = opts.positional[0];
    auto data = read_file(file);
    auto sig_text = read_file(file.string() + ".sig");
    if (!data || !sig_text) return make_error("cannot read " + file.string() + " or its .sig");
    auto sig = minisign::parse_signature(*sig_text);
    if (!sig) return sig.failure();
    if (auto ok = minisign::verify(*key, *sig, minisign::as_bytes(*data)); !ok) return ok;
    std::cout << "signature ok; trusted comment: " << sig->trusted_comment << "\n";
    return {};
}

result<void> manifest(const options& opts) {
    for (const char* needed : {"version", "url", "sig"})
        if (!opts.has(needed)) return make_error(std::string("manifest needs --") + needed);
    auto sig_text = read_file(opts.get("sig"));
    if (!sig_text) return sig_text.failure();
    if (auto sig = minisign::parse_signature(*sig_text); !sig) return sig.failure();
    json package{{"url", opts.get("url")}, {"signature", minisign::to_base64(minisign::as_bytes(*sig_text))}};
    json doc{{"version", opts.get("version")},
             {"packages", {{opts.get("platform", std::string(host_platform())), package}}}};
    if (opts.has("notes")) doc["notes"] = opts.get("notes");
    if (opts.has("date")) doc["date"] = opts.get("date");
    // Refuse to publish a manifest the updater would reject.
    if (auto parsed = parse_update_manifest(doc.dump(), opts.get("platform", std::string(host_platform())));
        !parsed)
        return parsed.failure();
    std::cout << doc.dump(2) << "\n";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    auto opts = parse_args(argc, argv);
    if (!opts) {
        std::cerr << "quelt-sign: " << opts.error_message() << "\n";
        return 2;
    }
    const std::map<std::string, result<void> (*)(const options&)> commands = {
        {"keygen", keygen}, {"pubkey", pubkey}, {"sign", sign}, {"verify", verify}, {"manifest", manifest}};
    auto command = commands.find(opts->command);
    if (command == commands.end()) {
        std::cerr << "quelt-sign: unknown command " << opts->command << "\n";
        return 2;
    }
    auto done = command->second(*opts);
    if (!done) {
        std::cerr << "quelt-sign: " << done.error_message() << "\n";
        return 1;
    }
    return 0;
}
