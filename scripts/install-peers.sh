#!/usr/bin/env bash
# Installs the peer picture viewers that `make bench` times beside the shell (qimgv, nsxiv, feh, from
# Debian's archive; qimgv reads WebP through Qt's image-format plugins, HEIF and AVIF through KDE's). Does nothing when they are present; a failure leaves the peers' rows unmeasured.
set -uo pipefail

peers=(qimgv qt5-image-formats-plugins nsxiv feh)
peers+=(kimageformat-plugins)  # qimgv's camera RAW reader (LibRaw), for the DNG page
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-peers: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
  { $sudo apt-get update -qq && $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
