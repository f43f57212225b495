#!/bin/sh
# First installation of an unpacked Quelt Desk package, for the current user:
#   mkdir quelt-desk && tar -xzf quelt-desk-<version>-linux-<arch>.tar.gz -C quelt-desk && quelt-desk/install.sh
# Lays the program out the way its updater expects: versions/<version>/ under the user's data
# folder with a `current` link, so later updates replace it in place.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
version=$(cat "$here/share/quelt-desk/VERSION")
data="${XDG_DATA_HOME:-$HOME/.local/share}"
root="$data/quelt-desk"
staging="$root/versions/.staging-install-$$"

mkdir -p "$root/versions"
rm -rf "$staging"
cp -R "$here" "$staging"
rm -f "$staging/install.sh"
rm -rf "$root/versions/$version"
mv "$staging" "$root/versions/$version"
ln -s "versions/$version" "$root/.current-install-$$"
mv -T "$root/.current-install-$$" "$root/current"

mkdir -p "$HOME/.local/bin" "$data/applications" "$data/icons/hicolor/128x128/apps"
ln -sfn "$root/current/bin/quelt-desk" "$HOME/.local/bin/quelt-desk"
cp "$here/share/icons/hicolor/128x128/apps/io.quelt.queltdesk.png" "$data/icons/hicolor/128x128/apps/"
cat > "$data/applications/io.quelt.queltdesk.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Quelt Desk
Exec=$root/current/bin/quelt-desk %u
Icon=io.quelt.queltdesk
Terminal=false
Categories=Network;Office;
MimeType=x-scheme-handler/io.quelt.queltdesk;
StartupWMClass=io.quelt.queltdesk
DESKTOP
command -v update-desktop-database >/dev/null && update-desktop-database -q "$data/applications" || true
command -v xdg-mime >/dev/null && xdg-mime default io.quelt.queltdesk.desktop x-scheme-handler/io.quelt.queltdesk || true
echo "Quelt Desk $version installed in $root; start it from the menu or with ~/.local/bin/quelt-desk"
