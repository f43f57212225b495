import { createElement, useSyncExternalStore, type ComponentType } from 'react'

export interface ChromePlaceProps {
  nickname: string
}

export type ChromePlace = 'notifications-bell' | 'check-in' | 'check-in-badge'

// One component per place; a later registration replaces the earlier one.
const filled = new Map<ChromePlace, ComponentType<ChromePlaceProps>>()
const listeners = new Set<() => void>()
let version = 0

export function fillChromePlace(place: ChromePlace, component: ComponentType<ChromePlaceProps>): () => void {
  filled.set(place, component)
  version += 1
  listeners.forEach((listener) => listener())
  return () => {
    if (filled.get(place) !== component) return
    filled.delete(place)
    version += 1
    listeners.forEach((listener) => listener())
  }
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

// Renders whatever fills the place, or nothing while it is empty.
export function ChromeSlot({ place, nickname }: { place: ChromePlace; nickname: string }) {
  useSyncExternalStore(
    subscribe,
    () => version,
    () => version,
  )
  const component = filled.get(place)
  return component ? createElement(component, { nickname }) : null
}
