#include <gtest/gtest.h>

#include "notifications/rules.h"

namespace quelt::notifications {
namespace {

class fixed_audience final : public event_audience {
public:
    std::vector<std::string> members() override { return {"ada", "bob", "cy"}; }
    std::vector<std::string> ticket_people(const std::string& ticket_id) override {
        if (ticket_id == "t1") return {"bob", "cy"};
        return {};
    }
};

struct expected {
    std::vector<std::string> users;
    std::string title;
    std::string body;
};

expected run(const std::string& type, const std::string& data) {
    fixed_audience audience;
    auto out = notifications_for({1, type, data, 0}, audience);
    expected e;
    for (const auto& d : out) {
        e.users.push_back(d.user_id);
        e.title = d.title;
        e.body = d.body;
        EXPECT_EQ(d.type, type);
    }
    return e;
}

TEST(notification_rules, who_is_told_of_what_and_in_which_words) {
    struct row {
        const char* type;
        const char* data;
        std::vector<std::string> users;
        const char* title;
        const char* body;
    };
    const row rows[] = {
        {"NEW_TICKET",
         R"({"id":"t1","ticket_number":"TKT-1","title":"Printer","contact_name":"Zoe","created_by":"ada"})",
         {"bob", "cy"},
         "New ticket TKT-1",
         "Printer · from Zoe"},
        {"NEW_TICKET",
         R"({"id":"t1","ticket_number":"TKT-1","title":"Printer"})",
         {"ada", "bob", "cy"},
         "New ticket TKT-1",
         "Printer"},
        {"TICKET_STATUS",
         R"({"id":"t1","title":"Printer","ticket_status_name":"Closed","changed_by_id":"cy"})",
         {"bob"},
         "Ticket → Closed",
         "Printer · Now Closed"},
        {"TICKET_ASSIGNED",
         R"({"ticket_id":"t1","ticket_number":"TKT-1","ticket_title":"Printer","assigned_agent_user_id":"cy","assigned_by_name":"Ada"})",
         {"cy"},
         "TKT-1 assigned to you",
         "Printer · by Ada"},
        {"NEW_MESSAGE",
         R"({"ticket_id":"t1","ticket_number":"TKT-1","ticket_title":"Printer","sender_id":"bob","sender_name":"Bob","preview":""})",
         {"cy"},
         "TKT-1 · Bob",
         "Printer: Sent an attachment"},
        {"SLA_BREACH",
         R"({"ticket_id":"t1","ticket_number":"TKT-1","breach_type":"response","minutes_left":-5})",
         {"bob", "cy"},
         "⚠ SLA Breached",
         "TKT-1: response SLA exceeded (-5)"},
        {"PARTICIPANT_ADDED",
         R"({"ticket_id":"t1","participant_user_id":"ada","added_by_id":"ada"})",
         {},
         "",
         ""},
        {"CUSTOMER_ENQUIRY", R"({"ticket_id":"t9","ticket_title":"Lost"})", {}, "", ""},
        {"UNREAD_COUNT", R"({"ticket_id":"t1","unread_count":0})", {}, "", ""},
        {"NEW_TICKET", "not json", {}, "", ""},
    };
    for (const auto& r : rows) {
        auto got = run(r.type, r.data);
        EXPECT_EQ(got.users, r.users) << r.type << " " << r.data;
        EXPECT_EQ(got.title, r.title) << r.type << " " << r.data;
        EXPECT_EQ(got.body, r.body) << r.type << " " << r.data;
    }
}

TEST(notification_rules, a_long_message_preview_is_cut_at_80_characters_not_inside_one) {
    std::string preview;
    for (int i = 0; i < 100; ++i) preview += "é";
    auto got = run("NEW_MESSAGE", R"({"ticket_id":"t1","sender_name":"Zoe","content":")" + preview + R"("})");
    EXPECT_EQ(got.title, "💬 Zoe");
    EXPECT_EQ(got.body, preview.substr(0, 160));
}

}  // namespace
}  // namespace quelt::notifications
