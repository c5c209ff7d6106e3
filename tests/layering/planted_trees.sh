# Sourced by the tests of the checks: check_planted_trees SCRIPT runs the
# check script on one small tree per row of its standard input, a file, its
# line ("\n" in it starts a new line) and whether the check must pass or
# refuse the tree, split by "|". Each tree first gets what the caller's
# plant_tree puts into the folder it is given, then the row's file.
check_planted_trees() {
  script="$1"
  [ -x "$script" ] || { echo "no check script: $script"; return 2; }
  work=$(mktemp -d) || return 2
  trap 'rm -rf "$work"' EXIT
  fail=0
  while IFS='|' read -r file line want; do
    [ -z "$file" ] && continue
    rm -rf "$work/tree"; mkdir -p "$work/tree/$(dirname "$file")"
    plant_tree "$work/tree"
    printf '%b\n' "$line" > "$work/tree/$file"
    if sh "$script" "$work/tree" > "$work/out" 2>&1; then got=pass; else got=refuse; fi
    if [ "$got" != "$want" ]; then
      echo "$file with '$line': expected $want, got $got"; cat "$work/out"; fail=1
    fi
  done
  [ $fail = 0 ] && echo "every row as expected"
  return $fail
}
