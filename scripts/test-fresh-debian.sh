#!/usr/bin/env bash
# Proves that a newcomer's two commands work on a fresh machine: makes the
# smallest Debian 12 (bookworm, amd64) root that has apt (mmdebstrap's "apt"
# variant: the Essential packages and apt, none of the other "required" ones
# such as e2fsprogs or mount) with mmdebstrap from this machine's
# apt configuration (its sources and the apt options that reach and trust
# them), clones the current commit into it and runs ./run.sh, then ./test.sh,
# there as root, with nothing else from this machine: no caches, locales,
# fonts, environment or deb-src entries.
#
# Downloaded .deb files are kept between runs in SKINPACK_DEB_CACHE (default
# /var/cache/skinpack-fresh-debs), bound into the root as apt's archive folder.
# Logs go to build-fresh/ (mmdebstrap.log, run.log, test.log). The root is
# made under /var/tmp and removed at the end, also on failure, after every
# mount below it is gone. Needs root.
set -euo pipefail
# Read whole before it runs: editing the file during a run changes nothing.
{
cd "$(dirname "$0")/.."
repo=$PWD
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=SKINPACK_DEB_CACHE "$0" "$@"
fi

commit=$(git rev-parse HEAD)
logs=$repo/build-fresh
cache=${SKINPACK_DEB_CACHE:-/var/cache/skinpack-fresh-debs}
mkdir -p "$logs" "$cache/partial"
# One run at a time uses the package cache (apt locks the folder it downloads to).
exec 9>"$cache/.skinpack-lock"
flock 9
command -v mmdebstrap >/dev/null ||
  DEBIAN_FRONTEND=noninteractive apt-get install -o DPkg::Lock::Timeout=600 -y -qq \
    --no-install-recommends mmdebstrap >/dev/null

root=$(mktemp -d /var/tmp/skinpack-fresh-XXXXXX)
case "$root" in
  /var/tmp/skinpack-fresh-??????) ;;
  *) echo "test-fresh-debian: unexpected root folder '$root'" >&2; exit 1 ;;
esac

# Mount points at or below the root, deepest first.
mounts_below_root() {
  awk -v root="$root" '{ gsub(/\\040/, " ", $5); if ($5 == root || index($5, root "/") == 1) print $5 }' \
    /proc/self/mountinfo | sort -r
}

cleanup() {
  local status=$? pid mount
  # Processes left running inside the root (a wineserver, a display) hold its
  # mounts: end them, each by its id.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  done
  sleep 1
  for mount in $(mounts_below_root); do
    umount "$mount" 2>/dev/null || umount -l "$mount" || true
  done
  if [ -n "$(mounts_below_root)" ]; then
    echo "test-fresh-debian: still mounted below $root, left in place:" >&2
    mounts_below_root >&2
    exit 1
  fi
  # Only the folder made above, never across into another file system.
  case "$root" in
    /var/tmp/skinpack-fresh-??????) rm -rf --one-file-system "$root" ;;
  esac
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

elapsed() { echo $(( $(date +%s) - $1 )); }

# "N (M MB)": the packages installed in the root and their size on disk.
installed_packages() {
  chroot "$root" dpkg-query -W -f='${Installed-Size}\n' |
    awk '{ n++; kb += $1 } END { printf "%d (%d MB)", n, kb / 1024 }'
}

# The sources apt uses here, except the deb-src entries our Windows build adds:
# the fresh root must add its own.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$file" ] || continue
  case "$(basename "$file")" in skinpack-deb-src.*) continue ;; esac
  sources+=("$file")
done
# The options for reaching and trusting the archive (validity dates, proxies,
# retries): the rest of this machine's apt settings stays here.
aptopts=()
while IFS= read -r option; do
  aptopts+=(--aptopt="$option")
done < <(apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|Max-ValidTime|Retries|ForceIPv4|ForceIPv6|https?::|ftp::)' || true)

echo "fresh Debian 12: making a minimal root in $root"
started=$(date +%s)
if ! mmdebstrap --mode=root --variant=apt --architectures=amd64 "${aptopts[@]}" \
  --skip=essential/unlink \
  --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
  --setup-hook="mount --bind '$cache' \"\$1/var/cache/apt/archives\"" \
  --customize-hook='umount "$1/var/cache/apt/archives"' \
  bookworm "$root" "${sources[@]}" >"$logs/mmdebstrap.log" 2>&1; then
  tail -n 40 "$logs/mmdebstrap.log"
  echo "test-fresh-debian: mmdebstrap failed (whole log: build-fresh/mmdebstrap.log)" >&2
  exit 1
fi
echo "fresh Debian 12: root made in $(elapsed "$started") s, $(installed_packages) packages"

# The newcomer's clone of the current commit.
git clone --quiet --no-checkout "$repo" "$root/root/skinpack"
git -C "$root/root/skinpack" checkout --quiet "$commit"

cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
for system in sys dev; do
  mount --rbind "/$system" "$root/$system"
  mount --make-rslave "$root/$system"
done
mount --bind "$cache" "$root/var/cache/apt/archives"

# Runs one command in the root as a newcomer logged in as root would: a clean
# environment with PATH and HOME only.
in_root() {
  local name=$1 command=$2 begun status=0
  begun=$(date +%s)
  echo "fresh Debian 12: $command"
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root /bin/bash -c "cd /root/skinpack && $command" </dev/null >"$logs/$name.log" 2>&1 ||
    status=$?
  echo "fresh Debian 12: $command took $(elapsed "$begun") s (status $status);" \
    "$(installed_packages) packages installed in the root"
  if [ $status -ne 0 ]; then
    tail -n 60 "$logs/$name.log"
    echo "test-fresh-debian: $command failed on a fresh Debian 12 (whole log: build-fresh/$name.log)" >&2
    exit 1
  fi
}
in_root run ./run.sh
in_root test ./test.sh
# Both closing lines, the native suite's and the Windows suite's.
grep -E 'tests passed|^[0-9]+ passed, [0-9]+ failed' "$logs/test.log" || true
echo "fresh Debian 12: ./run.sh and ./test.sh passed in $(elapsed "$started") s"
exit
}
