/*
 * Turns events from other apps into actions in a workspace, and checks the settings of the rules
 * that choose those actions. read_incoming splits a message into an incoming_event or gives an
 * error text. process_incoming passes the store a delivery record and a callback that looks up the
 * enabled rule, runs its action and writes the outcome into the record. automation_actions is the
 * catalogue that check_config validates settings against, and create_ticket reads those settings
 * by the same field names.
 */
#include "integrations/automations.h"

#include "auth/crypto.h"
#include "tickets/ticket_json.h"
#include "tickets/wire_values.h"

namespace quelt::integrations {
namespace {

using nlohmann::json;

constexpr size_t max_text = 200;
// The position is the number stored on the ticket, so the order must match priority_labels in
// report_rows.cpp and the words must match the options in the catalogue.
const char* const priorities[] = {"low", "medium", "high", "urgent"};

// The order of keys is the order of preference. Numbers, nulls and empty texts are passed over, so
// a later key can still supply the text.
std::string text_of(const json& data, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (data.contains(k) && data[k].is_string() && !data[k].get<std::string>().empty())
            return data[k].get<std::string>();
    return "";
}

std::string clipped(std::string s, size_t n) {
    if (s.size() <= n) return s;
    s.resize(n);
    // The cut can fall inside a UTF-8 character. Trailing continuation bytes go first, then the
    // lead byte they belonged to: "é" is c3 a9, and a cut after c3 drops the c3 as well.
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xc0) == 0x80)
        s.pop_back();  // whole characters
    if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xc0) s.pop_back();
    return s;
}

bool valid_segment(std::string_view s) {
    if (s.empty() || s.size() > 100) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

// The ticket the "create a ticket" action makes from the event, inside the delivery's transaction.
void create_ticket(services& svc, const incoming_event& e, const json& config, delivery_record& d) {
    auto ws = svc.store.workspaces().find_workspace(e.workspace_id);
    if (!ws) {
        d.outcome = "failed";
        d.error = "Unknown workspace";
        return;
    }
    new_ticket t;
    t.id = new_uuid();
    t.workspace_id = e.workspace_id;
    // The event carries no user of the workspace, so its owner stands as the creator.
    t.created_by = ws->owner_user_id;
    auto title = text_of(e.data, {"title", "subject"});
    if (title.empty()) title = "Message from " + e.source_app;
    // The prefix counts towards the limit, so a long subject loses its end. value() gives the
    // default for an absent key but throws on null; check_config leaves null fields out of its
    // result.
    t.title = clipped(config.value("title_prefix", "") + title, max_text);
    auto body = text_of(e.data, {"message", "description", "body"});
    if (config.value("include_details", true)) {
        for (const char* k : {"name", "email", "phone", "url"}) {
            auto v = text_of(e.data, {k});
            if (!v.empty()) body += std::string(body.empty() ? "" : "\n") + k + ": " + v;
        }
    }
    t.description = clipped(body, 20000);
    t.priority = 1;
    // "high" sets 2; a word that is not in the list leaves 1, medium.
    for (int i = 0; i < 4; ++i)
        if (config.value("priority", "medium") == priorities[i]) t.priority = i;
    if (config.contains("status_id") && config["status_id"].is_string())
        t.status_id = config["status_id"].get<std::string>();
    auto w = svc.store.tickets().create_ticket(
        t, svc.now(), tickets::change_events(ws->owner_user_id, e.source_app, svc.now()));
    // Other errors are not tried again. The second attempt overwrites w, so the check that follows
    // it covers both attempts.
    if (!w.row && w.error == ticket_write_error::unknown_status) {
        // The configured status was removed since the rule was saved: the workspace default still works.
        t.status_id.reset();
        w = svc.store.tickets().create_ticket(
            t, svc.now(), tickets::change_events(ws->owner_user_id, e.source_app, svc.now()));
    }
    if (!w.row) {
        d.outcome = "failed";
        d.error = "The ticket could not be created";
        return;
    }
    d.outcome = "ticket_created";
    d.target_ref = w.row->ticket_number;
}

}  // namespace

// The names here are shared: process_incoming compares the action key, create_ticket reads the
// field names, and check_config acts on required, type, options and source. Renaming one means
// changing its readers, and saved rules still hold the old name.
const json& automation_actions() {
    static const json actions = json::array({{
        {"key", "create_ticket"},
        {"label", "Create a ticket"},
        {"description", "Open a ticket in this workspace when a visitor sends a form on a Quelt Sites site."},
        {"event_types", {"form.submitted"}},
        {"source_apps", {"sitekit"}},
        {"fields", json::array({
                       {{"name", "priority"},
                        {"label", "Priority"},
                        {"type", "enum"},
                        {"required", true},
                        {"options", {"low", "medium", "high", "urgent"}},
                        {"default", "medium"},
                        {"description", "Priority of the new ticket."}},
                       {{"name", "status_id"},
                        {"label", "Status"},
                        {"type", "text"},
                        {"required", false},
                        {"default", nullptr},
                        {"source", "ticket_statuses"},
                        {"description", "Status of the new ticket; empty: the workspace's Open status."}},
                       {{"name", "title_prefix"},
                        {"label", "Title prefix"},
                        {"type", "text"},
                        {"required", false},
                        {"default", ""},
                        {"description", "Put before the form's subject, e.g. \"[Web] \"."}},
                       {{"name", "include_details"},
                        {"label", "Include the sender's details"},
                        {"type", "bool"},
                        {"required", false},
                        {"default", true},
                        {"description", "Add name, e-mail, phone and page to the description."}},
                   })},
    }});
    return actions;
}

// The pointer leads into the static catalogue, so it stays valid after the call. An unknown key
// gives null.
const json* find_action(std::string_view key) {
    for (const auto& a : automation_actions())
        if (a["key"] == key) return &a;
    return nullptr;
}

// Errors are gathered by field instead of stopping at the first, and the returned config holds
// just the fields that passed. A caller must look at errors before using it, as it may be partial.
checked_config check_config(services& svc, const std::string& workspace_id, const json& action,
                            const json& config) {
    checked_config out{json::object(), {}};
    if (!config.is_object()) {
        out.errors["config"] = "config must be an object";
        return out;
    }
    for (const auto& [name, value] : config.items()) {
        bool known = false;
        for (const auto& f : action["fields"]) known = known || f["name"] == name;
        if (!known) out.errors[name] = "Unknown field";
    }
    for (const auto& f : action["fields"]) {
        std::string name = f["name"];
        auto label = f["label"].get<std::string>();
        // Null and empty text count as not given. An optional field is then left out, so the
        // default in create_ticket applies. A false is a real value and is kept.
        if (!config.contains(name) || config[name].is_null() || config[name] == "") {
            if (f["required"] == true) out.errors[name] = label + " is required";
            continue;
        }
        const auto& v = config[name];
        auto type = f["type"].get<std::string>();
        if (type == "enum") {
            bool listed =
                v.is_string() && std::find(f["options"].begin(), f["options"].end(), v) != f["options"].end();
            if (!listed) out.errors[name] = label + " must be one of the listed values";
        } else if (type == "bool") {
            if (!v.is_boolean()) out.errors[name] = label + " must be true or false";
        } else if (type == "int") {
            if (!v.is_number_integer()) out.errors[name] = label + " must be a whole number";
        } else if (!v.is_string() || v.get<std::string>().size() > max_text) {
            out.errors[name] = label + " must be text of at most 200 characters";
        }
        // The uuid test comes first, so the store is not asked about a malformed id. A failure
        // here replaces the message set by the type check.
        if (f.value("source", "") == "ticket_statuses" && v.is_string() &&
            (!tickets::is_uuid(v.get<std::string>()) ||
             !svc.store.workflow().find_status(workspace_id, v.get<std::string>())))
            out.errors[name] = "Unknown ticket status";
        if (!out.errors.count(name)) out.config[name] = v;
    }
    return out;
}

std::optional<incoming_event> read_incoming(std::string_view subject, std::string_view body,
                                            std::string& error) {
    // quelt.connect.<workspace>.<source app>.<event type...>
    std::vector<std::string> parts;
    size_t at = 0;
    // "quelt.connect.W.sitekit.form.submitted" gives six parts: W is parts[2], sitekit is
    // parts[3], and the last two are joined again below as "form.submitted".
    while (true) {
        auto dot = subject.find('.', at);
        parts.emplace_back(
            subject.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    if (parts.size() < 5) {
        error = "subject must be <prefix>.<workspace>.<source app>.<event type>";
        return std::nullopt;
    }
    incoming_event e;
    e.workspace_id = parts[2];
    e.source_app = parts[3];
    for (size_t i = 4; i < parts.size(); ++i) e.event_type += (i > 4 ? "." : "") + parts[i];
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object, so the
    // next check catches it.
    auto j = json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || j["id"].get<std::string>().empty() ||
        j["id"].get<std::string>().size() > 200) {
        error = "the event needs a JSON body with a text id";
        return std::nullopt;
    }
    if (!tickets::is_uuid(e.workspace_id) || !valid_segment(e.source_app)) {
        error = "unknown workspace or source app in the subject";
        return std::nullopt;
    }
    e.source_ref = j["id"].get<std::string>();
    // Missing data, or data of another kind, becomes an empty object, so the action can look up
    // keys without testing the type.
    e.data = j.contains("data") && j["data"].is_object() ? j["data"] : json::object();
    return e;
}

bool process_incoming(services& svc, const incoming_event& e) {
    // An event for an unknown workspace returns false before a delivery is recorded.
    if (!svc.store.workspaces().find_workspace(e.workspace_id)) return false;
    delivery_record d;
    d.id = new_uuid();
    d.workspace_id = e.workspace_id;
    d.source_app = e.source_app;
    d.event_type = e.event_type;
    d.source_ref = e.source_ref;
    d.processed_at = svc.now();
    // The callback must write its outcome to rec, the record the store hands it, and not to d.
    return svc.store.bridge().record_delivery(d, [&](delivery_record& rec) {
        auto rule = svc.store.bridge().enabled_rule(e.workspace_id, e.source_app, e.event_type);
        if (!rule) {
            rec.outcome = "no_rule";
            return;
        }
        // Settings that do not parse are replaced by an empty object below, so the ticket is still
        // made, with the defaults.
        auto config = json::parse(rule->config, nullptr, false);
        if (rule->action_key == "create_ticket")
            return create_ticket(svc, e, config.is_object() ? config : json::object(), rec);
        // An action key with no branch here is recorded as a failed delivery that names the key.
        rec.outcome = "failed";
        rec.error = "Unknown action " + rule->action_key;
    });
}

}  // namespace quelt::integrations
