#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

// A member of a workspace's staff as the agent directory shows it; `id` is the member's user id,
// the same id tickets are assigned to.
struct agent_record {
    std::string id;
    std::string email;
    std::string username;
    std::string name;
    std::optional<std::string> role_id;
    std::optional<std::string> role_name;
    bool is_owner = false;
    int participant_type = 2;  // 2 agent, 1 watcher
};

// A pending invitation: the token itself is only in the mail, the store keeps its hash.
struct invitation_record {
    std::string id;
    std::string workspace_id;
    std::string email;
    std::optional<std::string> role_id;
    int participant_type = 2;
    std::string token_hash;
    std::string invited_by;
    int64_t expires_at = 0;
};

struct team_record {
    std::string id;
    std::string name;
    std::vector<agent_record> members;
};

enum class team_change { done, not_found, duplicate_name, unknown_agent };

struct availability_record {
    bool available = false;
    std::string reason = "manual";
    std::optional<int64_t> changed_at;
};

// One member of the workspace's staff with their check-in state.
struct availability_entry {
    std::string agent_id;
    std::string name;
    std::string email;
    bool available = false;
};

struct duty_session_record {
    std::string id;
    int64_t started_at = 0;
    std::optional<int64_t> ended_at;
    std::optional<std::string> end_reason;
};

struct duty_total_record {
    std::string agent_id;
    int64_t seconds = 0;
};

struct checked_in_member {
    std::string workspace_id;
    std::string user_id;
};

// A NEW_TICKET event the round robin has not looked at yet.
struct dispatch_candidate {
    std::string workspace_id;
    int64_t seq = 0;
    std::string ticket_id;
    bool unassigned = false;
};

// What the owner is told when a new ticket finds nobody to take it.
struct unstaffed_notice {
    std::string owner_user_id;
    std::string ticket_id;
    std::string nobody_title;  // nobody is checked in
    std::string full_title;    // everyone checked in is at the limit
    std::string body;
};

enum class agent_change { done, not_found, no_role, already_member };

struct agent_page {
    std::vector<agent_record> items;
    int64_t total = 0;
};

struct role_summary {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    int64_t agent_count = 0;
};

struct role_page {
    std::vector<role_summary> items;
    int64_t total = 0;
};

enum class role_change { done, not_found, duplicate_name, in_use, no_target, unknown_permission };

class team_store {
public:
    virtual ~team_store() = default;
    // Members whose name, username or e-mail holds `search` (all when empty), by name.
    virtual agent_page list_agents(const std::string& workspace_id, const std::string& search, int page,
                                   int limit) = 0;

    virtual std::optional<agent_record> find_agent(const std::string& workspace_id,
                                                   const std::string& user_id) = 0;
    virtual agent_change update_agent(const std::string& workspace_id, const std::string& user_id,
                                      const std::optional<std::string>& role_id, int participant_type) = 0;
    // Ends the membership (team places go with it, an open duty session ends "deactivated").
    virtual bool remove_agent(const std::string& workspace_id, const std::string& user_id, int64_t now) = 0;
    // Replaces any pending invitation of the same address (already_member when it belongs to a member).
    virtual agent_change save_invitation(const invitation_record& invitation, int64_t now) = 0;
    virtual std::optional<invitation_record> find_invitation(const std::string& token_hash, int64_t now) = 0;
    // Joins the user to the invitation's workspace and spends it, in one transaction.
    virtual agent_change accept_invitation(const invitation_record& invitation, const std::string& user_id,
                                           int64_t now) = 0;

    // Teams by name with their members.
    virtual std::vector<team_record> list_teams(const std::string& workspace_id) = 0;
    virtual team_change add_team(const std::string& workspace_id, const std::string& id,
                                 const std::string& name, int64_t now) = 0;
    virtual team_change rename_team(const std::string& workspace_id, const std::string& id,
                                    const std::string& name) = 0;
    // The whole new membership; every id must be a member of the workspace.
    virtual team_change set_team_members(const std::string& workspace_id, const std::string& id,
                                         const std::vector<std::string>& user_ids) = 0;
    virtual team_change delete_team(const std::string& workspace_id, const std::string& id) = 0;

    virtual availability_record availability(const std::string& workspace_id, const std::string& user_id) = 0;
    // Checking in opens a duty session, checking out ends the open one with `reason`; the same state
    // again changes nothing but the reason. Serialised by the writer, so two racing windows end in
    // whichever change came last.
    virtual availability_record set_availability(const std::string& workspace_id, const std::string& user_id,
                                                 bool available, const std::string& reason, int64_t now) = 0;
    virtual std::vector<availability_entry> availability_list(const std::string& workspace_id) = 0;
    virtual std::vector<checked_in_member> checked_in() = 0;
    // Sessions overlapping [from, until), oldest first.
    virtual std::vector<duty_session_record> duty_sessions(const std::string& workspace_id,
                                                           const std::string& user_id, int64_t from,
                                                           int64_t until) = 0;
    // Seconds on duty inside [from, until) per agent (open sessions count up to `now`).
    virtual std::vector<duty_total_record> duty_totals(const std::string& workspace_id, int64_t from,
                                                       int64_t until, int64_t now) = 0;

    // Round robin of new tickets. Workspaces without a cursor start at their newest event.
    virtual void start_dispatch(int64_t now) = 0;
    virtual std::vector<dispatch_candidate> undispatched(int limit) = 0;
    // Advances the cursor past `seq` and names the next checked-in agent (type agent) after the last
    // one given a ticket, skipping those holding `open_limit` open tickets or more (0: no limit).
    // When nobody is checked in (NOBODY_ON_DUTY) or everyone is at the limit (ON_DUTY_FULL), the
    // owner gets that notification instead, in the same transaction. It is no live event: the
    // ticket's own NEW_TICKET already went out.
    virtual std::optional<std::string> dispatch(const dispatch_candidate& c, int64_t open_limit,
                                                const unstaffed_notice& notice, int64_t now) = 0;

    // Roles of a workspace by name; names are unique per workspace regardless of case.
    virtual role_page list_roles(const std::string& workspace_id, int page, int limit) = 0;
    virtual std::optional<role_summary> find_role(const std::string& workspace_id,
                                                  const std::string& role_id) = 0;
    virtual role_change add_role(const std::string& workspace_id, const role_summary& role, int64_t now) = 0;
    virtual role_change update_role(const std::string& workspace_id, const role_summary& role) = 0;
    // A role agents hold is removed only with `move_to`, the role they move to first (in_use otherwise).
    virtual role_change delete_role(const std::string& workspace_id, const std::string& role_id,
                                    const std::optional<std::string>& move_to) = 0;
    virtual std::vector<std::string> role_permission_ids(const std::string& role_id) = 0;
    // Replaces the whole set; an id outside the catalogue changes nothing (unknown_permission).
    virtual role_change set_role_permissions(const std::string& role_id,
                                             const std::vector<std::string>& ids) = 0;
};

}  // namespace quelt
