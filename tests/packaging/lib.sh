# Helpers shared by the packaging tests (sourced by each of them).
set -uo pipefail
export LC_ALL=C

failures=0
models=(kx130 kx150 kx170 kx190ps kx230 kx250e kx270ne)
package=corvane-label-tools

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}

# check_same WHAT EXPECTED-FILE ACTUAL-FILE: the two files are equal (a diff is shown if not).
check_same() {
    diff -u "$2" "$3" >&2 || fail "$1"
}

# check_eq WHAT EXPECTED ACTUAL
check_eq() {
    [[ $2 == "$3" ]] || fail "$1: expected [$2], got [$3]"
}

# check_text WHAT EXPECTED-LINE FILE: the file holds that one line (files may be binaries: only
# their start is shown when they differ).
check_text() {
    printf '%s\n' "$2" | cmp -s - "$3" ||
        fail "$1: expected [$2], found [$(head -c 60 "$3" 2>&1 | cat -v)]"
}

# Everything but folders under a tree, one a line: type, mode, path relative to the tree, and
# for a link its target.
listing() {
    (cd "$1" && find . ! -type d -printf '%y %m %P -> %l\n') | sed 's/ -> $//' | sort
}

# What an install puts under PREFIX (relative, such as usr/local), in the form of listing():
# each tool once in the libexec folder, and a relative link to it for each model's name.
expected_prefix_listing() {
    local prefix=$1 samples=$2 tool model
    {
        for tool in cvsettool labelsizer; do
            echo "f 755 $prefix/libexec/$package/$tool"
            for model in "${models[@]}"; do
                echo "l 777 $prefix/bin/${tool}_$model -> ../libexec/$package/$tool"
                echo "l 777 $prefix/share/bash-completion/completions/${tool}_$model -> $package"
                echo "l 777 $prefix/share/man/man1/${tool}_$model.1.gz -> $tool.1.gz"
            done
            echo "f 644 $prefix/share/man/man1/$tool.1.gz"
        done
        echo "f 755 $prefix/libexec/$package/cvsettool-complete"
        echo "f 755 $prefix/libexec/$package/mediareg"
        echo "f 644 $prefix/share/man/man8/mediareg.8.gz"
        echo "f 644 $prefix/share/bash-completion/completions/$package"
        echo "f 644 $prefix/share/doc/$package/copyright"
        echo "f 644 $prefix/share/doc/$package/changelog.gz"
        (cd "$samples" && find . -type f -printf "f 644 $prefix/share/doc/$package/examples/%P\n")
    } | sort
}

finish() {
    if ((failures)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
