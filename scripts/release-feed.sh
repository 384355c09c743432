#!/usr/bin/env bash
# Signs a release AppImage and prints the update feed that announces it.
#   bash scripts/release-feed.sh FILE.AppImage VERSION DOWNLOAD-URL PRIVATE-KEY.pem > feed.json
# The key is the maker's Ed25519 release key (openssl genpkey -algorithm ed25519); it is kept
# off the repository and off the build machines. Its public half is VEY_UPDATE_PUBLIC_KEY.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 FICHIER.AppImage VERSION ADRESSE-https CLÉ-PRIVÉE.pem" >&2
  exit 2
fi
file=$1 version=$2 url=$3 key=$4

case "$url" in
  https://*) ;;
  *) echo "L’adresse de téléchargement doit commencer par https://" >&2; exit 2 ;;
esac

size=$(stat -c %s "$file")
sha256=$(sha256sum "$file" | cut -d' ' -f1)
# Ed25519 over the whole file (no pre-hash), what libsodium's crypto_sign_verify_detached checks.
signature=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$file" | base64 -w0)

jq -n --arg version "$version" --arg url "$url" --argjson size "$size" \
  --arg sha256 "$sha256" --arg signature "$signature" \
  '{version: $version, url: $url, size: $size, sha256: $sha256, signature: $signature}'
