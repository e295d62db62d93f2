#!/usr/bin/env bash
# Installs the Debian packages of scripts/debian-packages.txt that are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/debian-packages.txt" | grep -v '^$')

# One query for the whole list: a call per package costs seconds on every run.
declare -A installed=()
while read -r pkg status; do
    [ "$status" = "installed" ] && installed[$pkg]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)

missing=()
for pkg in "${wanted[@]}"; do
    [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine often runs its automatic updates at boot: wait for the
# package manager's locks instead of failing at once.
lock_wait=900
deadline=$((SECONDS + lock_wait))
until err=$($sudo apt-get -o DPkg::Lock::Timeout=$lock_wait update -qq 2>&1 >/dev/null); do
    if ! grep -q 'Could not get lock' <<<"$err" || [ $SECONDS -ge $deadline ]; then
        echo "$err" >&2
        exit 1
    fi
    echo "Waiting for the package manager's lock..."
    sleep 5
done
$sudo apt-get -o DPkg::Lock::Timeout=$lock_wait install -y -qq --no-install-recommends "${missing[@]}"
