#!/usr/bin/env bash
# The atlas of stable structures: the lowest minimum that a fixed search
# finds for 2 to 13 gravons in both modes with the usual parameters (those of
# the easy square), written to docs/atlas.md as a table and to
# docs/atlas/<mode>-<N>.var as configuration files that the window opens,
# with a picture of each, docs/atlas/<mode>-<N>.png (korvaline-cli render).
#
#   scripts/atlas.sh [--from-files] [KORVALINE_CLI]
#                                        (default: build/bin/korvaline-cli)
#
# Every number comes from the search; afterwards each file's energy and
# largest force are computed again from the file alone (relax --max-steps 0)
# and must be the very values the search reported, digit for digit.
# ATLAS_WALKERS, ATLAS_HOPS and ATLAS_JOBS change the search's size.
#
# --from-files skips the searches and makes the table and the pictures from
# the files already in docs/atlas, with the numbers computed from each file
# (which are the search's own, as the check above shows): the same table, in
# a few seconds instead of the searches' minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fromFiles=0
if [ "${1:-}" = --from-files ]; then
  fromFiles=1
  shift
fi
cli=${1:-$root/build/bin/korvaline-cli}
walkers=${ATLAS_WALKERS:-4}
hops=${ATLAS_HOPS:-40}
jobs=${ATLAS_JOBS:-2}
seed=2024
[ -x "$cli" ] || { echo "atlas: $cli not found; build korvaline-cli first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/docs/atlas"

# Features of a configuration from its pair distances: how many pairs sit in
# each well of the usual law (within 0.005 of where the pair force vanishes),
# how many are stacked (closer than 0.05: the law is flat there), the
# shortest and the longest distance.
features() {
  "$cli" info "$1" | awk '
    NR > 11 { n++; x[n] = $2; y[n] = $3; z[n] = $4 }
    END {
      split("0.10039 0.29895 0.66864 1.19578 30.2031", well, " ")
      shortest = 1e300; longest = 0
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) {
        d = sqrt((x[i]-x[j])^2 + (y[i]-y[j])^2 + (z[i]-z[j])^2)
        if (d < shortest) shortest = d
        if (d > longest) longest = d
        if (d < 0.05) stacked++
        for (k = 1; k <= 5; k++) if (d > well[k] - 0.005 && d < well[k] + 0.005) count[k]++
      }
      printf "%d | %d | %d | %d | %d | %d | %.4f | %.4f", count[1], count[2], count[3], count[4], count[5], stacked, shortest, longest
    }'
}

field() {  # the value of "NAME: value" in relax's output
  sed -n "s/^$1: //p"
}

# The pictures: small, turned so that flat structures show as such, framed
# in their box.
render="--size 240x180 --angles 0.6,0.4,0.2 --box"

table=$work/atlas.md
{
  echo "# Atlas of stable structures"
  echo
  echo "The lowest minimum found for N gravons in slots 1..N, with the parameters of the easy square"
  echo "(A3 = 1, B3 = 0.3, C3 = 0.671, D3 = 1.2), by"
  echo "\`korvaline-cli search --gravons N --walkers $walkers --hops $hops --seed $seed [--taoscope]\`,"
  echo "written by \`scripts/atlas.sh\`, which also checks every energy again from its file. Energy is the"
  echo "energy plot's potential; \"largest force\" the largest force component left (below fmax = 1e-10;"
  echo "shown to three digits, so 9.99e-11 reads 1.00e-10). The pair columns count"
  echo "the pairs whose distance lies within 0.005 of a well of the pair force (0.1004, 0.2989, 0.6686,"
  echo "1.1958, 30.20); \"stacked\" counts pairs closer than 0.05, where the law is flat and gravons can sit"
  echo "on top of each other. Each well of the usual law binds a pair at nearly the same energy (about"
  echo "−1.2307; −1.0196 at 0.1004 and −1.2009 at 30.2), so structures differ by how many pairs they bind, not where."
  echo "In \"Gravoscope\" every pair has the factor −1; in \"Taoscope\" pairs of equal slot parity have +1"
  echo "and are bound firmly only near 0.1004, pairs of opposite parity have −1."
  echo
  echo "These are the lowest minima this search found, not proven global minima; a longer search may"
  echo "find lower ones. The files are docs/atlas/MODE-NN.var, their pictures docs/atlas/MODE-NN.png"
  echo "(\`korvaline-cli render FILE -o PICTURE $render\`: in \"Taoscope\" odd slots red and even slots lime)."
  echo
  echo "| mode | N | energy | largest force | at 0.10 | at 0.30 | at 0.67 | at 1.20 | at 30.2 | stacked | shortest | longest | picture |"
  echo "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|:-:|"
} > "$table"

for mode in gravoscope taoscope; do
  flag=()
  [ "$mode" = taoscope ] && flag=(--taoscope)
  for n in $(seq 2 13); do
    name=$(printf '%s-%02d.var' "$mode" "$n")
    if [ "$fromFiles" = 0 ]; then
      out=$work/$mode-$n
      "$cli" search --gravons "$n" --walkers "$walkers" --hops "$hops" --seed "$seed" --keep 3 --jobs "$jobs" \
        "${flag[@]}" -o "$out"
      best=$(sed -n 2p "$out/minima.csv")
      [ -n "$best" ] || { echo "atlas: no minimum for $mode $n" >&2; exit 1; }
      IFS=, read -r _ energy force _ _ file <<< "$best"
      cp "$out/$file" "$root/docs/atlas/$name"
    fi

    # The check: the file alone gives the same energy and force.
    check=$("$cli" relax "$root/docs/atlas/$name" --max-steps 0 "${flag[@]}" -o "$work/check.var")
    again=$(field "energy after" <<< "$check")
    forceAgain=$(field "largest force" <<< "$check")
    if [ "$fromFiles" = 1 ]; then
      energy=$again
      force=$forceAgain
    elif [ "$again" != "$energy" ] || [ "$forceAgain" != "$force" ]; then
      echo "atlas: $name gives energy $again and force $forceAgain, the search reported $energy and $force" >&2
      exit 1
    fi
    picture=${name%.var}.png
    # shellcheck disable=SC2086  # $render is a list of options
    "$cli" render "$root/docs/atlas/$name" -o "$root/docs/atlas/$picture" $render "${flag[@]}"
    printf '| %s | %d | %.10f | %.2e | %s | ![%s, %d gravons](atlas/%s) |\n' "$mode" "$n" "$energy" "$force" \
      "$(features "$root/docs/atlas/$name")" "$mode" "$n" "$picture" >> "$table"
    echo "atlas: $mode $n: $energy" >&2
  done
done

cp "$table" "$root/docs/atlas.md"
echo "atlas: wrote docs/atlas.md, docs/atlas/*.var and docs/atlas/*.png" >&2
