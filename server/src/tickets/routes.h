/*
 * Declares the functions that put ticket endpoints on a router, so that handlers can stay private
 * to their own source files.
 */
#pragma once

#include "app/router.h"

namespace quelt::tickets {

void register_routes(router& r);
void register_read_routes(router& r);
void register_write_routes(router& r);
void register_status_routes(router& r);
void register_status_admin_routes(router& r);
void register_sla_routes(router& r);
void register_settings_routes(router& r);
void register_participant_routes(router& r);
void register_bulk_routes(router& r);
void register_requester_routes(router& r);

}  // namespace quelt::tickets
