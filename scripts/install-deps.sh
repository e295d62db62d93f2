#!/usr/bin/env bash
# Installs the Debian packages that are missing: those that building and
# running need (scripts/debian-packages.txt), and with --tests also those that
# only the tests, benchmarks and fuzzing need (scripts/debian-test-packages.txt).
# Installing never starts a system service: the test list brings network
# servers (nginx, squid, ...) that the tests only run as private instances.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/debian-packages.txt")
case "${1:-}" in
    "") ;;
    --tests) lists+=("$here/debian-test-packages.txt") ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "${lists[@]}" | grep -v '^$')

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

# While installing, policy-rc.d answers 101 (action forbidden) to every
# service start that a package's scripts ask for (invoke-rc.d and
# deb-systemd-invoke both ask it). A policy already in place is put back.
policy=/usr/sbin/policy-rc.d
kept=""
if [ -e "$policy" ] || [ -L "$policy" ]; then
    kept=$($sudo mktemp "$policy.framory-kept.XXXXXX")
    $sudo mv -f "$policy" "$kept"
fi
restore_policy() {
    $sudo rm -f "$policy"
    if [ -n "$kept" ]; then
        $sudo mv -f "$kept" "$policy"
    fi
}
trap restore_policy EXIT
trap 'exit 130' INT TERM HUP
printf '#!/bin/sh\n# scripts/install-deps.sh: no service starts while it installs.\nexit 101\n' |
    $sudo tee "$policy" >/dev/null
$sudo chmod 755 "$policy"

$sudo apt-get -o DPkg::Lock::Timeout=$lock_wait install -y -qq --no-install-recommends "${missing[@]}"
