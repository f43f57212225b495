#pragma once

#include <optional>
#include <string>

namespace quelt::push {

struct permission_response {
    bool granted = false;
};

struct token_response {
    std::string token;
};

// A tapped push message's target; also the payload of the "notificationTapped" event.
struct pending_link {
    std::string ticket_id;                       // JSON: ticketId
    std::string organization_id;                 // JSON: organizationId
    std::optional<std::string> notification_id;  // JSON: notificationId
};

}  // namespace quelt::push
