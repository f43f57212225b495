#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/answer_cache.h"
#include "app/verified_tokens.h"
#include "auth/jwt.h"
#include "auth/sign_in_guard.h"
#include "cluster/cluster.h"
#include "settings.h"
#include "storage/object_store.h"
#include "storage/storage.h"

namespace quelt {

// What every controller may use: settings, storage, the token signer and the clock.
struct services {
    settings config;
    storage& store;
    jwt_signer signer;
    // Seconds since the epoch; tests substitute a fake clock.
    std::function<int64_t()> now;
    // Files (attachments, logos, avatars, media); set by the program, absent in store-only tools.
    object_store* objects = nullptr;
    // Sign-in attempt counts and the sign-in form's anti-forgery key, shared by all requests.
    std::shared_ptr<auth::sign_in_guard> sign_in = std::make_shared<auth::sign_in_guard>();
    // Tells the mail sender a message was queued; empty where no sender runs (it then waits for its poll).
    std::function<void()> wake_mailer;
    // Closes every live socket (ticket hub and chat) the user holds in the workspace: whatever ends a
    // membership calls it. Empty where no sockets run.
    std::function<void(const std::string& workspace_id, const std::string& user_id)> close_member_sockets;
    // Whether the user has a hub socket open on the workspace (the program is open); false where no
    // sockets are served.
    std::function<bool(const std::string& workspace_id, const std::string& user_id)> member_online;
    // List answers shared by every request until the next write or second.
    std::shared_ptr<answer_cache> answers = std::make_shared<answer_cache>();
    // Bearer tokens already checked against `signer`.
    std::shared_ptr<verified_tokens> tokens = std::make_shared<verified_tokens>();
    // Tells the event bridge something was committed; empty where no bridge runs.
    std::function<void()> wake_bridge;
    // Keys the digests under which one-time codes are kept per e-mail address, so the table holds no
    // address, not even one a dictionary could recover; set by the program.
    std::string address_key;
    // The other instances on the same database, if any: job leases and their commits.
    std::shared_ptr<quelt::cluster> cluster = std::make_shared<lone_instance>();

    // Rises with every commit, this instance's or another's: answers cached at one value stay
    // current while it holds.
    uint64_t change_count() const { return store.change_count() + cluster->foreign_changes(); }

    // The deep link plus "<origin>/auth/callback" for each configured web origin.
    std::vector<std::string> redirect_uris() const;
    // The app-scheme origin plus the configured web origins.
    std::vector<std::string> cors_origins() const;
};

int64_t system_now();

}  // namespace quelt
