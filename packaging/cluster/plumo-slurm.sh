#!/usr/bin/env bash
# A Slurm array job: each task converts one shard of a list cut beforehand with split(1), into
# one shared output folder. plumo-cli keeps no state: a task that fails can simply run again
# with --on-conflict skip.
#
#   find /partage/photos -type f > liste
#   mkdir -p shards && split -n l/100 -d -a 3 liste shards/part-
#   sbatch --array=0-99 plumo-slurm.sh shards /partage/sortie [options de plumo-cli convert]
#
# Each task writes its JSON lines beside its shard (shards/part-007.jsonl).
#SBATCH --job-name=plumo
#SBATCH --cpus-per-task=8
set -euo pipefail
shards=$1 out=$2
shift 2
part=$(printf '%s/part-%03d' "$shards" "${SLURM_ARRAY_TASK_ID:?pas une tâche de tableau Slurm}")
jobs=()
[ -n "${SLURM_CPUS_PER_TASK:-}" ] && jobs=(-j "$SLURM_CPUS_PER_TASK")
exec "${PLUMO_CLI:-plumo-cli}" convert --files-from "$part" --output "$out" --json "${jobs[@]}" "$@" \
  > "$part.jsonl"
