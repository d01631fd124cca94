# Sourced by the bench scripts that run the program: a scratch folder for the run and a home of its
# own for the program's settings and caches, so a run neither reads nor leaves the user's.
#
#   . "$top/bench/scratch-home.sh"
#   scratch_folder      sets $work to a new folder, removed when the script exits
#   scratch_home        points the program (headless) at a home under $work/home and makes its
#                       folders; called again after `rm -rf "$work/home"`, a first start's home

scratch_folder() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

scratch_home() {
  export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
    XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/home/run
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}
