#!/usr/bin/env bash
# Starts and stops the PostgreSQL server the tests of the PostgreSQL engine
# run against: one throwaway cluster for the whole test run.
#   pg_server.sh start STATE_FILE   creates and starts it, writes STATE_FILE
#   pg_server.sh stop STATE_FILE    stops it and removes its folder
#   pg_server.sh halt STATE_FILE    stops it as an administrator's restart
#                                   does (every session ended), keeping it
#   pg_server.sh resume STATE_FILE  starts a halted one on its port and socket
# The state file holds key=value lines: socket (folder of the unix socket),
# host and port (TCP), user and password (the superuser), dir (the cluster's folder).
set -euo pipefail
action=${1:?start or stop}
state=${2:?state file}

# The Debian server binaries, found by glob so that any installed major
# version does; /usr/local may hold a different pg_ctl.
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1 || true)
if [[ -z "$bindir" || ! -x "$bindir/initdb" ]]; then
  echo "No PostgreSQL server under /usr/lib/postgresql/*/bin (Debian package postgresql)." >&2
  exit 1
fi

# initdb refuses to run as root: the server then runs as the postgres user.
as_owner=()
if [[ $(id -u) -eq 0 ]]; then
  as_owner=(runuser -u postgres --)
fi

stop() {
  [[ -f "$state" ]] || return 0
  local dir
  dir=$(sed -n 's/^dir=//p' "$state")
  if [[ -n "$dir" && -d "$dir/data" ]]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [[ -n "$dir" && "$dir" == /tmp/pellmor-pg.* ]] && rm -rf "$dir"
  rm -f "$state"
}

# Starts the cluster in $1 on port $2, its socket in $1/socket.
run_server() {
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
    -o "-c fsync=off -c synchronous_commit=off -c full_page_writes=off -c listen_addresses=127.0.0.1 -p $2 -k $1/socket" \
    start >/dev/null
}

state_value() { sed -n "s/^$1=//p" "$state"; }

case "$action" in
stop)
  stop
  ;;
halt)
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$(state_value dir)/data" -m fast -w stop >/dev/null
  ;;
resume)
  run_server "$(state_value dir)" "$(state_value port)" || { cat "$(state_value dir)/server.log" >&2; exit 1; }
  ;;
start)
  stop
  dir=$(mktemp -d /tmp/pellmor-pg.XXXXXX)
  chmod 755 "$dir"
  if [[ ${#as_owner[@]} -gt 0 ]]; then
    chown postgres: "$dir"
  fi
  user=pellmor_admin
  password=pellmor-test-$RANDOM$RANDOM
  printf '%s\n' "$password" >"$dir/pwfile"
  [[ ${#as_owner[@]} -gt 0 ]] && chown postgres: "$dir/pwfile"
  # Local (socket) logins are trusted; TCP logins need a password, so that
  # the tests can see a wrong one refused.
  "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U "$user" --pwfile="$dir/pwfile" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
  mkdir -p "$dir/socket"
  [[ ${#as_owner[@]} -gt 0 ]] && chown postgres: "$dir/socket"
  # A free port: bind to port 0 and take what the kernel chose; a start that
  # loses the port to another process in between is tried again.
  for attempt in 1 2 3 4 5; do
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    if run_server "$dir" "$port"; then
      {
        echo "socket=$dir/socket"
        echo "host=127.0.0.1"
        echo "port=$port"
        echo "user=$user"
        echo "password=$password"
        echo "dir=$dir"
      } >"$state"
      echo "$("$bindir/postgres" --version) on 127.0.0.1:$port, socket $dir/socket"
      exit 0
    fi
    echo "start on port $port failed (attempt $attempt)" >&2
  done
  cat "$dir/server.log" >&2 || true
  rm -rf "$dir"
  exit 1
  ;;
*)
  echo "usage: $0 start|stop|halt|resume STATE_FILE" >&2
  exit 2
  ;;
esac
