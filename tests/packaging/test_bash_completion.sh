#!/usr/bin/env bash
# test_bash_completion.sh BASH_COMPLETION COMPLETION_FILE BIN_DIR
# The bash completion of velor-cli as a shell runs it: bash-completion's helpers and our
# file sourced, COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT set for a line typed up
# to the cursor, the completion function called and COMPREPLY compared. velor-cli is the
# built one (BIN_DIR first on PATH), devices come from its simulated bridge (--sim).
set -uo pipefail
# shellcheck source=/dev/null
source "$1" || { echo "FAIL: cannot source $1" >&2; exit 1; }
# shellcheck source=/dev/null
source "$2" || { echo "FAIL: cannot source $2" >&2; exit 1; }
PATH="$(cd "$3" && pwd):$PATH"
failures=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/runs"
touch "$work/runs/a.csv" "$work/runs/b.jsonl" "$work/runs/c.pdf" "$work/runs/d.xls"

# The line up to the cursor, split into words as bash does: at blanks, and at "=" (one
# of COMP_WORDBREAKS), which becomes a word of its own. A line that ends in a blank has
# an empty word under the cursor.
complete_line() {
    local line=$1 word
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=()
    for word in $line; do
        while [[ $word == *=* ]]; do
            [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
            COMP_WORDS+=("=")
            word=${word#*=}
        done
        [[ -n $word ]] && COMP_WORDS+=("$word")
    done
    [[ $line == *" " || $line == *= ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _velor_cli velor-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}

sorted() { printf '%s\n' "$@" | sort -u | tr '\n' ' '; }

# line typed (the cursor at its end) | check | words
#   equal: COMPREPLY holds exactly these words; has: at least these; lacks: none of them
cases=(
    'velor-cli |equal|list record decode simulate report stats sort --help --version'
    'velor-cli re|equal|record report'
    'velor-cli s|equal|simulate stats sort'
    'velor-cli --|equal|--help --version'
    'velor-cli record --|has|--device --port --sim --sim-bridges --library --frames --seconds --format --output --changes --nominal --mqtt --mqtt-spool --help --version'
    'velor-cli record --fo|equal|--format'
    'velor-cli decode --|equal|--format --output --changes --decimal-separator --hex --help --version'
    'velor-cli stats --|equal|--format --help'
    'velor-cli sort --n|equal|--nominal'
    'velor-cli decode --format |equal|tsv csv jsonl'
    'velor-cli record --format=j|equal|jsonl'
    'velor-cli decode --format=|equal|tsv csv jsonl'
    'velor-cli list --format |equal|text json'
    'velor-cli stats x.xls --format |equal|text json'
    'velor-cli sort x.xls --format |equal|text json csv'
    'velor-cli record --sim --device |equal|SIM0001 /sim/hidraw0'
    'velor-cli record --sim --sim-bridges 2 -d SIM|equal|SIM0001 SIM0002'
    'velor-cli record --sim --sim-bridges=3 --device=SIM0003|equal|SIM0003'
    'velor-cli record --device |lacks|SIM0001 /sim/hidraw0'
    'velor-cli record -n |equal|'
    'velor-cli record --nominal |equal|'
    'velor-cli sort x.xls --settle |equal|'
    'velor-cli record --mqtt-timeout=|equal|'
    'velor-cli record --mqtt-cafile runs/c|equal|runs/c.pdf'
    'velor-cli record --mqtt-spool |equal|runs'
    'velor-cli stats runs/a|equal|runs/a.csv'
    'velor-cli decode -o runs/|equal|runs/a.csv runs/b.jsonl runs/d.xls'
    'velor-cli report x.xls --pdf runs/|equal|runs/c.pdf'
)

cd "$work" || exit 1
for entry in "${cases[@]}"; do
    IFS='|' read -r line check expected <<<"$entry"
    # shellcheck disable=SC2086
    complete_line "$line" 2>"$work/stderr"
    got=$(sorted "${COMPREPLY[@]}")
    # shellcheck disable=SC2086
    want=$(sorted $expected)
    ok=true
    case $check in
        equal) [[ $got == "$want" ]] || ok=false ;;
        has) for w in $expected; do [[ " $got " == *" $w "* ]] || ok=false; done ;;
        lacks) for w in $expected; do [[ " $got " == *" $w "* ]] && ok=false; done ;;
    esac
    if [[ -s $work/stderr ]]; then
        ok=false
        got="$got (stderr: $(tr '\n' ' ' <"$work/stderr"))"
    fi
    if $ok; then
        echo "ok    '$line'"
    else
        echo "FAIL  '$line': $check '$want', got '$got'" >&2
        failures=$((failures + 1))
    fi
done

[[ $failures -eq 0 ]] || { echo "$failures case(s) failed" >&2; exit 1; }
echo "all ${#cases[@]} cases passed"
