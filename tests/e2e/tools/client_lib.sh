# Sourced by the scripts that run the real client against the loopback https service. They
# define fail, keep started processes in the array pids and work in a directory holding
# cert.pem and key.pem; $port is the service's port.

# begin_work: the script's own work directory ($work, made the current directory), the
# service's port ($port), and the processes it starts ($pids), ended when the script ends (a
# script may define cleanup again to end more).
begin_work() {
  work=$(mktemp -d)
  port=$KESTU_E2E_SERVICE_PORT
  pids=()
  cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
  trap cleanup EXIT
  cd "$work" || fail "no work directory"
}

# handed_over <name> <what>: the later start just made ($started, logging to <name>.log) hands
# itself over to the running client and ends with 0.
handed_over() {
  local name=$1 what=$2 status
  for _ in $(seq 1 600); do kill -0 "$started" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$started" 2>/dev/null && fail "the later start $what still runs: $(cat "$name.log")"
  wait "$started"
  status=$?
  [ $status -eq 0 ] || fail "the later start $what ended with $status: $(cat "$name.log")"
}

# serve_https <dir> [more https_server.py arguments]: the service for <dir>, logging to
# requests.log and report.json; sets $server once it listens. The port is fixed at build time
# and another run on this machine may hold it for a while, so it tries for two minutes.
serve_https() {
  local dir=$1
  shift
  for _ in $(seq 1 120); do
    python3 "$KESTU_E2E_DIR/tools/https_server.py" --dir "$dir" --port "$port" --cert cert.pem --key key.pem \
      --log requests.log --report report.json "$@" >server.log 2>&1 &
    server=$!
    for _ in $(seq 1 100); do
      if grep -q '^listening' server.log; then
        pids+=("$server")
        return 0
      fi
      kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    kill "$server" 2>/dev/null
    sleep 1
  done
  fail "the test service did not start: $(cat server.log)"
}

# close_client <pid>: the window manager's close request to "Tovra"; the client must then end
# with status 0 within a minute.
close_client() {
  local client=$1 status
  "$KESTU_E2E_XCLIENT" close Tovra || fail "could not send the close request"
  for _ in $(seq 1 600); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$client" 2>/dev/null && fail "still running 60 s after the close request"
  wait "$client"
  status=$?
  [ $status -eq 0 ] || fail "exit status $status: $(tail -5 client.log)"
}

# client_home: a home of the client's own under $work: XDG directories, a Downloads folder the
# client finds through user-dirs.dirs (in $downloads), English messages and info logging.
client_home() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  export XDG_CACHE_HOME=$work/home/.cache LANG=C.UTF-8 LANGUAGE=en_US KESTU_LOG=info
  unset XDG_DOWNLOAD_DIR
  mkdir -p "$XDG_CONFIG_HOME" "$HOME/Downloads"
  echo 'XDG_DOWNLOAD_DIR="$HOME/Downloads"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
  downloads=$HOME/Downloads
}

# until_ok <what> <command...>: waits until the command succeeds (60 s at most), else fails with <what>.
until_ok() {
  local what=$1; shift
  for _ in $(seq 1 600); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "$what"
}
