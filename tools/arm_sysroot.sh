#!/usr/bin/env bash
# Unpacks Debian armel packages into a directory of their own, for the ARM
# cross build to link against:
#   arm_sysroot.sh DIR PACKAGE... [--closure PACKAGE...]
# Packages after --closure come with all their run-time dependencies, so
# that a link can resolve every library they need.
#
# The armel -dev packages cannot be installed beside the amd64 ones through
# multiarch here: packages of both architectures must have the same version,
# and the security suite updates the amd64 ones (libpng16-16, linux-libc-dev,
# libssl3 ...) without serving armel, so the two versions never meet. The
# packages are fetched with apt-get download and unpacked with dpkg -x
# instead, which leaves the system's packages as they are. The C and C++
# runtime are the cross compiler's own and are left out.
set -euo pipefail
dir=$1; shift
want="$*"
stamp="$dir/.packages"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi

plain=(); closure=(); into=plain
for p in "$@"; do
  if [ "$p" = --closure ]; then into=closure; continue; fi
  if [ $into = plain ]; then plain+=("$p:armel"); else closure+=("$p:armel"); fi
done
pkgs=("${plain[@]}")
if [ ${#closure[@]} -gt 0 ]; then
  # Depends through every level; architecture-independent data and the
  # cross compiler's own runtime stay out.
  mapfile -t -O ${#pkgs[@]} pkgs < <(apt-cache depends --recurse --no-recommends --no-suggests \
      --no-conflicts --no-breaks --no-replaces --no-enhances "${closure[@]}" 2>/dev/null |
    grep -E '^[a-z0-9][a-z0-9.+-]*:armel$' |
    grep -v -E '^(libc6|libgcc-s1|libstdc\+\+6|gcc-12-base|sysvinit-utils|lsb-base):armel$')
fi
mapfile -t pkgs < <(printf '%s\n' "${pkgs[@]}" | sort -u)

tmp="$dir.tmp"
rm -rf "$dir" "$tmp"
mkdir -p "$tmp/debs"
# apt's download user must be able to write here.
chmod 777 "$tmp/debs"
(cd "$tmp/debs" && apt-get download -q "${pkgs[@]}" >/dev/null)
for deb in "$tmp"/debs/*.deb; do dpkg -x "$deb" "$tmp"; done
rm -rf "$tmp/debs" "$tmp/usr/share/doc" "$tmp/usr/share/man"
echo "$want" > "$tmp/.packages"
mv "$tmp" "$dir"
echo "armel libraries unpacked in $dir: ${#pkgs[@]} packages"
