/*
 * Saves a file offered by the interface into the user's download folder and raises a desktop
 * notification that can open that folder. A save passes through `check_save`, gets a cleaned name,
 * reserves an unused path, writes the bytes and only then notifies. The folder is remembered under
 * the notification's id, so that `on_action` can find it when the user clicks. A failed
 * notification does not fail the save.
 */
#include "downloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace quelt {
namespace {

constexpr size_t max_bytes = 64u * 1024 * 1024;
constexpr size_t max_name = 200;
constexpr int call_timeout_ms = 5000;
constexpr const char* notifications = "org.freedesktop.Notifications";

// Folders of the notifications raised here, by id, for their "Open folder" action.
struct shown_folders {
    // Needed because saves run on pool threads while the D-Bus signal arrives on another one.
    std::mutex mutex;
    std::map<guint32, std::string> by_id;
};

std::filesystem::path download_dir() {
    const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (xdg && *xdg) return xdg;
    // Used when no download folder is configured; `save` creates it if it is absent.
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

// The save handler reads `name` and `data` without testing them, so it relies on these checks for
// presence and type.
shell::result<void> check_save(const shell::json& args) {
    if (!args.is_object()) return shell::make_error("save expects an object");
    auto name = args.find("name");
    auto data = args.find("data");
    if (name == args.end() || !name->is_string() || name->get<std::string>().empty())
        return shell::make_error("a file needs a name");
    if (data == args.end() || !data->is_string() ||
        data->get<std::string>().find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") != std::string::npos)
        return shell::make_error("`data` must be base64 text");
    // Estimates the decoded size before any decoding: four characters count as three bytes.
    // Padding counts too, so "QQ==" measures 3 although it holds 1 byte.
    if (data->get<std::string>().size() / 4 * 3 > max_bytes)
        return shell::make_error("the file is over 64 MiB");
    return {};
}

// `write` may take only part of the data, so the loop moves on by what was accepted until nothing
// is left. An empty file succeeds without a call.
bool write_all(int fd, const guchar* bytes, gsize size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<gsize>(n);
    }
    return true;
}

void on_action(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* params,
               gpointer data) {
    auto* folders = static_cast<shown_folders*>(data);
    guint32 id = 0;
    const char* action = nullptr;
    // `&s` borrows the string from `params`, so it must not be freed.
    g_variant_get(params, "(u&s)", &id, &action);
    std::string folder;
    {
        std::lock_guard lock(folders->mutex);
        auto it = folders->by_id.find(id);
        // The signal also reports clicks on other programs' notifications. An id not recorded here
        // is ignored.
        if (it == folders->by_id.end()) return;
        // Copied so that the lock is free again before the file manager is launched.
        folder = it->second;
    }
    g_autofree char* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    if (uri) g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
}

// Returns the id given by the notification server, or nothing when there is no bus or the call
// fails. The caller passes that on as `notified`.
std::optional<guint32> notify_saved(GDBusConnection* bus, const std::filesystem::path& file) {
    if (!bus) return std::nullopt;
    // Pairs of key and label, ended by null. "default" stands for a click on the notification
    // itself, so that click and the button both open the folder.
    const char* actions[] = {"default", "Open folder", "open-folder", "Open folder", nullptr};
    std::string body = "Saved " + file.filename().string() + " in " + file.parent_path().string();
    GVariantBuilder hints;
    // `g_variant_new` consumes the builder through `a{sv}`, so it needs no clearing afterwards.
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Blocks for up to five seconds, which is one reason to keep `save` off the main thread. With
    // NO_AUTO_START a desktop without a running notification service fails the call and does not
    // start one.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, notifications, "/org/freedesktop/Notifications", notifications, "Notify",
        g_variant_new("(susss^asa{sv}i)", "Quelt Desk", 0u, "io.quelt.queltdesk", "Download complete",
                      body.c_str(), actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, call_timeout_ms, nullptr, nullptr);
    if (!reply) return std::nullopt;
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    return id;
}

}  // namespace

// Works in steps: cut everything up to the last slash or backslash, replace reserved characters,
// trim both ends, limit the length, check the encoding. "../a/.b?.txt. " becomes ".b?.txt. ", then
// ".b_.txt. " and finally "b_.txt".
std::string safe_file_name(const std::string& offered) {
    std::string base = offered.substr(
        offered.find_last_of("/\\") == std::string::npos ? 0 : offered.find_last_of("/\\") + 1);
    std::string out;
    // `unsigned char` keeps the bytes of non-ASCII letters above 0x7f; as signed values they would
    // pass for control characters.
    for (unsigned char ch : base) {
        if (ch < 0x20 || ch == 0x7f || ch == ':' || ch == '*' || ch == '?' || ch == '"' || ch == '<' ||
            ch == '>' || ch == '|')
            out.push_back('_');
        else
            out.push_back(static_cast<char>(ch));
    }
    size_t first = out.find_first_not_of(". ");
    out = first == std::string::npos ? std::string() : out.substr(first);
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    // The limit is in bytes and leaves room for the " (1)" that `create_unused` may add. An
    // extension of up to ten bytes, dot included, survives: 250 bytes ending in ".pdf" become 196
    // bytes plus ".pdf".
    if (out.size() > max_name) {
        auto dot = out.rfind('.');
        std::string ext = dot != std::string::npos && out.size() - dot <= 10 ? out.substr(dot) : "";
        out = out.substr(0, max_name - ext.size()) + ext;
    }
    // Must come after the cut, which can split a multi-byte character. Text that is not valid
    // UTF-8 is replaced as a whole.
    if (!g_utf8_validate(out.c_str(), static_cast<gssize>(out.size()), nullptr)) out = "download";
    return out.empty() ? "download" : out;
}

std::filesystem::path create_unused(const std::filesystem::path& dir, const std::string& name) {
    // Only the last dot splits the name: "a.tar.gz" is followed by "a.tar (1).gz". A name without
    // a dot, or with its only dot in front, has no extension.
    auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    for (int n = 0; n < 10000; ++n) {
        auto candidate = dir / (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + ext);
        // O_EXCL makes the existence test and the creation one step, so of two saves racing for a
        // name only one gets it.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Only a taken name is worth another try. A missing folder or a lack of rights would fail
        // for every number.
        if (errno != EEXIST) return {};
    }
    return {};
}

shell::plugin make_downloads_plugin(GDBusConnection* session_bus) {
    // Lives as long as the program: the signal subscription holds it.
    static auto* folders = new shown_folders();
    // Without a session bus files are still saved, only without notifications.
    if (session_bus) {
        g_dbus_connection_signal_subscribe(session_bus, notifications, notifications, "ActionInvoked",
                                           "/org/freedesktop/Notifications", nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, on_action, folders, nullptr);
    }
    shell::plugin plugin{"download", {}};
    plugin.commands.emplace(
        "save", shell::command{[session_bus](const shell::command_call& call) -> shell::result<shell::json> {
                                   gsize size = 0;
                                   g_autofree guchar* bytes =
                                       g_base64_decode(call.args["data"].get<std::string>().c_str(), &size);
                                   auto dir = download_dir();
                                   std::error_code ec;
                                   // An error is not reported here, because `create_unused` then
                                   // fails and its empty path gives the message.
                                   std::filesystem::create_directories(dir, ec);
                                   auto file = create_unused(
                                       dir, safe_file_name(call.args["name"].get<std::string>()));
                                   if (file.empty())
                                       return shell::make_error("could not create a file in " + dir.string());
                                   // Opens the empty file just reserved. There is no O_CREAT, so
                                   // if it has vanished in the meantime the save fails.
                                   int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                                   bool written = fd >= 0 && write_all(fd, bytes, size);
                                   // Some file systems report a failed write only on close, so
                                   // this result counts too.
                                   if (fd >= 0 && ::close(fd) != 0) written = false;
                                   if (!written) {
                                       // Removes the partial file, so a failed save leaves nothing
                                       // behind that looks complete.
                                       std::filesystem::remove(file, ec);
                                       return shell::make_error("could not write " + file.string());
                                   }
                                   auto id = notify_saved(session_bus, file);
                                   if (id) {
                                       std::lock_guard lock(folders->mutex);
                                       folders->by_id[*id] = dir.string();
                                   }
                                   return shell::json{{"path", file.string()},
                                                      {"name", file.filename().string()},
                                                      {"notified", id.has_value()}};
                               },
                               check_save, shell::thread_affinity::pool});
    return plugin;
}

}  // namespace quelt
