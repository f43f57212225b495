#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/channel_store.h"

namespace quelt::channel {

// One webhook delivery from Meta: customer messages and reports on messages we sent.
struct delivery {
    std::vector<inbound_message> messages;
    std::vector<delivery_status> statuses;
};

// Reads the body Meta posts; nullopt with `error` set when it is not a delivery.
std::optional<delivery> parse_delivery(std::string_view body, int64_t now, std::string& error);

// True when `header` is "sha256=<hex>" of the HMAC-SHA256 of the raw body under the app secret,
// compared in constant time.
bool valid_signature(std::string_view app_secret, std::string_view body,
                     const std::optional<std::string>& header);
std::string signature_header(std::string_view app_secret, std::string_view body);

// Message types the bot reads; the others are kept and shown by their type only.
bool bot_reads(std::string_view message_type);
// The conversation text of a customer message: its text, or its type and what it carries.
std::string conversation_text(const inbound_message& m);

}  // namespace quelt::channel
