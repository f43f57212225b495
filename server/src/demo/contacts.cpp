/*
 * Fills the demo workspace with organizations first and people second, because each person is tied
 * to a company id collected while the companies were made. Codes, mail addresses and phone numbers
 * are built from names and running counters, so their values repeat from one seeding to the next
 * while the record ids are new. Each record passes through with_entries before it is stored.
 */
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

// Pads to four digits: prefix CON with 7 gives CON-0007. A number above 9999 simply gets longer.
std::string code_of(const char* prefix, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s-%04d", prefix, n);
    return buf;
}

// Keeps ASCII letters and digits in lower case, so "Blue Harbor" becomes blueharbor. The unsigned
// char matters: std::isalnum is undefined for negative values.
std::string slug(std::string text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

// The record's e-mail and phone as labelled entries, as the forms make them.
void with_entries(contact_record& c) {
    // Copies c.email and c.phone, so both must be set before this call. The entry is marked
    // primary.
    c.emails.push_back({"37e32dbd-0769-44c6-8a70-818f94c0daa9", std::nullopt, c.email, true});
    c.phones.push_back({"d019d7f3-c5ae-4d85-8ed1-223a6087ffea", std::nullopt, std::nullopt, c.phone, true});
    c.created_by = "Ada Admin";
}

// Companies and suppliers differ only in type, code prefix, mailbox and phone block.
std::vector<std::string> seed_organizations(services& svc, const demo_ids& ids,
                                            std::span<const char* const> names, int type, const char* prefix,
                                            const char* mailbox, const char* phone_block) {
    std::vector<std::string> created;
    int n = 0;
    for (const char* name : names) {
        // Braced initializers run left to right, so ++n takes effect before 10 + n is read. The
        // first company gets CUS-0001 and +1 555 0111.
        contact_record c{new_uuid(),
                         ids.demo_workspace,
                         type,
                         code_of(prefix, ++n),
                         name,
                         name,
                         std::string(mailbox) + "@" + slug(name) + ".example",
                         std::string(phone_block) + std::to_string(10 + n),
                         std::nullopt};
        c.company_name = name;
        with_entries(c);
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
            // Uses n before it is incremented, so people are dealt to the companies in turn: 80
            // people over 8 companies makes ten each. An empty company list would divide by zero.
            auto parent = company_ids[static_cast<size_t>(n) % company_ids.size()];
            contact_record c{new_uuid(),
                             ids.demo_workspace,
                             0,
                             code_of("CON", ++n),
                             name,
                             name,
                             slug(first) + "." + slug(last) + "@customer.example",
                             "+1 555 1" + std::to_string(100 + n),
                             std::nullopt};
            c.first_name = first;
            c.last_name = last;
            with_entries(c);
            store.create_contact(c, svc.now());
            // Comes after create_contact, so both ends of the link exist.
            store.add_association(ids.demo_workspace, parent, c.id, "Employee", svc.now());
        }
    }
}

}  // namespace quelt
