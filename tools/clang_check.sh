#!/usr/bin/env bash
# Compiles C++ files with clang and warnings as errors, syntax only, using the
# flags of an existing g++ build folder's compile_commands.json. The sanitizer
# stage builds with clang, which warns about things g++ accepts (a field left
# out of a braced initializer, for one); this finds them in seconds without a
# second full build.
#
#   tools/clang_check.sh [BUILD_DIR] [FILE...]
#
# BUILD_DIR defaults to build/. Without files it checks the .cpp files that
# differ from main (committed or not).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  base=$(git merge-base HEAD main 2>/dev/null || echo HEAD)
  mapfile -t files < <( { git diff --name-only "$base"; git diff --name-only; } | grep -E '\.cpp$' | sort -u)
fi
[ ${#files[@]} -eq 0 ] && { echo "clang_check: nothing to check"; exit 0; }
python3 - "$build/compile_commands.json" "${files[@]}" <<'EOF'
import json, os, shlex, subprocess, sys
db = json.load(open(sys.argv[1]))
by_file = {os.path.realpath(e["file"]): e for e in db}
failed = 0
for name in sys.argv[2:]:
    path = os.path.realpath(name)
    if not os.path.exists(path):
        continue
    entry = by_file.get(path)
    if entry is None:
        print(f"clang_check: {name}: not in the build's compile commands, skipped")
        continue
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    while args and ("ccache" in os.path.basename(args[0])):
        args = args[1:]
    out, skip = ["clang++"], False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a.startswith("-Wno-") or a.startswith("-Werror="):
            continue  # g++-only warning switches
        out.append(a)
    out += ["-fsyntax-only", "-Werror"]
    r = subprocess.run(out, cwd=entry["directory"], capture_output=True, text=True)
    if r.returncode != 0:
        failed += 1
        sys.stdout.write(r.stdout + r.stderr)
print(f"clang_check: {len(sys.argv) - 2} file(s), {failed} failed")
sys.exit(1 if failed else 0)
EOF
