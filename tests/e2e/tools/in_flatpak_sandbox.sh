#!/usr/bin/env bash
# in_flatpak_sandbox.sh <command...>: runs the command where /.flatpak-info exists, as inside a
# Flatpak sandbox, without touching the machine's own root: in a mount namespace of its own, a
# new root on a tmpfs holds that file beside bind mounts of everything in /, and the command
# runs chrooted into it with the same paths. The new root's mount point is ./sandbox-root (the
# caller's work directory keeps it). Needs root, as the tests run in CI.
set -eu
exec unshare --mount --propagation private bash -c '
  set -eu
  root=$PWD/sandbox-root
  mkdir -p "$root"
  mount -t tmpfs sandbox "$root"
  for entry in /* /.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    if [ -L "$entry" ]; then cp -P "$entry" "$root$entry"
    elif [ -d "$entry" ]; then mkdir "$root$entry" && mount --rbind "$entry" "$root$entry"
    else touch "$root$entry" && mount --bind "$entry" "$root$entry"
    fi
  done
  printf "[Application]\nname=com.quenfo.tovra\n" >"$root/.flatpak-info"
  dir=$PWD
  exec chroot "$root" bash -c "cd \"\$0\" && exec \"\$@\"" "$dir" "$@"
' in_flatpak_sandbox "$@"
