/*
 * Declares the directory's route registration; register_routes calls each of the other functions
 * in turn on the router it is given.
 */
#pragma once

#include "app/router.h"

namespace quelt::directory {

void register_routes(router& r);
void register_contact_routes(router& r);
void register_association_routes(router& r);
void register_field_routes(router& r);
void register_attribute_routes(router& r);
void register_reference_routes(router& r);
void register_erp_routes(router& r);
void register_logo_routes(router& r);

}  // namespace quelt::directory
