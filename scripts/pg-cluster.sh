#!/bin/bash
# A throw-away PostgreSQL cluster for the tests: one folder, a local socket only, run by an
# unprivileged user (the server refuses to run as root).
#   scripts/pg-cluster.sh start [DIR]   prints the connection URI on its last line
#   scripts/pg-cluster.sh stop [DIR]
set -euo pipefail
cmd=${1:-}
dir=${2:-${CORVANE_PG_DIR:-/tmp/corvane-pg}}
bin=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}
[ -x "$bin/pg_ctl" ] || { echo "PostgreSQL server binaries not found (install postgresql)" >&2; exit 1; }
dir=$(realpath -m "$dir")
# The server's user may not enter the caller's folder (a checkout under /root): work from /.
cd /
run_as=()
if [ "$(id -u)" = "0" ]; then
    id pgtest >/dev/null 2>&1 || useradd -r -M -s /usr/sbin/nologin pgtest
    run_as=(runuser -u pgtest --)
fi
case "$cmd" in
start)
    if [ ! -f "$dir/PG_VERSION" ]; then
        mkdir -p "$dir"
        [ ${#run_as[@]} -gt 0 ] && chown pgtest "$dir"
        chmod 700 "$dir"
        "${run_as[@]}" "$bin/initdb" -D "$dir" -U corvane --auth=trust -E UTF8 --locale=C >/dev/null
        # One role must give its password, for the test of a refused password.
        "${run_as[@]}" sed -i '1i local all corvane_pw scram-sha-256' "$dir/pg_hba.conf"
    fi
    if ! "${run_as[@]}" "$bin/pg_ctl" -D "$dir" status >/dev/null 2>&1; then
        # Throw-away data: no fsync, so creating a database per test stays quick.
        "${run_as[@]}" "$bin/pg_ctl" -D "$dir" -l "$dir/server.log" -w \
            -o "-k $dir -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null
    fi
    echo "postgresql:///postgres?host=$dir&user=corvane"
    ;;
stop)
    if [ -f "$dir/PG_VERSION" ]; then
        "${run_as[@]}" "$bin/pg_ctl" -D "$dir" -m fast -w stop >/dev/null 2>&1 || true
        rm -rf "$dir"
    fi
    ;;
*)
    echo "usage: $0 start|stop [DIR]" >&2
    exit 2
    ;;
esac
