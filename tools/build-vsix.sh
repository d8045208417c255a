#!/usr/bin/env bash
# Packages the VS Code extension (editors/vscode) with the pinned npm tooling
# of its lockfile, after its start-up tests pass under node's test runner:
#
#   DIR/scenario-builder-descriptions.vsix              no program: uses the setting or PATH
#   DIR/scenario-builder-descriptions-linux-x64.vsix    carries PROGRAM as bin/scenario-builder
#   DIR/scenario-builder-descriptions-win32-x64.vsix    carries PROGRAM as bin/scenario-builder.exe
#
#   tools/build-vsix.sh [--out DIR] [--linux-x64 PROGRAM] [--win32-x64 PROGRAM]
#
# DIR is build/ unless given; the Linux program is build/scenario-builder and
# the Windows one build-win/scenario-builder.exe, when they are there. Each
# package is checked: the client, both grammars and the languages; in a
# platform package the program, runnable: it answers initialize (the Windows
# one under Wine, when Wine is there).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build"
linux="$root/build/scenario-builder"
windows="$root/build-win/scenario-builder.exe"
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --linux-x64) linux="$2"; shift 2 ;;
    --win32-x64) windows="$2"; shift 2 ;;
    *) echo "usage: $0 [--out DIR] [--linux-x64 PROGRAM] [--win32-x64 PROGRAM]" >&2; exit 2 ;;
  esac
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A copy, so the tree stays free of node_modules.
cp -r "$root/editors/vscode/." "$work/"
rm -rf "$work/node_modules" "$work/bin"
cd "$work"
npm ci --no-audit --no-fund --ignore-scripts >/dev/null
node --test test/ >"$work/node-test.log" 2>&1 || { cat "$work/node-test.log"; exit 1; }
grep -E '^# (pass|fail)' "$work/node-test.log" | tr '\n' ' '; echo "(extension start-up tests)"

# package TARGET PROGRAM NAME: one .vsix; TARGET and PROGRAM empty for the one without a program.
package() {
  local target="$1" program="$2" name="$3" file
  rm -rf "$work/bin"
  if [ -n "$target" ]; then
    mkdir -p "$work/bin"
    cp "$program" "$work/bin/$name"
    chmod 755 "$work/bin/$name"
    file="$out/scenario-builder-descriptions-$target.vsix"
    npx --no-install vsce package --target "$target" --skip-license --allow-missing-repository -o "$file" >/dev/null
  else
    file="$out/scenario-builder-descriptions.vsix"
    npx --no-install vsce package --skip-license --allow-missing-repository -o "$file" >/dev/null
  fi
  python3 - "$file" "$target" "$name" <<'PY'
import json, os, shutil, stat, subprocess, sys, tempfile, zipfile
path, target, name = sys.argv[1:4]
z = zipfile.ZipFile(path)
names = set(z.namelist())
need = ["extension/extension.js", "extension/startup.js", "extension/package.json",
        "extension/language-configuration.json", "extension/syntaxes/sb-line.tmLanguage.json",
        "extension/syntaxes/sb-service.tmLanguage.json", "extension/node_modules/vscode-languageclient/node.js"]
if target:
    need.append("extension/bin/" + name)
missing = [n for n in need if n not in names]
manifest = json.loads(z.read("extension/package.json"))
languages = {l["id"] for l in manifest["contributes"]["languages"]}
grammars = {g["language"] for g in manifest["contributes"]["grammars"]}
for g in ("sb-line", "sb-service"):
    json.loads(z.read("extension/syntaxes/%s.tmLanguage.json" % g))
if missing or languages != {"sb-line", "sb-service"} or grammars != languages:
    sys.exit("%s lacks: %s (languages %s, grammars %s)" % (path, missing, sorted(languages), sorted(grammars)))
# Both languages are saved as the program reads them: Windows-1252 with CRLF.
defaults = manifest["contributes"].get("configurationDefaults", {})
for l in sorted(languages):
    d = defaults.get("[%s]" % l, {})
    if d.get("files.encoding") != "windows1252" or d.get("files.eol") != "\r\n":
        sys.exit("%s: %s is not saved as Windows-1252 with CRLF (configurationDefaults %s)" % (path, l, d))
if any(n.startswith("extension/test/") for n in names):
    sys.exit("%s holds the extension's tests" % path)
said = "client, grammars and language definitions present, saved as Windows-1252"
if target:
    if ('TargetPlatform="%s"' % target) not in z.read("extension.vsixmanifest").decode():
        sys.exit("%s does not say its platform %s" % (path, target))
    info = z.getinfo("extension/bin/" + name)
    program = z.read(info)
    if target.startswith("win32"):
        if program[:2] != b"MZ":
            sys.exit("%s: bin/%s is no Windows program" % (path, name))
        said += "; bin/%s a Windows program" % name
    elif not (info.external_attr >> 16) & stat.S_IXUSR:
        sys.exit("%s: bin/%s is not executable in the package" % (path, name))
    # Run as the extension runs it: `lsp` over pipes (the Windows one under
    # Wine when there is one).
    runner = [] if not target.startswith("win32") else (["wine"] if shutil.which("wine") else None)
    if runner is not None:
        with tempfile.TemporaryDirectory() as d:
            exe = os.path.join(d, name)
            with open(exe, "wb") as f:
                f.write(program)
            os.chmod(exe, 0o755)
            def framed(s):
                return b"Content-Length: %d\r\n\r\n%s" % (len(s), s)
            wire = (framed(b'{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}') +
                    framed(b'{"jsonrpc":"2.0","id":2,"method":"shutdown"}') + framed(b'{"jsonrpc":"2.0","method":"exit"}'))
            run = subprocess.run(runner + [exe, "lsp"], input=wire, capture_output=True, timeout=120)
            if run.returncode != 0 or b'"serverInfo"' not in run.stdout:
                sys.exit("%s: bin/%s lsp did not answer initialize (exit %d)" % (path, name, run.returncode))
        said += "; bin/%s answers initialize%s" % (name, " under Wine" if runner else "")
print("%s: %d files, %s" % (path, len(names), said))
PY
}

package "" "" ""
if [ -f "$linux" ]; then package linux-x64 "$linux" scenario-builder; else echo "no Linux program at $linux: no linux-x64 package"; fi
if [ -f "$windows" ]; then package win32-x64 "$windows" scenario-builder.exe; else echo "no Windows program at $windows: no win32-x64 package"; fi
