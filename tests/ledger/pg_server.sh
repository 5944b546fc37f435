#!/usr/bin/env bash
# A private PostgreSQL for the ledger tests.
#   pg_server.sh start DIR   makes a cluster in a folder of its own under /tmp
#                            (short enough for a socket path; when run as root
#                            it belongs to postgres, as the server refuses
#                            root), starts it on a free port and writes
#                            DIR/connection: the socket connection string, the
#                            loopback one without its password, the password
#   pg_server.sh restart DIR stops and starts it again (fast: sessions cut)
#   pg_server.sh stop DIR    stops it and removes the cluster
# Over the socket anyone is trusted; over loopback TCP a password is asked.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/pg_ctl" ] || { echo "pg_server.sh: no PostgreSQL server installed" >&2; exit 1; }

as_server=()
if [ "$(id -u)" -eq 0 ]; then as_server=(runuser -u postgres --); fi

case $action in
start)
  mkdir -p "$dir"
  cluster=$(mktemp -d /tmp/qvtool-ledger-pg.XXXXXX)
  echo "$cluster" >"$dir/cluster"
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  printf '%s\n' "$password" >"$cluster/pwfile"
  if ((${#as_server[@]})); then chown -R postgres: "$cluster"; fi
  chmod 700 "$cluster"
  if ! "${as_server[@]}" "$bin/initdb" -U qvtool -E UTF8 --no-locale --no-sync --auth-local=trust \
      --auth-host=scram-sha-256 --pwfile="$cluster/pwfile" -D "$cluster/data" >"$cluster/initdb.log" 2>&1; then
    cat "$cluster/initdb.log" >&2
    exit 1
  fi
  rm -f "$cluster/pwfile"
  started=""
  for _ in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    # A port already taken makes the server stop at once, and pg_ctl fail.
    if "${as_server[@]}" "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 30 \
        -o "-k $cluster -p $port -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null 2>&1; then
      started=$port
      break
    fi
  done
  if [ -z "$started" ]; then
    echo "pg_server.sh: the server did not start:" >&2
    cat "$cluster/server.log" >&2 || true
    exit 1
  fi
  "$bin/psql" -q -h "$cluster" -p "$port" -U qvtool -d postgres -c "CREATE DATABASE ledger" >/dev/null
  {
    echo "Driver=PostgreSQL Unicode;Servername=$cluster;Port=$port;Database=ledger;Username=qvtool"
    echo "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=$port;Database=ledger;Username=qvtool"
    echo "$password"
  } >"$dir/connection"
  head -n 1 "$dir/connection"
  ;;
restart)
  # The same port and socket: pg_ctl keeps the options it was started with.
  cluster=$(cat "$dir/cluster")
  "${as_server[@]}" "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -m fast -w -t 30 restart >/dev/null
  ;;
stop)
  [ -f "$dir/cluster" ] || exit 0
  cluster=$(cat "$dir/cluster")
  case $cluster in /tmp/qvtool-ledger-pg.*) ;; *) echo "pg_server.sh: odd cluster $cluster" >&2; exit 1 ;; esac
  if [ -f "$cluster/data/postmaster.pid" ]; then
    "${as_server[@]}" "$bin/pg_ctl" -D "$cluster/data" -m fast -w stop >/dev/null
  fi
  rm -rf "$cluster"
  rm -f "$dir/cluster" "$dir/connection"
  # Debian's entry for the driver turns its log on (CommLog=1, read before
  # any connection string): a file in /tmp for each test process.
  rm -f /tmp/psqlodbc_ledger_tests_*.log
  ;;
*)
  echo "usage: pg_server.sh start|restart|stop DIR" >&2
  exit 2
  ;;
esac
