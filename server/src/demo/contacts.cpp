#include <cstdio>
#include <span>

#include "auth/crypto.h"
#include "demo/seed.h"

namespace quelt {
namespace {

const char* const first_names[] = {"Amira", "Bruno", "Chen",  "Dana",  "Elif", "Farid", "Greta",
                                   "Hugo",  "Ines",  "Jonas", "Keiko", "Liam", "Maya",  "Nikos",
                                   "Olga",  "Pablo", "Quinn", "Rosa",  "Sami", "Tara"};
const char* const last_names[] = {"Novak", "Silva", "Okafor", "Berg"};
const char* const companies[] = {"Acme Logistics", "Blue Harbor",  "Cedar Health", "Delta Foods",
                                 "Evergreen Labs", "Fjord Energy", "Granite Bank", "Helios Retail"};
const char* const suppliers[] = {"Parcel Express", "Office Depot Supply", "CloudHost", "PrintWorks"};

std::string code_of(const char* prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s-%04d", prefix, n);
    return buf;
}

std::string slug(std::string text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

// Companies and suppliers differ only in type, code prefix, mailbox and phone block.
std::vector<std::string> seed_organizations(services& svc, const demo_ids& ids,
                                            std::span<const char* const> names, int type, const char* prefix,
                                            const char* mailbox, const char* phone_block) {
    std::vector<std::string> created;
    int n = 0;
    for (const char* name : names) {
        contact_record c{new_uuid(),
                         ids.demo_workspace,
                         type,
                         code_of(prefix, ++n),
                         name,
                         name,
                         std::string(mailbox) + "@" + slug(name) + ".example",
                         std::string(phone_block) + std::to_string(10 + n),
                         std::nullopt};
        svc.store.contacts().create_contact(c, svc.now());
        created.push_back(c.id);
    }
    return created;
}

}  // namespace

void seed_demo_contacts(services& svc, const demo_ids& ids) {
    auto& store = svc.store.contacts();
    auto company_ids = seed_organizations(svc, ids, companies, 1, "CUS", "support", "+1 555 01");
    seed_organizations(svc, ids, suppliers, 2, "SUP", "sales", "+1 555 02");
    int n = 0;
    for (const char* last : last_names) {
        for (const char* first : first_names) {
            std::string name = std::string(first) + " " + last;
            auto parent = company_ids[static_cast<size_t>(n) % company_ids.size()];
            contact_record c{new_uuid(),
                             ids.demo_workspace,
                             0,
                             code_of("CON", ++n),
                             name,
                             name,
                             slug(first) + "." + slug(last) + "@customer.example",
                             "+1 555 1" + std::to_string(100 + n),
                             parent};
            store.create_contact(c, svc.now());
        }
    }
}

}  // namespace quelt
