# Sourced by the ledger benchmarks, with $root the checkout: a scratch folder
# ($work, the current folder from here on, removed at exit) holding a private
# PostgreSQL server ($pg, stopped at exit) whose socket connection string is
# $pg_connection; $qvtool the built program.
qvtool=$root/build/tools/qvtool/qvtool
work=$(mktemp -d)
pg=$work/pg
cleanup() {
  "$root/tests/ledger/pg_server.sh" stop "$pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
"$root/tests/ledger/pg_server.sh" start "$pg" >/dev/null
pg_connection=$(awk 'NR == 1' "$pg/connection")
