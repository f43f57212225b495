/*
 * Decides from the head of a request under the storage prefix whether an upload or download on a
 * signed address goes ahead, and answers refusals as XML errors. The decider checks path, key and
 * method, then put_object() or get_object() has the store check the signed query values before an
 * object is opened. An accepted PUT comes back as a sink that writes chunks into the upload and
 * commits at the end; an accepted GET comes back as a sink holding a response whose stream reads
 * the object. The store is captured by reference and must outlive the decider.
 */
#include "files/storage_routes.h"

#include <charconv>

#include "app/text.h"

namespace quelt::files {
namespace {

constexpr std::string_view prefix = "/storage/";

// Called only for checks that failed; an ok passed by mistake would land in the default case and
// be refused too.
http::response refused_address(address_check check) {
    switch (check) {
        case address_check::bad_signature:
            return storage_error(403, "SignatureDoesNotMatch", "The signature does not match this address");
        case address_check::expired:
            return storage_error(403, "AccessDenied", "Request has expired");
        default:
            return storage_error(403, "AccessDenied", "The address is not a valid signed address");
    }
}

// A missing parameter becomes an empty string, so the store's check decides about it like about a
// wrong value.
std::string query(const http::request& req, const char* name) { return req.query_value(name).value_or(""); }

// Takes one granted PUT: refuses more than the grant allows and keeps nothing of a failed upload.
class put_sink final : public http::body_sink {
public:
    put_sink(std::unique_ptr<object_upload> upload, uint64_t max) : m_upload(std::move(upload)), m_max(max) {}
    bool write(std::string_view chunk) override {
        // Counts the bytes that arrive, not the declared length, so the limit holds even if the
        // two differ. Reaching the limit exactly is fine: with m_max 10 and 8 bytes written, a
        // chunk of 2 passes and a chunk of 3 is refused.
        if (m_upload->written() + chunk.size() > m_max) {
            m_refusal = storage_error(400, "EntityTooLarge", "Your proposed upload exceeds the granted size");
            return false;
        }
        if (!m_upload->write(chunk)) {
            m_refusal = storage_error(500, "InternalError", "The file could not be stored");
            return false;
        }
        return true;
    }
    http::response finish() override {
        // The only commit in this class: an upload that is refused or stops early never gets here.
        if (!m_upload->commit()) return storage_error(500, "InternalError", "The file could not be stored");
        http::response res;
        res.status = 200;
        return res;
    }
    http::response refusal() override { return m_refusal; }

private:
    std::unique_ptr<object_upload> m_upload;
    uint64_t m_max;
    // The answer for a body that ends early without write() having refused it; write() replaces it
    // with the specific reason.
    http::response m_refusal = storage_error(400, "IncompleteBody", "The upload stopped early");
};

class reader_source final : public http::body_source {
public:
    // The reader must already stand at the first byte to send, and length is the number of bytes
    // to send, which for a range is less than the object's size.
    reader_source(std::unique_ptr<object_reader> reader, uint64_t length)
        : m_reader(std::move(reader)), m_length(length) {}
    uint64_t size() const override { return m_length; }
    size_t read(char* out, size_t max) override { return m_reader->read(out, max); }

private:
    std::unique_ptr<object_reader> m_reader;
    uint64_t m_length;
};

// A GET has no body: its answer is ready as soon as the head is.
class answer_sink final : public http::body_sink {
public:
    explicit answer_sink(http::response res) : m_res(std::move(res)) {}
    bool write(std::string_view) override { return false; }
    http::response finish() override { return std::move(m_res); }
    http::response refusal() override { return storage_error(400, "InvalidRequest", "A GET takes no body"); }

private:
    http::response m_res;
};

// length counts bytes, so the last one sent is first + length - 1. partial makes the answer a 206
// with Content-Range instead of a 200.
struct byte_range {
    uint64_t first = 0, length = 0;
    bool partial = false;
};

// "bytes=a-b", "bytes=a-" or "bytes=-n"; anything else reads the whole object.
std::optional<byte_range> parse_range(const std::optional<std::string>& header, uint64_t size) {
    byte_range whole{0, size, false};
    // A list of several ranges would need a multipart answer, so it gets the whole object, as does
    // a missing or foreign header.
    if (!header || header->rfind("bytes=", 0) != 0 || header->find(',') != std::string::npos) return whole;
    std::string_view bounds = std::string_view(*header).substr(6);
    auto dash = bounds.find('-');
    if (dash == std::string_view::npos) return whole;
    // The whole text has to be a number: from_chars alone would accept "12x" and stop at the x.
    // Empty text and values too large for 64 bits fail as well.
    auto number = [](std::string_view t, uint64_t& v) {
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        return !t.empty() && ec == std::errc() && end == t.data() + t.size();
    };
    uint64_t a = 0, b = 0;
    auto left = bounds.substr(0, dash), right = bounds.substr(dash + 1);
    if (left.empty()) {
        if (!number(right, b) || b == 0) return std::nullopt;
        // A suffix longer than the object is cut to its size. For 100 bytes, "bytes=-30" gives
        // first 70 and length 30, and "bytes=-500" gives first 0 and length 100.
        b = std::min(b, size);
        return byte_range{size - b, b, true};
    }
    // No value result here means a 416 in get_object(). For an empty object each start is refused,
    // which also keeps size - 1 below from wrapping around.
    if (!number(left, a) || a >= size) return std::nullopt;
    uint64_t last = size - 1;
    if (!right.empty()) {
        if (!number(right, b) || b < a) return std::nullopt;
        // An end past the object is pulled back: for 100 bytes, "bytes=90-200" ends at 99 and has
        // length 10.
        last = std::min(b, last);
    }
    return byte_range{a, last - a + 1, true};
}

// Types a browser would run as a page are sent as downloads, never shown on the service's origin.
bool shown_inline(const std::string& type) {
    for (const char* p : {"image/", "audio/", "video/"}) {
        // SVG is an image type that can carry script, so it is left out here and sent as a
        // download.
        if (type.rfind(p, 0) == 0 && type.find("svg") == std::string::npos) return true;
    }
    return type == "application/pdf" || type == "text/plain";
}

http::stream_plan get_object(local_object_store& store, const http::request& req, const std::string& key,
                             int64_t now) {
    // The address is checked before stat(), so a refused caller is not told by the answer whether
    // the key exists.
    auto check = store.check_download(key, query(req, "expires"), query(req, "sig"), now);
    if (check != address_check::ok) return {nullptr, refused_address(check)};
    auto info = store.stat(key);
    if (!info) return {nullptr, storage_error(404, "NoSuchKey", "The specified key does not exist")};
    auto range = parse_range(req.header("Range"), info->size);
    if (!range) {
        auto res = storage_error(416, "InvalidRange", "The requested range is not satisfiable");
        // Gives the real size, from which the client can work out a range that fits.
        res.set_header("Content-Range", "bytes */" + std::to_string(info->size));
        return {nullptr, std::move(res)};
    }
    auto reader = store.open(key, range->first);
    // The object may disappear between stat() and open(), so a missing reader gets the same 404.
    if (!reader) return {nullptr, storage_error(404, "NoSuchKey", "The specified key does not exist")};
    http::response res;
    res.status = range->partial ? 206 : 200;
    res.set_header("Content-Type", info->content_type);
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    res.set_header("Cache-Control", "private, max-age=3600");
    if (!shown_inline(info->content_type)) res.set_header("Content-Disposition", "attachment");
    if (range->partial) {
        // Both positions are inclusive: first 90 and length 10 out of 100 give "bytes 90-99/100".
        res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                            std::to_string(range->first + range->length - 1) + "/" +
                                            std::to_string(info->size));
    }
    res.stream = std::make_shared<reader_source>(std::move(reader), range->length);
    // The finished response waits in the sink, and finish() moves it out, so it can be taken only
    // once.
    return {std::make_unique<answer_sink>(std::move(res)), std::nullopt};
}

http::stream_plan put_object(local_object_store& store, const http::request& req, const std::string& key,
                             int64_t now) {
    address_grant grant;
    auto check = store.check_upload(key, query(req, "expires"), query(req, "type"), query(req, "max"),
                                    query(req, "sig"), now, grant);
    if (check != address_check::ok) return {nullptr, refused_address(check)};
    // An exact text comparison, parameters included: a grant for "text/plain" refuses "text/plain;
    // charset=utf-8".
    if (req.header("Content-Type").value_or("") != grant.content_type)
        return {nullptr,
                storage_error(403, "SignatureDoesNotMatch", "The Content-Type differs from the granted one")};
    auto length = req.header("Content-Length");
    uint64_t size = 0;
    if (!length || std::from_chars(length->data(), length->data() + length->size(), size).ec != std::errc())
        return {nullptr, storage_error(411, "MissingContentLength",
                                       "You must provide the Content-Length HTTP header")};
    // Refuses on the declared length before the store begins an upload; put_sink checks again
    // against the bytes that really arrive.
    if (size > grant.max_bytes)
        return {nullptr,
                storage_error(400, "EntityTooLarge", "Your proposed upload exceeds the granted size")};
    auto upload = store.begin_put(key, grant.content_type);
    if (!upload) return {nullptr, storage_error(500, "InternalError", "The file could not be stored")};
    return {std::make_unique<put_sink>(std::move(upload), grant.max_bytes), std::nullopt};
}

}  // namespace

http::response storage_error(int status, const char* code, std::string_view message) {
    http::response res;
    res.status = status;
    // code goes into the document as it is, so it must not contain markup characters; message is
    // escaped.
    res.body = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>") + code +
               "</Code><Message>" + markup_escaped(message) + "</Message></Error>";
    res.set_header("Content-Type", "application/xml");
    return res;
}

http::stream_decider storage_streams(local_object_store& store, std::function<int64_t()> now) {
    return [&store, now = std::move(now)](http::request& req) -> http::stream_plan {
        if (req.path.rfind(prefix, 0) != 0) return {};
        std::string key = req.path.substr(prefix.size());
        if (!valid_object_key(key)) return {nullptr, storage_error(400, "InvalidArgument", "Invalid key")};
        // The clock is read once, when the request is decided, so an upload already accepted is
        // not cut off here when its address expires midway.
        if (req.method == "PUT") return put_object(store, req, key, now());
        if (req.method == "GET") return get_object(store, req, key, now());
        auto res = storage_error(405, "MethodNotAllowed", "The method is not allowed on this address");
        res.set_header("Allow", "GET, PUT");
        return {nullptr, std::move(res)};
    };
}

}  // namespace quelt::files
