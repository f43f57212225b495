/*
 * Declares the stores for sign-in, workspaces, events, contacts, custom fields and notifications,
 * which sql_storage creates and hands out behind their interfaces. They hold nothing but a
 * reference to the one shared database, so they have no state of their own to keep in step. Where
 * time matters, the caller passes it in as an argument. Lookups that may find nothing return an
 * optional, and many changes return an outcome or error value that the caller has to check.
 */
#pragma once

#include "storage/sqlite/database.h"
#include "storage/storage.h"

namespace quelt::sqlite {

// Covers users, auth codes, refresh tokens and browser sessions. Codes, tokens and sessions are
// named by their hash, so a caller has to hash the value it was presented with before asking.
class sqlite_auth_store final : public auth_store {
public:
    explicit sqlite_auth_store(database& db) : m_db(db) {}
    std::optional<user_record> find_user(const std::string& id) override;
    std::optional<user_record> find_user_by_login(const std::string& login) override;
    void create_user(const user_record& user, int64_t now) override;
    void set_password_hash(const std::string& user_id, const std::string& hash) override;
    void save_auth_code(const auth_code_record& code) override;
    // The caller's sign-in rule goes in as decide, which makes the decision part of redeeming the
    // code instead of a step after it.
    code_redemption redeem_auth_code(const std::string& code_hash, int64_t now,
                                     const sign_in_decision& decide) override;
    // Takes the old and the new hash together, so the caller does not have to revoke one and store
    // the other in separate calls.
    refresh_outcome rotate_refresh_token(const std::string& old_hash, const std::string& new_hash,
                                         const refresh_policy& policy, int64_t now) override;
    void revoke_refresh_token(const std::string& token_hash, int64_t now) override;
    // The expiry is a point in time, not a duration. It has to use the same clock and unit as the
    // now later given to browser_session_user.
    void create_browser_session(const std::string& session_hash, const std::string& user_id,
                                int64_t expires_at) override;
    // Gives a user id or nothing, so the caller cannot tell why a session was not accepted.
    std::optional<std::string> browser_session_user(const std::string& session_hash, int64_t now) override;
    void delete_browser_session(const std::string& session_hash) override;

private:
    // Not owned: the database must outlive the store. sql_storage ensures this by declaring the
    // database before its stores.
    database& m_db;
};

// Answers who belongs to a workspace and what they may do there. Most questions about a member
// take the workspace and the user as a pair, because roles belong to a workspace.
class sqlite_workspace_store final : public workspace_store {
public:
    explicit sqlite_workspace_store(database& db) : m_db(db) {}
    std::optional<workspace_record> find_workspace(const std::string& id) override;
    std::optional<workspace_record> find_workspace_by_nick(const std::string& nick_name) override;
    std::vector<workspace_record> workspaces_of_user(const std::string& user_id,
                                                     const std::string& app_id) override;
    std::optional<membership_record> find_membership(const std::string& workspace_id,
                                                     const std::string& user_id) override;
    std::optional<workspace_access> find_access(const std::string& workspace_id,
                                                const std::string& user_id) override;
    std::vector<permission_record> member_permissions(const std::string& workspace_id,
                                                      const std::string& user_id) override;
    // Takes no workspace: the permissions are one list shared by the whole database.
    std::vector<permission_record> permission_catalogue() override;
    // Names the permission by resource and action, whereas roles are given permissions by id.
    bool has_permission(const std::string& workspace_id, const std::string& user_id,
                        const std::string& resource, const std::string& action) override;
    void create_workspace(const workspace_record& workspace, int64_t now) override;
    void set_logo_url(const std::string& workspace_id, const std::string& logo_url) override;
    // Takes the role and its permissions in one call, unlike sqlite_team_store::add_role, which
    // stores the role alone. It returns nothing, so it has no result in which to report a name
    // already in use.
    void create_role(const role_record& role, const std::vector<std::string>& permission_ids,
                     int64_t now) override;
    // The role is optional, so code that reads memberships must cope with a member who has none.
    void add_member(const std::string& workspace_id, const std::string& user_id,
                    const std::optional<std::string>& role_id, int64_t now) override;

private:
    database& m_db;
};

// Events are numbered per workspace, so a sequence means nothing without its workspace id.
class sqlite_event_store final : public event_store {
public:
    explicit sqlite_event_store(database& db) : m_db(db) {}
    int64_t next_sequence(const std::string& workspace_id) override;
    int64_t last_sequence(const std::string& workspace_id) override;
    // Meant for reading on from a known place: pass the sequence of the last event handled as
    // after, and repeat while more events come back, since limit caps one call.
    std::vector<stored_event> events_after(const std::string& workspace_id, int64_t after,
                                           int limit) override;
    // Takes no workspace, so a call is not confined to the events of one.
    void prune(int64_t keep) override;
    // The listener gets no arguments. It learns that something was committed, not what, and has to
    // look that up itself, for example with events_after.
    void set_commit_listener(std::function<void()> listener) override;

private:
    database& m_db;
};

// Holds contacts, the associations between them, and the country and currency lists, which take no
// workspace because they are shared.
class sqlite_contact_store final : public contact_store {
public:
    explicit sqlite_contact_store(database& db) : m_db(db) {}
    void create_contact(const contact_record& contact, int64_t now) override;
    // Returns a contact_write, where create_contact returns nothing; use this one when the caller
    // has to hear about a refusal. The record is taken by value, so changes made to it here do not
    // reach the caller's copy.
    contact_write add_contact(contact_record contact, int64_t now) override;
    contact_write update_contact(const contact_record& contact, int64_t now) override;
    contact_error delete_contact(const std::string& workspace_id, const std::string& id) override;
    std::optional<contact_record> find_contact(const std::string& workspace_id,
                                               const std::string& id) override;
    std::string next_code(const std::string& workspace_id, int type) override;
    // The name and time are asked for because the call may have to create the contact.
    found_contact find_or_create_by_mobile(const std::string& workspace_id, const std::string& number,
                                           const std::string& name, int64_t now) override;
    // One source applies to the whole batch, and the answer is figures for the batch rather than
    // the stored records.
    import_figures import_contacts(const std::string& workspace_id, const std::string& source,
                                   const std::vector<contact_record>& records, int64_t now) override;
    void set_logo(const std::string& workspace_id, const std::string& id,
                  const std::optional<std::string>& logo_key, int64_t now) override;
    using contact_store::visit_contacts;
    // Overriding this name would hide the base class's other overloads; the using declaration
    // above keeps them callable on this type. Contacts go to the visitor one at a time, not back
    // as a list.
    int64_t visit_contacts(const std::string& workspace_id, const std::vector<int>& types,
                           std::string_view search, int page, int limit,
                           const std::function<void(const contact_view&)>& visit) override;
    // Wants the contact record itself, so the caller has to find the contact first.
    contact_overview overview(const std::string& workspace_id, const contact_record& contact,
                              int recent_limit) override;
    std::vector<association_row> associations_of(const std::string& workspace_id,
                                                 const std::string& contact_id) override;
    std::optional<association_row> find_association(const std::string& workspace_id,
                                                    const std::string& id) override;
    // The two contact ids are both plain strings and the compiler will not notice if they are
    // swapped. Later calls to rename or delete use the id of the association, not of a contact.
    association_write add_association(const std::string& workspace_id, const std::string& contact_id,
                                      const std::string& associated_id, const std::string& related_name,
                                      int64_t now) override;
    association_error rename_association(const std::string& workspace_id, const std::string& id,
                                         const std::string& related_name) override;
    association_error delete_association(const std::string& workspace_id, const std::string& id) override;
    std::vector<country_record> countries() override;
    std::optional<country_record> find_country(const std::string& id) override;
    std::vector<currency_record> currencies() override;

private:
    database& m_db;
};

// Handles attributes, the definitions of custom fields, and the values that records hold for those
// fields.
class sqlite_field_store final : public field_store {
public:
    explicit sqlite_field_store(database& db) : m_db(db) {}
    // The mask can select several types in one call, while attributes_of_type takes a single type
    // number; the two are not interchangeable.
    attribute_page list_attributes(const std::string& workspace_id, int64_t type_mask, int page,
                                   int limit) override;
    std::vector<attribute_record> attributes_of_type(const std::string& workspace_id, int type) override;
    std::optional<attribute_record> find_attribute(const std::string& workspace_id,
                                                   const std::string& id) override;
    void create_attribute(const attribute_record& attribute, int64_t now) override;
    attribute_error update_attribute(const attribute_record& attribute) override;
    attribute_error delete_attribute(const std::string& workspace_id, const std::string& id) override;
    std::vector<field_definition> definitions(const std::string& workspace_id, const std::string& entity,
                                              bool active_only) override;
    std::optional<field_definition> find_definition(const std::string& workspace_id,
                                                    const std::string& id) override;
    field_error create_definition(const field_definition& definition, int64_t now) override;
    field_error update_definition(const field_definition& definition) override;
    field_error delete_definition(const std::string& workspace_id, const std::string& id) override;
    // Takes no target state, so a caller that needs a definition on or off for certain has to look
    // at it first.
    field_error toggle_definition(const std::string& workspace_id, const std::string& id) override;
    // No result and an empty list are different answers, so test the optional before reading the
    // values.
    std::optional<std::vector<field_value>> values(const std::string& workspace_id, const std::string& entity,
                                                   const std::string& record_id) override;
    field_error write_values(const std::string& workspace_id, const std::string& entity,
                             const std::string& record_id, const std::vector<field_value>& values) override;

private:
    database& m_db;
};

// Notifications belong to a user: calls on a single one take its id together with the user id and
// need no workspace.
class sqlite_notification_store final : public notification_store {
public:
    explicit sqlite_notification_store(database& db) : m_db(db) {}
    notification_page list_notifications(const std::string& workspace_id, const std::string& user_id,
                                         bool unread_only, int page, int limit) override;
    std::optional<notification_record> find_notification(const std::string& id,
                                                         const std::string& user_id) override;
    void mark_read(const std::string& id, const std::string& user_id, int64_t now) override;
    void mark_all_read(const std::string& workspace_id, const std::string& user_id, int64_t now) override;
    // Works on many notifications in one call and returns a number, while remove takes a single id
    // and returns nothing.
    int64_t clear(const std::string& workspace_id, const std::string& user_id, bool read_only) override;
    void remove(const std::string& id, const std::string& user_id) override;
    // The caller supplies the rule for turning events into notifications. As limit bounds one
    // call, a long backlog takes several.
    int64_t consume_events(const notification_rule& rule, int limit) override;

private:
    database& m_db;
};

}  // namespace quelt::sqlite
