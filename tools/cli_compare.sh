#!/bin/bash
# Runs a table of vyre-cli runs (every command, seeded or from a draws file)
# with two builds and compares what each printed on stdout, its exit status
# and every file it wrote, byte for byte. Lines on stderr are shown when they
# differ but do not count as a difference of results.
#
#   tools/cli_compare.sh OLD/vyre-cli NEW/vyre-cli [PROGRAMDIR]
#
# PROGRAMDIR holds the patterns and bird files (default: the folder of NEW).
set -u
old=$1
new=$2
program=${3:-$(dirname "$new")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Draws files: 200 000 reals, and a short one that runs out.
awk 'BEGIN { srand(7); for (i = 0; i < 200000; i++) printf "%.9f\n", rand() * 0.999999 }' >"$work/draws.txt"
printf '0.5\n0.25\n' >"$work/short.txt"
pat=$program/patterns

runs=(
  "ca2d --size large --edge torus --random --seed 3 --generations 40 --save-start OUT/s.llf --save-end OUT/e.llf"
  "ca2d --size medium --edge walled --load $pat/RPentomino.lmf --generations 60 --save-end OUT/e.lmf"
  "ca2d --size fullsmall --edge open --load $pat/GliderGun.lrf --generations 30"
  "ca2d --size large --color --edge torus --random --seed 9 --generations 25 --save-picture OUT/p.bmp"
  "ca2d --size pixels --edge torus --load $pat/Acorn.bmp --generations 5 --save-end OUT/e.png"
  "ca2d --alien fred --member off --edge torus --random --seed 4 --generations 20 --save-end OUT/e.lmf"
  "ca2d --alien invasion --member on --edge walled --random --seed 5 --generations 20"
  "ca2d --alien hodgepodge --member off --edge torus --random --draws $work/draws.txt --generations 15"
  "ca2d --alien brain --member on --edge none --random --seed 1 --generations 10"
  "ca2d --alien sporadic --member off --edge open --random --seed 2 --generations 10"
  "ca2d --size large --edge torus --random --draws $work/short.txt --generations 3"
  "ca3d --size 25 --random 500 --seed 7 --generations 20 --save-start OUT/s.l01 --save-end OUT/e.l01 --save-marks OUT/m.l01"
  "ca3d --size 50 --edge warp --retain 4,5 --create 5 --random 3000 --seed 8 --generations 15 --color-all"
  "ca3d --size 50 --load $pat/Acorn.lif --generations 10 --save-end OUT/e.l01"
  "ca3d --size 25 --random 200 --draws $work/draws.txt --generations 5"
  "flock25d --scenario birdseye --seed 3 --frames 200 --dump OUT/dump.txt --save-bird OUT/b.brd"
  "flock25d --scenario mazepole --seed 4 --frames 150 --birds 30 --canvas 300x250"
  "flock25d --scenario centersinn --seed 5 --frames 100"
  "flock25d --scenario flyrenzy --seed 6 --frames 100 --dir $program --list $program/Frenzy.fnz"
  "flock25d --scenario predatorenzy --seed 7 --frames 150 --dir $program --list $program/Frenzy.fnz"
  "flock25d --scenario birdseye --draws $work/draws.txt --frames 50"
  "flock25d --scenario birdseye --draws $work/short.txt --frames 50"
  "termites --seed 3 --generations 30 --save-start OUT/s.txt --save-end OUT/e.txt"
  "termites --size 135x113@4 --termites 300 --majicians --seed 4 --generations 20"
  "termites --size 60x40 --draws $work/draws.txt --generations 5"
  "ants --seed 5 --generations 30 --save-end OUT/e.txt"
  "ants --size 540x452 --ants 100 --seed 6 --generations 10"
  "grf --seed 7 --generations 60 --save-start OUT/s.txt --save-end OUT/e.txt"
  "grf --size 157x113 --reincarnation --seed 8 --generations 40"
  "grf --size 40x30 --draws $work/draws.txt --generations 5"
  "flock3d --seed 3 --frames 60 --status --state-out OUT/st.txt --save-brd OUT/b.brd --report OUT/r.txt"
  "flock3d --frames 40 --obstacles --attack 5 --attack-every 20"
  "flock3d --brd $program/Canary.brd --brd $program/Canary.brd --seed 4 --frames 50 --flock-weight 0.001"
  "flock3d --fnz $program/Frenzy.fnz --dir $program --seed 5 --frames 30"
  "flock3d --draws $work/draws.txt --frames 20"
)

differ=0
for run in "${runs[@]}"; do
  for side in old new; do
    mkdir -p "$work/$side"
    rm -rf "${work:?}/$side"/*
    binary=$old
    [ $side = new ] && binary=$new
    # shellcheck disable=SC2086
    "$binary" ${run//OUT/$work/$side} >"$work/$side.out" 2>"$work/$side.err"
    echo $? >"$work/$side.status"
  done
  same=yes
  cmp -s "$work/old.out" "$work/new.out" || same=no
  cmp -s "$work/old.status" "$work/new.status" || same=no
  diff -r -q "$work/old" "$work/new" >/dev/null || same=no
  if [ $same = yes ]; then
    echo "same  $(cat "$work/new.status")  vyre-cli $run"
  else
    echo "DIFF  vyre-cli $run"
    differ=1
  fi
  if ! cmp -s "$work/old.err" "$work/new.err"; then
    echo "      stderr before: $(head -c 300 "$work/old.err")"
    echo "      stderr now:    $(head -c 300 "$work/new.err")"
  fi
done
exit $differ
