/*
 * Turns a customer's media message into a stored attachment. fetch reads the message's payload,
 * derives an object key from the message id and returns early when the store already holds that
 * key. Otherwise it asks the Graph API for the file's address, type and size, then streams the
 * bytes into an upload while counting and hashing them. The upload is committed only after the
 * size, hash and leading bytes have passed, so the checks must stay ahead of the commit. Failures
 * come back as refused, which is final, or later, which asks for another try.
 */
#include "channel/media.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>

#include "channel/bot.h"

namespace quelt::channel {
namespace {

using nlohmann::json;

constexpr uint64_t mebibyte = 1024 * 1024;

uint64_t limit_for(const std::string& kind) { return kind == "document" ? 100 * mebibyte : 16 * mebibyte; }

// The numbers must agree with message_body in reply_sender.cpp, which maps 3, 4 and 2 back to
// image, video and audio and treats the rest as a document.
int file_type_for(const std::string& kind) {
    if (kind == "image" || kind == "sticker") return 3;
    if (kind == "audio") return 2;
    if (kind == "video") return 4;
    return 1;
}

// A missing key, a value of another type and JSON that failed to parse all read as an empty
// string, so callers test for empty and nothing else.
std::string text_of(const json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

// A file name the object store and a download can carry: letters, digits, '.', '_' and '-'.
std::string safe_name(const std::string& given, const std::string& kind) {
    std::string out;
    for (char c : given) {
        // Works on bytes, not characters: a letter that takes two bytes in UTF-8 becomes two
        // underscores.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        out.push_back(plain ? c : '_');
    }
    while (!out.empty() && out.front() == '.') out.erase(0, 1);
    // Cuts from the front so that the extension survives: a 120-byte name loses its first 20
    // bytes.
    if (out.size() > 100) out.erase(0, out.size() - 100);
    // A name made of dots alone is empty by now and falls back to the kind, for example "image".
    return out.empty() ? kind : out;
}

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char would index outside the digits. The byte 0xA7 gives "a7".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string base64(std::string_view bytes) {
    // The length includes the terminating zero that sodium writes: a 32-byte hash needs 45 bytes
    // here, and the resize below leaves the 44 characters.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string origin_of(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    // The search starts after "://", so the slash it finds ends the host and port. Without one,
    // the whole address is the origin.
    auto end = url.find('/', scheme + 3);
    return url.substr(0, end);
}

media_result refused(std::string why) { return {std::nullopt, std::move(why), false}; }
media_result later(std::string why) { return {std::nullopt, std::move(why), true}; }

}  // namespace

bool accepted_media_type(const std::string& kind, const std::string& type) {
    static const std::vector<std::string> images = {"image/jpeg", "image/png", "image/webp"};
    static const std::vector<std::string> audio = {"audio/ogg", "audio/mpeg", "audio/aac",
                                                   "audio/mp4", "audio/amr",  "audio/wav"};
    static const std::vector<std::string> video = {"video/mp4", "video/3gpp"};
    static const std::vector<std::string> documents = {
        "application/pdf",
        "text/plain",
        "text/csv",
        "application/msword",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        "application/vnd.ms-excel",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
        "application/vnd.ms-powerpoint",
        "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    };
    // Parameters ("audio/ogg; codecs=opus") do not change the kind of file.
    auto bare = type.substr(0, type.find(';'));
    // The comparison is exact and case-sensitive.
    auto in = [&](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), bare) != list.end();
    };
    if (kind == "image" || kind == "sticker") return in(images);
    if (kind == "audio") return in(audio);
    if (kind == "video") return in(video);
    // A picture may also be sent as a document, and then gets the document size limit.
    if (kind == "document") return in(documents) || in(images);
    return false;
}

// Types without a signature listed here pass unchecked, so true does not mean the content was
// recognised.
bool looks_like(const std::string& type, std::string_view head) {
    // substr clips to what is there, so a head shorter than the signature is unequal instead of an
    // error.
    auto starts = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
    if (type == "image/jpeg") return starts("\xFF\xD8\xFF");
    if (type == "image/png") return starts("\x89PNG\r\n\x1A\n");
    // Bytes 4 to 7 hold a length that varies, so they are skipped. The size test comes first
    // because substr(8) throws on a head shorter than 8 bytes.
    if (type == "image/webp") return starts("RIFF") && head.size() >= 12 && head.substr(8, 4) == "WEBP";
    if (type == "application/pdf") return starts("%PDF-");
    return true;
}

std::optional<media_result> media_fetcher::fetch(const std::string& ws, const inbound_message& m) {
    const auto& kind = m.message_type;
    if (kind != "image" && kind != "audio" && kind != "video" && kind != "document" && kind != "sticker")
        return std::nullopt;
    // Parsing without exceptions yields a discarded value on bad JSON; it is not an object, so the
    // message ends as one that names no file.
    auto payload = json::parse(m.payload, nullptr, false);
    const json media = payload.is_object() && payload.contains(kind) ? payload[kind] : json();
    auto media_id = text_of(media, "id");
    if (media_id.empty()) return refused("the message names no file");
    if (!m_svc.objects) return refused("this server keeps no files");
    std::string type = text_of(media, "mime_type");
    type = type.substr(0, type.find(';'));
    auto name = safe_name(text_of(media, "filename"), kind);
    // Built from the message id and the cleaned name, so repeating the same message arrives at the
    // same key.
    auto key = ws + "/channel/" + derived_id("media", m.provider_message_id) + "/" + name;
    chat_attachment file{key, name, type, file_type_for(kind), 0};
    // A held object answers without asking Meta, and its stored size and type replace those the
    // message gave.
    if (auto held = m_svc.objects->stat(key)) {
        file.size_bytes = static_cast<int64_t>(held->size);
        file.mime_type = held->content_type;
        return media_result{file, "", false};
    }

    auto info = m_graph.get("/" + media_id);
    // No answer, a server error and rate limiting may pass, so they ask for a retry; other
    // statuses from 300 up are final.
    if (!info.status || *info.status >= 500 || *info.status == 429)
        return later("Meta did not answer for the file");
    if (*info.status >= 300) return refused("Meta would not hand out the file");
    auto meta = json::parse(info.body, nullptr, false);
    auto url = text_of(meta, "url");
    // The type in Meta's answer wins over the one in the message, and it is the one checked and
    // stored.
    if (auto said = text_of(meta, "mime_type"); !said.empty()) type = said.substr(0, said.find(';'));
    file.mime_type = type;
    if (!accepted_media_type(kind, type)) return refused("files of type " + type + " are not accepted");
    uint64_t limit = limit_for(kind);
    // Refuses early when a size is announced. A missing size is not an error, since the limit is
    // enforced again while streaming.
    if (meta.contains("file_size") && meta["file_size"].is_number_unsigned() &&
        meta["file_size"].get<uint64_t>() > limit)
        return refused("the file is larger than " + std::to_string(limit / mebibyte) + " MB");
    // Plain http passes only when scheme, host and port equal those of the configured Graph API
    // base.
    if (url.rfind("https://", 0) != 0 && origin_of(url) != origin_of(m_graph.base()))
        return refused("Meta named an address that is not https");

    auto upload = m_svc.objects->begin_put(key, type);
    if (!upload) return later("the file could not be stored");
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    std::string head;
    bool too_big = false, store_failed = false;
    auto got = m_graph.fetch(url, [&](std::string_view bytes) {
        // Tested before the chunk is written, so a file of exactly the limit passes and one byte
        // more does not. The assignment sets the flag and the negation returns false.
        if (upload->written() + bytes.size() > limit) return !(too_big = true);
        // Gathers the first 16 bytes across chunks: two chunks of 10 give 10 and then 6.
        // looks_like needs at most 12.
        if (head.size() < 16) head.append(bytes.substr(0, 16 - head.size()));
        crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        if (!upload->write(bytes)) return !(store_failed = true);
        return true;
    });
    // The callback's own flags are read before the HTTP status, so a transfer it turned down is
    // reported with its real reason.
    if (too_big) return refused("the file is larger than " + std::to_string(limit / mebibyte) + " MB");
    if (store_failed) return later("the file could not be stored");
    if (!got.status || *got.status >= 500 || *got.status == 429)
        return later("the file could not be fetched");
    if (*got.status >= 300) return refused("Meta would not hand out the file");
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash, digest.data());
    std::string_view raw(reinterpret_cast<const char*>(digest.data()), digest.size());
    auto expected = text_of(meta, "sha256");
    // The hash in the message stands in when Meta's answer has none. Either lowercase hex or
    // base64 matches; with no hash from either source the comparison is skipped.
    if (expected.empty()) expected = text_of(media, "sha256");
    if (!expected.empty() && expected != hex(raw) && expected != base64(raw))
        return refused("the file is not the one Meta described");
    if (!looks_like(type, head)) return refused("the file is not a " + type + " file");
    file.size_bytes = static_cast<int64_t>(upload->written());
    if (!upload->commit()) return later("the file could not be stored");
    return media_result{file, "", false};
}

}  // namespace quelt::channel
