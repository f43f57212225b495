#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "settings.h"
#include "storage/contact_store.h"

namespace quelt::directory {

struct erp_batch {
    std::vector<contact_record> records;
    std::string error;  // set when nothing may be imported
};

// One ERP page's records as directory records, or why the page does not read.
std::optional<std::string> read_erp_page(const nlohmann::json& page, std::vector<contact_record>& out);
// Every page of `path` from the configured ERP, read whole before anything is written.
erp_batch fetch_erp_contacts(const settings& config, const std::string& path,
                             const std::string& workspace_id);

}  // namespace quelt::directory
