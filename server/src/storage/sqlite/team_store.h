/*
 * Declares the SQLite store behind the team_store interface, together with the SQL expression for
 * a person's shown name. The store adds no state beyond a reference to the database, so callers
 * pass in what an operation depends on, including the workspace id and, where time matters, the
 * current time. Changes to agents, teams and roles report how they ended through a result value
 * such as agent_change, which callers need to look at.
 */
#pragma once

#include "storage/sqlite/database.h"
#include "storage/team_store.h"

namespace quelt::sqlite {

// The name a user u is shown by: "first last", or the user name when both are empty. Sorting repeats
// it rather than naming its column, which PostgreSQL allows only bare.
inline constexpr std::string_view shown_name =
    "COALESCE(NULLIF(TRIM(u.first_name || ' ' || u.last_name), ''), u.username)";

// Does not own the database: the object passed to the constructor must outlive the store.
class sqlite_team_store final : public team_store {
public:
    explicit sqlite_team_store(database& db) : m_db(db) {}
    // An empty search lists every member, and page is 1 for the first page.
    agent_page list_agents(const std::string& workspace_id, const std::string& search, int page,
                           int limit) override;
    // Empty when the user is not a member of this workspace, even if the user exists.
    std::optional<agent_record> find_agent(const std::string& workspace_id,
                                           const std::string& user_id) override;
    // An empty role_id clears the role. When the user is not a member, that is reported before any
    // problem with the role.
    agent_change update_agent(const std::string& workspace_id, const std::string& user_id,
                              const std::optional<std::string>& role_id, int participant_type) override;
    // Also takes the user out of the workspace's teams, ends a running duty session at now and
    // drops the stored availability. False means there was no membership to remove.
    bool remove_agent(const std::string& workspace_id, const std::string& user_id, int64_t now) override;
    // The record's own expires_at is stored as given, and now becomes the creation time. Saving
    // again for the same address replaces the invitation that is still waiting.
    agent_change save_invitation(const invitation_record& invitation, int64_t now) override;
    // Takes the hash and not the token: it is compared for equality with the value save_invitation
    // stored, so both must be made the same way.
    std::optional<invitation_record> find_invitation(const std::string& token_hash, int64_t now) override;
    // The membership gets its role and participant type from the invitation, with the role left
    // empty if the workspace no longer has it.
    agent_change accept_invitation(const invitation_record& invitation, const std::string& user_id,
                                   int64_t now) override;
    std::vector<team_record> list_teams(const std::string& workspace_id) override;
    team_change add_team(const std::string& workspace_id, const std::string& id, const std::string& name,
                         int64_t now) override;
    team_change rename_team(const std::string& workspace_id, const std::string& id,
                            const std::string& name) override;
    team_change set_team_members(const std::string& workspace_id, const std::string& id,
                                 const std::vector<std::string>& user_ids) override;
    team_change delete_team(const std::string& workspace_id, const std::string& id) override;
    availability_record availability(const std::string& workspace_id, const std::string& user_id) override;
    availability_record set_availability(const std::string& workspace_id, const std::string& user_id,
                                         bool available, const std::string& reason, int64_t now) override;
    std::vector<availability_entry> availability_list(const std::string& workspace_id) override;
    std::vector<checked_in_member> checked_in() override;
    std::vector<duty_session_record> duty_sessions(const std::string& workspace_id,
                                                   const std::string& user_id, int64_t from,
                                                   int64_t until) override;
    std::vector<duty_total_record> duty_totals(const std::string& workspace_id, int64_t from, int64_t until,
                                               int64_t now) override;
    void start_dispatch(int64_t now) override;
    std::vector<dispatch_candidate> undispatched(int limit) override;
    std::optional<std::string> dispatch(const dispatch_candidate& c, int64_t open_limit,
                                        const unstaffed_notice& notice, int64_t now) override;
    role_page list_roles(const std::string& workspace_id, int page, int limit) override;
    std::optional<role_summary> find_role(const std::string& workspace_id,
                                          const std::string& role_id) override;
    role_change add_role(const std::string& workspace_id, const role_summary& role, int64_t now) override;
    role_change update_role(const std::string& workspace_id, const role_summary& role) override;
    role_change delete_role(const std::string& workspace_id, const std::string& role_id,
                            const std::optional<std::string>& move_to) override;
    std::vector<std::string> role_permission_ids(const std::string& role_id) override;
    role_change set_role_permissions(const std::string& role_id,
                                     const std::vector<std::string>& ids) override;

private:
    // Being a reference, this also means a store cannot be assigned to another one.
    database& m_db;
};

}  // namespace quelt::sqlite
