/*
 * Declares the lookups and writes behind the question of who may act in which workspace: plain
 * records for workspaces, memberships, roles and permissions, and an abstract store that reads and
 * writes them. Ownership and role permissions are separate facts, so code that gives owners more
 * must look at is_owner besides asking has_permission. Single-record lookups return an optional,
 * which callers have to test before use.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelt {

struct workspace_record {
    std::string id;
    std::string nick_name;
    std::string name;
    std::string logo_url;
    std::string app_id;
    std::string owner_user_id;
};

struct permission_record {
    std::string id;
    std::string resource;
    std::string action;
};

struct membership_record {
    std::string workspace_id;
    std::string user_id;
    std::optional<std::string> role_id;
    // Independent of role_id: an owner may have no role at all, and the agent routes then show the
    // role name "Owner".
    bool is_owner = false;
};

struct role_record {
    std::string id;
    std::string workspace_id;
    std::string name;
    std::optional<std::string> description;
};

// A workspace and the user's membership in it, if any.
struct workspace_access {
    workspace_record workspace;
    // Empty for a user who is not a member of a workspace that does exist; a missing workspace
    // leaves the whole result of find_access empty instead.
    std::optional<membership_record> membership;
};

// Workspaces (tenants), their members, roles and the permission catalogue.
class workspace_store {
public:
    // Virtual, so deleting an implementation through a workspace_store pointer runs its own
    // destructor.
    virtual ~workspace_store() = default;

    virtual std::optional<workspace_record> find_workspace(const std::string& id) = 0;
    virtual std::optional<workspace_record> find_workspace_by_nick(const std::string& nick_name) = 0;
    virtual std::vector<workspace_record> workspaces_of_user(const std::string& user_id,
                                                             const std::string& app_id) = 0;
    virtual std::optional<membership_record> find_membership(const std::string& workspace_id,
                                                             const std::string& user_id) = 0;
    // One lookup for the guard of every workspace route.
    virtual std::optional<workspace_access> find_access(const std::string& workspace_id,
                                                        const std::string& user_id) = 0;
    virtual std::vector<permission_record> member_permissions(const std::string& workspace_id,
                                                              const std::string& user_id) = 0;
    virtual std::vector<permission_record> permission_catalogue() = 0;
    // Whether the member's role holds (resource, action); says nothing about ownership.
    virtual bool has_permission(const std::string& workspace_id, const std::string& user_id,
                                const std::string& resource, const std::string& action) = 0;

    virtual void create_workspace(const workspace_record& workspace, int64_t now) = 0;
    // Empty clears the logo.
    virtual void set_logo_url(const std::string& workspace_id, const std::string& logo_url) = 0;
    virtual void create_role(const role_record& role, const std::vector<std::string>& permission_ids,
                             int64_t now) = 0;
    // An empty role_id adds a member who holds no role.
    virtual void add_member(const std::string& workspace_id, const std::string& user_id,
                            const std::optional<std::string>& role_id, int64_t now) = 0;
};

}  // namespace quelt
