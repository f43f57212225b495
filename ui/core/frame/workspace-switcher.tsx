import { useNavigate } from 'react-router'
import { saveWorkspaceRecord, workspaceMembershipApi, type WorkspaceRecord } from '../api'
import { MenuLink } from './menu-link'
import { useMenu } from './use-menu'

function Logo({ record }: { record: WorkspaceRecord | null }) {
  const logo = typeof record?.logo_url === 'string' ? record.logo_url : ''
  return logo ? (
    <img className="workspace-logo" src={logo} alt="" />
  ) : (
    <span className="workspace-logo placeholder" aria-hidden="true">
      ▦
    </span>
  )
}

export function WorkspaceSwitcher({ nickname, workspaces }: { nickname: string; workspaces: readonly WorkspaceRecord[] }) {
  const navigate = useNavigate()
  const { open, close, buttonProps, menuProps } = useMenu()
  const current = workspaces.find((w) => w.nick_name === nickname) ?? null

  const choose = async (record: WorkspaceRecord) => {
    close()
    if (record.nick_name === nickname) return
    saveWorkspaceRecord(record)
    // Fetches the new workspace's token as a side effect; a refusal shows up on the screens.
    await workspaceMembershipApi.validateUserOrganization(record.nick_name, { workspace_id: record.id }).catch(() => undefined)
    await navigate(`/${record.nick_name}/dashboard`)
  }

  return (
    <div className="switcher">
      <button type="button" className="rail-button" aria-label={`Workspace: ${current?.name ?? nickname}`} {...buttonProps}>
        <Logo record={current} />
      </button>
      {open ? (
        <div className="menu switcher-menu" aria-label="Organizations" {...menuProps}>
          <div className="menu-title" aria-hidden="true">
            Organizations
          </div>
          {workspaces.map((w) => (
            <button
              key={w.id}
              type="button"
              role="menuitemradio"
              aria-checked={w.nick_name === nickname}
              className="menu-item"
              onClick={() => void choose(w)}
            >
              <Logo record={w} />
              <span className="menu-item-text">
                <span>{w.name}</span>
                <small>{w.nick_name}</small>
              </span>
              {w.nick_name === nickname ? <span aria-hidden="true">✓</span> : null}
            </button>
          ))}
          <MenuLink to="/organization/create" close={close}>
            Add Organization
          </MenuLink>
        </div>
      ) : null}
    </div>
  )
}
