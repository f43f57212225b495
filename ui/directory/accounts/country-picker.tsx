import { Button, Combobox, Input, ScrollArea, useCombobox } from '@mantine/core'
import { IconChevronDown } from '@tabler/icons-react'
import { useRef, useState } from 'react'
import { useT } from '../../core'
import type { Country } from './account-rules'

interface Props {
  countries: readonly Country[]
  value: Country | null
  onChange: (country: Country) => void
  error?: string
}

// A button that opens a searchable list; choosing closes it and gives the focus back to the button.
export function CountryPicker({ countries, value, onChange, error }: Props) {
  const t = useT('directory')
  const [search, setSearch] = useState('')
  const button = useRef<HTMLButtonElement>(null)
  const combobox = useCombobox({
    onDropdownClose: () => {
      combobox.resetSelectedOption()
      setSearch('')
    },
    onDropdownOpen: () => combobox.focusSearchInput(),
  })
  const query = search.trim().toLowerCase()
  const shown = countries.filter((c) => c.name.toLowerCase().includes(query))
  return (
    <Input.Wrapper label={t('signup.country')} error={error}>
      <Combobox
        store={combobox}
        withinPortal={false}
        onOptionSubmit={(id) => {
          const chosen = countries.find((c) => c.id === id)
          if (chosen) onChange(chosen)
          combobox.closeDropdown()
          button.current?.focus()
        }}
      >
        <Combobox.Target withAriaAttributes={false}>
          <Button
            ref={button}
            variant="default"
            fullWidth
            justify="space-between"
            rightSection={<IconChevronDown size={16} />}
            onClick={() => combobox.toggleDropdown()}
            aria-haspopup="listbox"
            aria-expanded={combobox.dropdownOpened}
            data-testid="country-button"
          >
            {value?.name ?? t('signup.selectCountry')}
          </Button>
        </Combobox.Target>
        <Combobox.Dropdown>
          <Combobox.Search value={search} onChange={(e) => setSearch(e.currentTarget.value)} placeholder={t('signup.searchCountry')} />
          <Combobox.Options>
            <ScrollArea.Autosize mah={220} type="scroll">
              {shown.length === 0 ? (
                <Combobox.Empty>{t('signup.noCountry')}</Combobox.Empty>
              ) : (
                shown.map((c) => (
                  <Combobox.Option value={c.id} key={c.id} active={c.id === value?.id}>
                    {c.name}
                  </Combobox.Option>
                ))
              )}
            </ScrollArea.Autosize>
          </Combobox.Options>
        </Combobox.Dropdown>
      </Combobox>
    </Input.Wrapper>
  )
}
