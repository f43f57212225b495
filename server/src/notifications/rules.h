#pragma once

#include <vector>

#include "storage/notification_store.h"

namespace quelt::notifications {

// The notifications one recorded event makes, and for whom: new tickets reach every member, a change
// to a ticket reaches its assignee and participants, an assignment or an invitation reaches the
// person named. Whoever caused the event is left out when the event names them.
std::vector<notification_draft> notifications_for(const stored_event& event, event_audience& audience);

}  // namespace quelt::notifications
