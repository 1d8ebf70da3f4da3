#!/usr/bin/env bash
# lan_bench serve answers the info route with the device description the application announces.
set -euo pipefail
lan_bench=$1
work=$(mktemp -d)
out="$work/out"
"$lan_bench" serve --data "$work/data" --save "$work/save" --port 0 --no-discovery >"$out" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 300); do
  port=$(head -n1 "$out" | jq -r '.port // empty' 2>/dev/null || true)
  [[ -n "$port" ]] && break
  sleep 0.1
done
info=$(curl -sk --max-time 20 "https://127.0.0.1:$port/api/localsend/v2/info")
echo "$info"
jq -e '.deviceType == "desktop" and .download == true and .protocol == "https" and
       .zelvan.capabilities == {"resume":true,"webDrop":true,"clipboard":true,"folders":true,
                                "protocolVersion":"1.0","appName":"ZelVan Ondrix"}' <<<"$info" >/dev/null
