#!/usr/bin/env bash
# The man pages format without a single warning and carry the sections a reader looks for, in
# the usual order.
#   man_test.sh MAN-DIR
source "$(dirname "$0")/lib.sh"
mandir=$1
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO")

for page in cvsettool labelsizer; do
    file=$mandir/$page.1
    warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1) || fail "$page.1: groff failed"
    [[ -z $warnings ]] || fail "$page.1: groff warns: $warnings"
    if command -v man >/dev/null; then
        warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || fail "$page.1: man -l failed"
        [[ -z $warnings ]] || fail "$page.1: man -l warns: $warnings"
    fi

    mapfile -t found < <(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$file")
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

finish
