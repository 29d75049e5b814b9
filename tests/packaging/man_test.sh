#!/usr/bin/env bash
# The man pages format without a single warning and carry the sections a reader looks for, in
# the usual order; mediareg(8) documents every exit status the program has.
#   man_test.sh MAN-DIR MEDIAREG-EXIT-STATUS-HEADER
source "$(dirname "$0")/lib.sh"
mandir=$1 exit_statuses=$2
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO")

# check_formats FILE: groff and man format the page without a warning.
check_formats() {
    local file=$1 name warnings
    name=$(basename "$1")
    warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1) || fail "$name: groff failed"
    [[ -z $warnings ]] || fail "$name: groff warns: $warnings"
    if command -v man >/dev/null; then
        warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || fail "$name: man -l failed"
        [[ -z $warnings ]] || fail "$name: man -l warns: $warnings"
    fi
}

# section_titles FILE: the .SH titles, one a line.
section_titles() {
    sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$1"
}

for page in cvsettool labelsizer; do
    file=$mandir/$page.1
    check_formats "$file"
    mapfile -t found < <(section_titles "$file")
    check_eq "$page.1 sections" "${sections[*]}" "${found[*]}"

    # One synopsis block for each form: usage, and the two ways to run each tool.
    synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$file" | grep -c '^\.SY')
    check_eq "$page.1 synopsis forms" 3 "$synopsis"
    # The page names every installed name, so that whatis and apropos find them all.
    for model in "${models[@]}"; do
        sed -n '/^\.SH NAME/,/^\.SH SYNOPSIS/p' "$file" | grep -q "${page}_$model\b" ||
            fail "$page.1 NAME lacks ${page}_$model"
    done
done

# mediareg(8): one synopsis block for adding and one for deleting, and under EXIT STATUS exactly
# the statuses the program's header defines.
file=$mandir/mediareg.8
check_formats "$file"
mapfile -t found < <(section_titles "$file")
check_eq "mediareg.8 sections" \
    "NAME SYNOPSIS DESCRIPTION OPTIONS EXIT STATUS ENVIRONMENT FILES EXAMPLES SEE ALSO" "${found[*]}"
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH DESCRIPTION/p' "$file" | grep -c '^\.SY')
check_eq "mediareg.8 synopsis forms" 2 "$synopsis"
defined=$(sed -n 's/^ *kExit[A-Za-z]* = \([0-9]*\),.*/\1/p' "$exit_statuses" | sort -n | tr '\n' ' ')
documented=$(awk '/^\.SH/ { inside = /EXIT STATUS/; next } inside' "$file" |
    sed -n '/^\.TP/{n;s/^\.B \([0-9]*\)$/\1/p}' | sort -n | tr '\n' ' ')
[[ -n $defined ]] || fail "no exit statuses found in $exit_statuses"
check_eq "mediareg.8 exit statuses" "$defined" "$documented"

finish
