/*
 * Sends queued replies as one or more WhatsApp messages and records how each attempt ended.
 * run_once takes the due items, attempt builds an item's messages with parts and posts them in
 * order, and classify_send judges each answer. Progress is stored between messages, so a retry
 * resumes at the first one not yet sent.
 */
#include "channel/reply_sender.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "channel/reply_policy.h"

namespace quelt::channel {
namespace {

constexpr int batch = 20;

}  // namespace

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string text_message_body(const outbox_item& item) { return message_body(item, nullptr, "", true); }

std::string message_body(const outbox_item& item, const chat_attachment* file, const std::string& link,
                         bool with_text) {
    // Without a file, the link and with_text are ignored and the item's text is the message.
    nlohmann::json body = {{"messaging_product", "whatsapp"},
                           {"recipient_type", "individual"},
                           {"to", item.to_mobile},
                           // Comes back in Meta's status callbacks, and tells one queued reply from another.
                           {"biz_opaque_callback_data", item.callback_data()}};
    if (!file) {
        body["type"] = "text";
        body["text"] = {{"preview_url", false}, {"body", item.body}};
        return body.dump();
    }
    const char* kind = file->file_type == 3   ? "image"
                       : file->file_type == 4 ? "video"
                       : file->file_type == 2 ? "audio"
                                              : "document";
    nlohmann::json media = {{"link", link}};
    if (std::string_view(kind) == "document") media["filename"] = file->file_name;
    // Audio takes no caption; its text goes as a message of its own.
    if (with_text && !item.body.empty() && std::string_view(kind) != "audio") media["caption"] = item.body;
    body["type"] = kind;
    body[kind] = std::move(media);
    return body.dump();
}

reply_sender::reply_sender(services& svc, const graph_client& graph)
    : m_svc(svc), m_graph(graph), m_random(std::random_device{}()) {}

int reply_sender::run_once() {
    // Returns before any attempt is begun, so waiting for a token uses up no tries.
    if (m_svc.config.whatsapp.access_token.empty()) return 0;
    int made = 0;
    for (const auto& item : m_svc.store.channel().due_replies(now_ms(), batch)) {
        attempt(item);
        ++made;
    }
    return made;
}

// The messages a reply is made of: its files (the text as the first one's caption), or its text alone.
std::vector<std::string> reply_sender::parts(const outbox_item& item) {
    std::vector<chat_attachment> files;
    if (item.message_id) files = m_svc.store.channel().reply_attachments(*item.message_id);
    // Without an object store there are no links to give, so just the text goes out.
    if (files.empty() || !m_svc.objects) return {text_message_body(item)};
    std::vector<std::string> out;
    // Meta fetches the file soon after the send; a day covers its retries.
    int64_t expires = m_svc.now() + 24 * 3600;
    bool captioned = false;
    for (const auto& f : files) {
        // The caption goes on the first file that is not audio. For a voice note followed by a
        // picture, the picture carries the text.
        bool caption = !captioned && f.file_type != 2;
        out.push_back(message_body(item, &f, m_svc.objects->download_url(f.object_key, expires), caption));
        captioned = captioned || caption;
    }
    // Reached with text left over when all files are audio; it becomes the last message.
    if (!captioned && !item.body.empty()) out.push_back(text_message_body(item));
    return out;
}

void reply_sender::attempt(const outbox_item& item) {
    auto& store = m_svc.store.channel();
    const auto& w = m_svc.config.whatsapp;
    int64_t attempt_id = store.begin_attempt(item.id, m_svc.now());
    auto bodies = parts(item);
    attempt_result result;
    graph_answer answer;
    // parts_sent indexes this list, so parts must yield the same messages in the same order on
    // each attempt. With 1 stored, the first message is skipped.
    for (size_t part = static_cast<size_t>(item.parts_sent); part < bodies.size(); ++part) {
        answer = m_graph.post("/" + item.phone_number_id + "/messages", bodies[part]);
        result = classify_send(answer);
        if (result.state != "sent") break;
        // The last message needs no progress mark, because finish_attempt records the whole reply
        // as sent.
        if (part + 1 < bodies.size()) store.set_parts_sent(item.id, static_cast<int>(part + 1), m_svc.now());
    }
    // Scrubbed before the detail reaches the store and the log.
    result.detail = m_graph.scrub(result.detail);
    if (result.state == "retry") {
        if (m_svc.now() - item.created_at > reply_give_up_after_s) {
            // The state tells whether the last try got an HTTP answer or none.
            result.state = answer.status ? "refused" : "unknown";
            result.detail = "given up after 24 hours: " + result.detail;
        } else {
            // Milliseconds, the unit run_once passes to due_replies. Adding 1 counts this attempt:
            // with item.attempts at 0 the wait is drawn from the base delay, undoubled.
            result.next_attempt_at =
                now_ms() + retry_delay_ms(item.attempts + 1, w.retry_base_ms, w.retry_max_ms, m_random);
        }
    }
    store.finish_attempt(item.id, attempt_id, result, m_svc.now());
    if (result.state != "sent")
        std::fprintf(stderr, "whatsapp: reply %lld %s (%s)\n", static_cast<long long>(item.id),
                     result.state.c_str(), result.detail.c_str());
}

}  // namespace quelt::channel
