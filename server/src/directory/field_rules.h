#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http/message.h"
#include "storage/field_store.h"

namespace quelt::directory {

bool known_entity(const std::string& entity);
// The field types a definition may have.
bool known_field_type(const std::string& type);
bool has_options(const std::string& type);
// "Very High" -> "very_high".
std::string option_value(const std::string& label);

// A definition from a create or update body; options are taken as labels, their values derived.
http::outcome<field_definition> read_definition(const nlohmann::json& body);
nlohmann::json definition_json(const field_definition& d);

// The value as it is stored, or why it does not fit the field. Empty text clears the value.
std::optional<std::string> check_value(const field_definition& d, const std::string& value, std::string& why);
// A values body (a JSON array of {field_definition_id, value}) checked against the definitions.
http::outcome<std::vector<field_value>> read_values(const nlohmann::json& body,
                                                    const std::vector<field_definition>& definitions);

}  // namespace quelt::directory
