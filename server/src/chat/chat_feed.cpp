/*
 * Delivers conversation events to the websockets that have a ticket open. Sockets are grouped by
 * workspace and then ticket, and each workspace keeps a cursor, the sequence number of the last
 * event handled. A periodic worker closes sockets whose token or membership has ended, then pumps
 * the new events of each workspace. The mutex guards the rooms and cursors; event and message
 * reads, sends and closes happen outside it on copies, so state has to be looked up again after
 * each unlocked stretch.
 */
#include "chat/chat_feed.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "chat/chat_json.h"
#include "events/hub.h"

namespace quelt::chat {
namespace {

// Other event types are skipped by pump, though the cursor still moves past them.
bool conversation_event(const std::string& type) {
    return type == "NEW_MESSAGE" || type == "SYSTEM_MESSAGE" || type == "MESSAGE_UPDATED" ||
           type == "MESSAGE_DELETED";
}

}  // namespace

void send_frame(http::websocket_peer& peer, const std::string& text) {
    // A full queue means the client reads too slowly; it is closed instead of being left with a
    // gap in the conversation.
    if (peer.send(std::make_shared<const std::string>(text)) == http::websocket_peer::send_result::full) {
        peer.close(1013, "too far behind");
    }
}

// The periodic run is what closes sockets at their token's expiry and after a membership ended.
chat_feed::chat_feed(services& svc, std::chrono::milliseconds period)
    : m_svc(svc),
      m_worker(
          "chat-feed", [this] { run(); }, period) {}

chat_feed::~chat_feed() = default;

std::shared_ptr<room_member> chat_feed::join(std::string workspace_id, std::string ticket_id,
                                             std::string user_id, std::shared_ptr<http::websocket_peer> peer,
                                             std::optional<std::chrono::steady_clock::time_point> expires) {
    auto member = std::make_shared<room_member>();
    member->workspace_id = std::move(workspace_id);
    member->ticket_id = std::move(ticket_id);
    member->user_id = std::move(user_id);
    member->peer = std::move(peer);
    member->expires = expires;
    std::lock_guard lock(m_mutex);
    // The lock covers both creating the entry and setting its cursor. Otherwise pump could read
    // the cursor before it was set and replay old events.
    auto [it, fresh] = m_workspaces.try_emplace(member->workspace_id);
    // Only changes from now on: what came before, the client reads from the history.
    if (fresh) it->second.cursor = m_svc.store.events().last_sequence(member->workspace_id);
    it->second.rooms[member->ticket_id].push_back(member);
    return member;
}

// Calling this twice, or for a member already gone, does nothing. Dropping the last room also
// drops the workspace and its cursor, so the next join starts at the newest event.
void chat_feed::leave(const std::shared_ptr<room_member>& member) {
    std::lock_guard lock(m_mutex);
    auto ws = m_workspaces.find(member->workspace_id);
    if (ws == m_workspaces.end()) return;
    auto room = ws->second.rooms.find(member->ticket_id);
    if (room == ws->second.rooms.end()) return;
    auto& list = room->second;
    list.erase(std::remove(list.begin(), list.end(), member), list.end());
    if (list.empty()) ws->second.rooms.erase(room);
    if (ws->second.rooms.empty()) m_workspaces.erase(ws);
}

size_t chat_feed::socket_count() const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& [id, ws] : m_workspaces) {
        for (const auto& [ticket, list] : ws.rooms) n += list.size();
    }
    return n;
}

// Returns shared pointers so that callers can act on the members after the lock is released, which
// leave needs for itself. Members already closing are left out.
std::vector<std::shared_ptr<room_member>> chat_feed::members_where(
    const std::function<bool(const room_member&)>& pick) const {
    std::vector<std::shared_ptr<room_member>> out;
    std::lock_guard lock(m_mutex);
    for (const auto& [id, ws] : m_workspaces) {
        for (const auto& [ticket, list] : ws.rooms) {
            for (const auto& m : list) {
                if (!m->closing && pick(*m)) out.push_back(m);
            }
        }
    }
    return out;
}

// The socket's own close handler takes it out of its room.
void chat_feed::close(const std::vector<std::shared_ptr<room_member>>& members, uint16_t code,
                      const char* reason) {
    for (const auto& m : members) {
        // exchange returns false to one caller only, so a socket is closed once through here, with
        // the first reason given.
        if (!m->closing.exchange(true)) m->peer->close(code, reason);
    }
}

size_t chat_feed::close_member(const std::string& workspace_id, const std::string& user_id) {
    auto leaving = members_where(
        [&](const room_member& m) { return m.workspace_id == workspace_id && m.user_id == user_id; });
    close(leaving, events::close_membership_ended, "membership ended");
    // Counts the sockets picked for closing; they may still be in their rooms when this returns.
    return leaving.size();
}

void chat_feed::close_expired() {
    auto now = std::chrono::steady_clock::now();
    // A member without an expiry is never picked. The clock is steady, so changes to the system
    // time do not move the deadline.
    close(members_where([&](const room_member& m) { return m.expires && now >= *m.expires; }),
          events::close_token_expired, "token expired");
}

// Whatever ended a membership, and whether or not it said so, the member's sockets close here
// within a run or two.
void chat_feed::close_former_members() {
    auto now = std::chrono::steady_clock::now();
    // Limits how often memberships are looked up: with a period of 100 ms, about every fourth run
    // goes on.
    if (now - m_last_member_check < std::chrono::milliseconds(400)) return;
    m_last_member_check = now;
    std::map<std::pair<std::string, std::string>, bool> checked;
    for (const auto& m : members_where([](const room_member&) { return true; })) {
        auto key = std::make_pair(m->workspace_id, m->user_id);
        // One lookup serves all sockets of the same user in a workspace, so three open tabs cost
        // one query.
        auto [it, fresh] = checked.try_emplace(key, true);
        if (fresh) it->second = m_svc.store.workspaces().find_membership(key.first, key.second).has_value();
        if (!it->second) close({m}, events::close_membership_ended, "membership ended");
    }
}

void chat_feed::run() {
    close_expired();
    close_former_members();
    // The ids are copied because pump takes the mutex itself and leave may erase a workspace
    // meanwhile.
    std::vector<std::string> ids;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, ws] : m_workspaces) ids.push_back(id);
    }
    for (const auto& id : ids) pump(id);
}

std::shared_ptr<const std::string> chat_feed::frame_for(const std::string& type, const std::string& ticket_id,
                                                        const std::string& message_id) {
    // Built from the ids alone, so it does not depend on the message still being readable.
    if (type == "MESSAGE_DELETED") {
        nlohmann::json gone = {{"id", message_id}, {"ticket_id", ticket_id}, {"deleted", true}};
        return std::make_shared<const std::string>(gone.dump());
    }
    // Read back as stored now: a message edited or removed since its event goes out as it is.
    auto m = m_svc.store.chat().find_message(ticket_id, message_id);
    // A message that is no longer found gives no frame, and pump goes on to the next event.
    if (!m) return nullptr;
    // Invalid UTF-8 in a stored text would make dump throw; the replace handler substitutes a
    // replacement character and the message still goes out.
    return std::make_shared<const std::string>(
        message_json(*m, m_svc).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Reads batches of up to 256 until one comes back empty: 600 waiting events take reads of 256, 256
// and 88, then an empty one.
void chat_feed::pump(const std::string& workspace_id) {
    for (;;) {
        int64_t cursor;
        {
            std::lock_guard lock(m_mutex);
            auto ws = m_workspaces.find(workspace_id);
            if (ws == m_workspaces.end()) return;
            cursor = ws->second.cursor;
        }
        auto batch = m_svc.store.events().events_after(workspace_id, cursor, 256);
        if (batch.empty()) return;
        for (const auto& e : batch) {
            if (!conversation_event(e.type)) continue;
            auto data = nlohmann::json::parse(e.data, nullptr, false);
            if (!data.is_object()) continue;
            std::string ticket = data.value("ticket_id", ""), message = data.value("message_id", "");
            std::vector<std::shared_ptr<room_member>> members;
            {
                std::lock_guard lock(m_mutex);
                // Looked up again, since the last member may have left while the events were being
                // read.
                auto ws = m_workspaces.find(workspace_id);
                if (ws == m_workspaces.end()) return;
                auto room = ws->second.rooms.find(ticket);
                if (room != ws->second.rooms.end()) members = room->second;
            }
            // With nobody in the room, the message is not read from the store at all.
            if (members.empty()) continue;
            // Built once and shared by all sockets in the room.
            auto frame = frame_for(e.type, ticket, message);
            if (!frame) continue;
            for (const auto& m : members) {
                if (m->peer->send(frame) == http::websocket_peer::send_result::full)
                    m->peer->close(1013, "too far behind");
            }
        }
        std::lock_guard lock(m_mutex);
        auto ws = m_workspaces.find(workspace_id);
        if (ws == m_workspaces.end()) return;
        // While unlocked, the workspace may have been dropped and joined again with a later
        // cursor. If the batch ends at 40 and the new cursor is 45, it stays 45 and nothing old is
        // replayed.
        ws->second.cursor = std::max(ws->second.cursor, batch.back().seq);
    }
}

}  // namespace quelt::chat
