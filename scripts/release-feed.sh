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
[[ "$version" =~ ^[0-9]+(\.[0-9]+)*$ ]] || {
  echo "La version doit être faite de nombres séparés par des points (2.4, 2.4.1)" >&2; exit 2; }

size=$(stat -c %s "$file")
sha256=$(sha256sum "$file" | cut -d' ' -f1)
# The signature covers the manifest, not the file alone: the application, the version, the size
# and the hash together (UpdateFeed::manifest), so that a signed file cannot be announced as
# another version. Ed25519 without pre-hash, what libsodium's crypto_sign_verify_detached checks.
manifest=$(mktemp)
trap 'rm -f "$manifest"' EXIT
printf 'Plumo update\nversion %s\nsize %s\nsha256 %s\n' "$version" "$size" "$sha256" > "$manifest"
signature=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$manifest" | base64 -w0)

jq -n --arg version "$version" --arg url "$url" --argjson size "$size" \
  --arg sha256 "$sha256" --arg signature "$signature" \
  '{version: $version, url: $url, size: $size, sha256: $sha256, signature: $signature}'
