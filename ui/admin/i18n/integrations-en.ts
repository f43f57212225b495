// The API integration page's English messages; looked up with useT('integrations').
export const integrationsEn = {
  'page.title': 'API Integration',
  'page.intro': 'Generate an API token to let your own application create tickets, attach files, and check ticket status programmatically.',

  'scope.group.contacts': 'Contacts',
  'scope.group.organizations': 'Organizations',
  'scope.group.tickets': 'Tickets',
  'scope.group.knowledge': 'Knowledge Base',
  'scope.group.metadata': 'Metadata',
  'scope.contactsRead': 'Read contacts',
  'scope.contactsReadHint': 'Search contacts and look them up by phone number.',
  'scope.contactsWrite': 'Create contacts',
  'scope.contactsWriteHint': "Create contacts and link an application's own users to them.",
  'scope.orgsRead': 'Read customers',
  'scope.orgsReadHint': 'Search customer and company records.',
  'scope.orgsWrite': 'Create customers',
  'scope.orgsWriteHint': 'Create customer and company records.',
  'scope.ticketsRead': 'Read tickets',
  'scope.ticketsReadHint': 'Read tickets, their conversations and their attachments.',
  'scope.ticketsWrite': 'Write tickets',
  'scope.ticketsWriteHint': 'Create tickets, post messages and upload attachments.',
  'scope.knowledgeRead': 'Search articles',
  'scope.knowledgeReadHint': 'Search knowledge base articles that are published for customers.',
  'scope.metadataRead': 'Read metadata',
  'scope.metadataReadHint': 'List ticket statuses and custom field definitions.',

  'tokens.title': 'API Tokens',
  'tokens.intro': 'Each token is scoped to {{workspace}}. The secret is shown only once when created.',
  'tokens.name': 'Token name',
  'tokens.namePlaceholder': 'e.g. Production backend',
  'tokens.permissions': 'Permissions',
  'tokens.permissionsHint':
    'Only the permissions you tick are granted to this token. Read and write are separate: ticking a read permission does not allow writing.',
  'tokens.selectOne': 'Select at least one permission for this token.',
  'tokens.generate': 'Generate token',
  'tokens.generating': 'Generating…',
  'tokens.noneSelected': 'No permissions selected yet',
  'tokens.selected_one': '{{count}} permission selected',
  'tokens.selected_other': '{{count}} permissions selected',
  'tokens.loadFailed': 'Failed to load API tokens.',
  'tokens.empty': 'No API tokens yet. Generate one above to get started.',
  'tokens.colName': 'Name',
  'tokens.colToken': 'Token',
  'tokens.colPermissions': 'Permissions',
  'tokens.colCreated': 'Created',
  'tokens.colLastUsed': 'Last used',
  'tokens.colStatus': 'Status',
  'tokens.revoked': 'Revoked',
  'tokens.active': 'Active',
  'tokens.assign': 'Assign permissions',
  'tokens.edit': 'Edit permissions',
  'tokens.revoke': 'Revoke',
  'tokens.revoking': 'Revoking…',
  'tokens.unassigned': 'Unassigned',
  'tokens.unassignedHint': 'No permissions have been chosen for this token yet.',
  'tokens.noneGranted': 'None granted',
  'tokens.more': '+{{count}} more',
  'tokens.unrecognised': 'Unrecognised permission: {{id}}',
  'tokens.unassignedNote':
    'Unassigned means no permissions have been chosen for that token yet — it was created before permissions could be set. This server refuses such tokens on every call until permissions are saved for them.',
  'tokens.error': 'Error',
  'tokens.generateFailed': 'Could not generate token.',
  'tokens.revokeTitle': 'Revoke API token',
  'tokens.revokeBody': 'Revoke this token? Apps using it will immediately lose access.',
  'tokens.revokedToast': 'The API token has been revoked.',
  'tokens.revokeFailed': 'Could not revoke token.',
  'tokens.onceTitle': 'Copy your API token now',
  'tokens.onceBody': "This is the only time the full token will be shown. Store it securely — if you lose it, you'll need to generate a new one.",
  'tokens.done': 'Done',
  'tokens.dialogTitle': 'Permissions for {{name}}',
  'tokens.thisToken': 'this token',
  'tokens.dialogBody':
    "The token's secret does not change, so whatever is using it keeps working. Only the permissions you tick will be recorded against it.",
  'tokens.dialogUnassigned': 'This token was created before permissions could be set, so none have been chosen for it yet.',
  'tokens.dialogObserved': 'The permissions below are pre-ticked from what it has actually been seen using — check them before saving.',
  'tokens.dialogNothingSeen':
    'Nothing has been recorded about what it uses, so nothing is pre-ticked. If you are not sure what needs it, revoking and issuing a new token is safer than guessing.',
  'tokens.seenUsing': 'Seen using',
  'tokens.seenAt': '{{id}} — last seen {{at}}',
  'tokens.dialogUnknown':
    'This token also has {{ids}}, which this version of the dashboard does not recognise. Saving replaces its whole permission set, so that would be removed.',
  'tokens.saveNone': 'Select at least one permission, or revoke the token instead.',
  'tokens.saveFailed': 'Could not update permissions.',
  'tokens.cancel': 'Cancel',
  'tokens.save': 'Save permissions',
  'tokens.saving': 'Saving…',
  'tokens.updated': 'Permissions updated',
  'tokens.updatedBody': 'The token keeps working — its secret has not changed.',

  'copy.done': 'Copied',
  'copy.body': 'Copied to clipboard.',
  'copy.failed': 'Copy failed.',
  'copy.label': 'Copy',

  'ref.title': 'API Reference',
  'ref.intro': 'Authenticate every request with the <code>Authorization</code> header. Your organization is identified automatically from the token.',
  'ref.baseUrl': 'Base URL',
  'ref.headers': 'Headers',
  'ref.request': 'Request body',
  'ref.multipart': 'Request (multipart)',
  'ref.response': 'Response',
  'ref.note': 'Note:',
  'ref.search-contact.title': 'Search contacts',
  'ref.search-contact.description':
    'Searches existing contacts (requesters) by name, code, or company. Use this to find an existing contact_id before creating a duplicate.',
  'ref.search-contact.note': 'Query params: q (search text), page, limit (max 100). Omit q to list all contacts.',
  'ref.search-organization.title': 'Search organizations',
  'ref.search-organization.description':
    'Searches existing customer / company records by name or code. Use this to find an existing customer_id before creating a duplicate.',
  'ref.search-organization.note': 'Query params: q (search text), page, limit (max 100). Omit q to list all organizations.',
  'ref.contact-lookup.title': 'Look up associated contact name by phone',
  'ref.contact-lookup.description':
    'Finds the contact that owns a phone number (digit-insensitive) and returns the associated customer / organization names linked to it.',
  'ref.contact-lookup.note':
    'Query param: phone (required, URL-encode the +). Matching ignores formatting. customer_id / customer_name = the associated customer/organization; related_name = the relationship label. Returns an empty data array if the number has no contact or that contact has no associations.',
  'ref.contact.title': 'Create a contact',
  'ref.contact.description':
    'Creates an individual contact (a ticket requester). The contact code is generated automatically. Use the returned id as contact_id when creating a ticket.',
  'ref.contact.note':
    'Only first_name is required. emails / phone_numbers / addresses are optional (omit or null). When provided: address needs line1, city, region, postal_code, country_id, attribute_id; phone needs number, country_id, attribute_id; email needs email, attribute_id. country_id / attribute_id are UUIDs from your org configuration. Pass the returned id as contact_id on POST /tickets.',
  'ref.organization.title': 'Create an organization',
  'ref.organization.description':
    'Creates a customer / company record. The code is generated automatically. Use the returned id as customer_id when creating a ticket.',
  'ref.organization.note':
    'Only company_name is required. emails / phone_numbers / addresses are optional (omit or null) and follow the same rules as Create a contact. country_id / attribute_id are UUIDs from your org configuration. Pass the returned id as customer_id on POST /tickets.',
  'ref.create.title': 'Create a ticket',
  'ref.create.description': 'Creates a ticket in your organization. If status_id is omitted, the ticket is opened with your default (Open) status.',
  'ref.create.note':
    'priority: 0 = low, 1 = medium, 2 = high, 3 = urgent. title is required; all other fields are optional. To attach files, create the ticket first, then POST the files to /api/v1/tickets/{id}/attachments (see Add an attachment below). Get contact_id / customer_id from the Create a contact / Create an organization endpoints above.',
  'ref.message.title': 'Add a message',
  'ref.message.description': 'Posts a text message to an existing ticket, identified by its UUID (the id returned when the ticket was created).',
  'ref.message.note':
    'content is required. The message is posted as the user who owns the API token. Use the ticket UUID (data.id from create), not the ticket number.',
  'ref.attachment.title': 'Add an attachment',
  'ref.attachment.description':
    'Uploads one or more files to an existing ticket as a message. Send the request as multipart/form-data — do not set Content-Type manually.',
  'ref.attachment.note': 'The file_url in the response is a temporary signed URL.',
  'ref.ticket-search.title': 'Search pending tickets by phone',
  'ref.ticket-search.description':
    'Returns all pending tickets (any status except Resolved and Closed) for any contact whose phone number matches. Handy for an app/IVR to show a caller their open tickets. Phone matching ignores formatting — spaces, dashes, parentheses and + are all stripped before comparing.',
  'ref.ticket-search.note':
    'Query param: phone (required, URL-encode the +). "Pending" = every status except Resolved and Closed. Matches both the requester (contact_id) and the customer (customer_id) on a ticket. Returns an empty data array if no contact has that number.',
  'ref.status.title': 'Check ticket status',
  'ref.status.description':
    'Fetches a ticket by its ticket number (e.g. TKT-00042), including its current status name and id. Use this to track a ticket you created.',
  'ref.status.note': 'Look up by ticket_number (e.g. TKT-00042), not the UUID. ticket_status_name reflects the live status of the ticket.',
  'ref.statuses.title': 'List ticket statuses',
  'ref.statuses.description':
    'Returns the configured statuses for your organization, so you can map names to status_id values when creating tickets.',
  'ref.custom-fields.title': 'List active custom fields',
  'ref.custom-fields.description':
    'Returns the active custom fields configured for your organization for the given entity type, so external apps know which fields exist and their type/options.',
  'ref.custom-fields.note': 'Query param: entity_type (required) — e.g. ticket or contact. Only active fields are returned.',
  'ref.kb-search.title': 'Search knowledge base (semantic)',
  'ref.kb-search.description':
    'Full-text search of the public articles of your knowledge base, with word stems matched in English and Arabic ("returned" finds "return"). Matches are ranked by relevance; similarity is that rank scaled to 0–1, best first.',
  'ref.kb-search.note':
    'query is required. threshold (0–1, default 0) drops weaker matches; limit defaults to 5 (at most 20). Only articles with visibility Public are searched.',
}

export type IntegrationsMessages = typeof integrationsEn
