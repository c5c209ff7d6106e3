#!/bin/sh
# The symbol check of the shell's libraries against small trees: each row
# builds one library per layer (host < lua < frontend) from a line of C++
# each, and says whether the check must refuse them.
script="$1"
cxx="${2:-c++}"
[ -f "$script" ] || { echo "no check script: $script"; exit 2; }
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
fail=0
while IFS='|' read -r host lua frontend want; do
  [ -z "$want" ] && continue
  rm -rf "$work/tree"; mkdir -p "$work/tree"
  for layer in host lua frontend; do
    eval "code=\$$layer"
    mkdir -p "$work/tree/$layer"
    echo "$code" > "$work/tree/$layer/a.cpp"
    "$cxx" -c -o "$work/tree/$layer/a.cpp.o" "$work/tree/$layer/a.cpp" || { echo "cannot compile: $code"; exit 2; }
    ar rcs "$work/tree/libkivo_$layer.a" "$work/tree/$layer/a.cpp.o"
  done
  if sh "$script" "$work/tree" host lua frontend > "$work/out" 2>&1; then got=pass; else got=refuse; fi
  if [ "$got" != "$want" ]; then
    echo "host '$host', lua '$lua', frontend '$frontend': expected $want, got $got"; cat "$work/out"; fail=1
  fi
done <<'ROWS'
void Shown();void Step(){Shown();}|void Nothing(){}|void Shown(){}|refuse
int Mode;|int Read(){extern int Mode;return Mode;}|int Mode2(){extern int Mode;return Mode;}|pass
extern int Depth;int Read(){return Depth;}|int Depth;|void Nothing(){}|refuse
void Call();void Step(){Call();}|void Call(){}|void Call();void Call2(){Call();}|refuse
void (*Shown)();void Step(){if(Shown)Shown();}|void Nothing(){}|extern void (*Shown)();void Menu(){}struct R{R(){Shown=Menu;}}r;|pass
void Done(){}|void Use(){void Done();Done();}|void Top(){void Use();Use();}|pass
inline int Twice(int x){return 2*x;}int Host(int x){return Twice(x);}|void Nothing(){}|inline int Twice(int x){return 2*x;}int Top(int x){return Twice(x);}|pass
ROWS
# The refusal names the call and where it is defined.
mkdir -p "$work/tree2/host" "$work/tree2/frontend"
echo 'void BuildMenu();void Step(){BuildMenu();}' > "$work/tree2/host/step.cpp"
echo 'void BuildMenu(){}' > "$work/tree2/frontend/menu.cpp"
for layer in host frontend; do
  for f in "$work/tree2/$layer"/*.cpp; do "$cxx" -c -o "$f.o" "$f" || exit 2; done
  ar rcs "$work/tree2/libkivo_$layer.a" "$work/tree2/$layer"/*.o
done
sh "$script" "$work/tree2" host frontend > "$work/out" 2>&1
if ! grep -q 'host/step.cpp.o -> BuildMenu() (defined in frontend/menu.cpp.o)' "$work/out"; then
  echo "the refusal does not name the upward call:"; cat "$work/out"; fail=1
fi
# A missing library is an error, not a pass.
if sh "$script" "$work/tree2" host lua frontend > "$work/out" 2>&1; then
  echo "a missing library passed"; fail=1
fi
[ $fail = 0 ] && echo "every row as expected"
exit $fail
