/*
 * Moves events between the store and a NATS JetStream broker on two threads, each with its own
 * connection. The publisher takes unsent outbox rows in batches, sends them and marks them
 * published; the consumer fetches other apps' events and hands them to process_incoming. Both mark
 * or acknowledge only after the work is done, so an event can be repeated but is not dropped by a
 * crash in between; message ids and the recorded deliveries absorb the repeats. Both loops
 * reconnect after a pause, and the destructor stops and joins them.
 */
#include "integrations/event_bridge.h"

#include <nats/nats.h>

#include <cstdio>
#include <string>

#include "integrations/automations.h"

namespace quelt::integrations {
namespace {

constexpr int batch_size = 200;
constexpr int max_attempts = 20;
// Serves both as the polling interval when there is nothing to send and as the pause before
// reconnecting.
constexpr int idle_ms = 1000;
constexpr int64_t keep_published_s = 7 * 24 * 3600;

// Set and cleared by the bridge itself and not owning. Atomic because request handlers read it
// from other threads.
std::atomic<event_bridge*> g_bridge{nullptr};

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The library keeps its last error per thread, so call this on the thread of the failed call and
// before another NATS call.
std::string error_text(natsStatus s, jsErrCode jerr) {
    std::string out = natsStatus_GetText(s);
    if (jerr) out += " (JetStream error " + std::to_string(static_cast<int>(jerr)) + ")";
    if (const char* last = nats_GetLastError(nullptr); last && *last) out += ": " + std::string(last);
    return out;
}

// One connection with its JetStream context; closes both when it goes.
struct broker_link {
    natsConnection* nc = nullptr;
    jsCtx* js = nullptr;
    // Copes with a link that was only partly opened. The JetStream context goes first because it
    // works on the connection.
    ~broker_link() {
        if (js) jsCtx_Destroy(js);
        if (nc) natsConnection_Destroy(nc);
    }
    // Also false while the library is reconnecting, which makes the loops drop the link and build
    // a new one.
    bool up() const { return nc && natsConnection_Status(nc) == NATS_CONN_STATUS_CONNECTED; }
};

// An existing stream is accepted as it is, so changed subjects or a changed duplicate window do
// not reach a stream already on the broker. Any failed lookup leads to an attempt to create it.
bool ensure_stream(jsCtx* js, const std::string& name, const std::string& subjects, int64_t dup_window_s) {
    jsStreamInfo* si = nullptr;
    jsErrCode jerr = static_cast<jsErrCode>(0);
    if (js_GetStreamInfo(&si, js, name.c_str(), nullptr, &jerr) == NATS_OK) {
        jsStreamInfo_Destroy(si);
        return true;
    }
    jsStreamConfig cfg;
    jsStreamConfig_Init(&cfg);
    cfg.Name = name.c_str();
    // The configuration only borrows these pointers, so the strings and this array must outlive
    // js_AddStream.
    const char* subjects_list[] = {subjects.c_str()};
    cfg.Subjects = subjects_list;
    cfg.SubjectsLen = 1;
    cfg.Storage = js_FileStorage;
    // JetStream counts in nanoseconds: 120 seconds becomes 120000000000.
    cfg.Duplicates = dup_window_s * 1000000000LL;
    jerr = static_cast<jsErrCode>(0);
    auto s = js_AddStream(&si, js, &cfg, nullptr, &jerr);
    if (s == NATS_OK)
        jsStreamInfo_Destroy(si);
    else
        std::fprintf(stderr, "event bridge: stream %s: %s\n", name.c_str(), error_text(s, jerr).c_str());
    return s == NATS_OK;
}

// On false the link may be half open; the caller's broker_link closes whatever exists. Success
// means that both streams are there as well.
bool connect(broker_link& link, const broker_settings& b) {
    natsOptions* opts = nullptr;
    if (natsOptions_Create(&opts) != NATS_OK) return false;
    natsOptions_SetURL(opts, b.url.c_str());
    natsOptions_SetTimeout(opts, 2000);
    natsOptions_SetMaxReconnect(opts, -1);
    natsOptions_SetReconnectWait(opts, 500);
    auto s = natsConnection_Connect(&link.nc, opts);
    natsOptions_Destroy(opts);
    if (s != NATS_OK) {
        link.nc = nullptr;
        return false;
    }
    if (natsConnection_JetStream(&link.js, link.nc, nullptr) != NATS_OK) return false;
    return ensure_stream(link.js, b.stream, b.subject_prefix + ".>", b.duplicate_window_s) &&
           ensure_stream(link.js, b.inbound_stream, b.inbound_subjects, b.duplicate_window_s);
}

}  // namespace

event_bridge* running_bridge() { return g_bridge.load(); }

event_bridge::event_bridge(services& svc) : m_svc(svc) {
    g_bridge = this;
    // Without a broker address no thread starts, but the object still exists, so poke() and
    // running_bridge() keep working.
    if (svc.config.broker.url.empty()) return;
    m_publisher = std::thread([this] { publish_loop(); });
    m_consumer = std::thread([this] { consume_loop(); });
}

event_bridge::~event_bridge() {
    {
        // Setting the flag under the mutex keeps a waiting thread from missing it between testing
        // its condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_publisher.joinable()) m_publisher.join();
    if (m_consumer.joinable()) m_consumer.join();
    g_bridge = nullptr;
}

void event_bridge::poke() {
    {
        std::lock_guard lock(m_mutex);
        m_poked = true;
    }
    m_wake.notify_all();
}

// False once stopping.
bool event_bridge::wait(int ms) {
    std::unique_lock lock(m_mutex);
    // A poke that came before this call ends the wait at once, and clearing the flag afterwards
    // keeps the next wait from doing the same.
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load() || m_poked; });
    m_poked = false;
    return !m_stop;
}

void event_bridge::publish_loop() {
    const auto& b = m_svc.config.broker;
    auto& store = m_svc.store.bridge();
    int64_t last_prune = 0;
    while (!m_stop) {
        broker_link link;
        if (!connect(link, b)) {
            m_connected = false;
            if (!wait(idle_ms)) return;
            continue;
        }
        m_connected = true;
        try {
            while (!m_stop && link.up()) {
                // An instance that does not lead keeps its connection and asks again after each
                // pause, so it can take over without reconnecting.
                if (!m_svc.cluster->leads("event bridge")) {
                    if (!wait(idle_ms)) return;
                    continue;
                }
                auto rows = store.unsent(batch_size);
                std::vector<int64_t> sent;
                // Set for link trouble, which leaves the row's attempt count alone and forces a
                // new connection. Any other refusal is charged to the row, with max_attempts as
                // its limit.
                bool broken = false;
                for (const auto& row : rows) {
                    std::string subject =
                        b.subject_prefix + "." + row.workspace_id + "." + lower(row.event_type);
                    // The same row gets the same id on every try, such as "w1:42", so the broker
                    // discards a resend that falls within its duplicate window.
                    std::string msg_id = row.workspace_id + ":" + std::to_string(row.seq);
                    jsPubOptions po;
                    jsPubOptions_Init(&po);
                    po.MsgId = msg_id.c_str();
                    jsPubAck* ack = nullptr;
                    jsErrCode jerr = static_cast<jsErrCode>(0);
                    auto s = js_Publish(&ack, link.js, subject.c_str(), row.payload.data(),
                                        static_cast<int>(row.payload.size()), &po, &jerr);
                    if (ack) jsPubAck_Destroy(ack);
                    if (s == NATS_OK) {
                        sent.push_back(row.id);
                        continue;
                    }
                    // Later events of the batch wait, so every workspace's events reach the broker in order.
                    if (!link.up() || s == NATS_TIMEOUT || s == NATS_NO_RESPONDERS)
                        broken = true;
                    else
                        store.mark_attempt_failed(row.id, error_text(s, jerr), max_attempts, m_svc.now());
                    break;
                }
                // Runs after an early break too, so rows accepted before the failing one are not
                // sent again.
                store.mark_published(sent, m_svc.now());
                if (broken) break;
                // last_prune starts at 0, so the first pass prunes right away; later ones are more
                // than an hour apart.
                if (m_svc.now() - last_prune > 3600) {
                    store.prune_published(m_svc.now() - keep_published_s);
                    last_prune = m_svc.now();
                }
                // A full batch of 200 suggests that more is waiting, so the next one is read at
                // once; 199 rows or fewer lead to a pause that poke() can cut short.
                if (rows.size() < static_cast<size_t>(batch_size) && !wait(idle_ms)) return;
            }
        } catch (const std::exception& e) {
            // The store refused (a lock held past the busy wait, a full disk): try again after a pause.
            std::fprintf(stderr, "event bridge: publishing failed: %s\n", e.what());
        }
        m_connected = false;
        if (!wait(idle_ms)) return;
    }
}

void event_bridge::consume_loop() {
    const auto& b = m_svc.config.broker;
    while (!m_stop) {
        broker_link link;
        natsSubscription* sub = nullptr;
        jsErrCode jerr = static_cast<jsErrCode>(0);
        // The || keeps js_PullSubscribe from running on a link that failed to open. The consumer
        // name is the durable one, so the broker remembers the position across reconnects.
        if (!connect(link, b) || js_PullSubscribe(&sub, link.js, b.inbound_subjects.c_str(),
                                                  b.consumer.c_str(), nullptr, nullptr, &jerr) != NATS_OK) {
            if (!wait(idle_ms)) return;
            continue;
        }
        while (!m_stop && link.up()) {
            natsMsgList list{};
            // Takes up to 20 messages and waits at most 500 ms. A timeout just means that nothing
            // came, and it lets the loop look at m_stop again.
            auto s = natsSubscription_Fetch(&list, sub, 20, 500, &jerr);
            if (s == NATS_TIMEOUT) continue;
            if (s != NATS_OK) break;
            for (int i = 0; i < list.Count; ++i) {
                natsMsg* msg = list.Msgs[i];
                std::string error;
                auto event =
                    read_incoming(natsMsg_GetSubject(msg),
                                  std::string_view(natsMsg_GetData(msg), natsMsg_GetDataLength(msg)), error);
                try {
                    if (event)
                        process_incoming(m_svc, *event);
                    else
                        std::fprintf(stderr, "event bridge: dropped an incoming event: %s\n", error.c_str());
                    // Comes after processing, so a crash before it brings the event back, and
                    // process_incoming ignores it if already recorded. Unreadable events are
                    // acknowledged too, since a redelivery would fail in the same way.
                    natsMsg_Ack(msg, nullptr);
                } catch (const std::exception& e) {
                    // Not acknowledged: the broker delivers it again after its wait.
                    std::fprintf(stderr, "event bridge: incoming event failed: %s\n", e.what());
                }
            }
            // Frees the messages along with the list, so nothing may keep the subject or data
            // pointers beyond this point.
            natsMsgList_Destroy(&list);
        }
        // Must happen before link closes the connection that the subscription belongs to.
        natsSubscription_Destroy(sub);
        if (!wait(idle_ms)) return;
    }
}

}  // namespace quelt::integrations
