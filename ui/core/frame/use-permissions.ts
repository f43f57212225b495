import { useEffect, useState } from 'react'
import { permissionsApi } from '../api'
import { NO_PERMISSIONS, permissionSetFrom, type PermissionSet } from './permissions'

export type PermissionState = { kind: 'pending' } | { kind: 'ready'; set: PermissionSet }

// Any failure denies: a gate never opens on an error.
export async function loadPermissions(nickname: string): Promise<PermissionSet> {
  try {
    const response = await permissionsApi.getMyPermissions(nickname)
    if (!response.ok) return NO_PERMISSIONS
    return permissionSetFrom(await response.json())
  } catch {
    return NO_PERMISSIONS
  }
}

// Asked afresh each time a screen opens; nothing is cached between screens.
export function usePermissions(nickname: string | undefined): PermissionState {
  const [state, setState] = useState<{ nickname: string | undefined; value: PermissionState }>({
    nickname,
    value: { kind: 'pending' },
  })
  useEffect(() => {
    if (!nickname) return
    let live = true
    void loadPermissions(nickname).then((set) => live && setState({ nickname, value: { kind: 'ready', set } }))
    return () => {
      live = false
    }
  }, [nickname])
  if (!nickname) return { kind: 'ready', set: NO_PERMISSIONS }
  return state.nickname === nickname ? state.value : { kind: 'pending' }
}
