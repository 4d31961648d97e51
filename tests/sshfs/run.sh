#!/bin/bash
# SPDX-License-Identifier: MIT
# The crowd of browsers over a real network file system: an ssh server on
# 127.0.0.1 (its own host key, a user key of its own, a free port) serves a
# folder, sshfs mounts it twice, as two machines would, and sshfs_test
# runs four browsers through the two mount points. Everything is taken
# down again: the mounts, the server (by its process number) and the
# temporary folder.
#
#   bash tests/sshfs/run.sh [BUILD]     (BUILD: the build folder, build/)
#
# Exit status: 0 when the tests passed, 1 when they failed or the set-up
# did, 77 (with the reason on the last line, "SKIPPED: ...") where it
# cannot run: no sshfs, no ssh server, no FUSE, or a FUSE mount that the
# system does not allow.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
build=${1:-build}
test_program=$build/tests/sshfs/sshfs_test

skip() {
  echo "SKIPPED: $*"
  exit 77
}

command -v sshfs >/dev/null || skip "needs sshfs (Debian package sshfs)"
sshd=/usr/sbin/sshd
[ -x "$sshd" ] || skip "needs an ssh server (Debian package openssh-server)"
command -v ssh-keygen >/dev/null && command -v ssh >/dev/null || skip "needs ssh and ssh-keygen (openssh-client)"
[ -c /dev/fuse ] || skip "FUSE is not available here (no /dev/fuse)"
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "FUSE is not available to this user (/dev/fuse is not open to it)"
unmount=fusermount3
command -v "$unmount" >/dev/null || unmount=fusermount
if [ ! -x "$test_program" ]; then
  echo "sshfs: $test_program is missing; build $build first"
  exit 1
fi

tmp=$(mktemp -d)
sshd_pid=
mounted=()
mount_pids=()
# The mounts first: each sshfs (kept in the foreground of a job of this
# script, so that it is waited for) ends with its connection, and the
# server's session for it ends with that. Then the server itself.
take_down() {
  for point in "${mounted[@]}"; do
    "$unmount" -u "$point" 2>/dev/null || umount "$point" 2>/dev/null
  done
  for pid in "${mount_pids[@]}"; do
    kill "$pid" 2>/dev/null # one that never mounted
    wait "$pid" 2>/dev/null
  done
  if [ -n "$sshd_pid" ]; then
    for _ in $(seq 50); do
      pgrep -P "$sshd_pid" >/dev/null 2>&1 || break
      sleep 0.1
    done
    kill "$sshd_pid" 2>/dev/null
    wait "$sshd_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap take_down EXIT

ssh-keygen -q -t ed25519 -N '' -C "sshfs test host" -f "$tmp/host_key" &&
  ssh-keygen -q -t ed25519 -N '' -C "sshfs test user" -f "$tmp/user_key" &&
  cp "$tmp/user_key.pub" "$tmp/authorized_keys" || {
  echo "sshfs: cannot make the keys"
  exit 1
}
mkdir -p "$tmp/share" "$tmp/machine-a" "$tmp/machine-b"
user=$(id -un)
# The ssh server as root wants its privilege separation folder, which a
# system without a running ssh service may not have made yet.
if [ "$(id -u)" = 0 ] && [ ! -d /run/sshd ]; then
  mkdir -p /run/sshd && chmod 0755 /run/sshd
fi

# A free port: one the server could listen on. It is tried until one is.
start_server() { # port
  cat >"$tmp/sshd_config" <<EOF
Port $1
ListenAddress 127.0.0.1
HostKey $tmp/host_key
PidFile none
AuthorizedKeysFile $tmp/authorized_keys
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
Subsystem sftp internal-sftp
EOF
  "$sshd" -D -e -f "$tmp/sshd_config" 2>"$tmp/sshd.log" &
  sshd_pid=$!
  for _ in $(seq 50); do
    grep -q "Server listening" "$tmp/sshd.log" && return 0
    kill -0 "$sshd_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$sshd_pid" 2>/dev/null
  wait "$sshd_pid" 2>/dev/null
  sshd_pid=
  return 1
}
port=
for _ in $(seq 10); do
  candidate=$((20000 + RANDOM % 40000))
  if start_server "$candidate"; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || skip "the ssh server does not start here: $(tail -n 1 "$tmp/sshd.log")"

ssh_options=(-o "IdentityFile=$tmp/user_key" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null
  -o BatchMode=yes -o LogLevel=ERROR)
if ! ssh -p "$port" "${ssh_options[@]}" "$user@127.0.0.1" true; then
  echo "sshfs: the ssh server on port $port refused the test's own key; its log:"
  cat "$tmp/sshd.log"
  exit 1
fi
# Whether the folder is an sshfs mount point, as the system lists them.
is_mounted() {
  awk -v point="$1" '$2 == point && $3 == "fuse.sshfs" { found = 1 } END { exit !found }' /proc/self/mounts
}
for machine in machine-a machine-b; do
  sshfs -f -p "$port" -o "IdentityFile=$tmp/user_key,StrictHostKeyChecking=no" \
    -o "UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR" \
    "$user@127.0.0.1:$tmp/share" "$tmp/$machine" 2>"$tmp/sshfs-$machine.err" &
  mount_pids+=($!)
  for _ in $(seq 100); do
    is_mounted "$tmp/$machine" && break
    kill -0 "${mount_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  is_mounted "$tmp/$machine" || skip "a FUSE mount does not work here: $(tail -n 1 "$tmp/sshfs-$machine.err")"
  mounted+=("$tmp/$machine")
done
echo "sshfs: $tmp/share served on 127.0.0.1 port $port, mounted at $tmp/machine-a and $tmp/machine-b"

MORVALO_SHARED_FOLDER=$tmp/share MORVALO_SHARED_MOUNTS="$tmp/machine-a $tmp/machine-b" "$test_program"
