# shellcheck shell=bash
# A print scheduler (cupsd) private to a script, for the demo and the benchmark: its server root,
# cache, spool and logs in one folder, listening only on a Unix socket there, never a network port.
# Source this file, then:
#   private_cupsd_start FOLDER   empties FOLDER, starts the scheduler, waits until it answers and
#                                exports the clients' environment (CUPS_SERVER, CUPS_SERVERROOT,
#                                CUPS_STATEDIR, HOME; PRINTER and LPDEST unset)
#   private_cupsd_stop           stops it (safe to call twice; call it from an EXIT trap)
# The socket's path (FOLDER/sock) must fit a Unix socket address: at most 107 bytes.

private_cupsd_pid=""

private_cupsd_start() {
  local dir=$1 i
  if [ ! -x /usr/sbin/cupsd ]; then
    echo "/usr/sbin/cupsd is missing: install cups-daemon and cups-client (bash demo/run-demo.sh does)" >&2
    return 1
  fi
  if [ $((${#dir} + 5)) -gt 107 ]; then
    echo "the scheduler's socket path $dir/sock is longer than a Unix socket address allows" >&2
    return 1
  fi
  rm -rf "${dir:?}"
  mkdir -p "$dir/ppd" "$dir/cache" "$dir/log" "$dir/spool/temp" "$dir/home"
  chmod 755 "$dir"
  cat >"$dir/cupsd.conf" <<EOF
Listen $dir/sock
Browsing No
WebInterface No
LogLevel warn
<Location />
Order allow,deny
</Location>
<Policy default>
JobPrivateAccess default
JobPrivateValues default
SubscriptionPrivateAccess default
SubscriptionPrivateValues default
<Limit All>
Order allow,deny
</Limit>
</Policy>
EOF
  # The scheduler reads cups-files.conf from the folder of its cupsd.conf.
  cat >"$dir/cups-files.conf" <<EOF
FileDevice Yes
Printcap /dev/null
ServerRoot $dir
StateDir $dir
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/spool/temp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
EOF
  export CUPS_SERVER=$dir/sock CUPS_SERVERROOT=$dir CUPS_STATEDIR=$dir HOME=$dir/home
  unset PRINTER LPDEST
  /usr/sbin/cupsd -f -c "$dir/cupsd.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
  private_cupsd_pid=$!
  for ((i = 0; i < 200; i++)); do
    if [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; then
      return 0
    fi
    if ! kill -0 "$private_cupsd_pid" 2>/dev/null; then
      echo "cupsd ended at start:" >&2
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
      private_cupsd_pid=""
      return 1
    fi
    sleep 0.05
  done
  echo "cupsd did not answer within 10 s" >&2
  private_cupsd_stop
  return 1
}

private_cupsd_stop() {
  local i
  [ -n "$private_cupsd_pid" ] || return 0
  kill -TERM "$private_cupsd_pid" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "$private_cupsd_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$private_cupsd_pid" 2>/dev/null || true
  wait "$private_cupsd_pid" 2>/dev/null || true
  private_cupsd_pid=""
}
