# Sourced by scripts/run and scripts/test: they run as the player, and use
# sudo only for apt (scripts/install-deps).

# Started with sudo: the packages are installed as root, then the script
# runs again as the player who called sudo, so that nothing it writes
# (build/, .cache/) belongs to root. Root itself (CI) goes on as root.
# Arguments: the install-deps mode, then the script's own arguments.
run_as_player() {
  local mode=$1
  shift
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    "$root/scripts/install-deps" "$mode"
    echo "$(basename "$0"): sudo is needed for apt only; going on as $SUDO_USER."
    exec runuser -u "$SUDO_USER" -- "$0" "$@"
  fi
}

# Folders an earlier run with sudo may have left to root.
require_writable() {
  local dir
  for dir in "$@"; do
    if [ -e "$root/$dir" ] && ! [ -w "$root/$dir" ]; then
      echo "$(basename "$0"): $dir/ belongs to $(stat -c %U "$root/$dir") (an earlier run with sudo?)." \
           "Give it back with: sudo chown -R $(id -un): $root/$dir" >&2
      exit 1
    fi
  done
}

# One line saying what a long step does; the first time, how long it takes.
step() {
  local what=$1 first_time=$2
  if [ -n "$first_time" ]; then
    echo "==> $what (the first time: $first_time)"
  else
    echo "==> $what"
  fi
}
